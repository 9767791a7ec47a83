// Helpers for the end-to-end tests: running the biomasse binary as a user
// would, and checking its tables. The helpers the unit tests share too are in
// test_support.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace e2e {

using namespace testsupport;

// Whether the program under test is built with AddressSanitizer, whose
// shadow memory cannot be had under an address-space limit (ulimit -v).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ProgramHasAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ProgramHasAddressSanitizer = true;
#else
constexpr bool ProgramHasAddressSanitizer = false;
#endif
#else
constexpr bool ProgramHasAddressSanitizer = false;
#endif

struct RunResult {
  int exitStatus = -1;  // the exit status, or 128 + signal number
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs the binary with the arguments, in the working directory cwd ("" for
// the current one), with standard input from /dev/null. The programs the
// tests start never see the desktop the tests run on: DISPLAY and
// WAYLAND_DISPLAY are removed from their environment.
RunResult runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd = "");

// Changes to a started program's environment, applied after DISPLAY and
// WAYLAND_DISPLAY are removed: "NAME=value" sets a variable, "NAME" removes it.
using EnvChanges = std::vector<std::string>;

// As runProgram, with these changes to the environment.
RunResult runProgramWithEnv(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd,
                            const EnvChanges& env);

// Runs biomasse.
RunResult runBiomasse(const std::vector<std::string>& args, const std::string& cwd = "");

// Copies the bundled example plots into dir (made when missing): the files of
// examples/Data that git tracks (script/example-plots), never what a run left
// beside them. Fails the test when they cannot be copied.
void copyExamplePlots(const std::string& dir);

// A program running in the background, for tests that act while it runs.
// Standard input is /dev/null and standard error is collected. Standard
// output is collected too, or with pipeOutput left in a pipe that only
// readOutput empties, so that the program stalls once the pipe is full.
// The destructor kills the program if it still runs.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd,
                    const EnvChanges& env, bool pipeOutput = false);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool running();
  // Standard error so far.
  std::string errorOutput() const;
  // Reads the output pipe until the program closes it, timeoutMs pass or
  // maxBytes have been read.
  std::string readOutput(int timeoutMs, size_t maxBytes = SIZE_MAX);
  // Waits up to timeoutMs for the end; false, leaving *result alone, if the
  // program still runs.
  bool wait(int timeoutMs, RunResult* result);
  void kill(int signal);

 private:
  ScratchDir capture_;
  int pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  int outputPipe_ = -1;
};

// How a program is started beyond runProgram's arguments, for fault tests.
struct ProgramSetup {
  bool asNobody = false;             // with the user and group ids of "nobody" (65534); needs root
  int64_t fileSizeLimit = -1;        // RLIMIT_FSIZE in bytes (ulimit -f); -1 leaves it
  int64_t* peakMemoryKiB = nullptr;  // receives the peak resident memory (-1: unknown); needs /usr/bin/time
};

// As runProgram (DISPLAY and WAYLAND_DISPLAY removed, standard input from
// /dev/null), started directly with fork and exec under the setup. When the
// program cannot be started the status is 127 and err says why.
RunResult runProgramWithSetup(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd,
                              const ProgramSetup& setup);

// What is wrong with the bytes of a result table, "" when nothing: every line
// ends in CR LF, has no other CR, LF, NUL or control byte but TAB, and is a
// header (103 tabs, starting "Plot Name\t") or a row (104 tabs, ending in
// a tab). An empty table is well-formed.
std::string tableProblem(const std::string& table);

// Writes head, fillBytes copies of fill and tail to path, in large pieces.
// False when the file cannot be written.
bool writeLargeFile(const std::string& path, const std::string& head, uint64_t fillBytes, char fill,
                    const std::string& tail);

// An executable of that name on PATH, or "".
std::string findOnPath(const std::string& name);

// Polls until done() or the timeout; true when done() came true.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// Free space in bytes of the file system that holds path; 0 when unknown.
uint64_t freeSpace(const std::string& path);

// The records of a CSV text as RFC 4180 has them: fields split at separator
// outside quotes, "" inside quotes one quote, each record ended by CR LF (a
// bare LF fails the test); a UTF-8 byte-order mark before the first record
// is passed over.
std::vector<std::vector<std::string>> parseCsv(std::string text, char separator = ',');

}  // namespace e2e
