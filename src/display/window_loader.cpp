// The program's side of the progress window on Linux: whether there is a
// desktop, and the window from its module (window_module.h), loaded only now.
#include <cstdlib>
#include <string>
#include <vector>

#include "build_info.h"
#include "display/window_display.h"
#include "display/window_module.h"
#include "platform/loadable_module.h"
#include "platform/system.h"

namespace biomasse {

namespace {

// Where the module may be, in this order: beside the program (the build
// tree), then the installed module directory. Nothing when the program's
// place is unknown.
std::vector<std::string> windowModuleCandidates() {
  std::string programDir = directoryOfProgram();
  if (programDir.empty()) return {};
  return {programDir + "/" + build::WindowModuleFile,
          programDir + "/" + build::WindowModuleDirFromProgram + "/" + build::WindowModuleFile};
}

// The module's function from the first candidate that is there, and in
// *path where it is; nullptr with *failure set when there is none to load.
WindowModuleFunction loadWindowModule(std::string* path, WindowFailure* failure) {
  std::vector<std::string> candidates = windowModuleCandidates();
  for (const std::string& candidate : candidates) {
    void* function = nullptr;
    std::string reason;
    switch (loadModuleFunction(candidate, WindowModuleFunctionName, &function, &reason)) {
      case ModuleLoad::Loaded:
        *path = candidate;
        return reinterpret_cast<WindowModuleFunction>(function);
      case ModuleLoad::Missing:
        continue;
      case ModuleLoad::Unusable:
        *failure = WindowFailure{WindowProblem::ModuleUnusable, reason, {candidate}};
        return nullptr;
    }
  }
  *failure = WindowFailure{WindowProblem::ModuleMissing, "", candidates};
  return nullptr;
}

}  // namespace

bool desktopAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

std::unique_ptr<Display> makeWindowDisplay(const DisplayOptions& options, WindowFailure* failure) {
  if (!desktopAvailable()) {
    *failure = WindowFailure{WindowProblem::NoDesktop, "", {}};
    return nullptr;
  }
  std::string path;
  WindowModuleFunction open = loadWindowModule(&path, failure);
  if (!open) return nullptr;
  uint32_t moduleAbi = 0;
  WindowFailure moduleFailure;
  Display* opened = open(build::WindowModuleAbi, &moduleAbi, &options, &moduleFailure);
  if (moduleAbi != build::WindowModuleAbi) {
    // Of another build: it returned nothing, and nothing else of it is called.
    *failure = WindowFailure{WindowProblem::ModuleMismatch, "", {path}};
    return nullptr;
  }
  if (!opened) *failure = moduleFailure;
  return std::unique_ptr<Display>(opened);
}

}  // namespace biomasse
