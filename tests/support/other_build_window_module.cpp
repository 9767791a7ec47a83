// A window module of another build (see src/display/window_module.h): the
// interface number it reports is not the program's, and it does nothing else.
#include <cstdint>

#include "build_info.h"

extern "C" void* biomasseOpenWindowDisplay(uint32_t programAbi, uint32_t* moduleAbi, const void* options,
                                           void* failure);
extern "C" __attribute__((visibility("default"))) void* biomasseOpenWindowDisplay(uint32_t, uint32_t* moduleAbi,
                                                                                  const void*, void*) {
  *moduleAbi = biomasse::build::WindowModuleAbi ^ 1u;
  return nullptr;
}
