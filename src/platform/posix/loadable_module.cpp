// Shared objects loaded with dlopen (see loadable_module.h).
#include "platform/loadable_module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

namespace biomasse {

namespace {

// dlerror's text, which mostly begins with the path the caller knows already.
std::string loaderReason(const std::string& path) {
  const char* text = dlerror();
  std::string reason = text ? text : "";
  std::string prefix = path + ": ";
  if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
  return reason;
}

}  // namespace

ModuleLoad loadModuleFunction(const std::string& absolutePath, const char* symbol, void** function,
                              std::string* reason) {
  if (absolutePath.empty() || absolutePath[0] != '/') {
    *reason = "kein absoluter Pfad";
    return ModuleLoad::Unusable;
  }
  struct stat status;
  if (stat(absolutePath.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return ModuleLoad::Missing;
  }
  // Never closed (see loadable_module.h).
  void* module = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    *reason = loaderReason(absolutePath);
    return ModuleLoad::Unusable;
  }
  dlerror();
  *function = dlsym(module, symbol);
  if (!*function) {
    *reason = loaderReason(absolutePath);
    return ModuleLoad::Unusable;
  }
  return ModuleLoad::Loaded;
}

}  // namespace biomasse
