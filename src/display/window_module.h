// The progress window on Linux is a module of its own, biomasse-window.so,
// which alone links SDL2, SDL2_image, SDL2_ttf, fontconfig and Xlib: the
// program links none of them, so that a run without a window neither loads
// nor relocates them.
//
// The program (window_loader.cpp) loads the module only to open a window, and
// only from its own place: first beside the program's file (the build tree),
// then in the installed module directory relative to the program's directory
// (build::WindowModuleDirFromProgram: ../lib/<multiarch>/biomasse from
// /usr/bin). Never from the working directory, an environment variable or the
// dynamic loader's search path: nothing from outside chooses the code that
// runs. It resolves the one function below and never unloads the module, as
// the Display it returns has its code, its vtable included, there.
//
// Program and module are built together from one tree. The interface between
// them is this header and display.h; build::WindowModuleAbi is a fingerprint
// of both, so that a module of another build is refused instead of being
// called with objects it does not know:
// - programAbi and moduleAbi never change their place or type. The module
//   writes its own number to *moduleAbi; when programAbi is not that number
//   it returns nullptr and touches nothing else, and the program refuses it
//   (WindowProblem::ModuleMismatch).
// - Otherwise it opens the window as makeWindowDisplay does (window_display.h)
//   and returns the display, owned by the caller (deleted through its virtual
//   destructor), or nullptr with *failure set. It throws nothing.
// The module's objects are used from the program's threads as any Display is
// (display.h); the program calls the function from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "display/display.h"

namespace biomasse {

using WindowModuleFunction = Display* (*)(uint32_t programAbi, uint32_t* moduleAbi, const DisplayOptions* options,
                                          WindowFailure* failure);
// The name of the module's one function.
constexpr const char* WindowModuleFunctionName = "biomasseOpenWindowDisplay";

// The window itself, in the module (window_display.cpp): opens the SDL window
// as makeWindowDisplay describes; the caller has made sure there is a desktop.
std::unique_ptr<Display> openSdlWindowDisplay(const DisplayOptions& options, WindowFailure* failure);

}  // namespace biomasse

// The module's one function (window_module.cpp), of type WindowModuleFunction.
extern "C" biomasse::Display* biomasseOpenWindowDisplay(uint32_t programAbi, uint32_t* moduleAbi,
                                                        const biomasse::DisplayOptions* options,
                                                        biomasse::WindowFailure* failure) noexcept;
