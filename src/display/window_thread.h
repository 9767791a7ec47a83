// What both progress windows (SDL2 on Linux, GDI+ on Windows) share: the
// window thread's start, the screen the run's calls leave for it, and the
// waiting for the window's end.
//
// open() starts the thread (windowThread, the platform's) and returns once
// the thread has told reportOpened() whether the window is on the screen.
// The run's calls only change the screen under the lock and return at once;
// warnings and the summary go to standard error unless quiet. waitForClose
// returns once the window was asked to close, lost its connection, ended,
// or, with closeWhenDone, has shown the end screen.
//
// Thread-safety: the members under "guarded by mutex_" are shared by the
// run's thread and the window thread. The derived class's destructor stops
// and joins (or parks) the thread before its own members go, as only it
// knows how to wake the thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "display/window_layout.h"

namespace biomasse {

class WindowThreadDisplay : public Display {
 public:
  explicit WindowThreadDisplay(const DisplayOptions& options)
      : quiet_(options.quiet), closeWhenDone_(options.closeWhenDone), texts_(options.texts) {}

  // Starts the window thread and waits until the window is open or has
  // failed (then false, with *failure).
  bool open(WindowFailure* failure);

  void showStart(const std::string& workingDirectory) override;
  void showPass(const PassScreen& pass) override;
  int frameIntervalMs() const override { return static_cast<int>(window::FrameMs); }
  void showMessage(const std::string& text) override;
  void showFinished(const EndScreen& end) override;
  void waitForClose() override;

 protected:
  // The window thread: opens the window with the background pictures to try,
  // tells reportOpened(), handles the window until quit_, then calls ended().
  virtual void windowThread(const std::vector<std::string>& backgrounds) = 0;

  // Tells open() how opening went, once (later calls do nothing). Needs mutex_.
  void reportOpened(const std::optional<WindowFailure>& failure);
  bool openReported() const { return openReported_; }  // needs mutex_
  // From the window thread: a close request, the end screen drawn, the end.
  void requestClose();
  void finishedDrawn();
  void ended();

  const bool quiet_;
  const bool closeWhenDone_;
  const DisplayTexts texts_;
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable changed_;
  window::Screen screen_;        // guarded by mutex_
  uint64_t version_ = 1;         // guarded by mutex_; counts changes of screen_
  bool quit_ = false;            // guarded by mutex_
  bool closeRequested_ = false;  // guarded by mutex_
  bool finishedShown_ = false;   // guarded by mutex_; the end screen is on the screen
  bool connectionLost_ = false;  // guarded by mutex_; the window thread is parked for good
  bool threadEnded_ = false;     // guarded by mutex_

 private:
  std::promise<std::optional<WindowFailure>> opened_;  // nothing or why the window did not open
  bool openReported_ = false;                          // guarded by mutex_
};

}  // namespace biomasse
