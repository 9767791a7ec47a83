// Looking at a program's window on a virtual X server of the test's own
// (Xvfb), as a desktop would: screenshots, the texts and the picture in
// them, Escape, the close box and the window manager's ping. Shared by the
// window tests of the Linux program and of the Windows program under Wine.
//
// Include it last: Xlib's macros (None, Bool, Status, ...) must not meet
// other headers.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

extern char** environ;

namespace e2e {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int TimeoutMs = 30000;  // generous: CI machines can be slow

// Where the text stands: the working-directory line and the block at x 238.
struct Box {
  int left, top, right, bottom;  // right and bottom exclusive
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Box DirectoryLine = {0, 0, Width, 16};
constexpr Box TextBlock = {232, 320, 420, 416};
// The end screen's panel with the outcome (display/window_layout.h:
// OutcomePanel; window_test.cpp checks that they agree).
constexpr Box OutcomeBox = {8, 427, 632, 475};
constexpr int TextX = 238;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// The index of pixel (x, y) in a picture width pixels wide, row by row.
inline size_t pixelIndex(int x, int y, int width) {
  return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

// An RGB picture, 8 bits per channel.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  Rgb at(int x, int y) const {
    const uint8_t* p = &bytes[pixelIndex(x, y, width) * 3];
    return {p[0], p[1], p[2]};
  }
};

bool loadPicture(const std::string& path, Picture* picture);
bool savePicture(const Picture& picture, const std::string& path);
Picture solidPicture(Rgb colour);
bool near(Rgb a, Rgb b, int tolerance);
bool lit(Rgb c);

// Whether the screenshot shows the text with its top-left corner at (x, y),
// or up to slack pixels off in either direction: nearly all of the glyphs'
// solid pixels lit, nearly none of the pixels between them. The glyphs are
// those of the Linux window's font (DejaVu Sans Mono on Debian), which Wine
// draws for the Windows program too.
bool showsText(const Picture& shot, const std::string& text, int x, int y, int slack = 0);

// A line of text the window should show.
struct TextAt {
  std::string text;
  int x, y;
};
void expectText(const Picture& shot, const std::vector<TextAt>& lines, int slack = 0);

// The share of a grid of points away from the text where the screenshot
// shows the expected background.
double backgroundMatch(const Picture& shot, const Picture& expected);

bool waitFor(const std::function<bool()>& done, int timeoutMs = TimeoutMs);

inline int ignoreXError(::Display*, XErrorEvent*) { return 0; }

// A virtual X server of the test's own, on the first free display from :90
// up, and the test's connection to it.
class VirtualScreen {
 public:
  ~VirtualScreen() { stop(); }

  // False, with the reason, when no Xvfb can be started.
  bool start(std::string* why) {
    for (int number = 90; number < 190; ++number) {
      if (fileExists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      int result = tryStart(number);
      if (result == 1) return true;
      if (result < 0) {
        *why = "Xvfb is not installed";
        return false;
      }
    }
    *why = "no free display number for Xvfb";
    return false;
  }

  // Closes the test's connection and ends the server.
  void stop() {
    if (connection_) XCloseDisplay(connection_);
    connection_ = nullptr;
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  const std::string& name() const { return name_; }
  ::Display* x() const { return connection_; }

  // The mapped top-level window with this title, or 0 after the timeout.
  Window findWindow(const std::string& title, int timeoutMs = TimeoutMs) {
    Window found = 0;
    waitFor(
        [&] {
          Window rootReturn, parent, *children = nullptr;
          unsigned int count = 0;
          if (!XQueryTree(connection_, root(), &rootReturn, &parent, &children, &count)) return false;
          for (unsigned int i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(connection_, children[i], &name) && name) {
              if (title == name && XGetWindowAttributes(connection_, children[i], &attributes) &&
                  attributes.map_state == IsViewable) {
                found = children[i];
              }
              XFree(name);
            }
          }
          if (children) XFree(children);
          return found != 0;
        },
        timeoutMs);
    return found;
  }

  // The window's content; false when the window is gone.
  bool screenshot(Window window, Picture* picture) {
    XImage* image = XGetImage(connection_, window, 0, 0, Width, Height, AllPlanes, ZPixmap);
    if (!image) return false;
    picture->width = Width;
    picture->height = Height;
    picture->bytes.assign(static_cast<size_t>(Width) * Height * 3, 0);
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        uint8_t* p = &picture->bytes[pixelIndex(x, y, Width) * 3];
        p[0] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
        p[1] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
        p[2] = static_cast<uint8_t>(pixel & image->blue_mask);
      }
    }
    XDestroyImage(image);
    return true;
  }

