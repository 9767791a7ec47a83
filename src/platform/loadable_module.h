// Code loaded at run time, on POSIX: a shared object opened by its full path
// and one function of it. (The Windows build links everything it needs and
// has no such modules.)
//
// Only an absolute path is opened, so that the dynamic loader never searches
// for a bare name (on LD_LIBRARY_PATH or in the working directory): where
// code comes from is the caller's decision alone. A loaded module stays
// loaded for the rest of the process: what it hands out (functions, objects
// and their vtables) may live as long as the process does.
// Thread-safety: may be called from any thread.
#pragma once

#include <string>

namespace biomasse {

enum class ModuleLoad {
  Loaded,    // *function is the symbol's address
  Missing,   // there is no file at the path
  Unusable,  // the file is there but cannot be loaded, or lacks the symbol; *reason tells why
};

// Loads the module at absolutePath (with all its dependencies at once) and
// looks up symbol in it. *reason is the dynamic loader's text, without the
// path in front.
ModuleLoad loadModuleFunction(const std::string& absolutePath, const char* symbol, void** function,
                              std::string* reason);

}  // namespace biomasse
