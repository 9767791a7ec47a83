/*
 * Passes state between the run's thread and the window thread under one mutex. The show calls
 * replace parts of screen_ and raise version_, by which a drawing thread can tell that there is
 * something new. In the other direction the window thread sets flags and notifies changed_, on
 * which waitForClose sleeps. Opening is reported separately, through a promise that can be
 * fulfilled once, so open can be called only once per object.
 */
#include "display/window_thread.h"

#include <system_error>

#include "display/window_display.h"
#include "platform/system.h"

namespace biomasse {

bool WindowThreadDisplay::open(WindowFailure* failure) {
  std::future<std::optional<WindowFailure>> result = opened_.get_future();
  std::vector<std::string> backgrounds = backgroundImageCandidates(startDirectory());
  try {
    thread_ = std::thread([this, backgrounds] { windowThread(backgrounds); });
  } catch (const std::system_error& e) {
    *failure = WindowFailure{WindowProblem::NoThread, e.what()};
    return false;
  }
  // Blocks until reportOpened is called, so windowThread has to report on its failure paths too.
  std::optional<WindowFailure> failed = result.get();
  if (failed) *failure = *failed;
  return !failed;
}

void WindowThreadDisplay::showStart(const std::string& workingDirectory) {
  std::lock_guard<std::mutex> lock(mutex_);
  screen_.stage = window::Stage::Start;
  screen_.workingDirectory = workingDirectory;
  ++version_;
}

void WindowThreadDisplay::showPass(const PassScreen& pass) {
  std::lock_guard<std::mutex> lock(mutex_);
  screen_.stage = window::Stage::Pass;
  screen_.pass = pass;
  screen_.passShown = true;
  ++version_;
}

void WindowThreadDisplay::showMessage(const std::string& text) {
  if (!quiet_) printLine(text);
}

void WindowThreadDisplay::showFinished(const EndScreen& end) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    screen_.stage = window::Stage::Finished;
    screen_.end = end;
    ++version_;
  }
  // Printed after the lock is released, so a slow standard error does not hold up the window
  // thread.
  if (!quiet_) printLine(end.summary);
}

void WindowThreadDisplay::waitForClose() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before sleeping, so a close requested during the run returns at once.
  changed_.wait(lock, [this] {
    return closeRequested_ || connectionLost_ || threadEnded_ || (closeWhenDone_ && finishedShown_);
  });
}

void WindowThreadDisplay::reportOpened(const std::optional<WindowFailure>& failure) {
  if (openReported_) return;
  openReported_ = true;
  opened_.set_value(failure);
}

void WindowThreadDisplay::requestClose() {
  std::lock_guard<std::mutex> lock(mutex_);
  closeRequested_ = true;
  changed_.notify_all();
}

void WindowThreadDisplay::finishedDrawn() {
  std::lock_guard<std::mutex> lock(mutex_);
  finishedShown_ = true;
  changed_.notify_all();
}

void WindowThreadDisplay::ended() {
  std::lock_guard<std::mutex> lock(mutex_);
  threadEnded_ = true;
  changed_.notify_all();
}

}  // namespace biomasse
