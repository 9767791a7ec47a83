// A real terminal for the end-to-end tests: a tmux server of the test's own
// with one pane running a shell command, and the pane's text as the user
// sees it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {

// A tmux server of the test's own with one pane running a shell command.
class TmuxPane {
 public:
  TmuxPane(const std::string& tmux, int width, const std::string& command)
      : tmux_(tmux), socket_("biomasse-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {
    RunResult started = tmux_run(
        {"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(width), "-y", "40", "sh", "-c", command});
    if (started.exitStatus != 0) ADD_FAILURE() << "tmux: " << started.err;
  }
  ~TmuxPane() { tmux_run({"kill-server"}); }

  // The screen and its history, each line as it was printed: lines that the
  // terminal wrapped are joined again.
  std::vector<std::string> lines() {
    std::vector<std::string> result;
    for (std::string line : splitLines(tmux_run({"capture-pane", "-p", "-J", "-S", "-"}).out)) {
      while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
      result.push_back(line);
    }
    while (!result.empty() && result.back().empty()) result.pop_back();
    return result;
  }
  std::string screen() {
    std::string text;
    for (const std::string& line : lines()) text += line + "\n";
    return text;
  }
  void resize(int width) { tmux_run({"resize-window", "-x", std::to_string(width)}); }
  void pressCtrlC() { tmux_run({"send-keys", "C-c"}); }

 private:
  RunResult tmux_run(std::vector<std::string> args) {
    args.insert(args.begin(), {"-L", socket_});
    return runProgramWithEnv(tmux_, args, "", {"TMUX"});
  }

  static inline int count_ = 0;
  std::string tmux_;
  std::string socket_;
};

}  // namespace e2e
