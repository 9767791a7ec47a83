/*
 * Runs programs as child processes for the tests and gives back their exit status, standard output
 * and standard error, next to helpers that check tables, parse CSV, write large files and wait for
 * conditions. Runs that need only arguments and environment changes go through one shell command
 * line, which is either waited for at once or left in the background to be polled, signalled and
 * read. Runs that need a file size limit, another user or a memory figure fork and exec directly.
 * Output goes to files in a scratch directory and is read back once the program has ended, except
 * where a background program writes to a pipe. Both ways report exit statuses through the same
 * decoding.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

RunResult runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd) {
  return runProgramWithEnv(binary, args, cwd, {});
}

namespace {

// Single quotes keep the shell from interpreting anything inside. A quote within the text closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The shell command that starts the binary in cwd with the environment
// changes; the redirections are the caller's.
std::string startCommand(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd,
                         const EnvChanges& env) {
  std::string command;
  if (!cwd.empty()) command += "cd " + shellQuote(cwd) + " && ";
  // exec replaces the shell with env, and env in turn with the binary, so the process id the
  // caller holds is the program's own. Without it a signal could stop at the shell and leave the
  // program running.
  command += "exec env -u DISPLAY -u WAYLAND_DISPLAY";
  // env takes its -u options before the assignments.
  for (const std::string& change : env) {
    // A change without an equals sign names a variable to remove; one with it sets the variable.
    if (change.find('=') == std::string::npos) command += " -u " + shellQuote(change);
  }
  for (const std::string& change : env) {
    if (change.find('=') != std::string::npos) command += " " + shellQuote(change);
  }
  command += " " + shellQuote(binary);
  for (const std::string& a : args) command += " " + shellQuote(a);
  return command;
}

// Death by a signal is reported the way shells do it, as 128 plus the signal number: SIGINT (2)
// gives 130, SIGKILL (9) gives 137.
void decodeStatus(int status, RunResult* result) {
  if (WIFEXITED(status)) {
    result->exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result->exitStatus = 128 + WTERMSIG(status);
  }
}

}  // namespace

RunResult runProgramWithEnv(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd,
                            const EnvChanges& env) {
  ScratchDir capture;
  std::string outPath = capture / "out", errPath = capture / "err";
  std::string command = startCommand(binary, args, cwd, env) + " </dev/null >" + shellQuote(outPath) + " 2>" +
                        shellQuote(errPath);
  int status = std::system(command.c_str());
  RunResult result;
  decodeStatus(status, &result);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

BackgroundProgram::BackgroundProgram(const std::string& binary, const std::vector<std::string>& args,
                                     const std::string& cwd, const EnvChanges& env, bool pipeOutput) {
  std::string command = startCommand(binary, args, cwd, env) + " </dev/null 2>" + shellQuote(capture_ / "err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2] = {-1, -1};
  if (pipeOutput) {
    // Close-on-exec keeps both pipe ends out of the program; only the duplicate made on its
    // standard output survives the exec.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    outputPipe_ = fds[0];
  } else {
    command += " >" + shellQuote(capture_ / "out");
  }
  // The command must be complete here, since a later append could move the text its pointer refers
  // to.
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  int error = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its write end, or reading the pipe would never reach end of file
  // after the program exits.
  if (fds[1] >= 0) close(fds[1]);
  if (error != 0) throw std::runtime_error("posix_spawn failed");
  pid_ = pid;
}

BackgroundProgram::~BackgroundProgram() {
  // Once the child has been reaped its process id may belong to another process, so it is neither
  // signalled nor waited for again. Otherwise the wait after the kill keeps a zombie from staying
  // behind.
  if (!ended_) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (outputPipe_ >= 0) close(outputPipe_);
}

// Polls without blocking. The call that first sees the end also reaps the child and keeps its
// status, which can be fetched only once; later calls answer from the flag.
bool BackgroundProgram::running() {
  if (ended_) return false;
  if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

std::string BackgroundProgram::errorOutput() const { return readFile(capture_ / "err"); }

// Collects piped output until maxBytes are there, the time is up or the pipe ends, and returns
// what it has in each case. Without a pipe the result is empty.
std::string BackgroundProgram::readOutput(int timeoutMs, size_t maxBytes) {
  std::string output;
  if (outputPipe_ < 0) return output;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[65536];
  while (output.size() < maxBytes) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) break;
    struct pollfd ready = {outputPipe_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the loop head, where the remaining time is
    // worked out afresh and ends the loop when used up.
    if (poll(&ready, 1, left) <= 0) continue;
    // The read is capped at what is still wanted, so bytes beyond maxBytes stay in the pipe for
    // the next call.
    ssize_t n = read(outputPipe_, buffer, std::min(sizeof buffer, maxBytes - output.size()));
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  return output;
}

// On a timeout the program runs on and the result is left untouched, so the caller may wait again.
// The state is checked before the clock, so a program that has already ended counts even with a
// timeout of 0.
bool BackgroundProgram::wait(int timeoutMs, RunResult* result) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  *result = RunResult{};
  decodeStatus(status_, result);
  // Piped output is not collected here; it has to be fetched with readOutput, and a program that
  // fills the pipe blocks until someone reads.
  if (outputPipe_ < 0) result->out = readFile(capture_ / "out");
  result->err = errorOutput();
  return true;
}

void BackgroundProgram::kill(int signal) {
  if (!ended_) ::kill(pid_, signal);
}

RunResult runBiomasse(const std::vector<std::string>& args, const std::string& cwd) {
  return runProgram(BIOMASSE_BINARY, args, cwd);
}

void copyExamplePlots(const std::string& dir) {
  const RunResult copied = runProgram(std::string(BIOMASSE_SOURCE_DIR) + "/script/example-plots", {dir});
  // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
  // on.
  ASSERT_EQ(copied.exitStatus, 0) << "script/example-plots: " << copied.err;
}

RunResult runProgramWithSetup(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd,
                              const ProgramSetup& setup) {
  ScratchDir capture;
  if (setup.asNobody) chmod(capture.path().c_str(), 0755);
  std::string outPath = capture / "out", errPath = capture / "err";
  // Everything the child needs is made before fork: after it only
  // async-signal-safe calls are allowed.
  // The peak memory comes from GNU time, whose child starts small: a child
  // forked from this test process would count the test's own memory too.
  std::string peakPath = capture / "peak";
  std::vector<std::string> argStrings;
  if (setup.peakMemoryKiB) argStrings = {"/usr/bin/time", "-f", "%M", "-o", peakPath};
  argStrings.push_back(binary);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argStrings, which must not change from here until the exec.
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    std::string_view entry = *e;
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
    envp.push_back(*e);
  }
  envp.push_back(nullptr);
  const char* const failures[] = {"cannot open /dev/null\n", "cannot change to the working directory\n",
                                  "cannot set the file size limit\n", "cannot become nobody\n",
                                  "cannot execute the program\n"};
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    // The capture files are opened before the user changes, because nobody may not create files in
    // a directory of mode 0755 owned by someone else.
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // By now descriptor 2 is the capture file, so the message turns up in the result's err. _exit
    // skips the exit handlers and stdio buffers copied from the test process, which would
    // otherwise run or be flushed twice.
    auto fail = [&](int which) {
      ssize_t ignored = write(2, failures[which], strlen(failures[which]));
      (void)ignored;
      _exit(127);
    };
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) fail(1);
    if (setup.fileSizeLimit >= 0) {
      // Setting the hard limit along with the soft one keeps an unprivileged program from raising
      // it again. A negative fileSizeLimit means no limit.
      struct rlimit limit = {static_cast<rlim_t>(setup.fileSizeLimit), static_cast<rlim_t>(setup.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) fail(2);
    }
    // Groups go first and the user last: after setuid the process no longer has the right to
    // change its groups.
    if (setup.asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) fail(3);
    // execve does not search PATH, so the binary must be given as a path. It returns only on
    // failure.
    execve(argv[0], argv.data(), envp.data());
    fail(4);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  RunResult result;
  decodeStatus(status, &result);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  if (setup.peakMemoryKiB) {
    // GNU time writes "Command exited with non-zero status N" before the
    // figure when the program fails; the figure is the last line.
    std::string report = readFile(peakPath);
    // The search starts before the final line end. For "1234\n" it begins at index 3, finds
    // nothing, and the number is read from the start; with a message line ahead it finds that
    // line's end and reads from the character after it.
    size_t lineStart = report.find_last_of('\n', report.size() >= 2 ? report.size() - 2 : 0);
    *setup.peakMemoryKiB = std::atoll(report.c_str() + (lineStart == std::string::npos ? 0 : lineStart + 1));
    // An empty report would read as 0, so -1 marks that there is no figure.
    if (report.empty()) *setup.peakMemoryKiB = -1;
  }
  return result;
}

std::string tableProblem(const std::string& table) {
  size_t start = 0, number = 1;
  while (start < table.size()) {
    size_t lf = table.find('\n', start);
    std::string where = "line " + std::to_string(number) + ": ";
    if (lf == std::string::npos) return where + "no line end at the end of the table";
    // The first test also keeps the index from falling before the line's start when the line is
    // empty.
    if (lf == start || table[lf - 1] != '\r') return where + "LF without CR";
    std::string_view line(table.data() + start, lf - 1 - start);
    int tabs = 0;
    for (char c : line) {
      auto byte = static_cast<unsigned char>(c);
      if (c == '\t') {
        ++tabs;
      } else if (byte < 0x20) {
        return where + "control byte " + std::to_string(byte);
      }
    }
    bool header = line.rfind("Plot Name\t", 0) == 0;
    if (header && tabs != 103) return where + "header with " + std::to_string(tabs) + " tabs";
    // A header has 103 tabs between its 104 fields, while a row ends each of its 104 fields with a
    // tab. An empty line fails the count first, so back() is not called on it.
    if (!header && (tabs != 104 || line.back() != '\t')) return where + "row with " + std::to_string(tabs) + " tabs";
    start = lf + 1;
    ++number;
  }
  return "";
}

bool writeLargeFile(const std::string& path, const std::string& head, uint64_t fillBytes, char fill,
                    const std::string& tail) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
  // Filling in chunks of 8 MiB keeps memory use constant: 20 MiB are written as 8, 8 and 4.
  const std::string chunk(8 << 20, fill);
  while (ok && fillBytes > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(fillBytes, chunk.size()));
    ok = std::fwrite(chunk.data(), 1, n, file) == n;
    fillBytes -= n;
  }
  ok = ok && std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
  // fclose writes out what is still buffered, so a full disk may show only here. It stands first
  // so that the file is closed after an earlier failure too.
  return std::fclose(file) == 0 && ok;
}

uint64_t freeSpace(const std::string& path) {
  struct statvfs fs;
  if (statvfs(path.c_str(), &fs) != 0) return 0;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. A failed query
  // above reports 0, as if there were no room.
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    // Empty PATH entries are skipped rather than taken as the current directory.
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// The condition is tested at least once and before the clock, so it should be cheap and
// repeatable; a success that comes after the deadline still counts.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<std::vector<std::string>> parseCsv(std::string text, char separator) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  // Parsing starts with one record holding one empty field, which is also the result for empty
  // text.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Taken anew for each character, because adding a field or record can move the strings.
    std::string& field = records.back().back();
    if (quoted) {
      // Inside quotes a doubled quote stands for one: "b""c" yields b"c. Separators and line ends
      // there are plain text.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      // The line end that closes the text starts no further record, so there is no empty one at
      // the end.
      if (i + 1 < text.size()) records.emplace_back(1);
    } else {
      EXPECT_NE(c, '\n') << "a line end that is no CR LF at byte " << i;
      field += c;
    }
  }
  return records;
}

}  // namespace e2e
