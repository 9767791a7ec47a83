// The console, the clock and the program's place on POSIX.
#include <libintl.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/posix/posix.h"
#include "platform/system.h"

namespace biomasse {

namespace {

class SteadyClock : public Clock {
 public:
  uint32_t nowMs() override {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
  std::string localDateTime() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
    return text;
  }
  LocalDateTime localNow() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    LocalDateTime parts;
    if (!localtime_r(&now, &local)) return parts;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    parts.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    return parts;
  }
};

void writeTo(int fd, std::string_view bytes) {
  size_t written = 0;
  std::string ignored;  // nowhere left to tell
  posix::writeAll(fd, bytes, &written, &ignored);
}

}  // namespace

std::unique_ptr<Clock> makeSystemClock() { return std::make_unique<SteadyClock>(); }

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

void setMessageLocale() {
  setlocale(LC_MESSAGES, "");
  // The C library's translations are otherwise converted to the character
  // set of LC_CTYPE, which stays "C" (ASCII): umlauts would be lost.
  bind_textdomain_codeset("libc", "UTF-8");
}

void writeStandardError(std::string_view utf8) { writeTo(STDERR_FILENO, utf8); }
void writeStandardOutput(std::string_view bytes) { writeTo(STDOUT_FILENO, bytes); }
void writeStandardOutputText(std::string_view utf8) { writeTo(STDOUT_FILENO, utf8); }

std::string directoryOfProgram() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string program(path, static_cast<size_t>(n));
  size_t slash = program.rfind('/');
  return slash == std::string::npos ? "" : program.substr(0, slash);
}

std::string userStateDirectory(std::string* error) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (state && state[0] == '/') {
    base = state;
  } else if (home && home[0] == '/') {
    base = std::string(home) + "/.local/state";
  } else {
    *error = "HOME ist nicht gesetzt";
    return "";
  }
  std::string path = base + "/biomasse";
  // Each missing level, for the user alone.
  for (size_t slash = 1; slash != std::string::npos;) {
    slash = path.find('/', slash + 1);
    std::string level = path.substr(0, slash);
    if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = posix::systemReason(errno);
      return path;
    }
  }
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    *error = posix::systemReason(errno);
    return path;
  }
  if (!S_ISDIR(info.st_mode)) {
    *error = posix::systemReason(ENOTDIR);
    return path;
  }
  return path;
}

std::string startDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

void keepBrokenPipesFromEndingTheProcess() {
  // Blocked, the signal stays pending on this thread alone, and the write
  // fails with EPIPE.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

int terminalColumns() {
  struct winsize size = {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

int standardOutputColumns() {
  if (!isatty(STDOUT_FILENO)) return 0;
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  const char* columns = std::getenv("COLUMNS");
  return columns ? std::max(0, std::atoi(columns)) : 0;
}

StartFacts startFacts() {
  StartFacts facts;
  facts.standardErrorIsTerminal = standardErrorIsTerminal();
  return facts;
}

bool consoleReleased() { return false; }

bool windowsConventions() { return false; }

}  // namespace biomasse