  // Escape, pressed and released in the window.
  void pressEscape(Window window) {
    XKeyEvent key = {};
    key.display = connection_;
    key.window = window;
    key.root = root();
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(connection_, XK_Escape);
    for (int type : {KeyPress, KeyRelease}) {
      key.type = type;
      XSendEvent(connection_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                 reinterpret_cast<XEvent*>(&key));
    }
    XFlush(connection_);
  }

  // What a window manager sends when the user clicks the close box.
  void requestClose(Window window) {
    sendProtocolMessage(window, atom("WM_DELETE_WINDOW"), 0);
    XFlush(connection_);
  }

  // A window manager's "are you still there?": true when the window answers
  // within the timeout.
  bool answersPing(Window window, int timeoutMs) {
    const long stamp = ++pings_;
    sendProtocolMessage(window, atom("_NET_WM_PING"), stamp);
    XFlush(connection_);
    bool answered = false;
    waitFor(
        [&] {
          while (XPending(connection_)) {
            XEvent event;
            XNextEvent(connection_, &event);
            answered = answered || (event.type == ClientMessage &&
                                    static_cast<Atom>(event.xclient.data.l[0]) == atom("_NET_WM_PING") &&
                                    event.xclient.data.l[1] == stamp);
          }
          return answered;
        },
        timeoutMs);
    return answered;
  }

 private:
  // 1 when the server runs on that number, 0 when the number is taken, -1
  // when Xvfb cannot be run at all.
  int tryStart(int number) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    std::string display = ":" + std::to_string(number), readyFd = std::to_string(ready[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Larger than a window centred on a 1024 x 768 screen can reach: Wine's
    // desktop, once started without X, reports that size for a while.
    const char* argv[] = {"Xvfb",     display.c_str(), "-screen",       "0",    "1280x1024x24", "-nolisten", "tcp",
                          "-noreset", "-displayfd",    readyFd.c_str(), nullptr};
    pid_t pid = -1;
    int error = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (error != 0) {
      close(ready[0]);
      return -1;
    }
    // Xvfb writes the display number once it accepts connections; it closes
    // the pipe without writing when the number is taken.
    char answer[16] = {};
    struct pollfd wait = {ready[0], POLLIN, 0};
    bool up = poll(&wait, 1, TimeoutMs) == 1 && read(ready[0], answer, sizeof answer - 1) > 0;
    close(ready[0]);
    if (up) connection_ = XOpenDisplay(display.c_str());
    if (!connection_) {
      ::kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return 0;
    }
    pid_ = pid;
    name_ = display;
    XSetErrorHandler(ignoreXError);                             // windows may vanish while the test looks at them
    XSelectInput(connection_, root(), SubstructureNotifyMask);  // to hear ping answers
    return 1;
  }

  Window root() const { return DefaultRootWindow(connection_); }
  Atom atom(const char* name) const { return XInternAtom(connection_, name, False); }

  void sendProtocolMessage(Window window, Atom protocol, long argument) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = argument ? argument : CurrentTime;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(connection_, window, False, NoEventMask, &event);
  }

  pid_t pid_ = -1;
  std::string name_;
  ::Display* connection_ = nullptr;
  long pings_ = 1000;
};

}  // namespace e2e
