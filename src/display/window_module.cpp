// The window module's one entry (see window_module.h).
#include "display/window_module.h"

#include <exception>

#include "build_info.h"

extern "C" __attribute__((visibility("default"))) biomasse::Display* biomasseOpenWindowDisplay(
    uint32_t programAbi, uint32_t* moduleAbi, const biomasse::DisplayOptions* options,
    biomasse::WindowFailure* failure) noexcept {
  using namespace biomasse;
  *moduleAbi = build::WindowModuleAbi;
  // The module's number is already written, so the caller can tell this refusal from a failed
  // opening. options and failure stay untouched, as their layout may differ.
  if (programAbi != build::WindowModuleAbi) return nullptr;
  try {
    // release hands ownership to the caller.
    return openSdlWindowDisplay(*options, failure).release();
  } catch (const std::exception& e) {
    // No exception crosses into the program.
    *failure = WindowFailure{WindowProblem::Library, e.what(), {}};
  }
  return nullptr;
}
