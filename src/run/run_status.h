// How a run, or one step of it, ended: a kind, the exit status and a German
// text. A value; no step throws.
//
// The message names the file and the problem, without the "Fehler: " or
// "Fehler im Aufruf: " that a terminal puts before it: every medium says a
// failure in its own way (messages::statusText for standard error, the
// window and the protocol; the R glue as an R error of its own). A message
// of several failures holds one a line.
#pragma once

#include <string>
#include <utility>

namespace biomasse {

enum class StatusKind {
  Ok,           // the run went through (warnings allowed)
  Usage,        // the call cannot be run as given: exit status 2
  Input,        // an input cannot be read or is no fit for the run
  Output,       // an output cannot be created, written or kept
  Interrupted,  // an interrupt stopped the run: the interrupt's exit status
  Exhausted,    // the program or the system lacks the means (descriptors, memory)
};

struct RunStatus {
  StatusKind kind = StatusKind::Ok;
  int exitStatus = 0;
  std::string message;  // German, without a prefix; empty when there is nothing to add

  bool ok() const { return kind == StatusKind::Ok; }

  static RunStatus usage(std::string message) { return {StatusKind::Usage, 2, std::move(message)}; }
  static RunStatus input(std::string message) { return {StatusKind::Input, 1, std::move(message)}; }
  // An input that the command line names and that does not fit the run (the
  // area table): the call is to be mended, exit status 2 as for a usage error.
  static RunStatus inputOfCall(std::string message) { return {StatusKind::Input, 2, std::move(message)}; }
  static RunStatus output(std::string message) { return {StatusKind::Output, 1, std::move(message)}; }
  static RunStatus exhausted(std::string message) { return {StatusKind::Exhausted, 1, std::move(message)}; }
  static RunStatus interrupted(int exitStatus, std::string message) {
    return {StatusKind::Interrupted, exitStatus, std::move(message)};
  }
};

// The kind's name as the R and Python glue hand it on: "ok", "usage",
// "input", "output", "interrupted", "exhausted".
inline const char* statusKindName(StatusKind kind) {
  switch (kind) {
    case StatusKind::Usage:
      return "usage";
    case StatusKind::Input:
      return "input";
    case StatusKind::Output:
      return "output";
    case StatusKind::Interrupted:
      return "interrupted";
    case StatusKind::Exhausted:
      return "exhausted";
    case StatusKind::Ok:
      break;
  }
  return "ok";
}

}  // namespace biomasse
