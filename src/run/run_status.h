// How a run, or one step of it, ended: the exit status and the German text
// for standard error. A value; no step throws.
#pragma once

#include <string>
#include <utility>

namespace biomasse {

struct RunStatus {
  int exitStatus = 0;
  std::string message;  // German; empty when there is nothing to add

  bool ok() const { return exitStatus == 0; }
  static RunStatus failed(std::string message) { return RunStatus{1, std::move(message)}; }
};

}  // namespace biomasse
