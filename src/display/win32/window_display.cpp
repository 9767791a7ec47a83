// The progress window on Windows: a Win32 window drawn with GDI+, with the
// layout of display/window_layout.h.
//
// One thread of the window's own creates the window, runs its message loop
// (so the window never shows as "not responding") and draws the latest
// screen on a timer, at most about 30 times a second, into a picture of its
// own that it then copies to the window. The run's calls only leave their
// texts under a lock and return at once. A close request (close box, Alt+F4,
// Escape) during the run is remembered and does not stop it; waitForClose
// then returns at once.
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "display/picture_header.h"
#include "display/window_display.h"
#include "display/window_layout.h"
#include "display/window_thread.h"
#include "platform/system.h"
#include "platform/win32/console.h"
#include "platform/win32/wide_text.h"

// GDI+'s headers use min and max, which <windows.h> leaves out here.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
// (WIN32_LEAN_AND_MEAN left out the COM types it needs.)
#include <objidl.h>

#include <gdiplus.h>

namespace biomasse {

namespace {

using namespace window;

constexpr wchar_t WindowClass[] = L"BiomasseFortschritt";
constexpr UINT_PTR FrameTimer = 1;
constexpr UINT QuitMessage = WM_APP + 1;  // from the destructor: the window goes
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Fixed-pitch fonts in the order they are preferred; every Windows since
// Vista has Consolas, Wine offers what fontconfig has.
constexpr const wchar_t* FontFamilies[] = {L"Consolas", L"Lucida Console", L"Courier New", L"DejaVu Sans Mono"};

std::string inDirectory(const std::string& directory, const char* file) {
  std::string path = directory.empty() ? std::string(file) : directory + "\\" + file;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// GDI+ for the window thread; everything drawn with it must go before it.
class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiplusSession() {
    if (started_) Gdiplus::GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool started() const { return started_; }

 private:
  ULONG_PTR token_ = 0;
  bool started_ = false;
};

// The pictures and the font, used by the window thread only.
struct Canvas {
  std::unique_ptr<Gdiplus::Bitmap> frame;       // what the window shows
  std::unique_ptr<Gdiplus::Bitmap> background;  // nullptr without the picture
  std::unique_ptr<Gdiplus::FontFamily> family;
  std::unique_ptr<Gdiplus::Font> font;

  // Why it cannot draw, if it cannot. A background picture that is refused
  // is passed to refused, with why.
  std::optional<WindowFailure> open(const std::vector<std::string>& backgrounds,
                                    const std::function<void(const PictureCheck&, const std::string&)>& refused) {
    frame = std::make_unique<Gdiplus::Bitmap>(Width, Height, PixelFormat32bppRGB);
    if (frame->GetLastStatus() != Gdiplus::Ok) return WindowFailure{WindowProblem::Library, "GDI+: Bitmap"};
    for (const std::string& path : backgrounds) {
      if (loadBackground(path, refused)) break;
    }
    for (const wchar_t* name : FontFamilies) {
      auto candidate = std::make_unique<Gdiplus::FontFamily>(name);
      if (candidate->GetLastStatus() == Gdiplus::Ok) {
        family = std::move(candidate);
        break;
      }
    }
    if (!family) family.reset(Gdiplus::FontFamily::GenericMonospace()->Clone());
    font = std::make_unique<Gdiplus::Font>(family.get(), static_cast<Gdiplus::REAL>(TextSize),
                                           Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    if (font->GetLastStatus() != Gdiplus::Ok) return WindowFailure{WindowProblem::NoFont, ""};
    return std::nullopt;
  }

  // The picture's header is read first, through a handle that keeps others
  // from writing the file until GDI+ has decoded it: a picture too large for
  // the window is refused before GDI+ allocates its pixels. A missing file is
  // passed over in silence.
  bool loadBackground(const std::string& path,
                      const std::function<void(const PictureCheck&, const std::string&)>& refused) {
    std::wstring wide = win32::apiPath(path);
    win32::Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    char header[PictureHeaderBytes];
    DWORD got = 0;
    if (!ReadFile(file.get(), header, sizeof header, &got, nullptr)) got = 0;
    PictureCheck check = checkPictureHeader(std::string_view(header, got));
    if (check.verdict != PictureVerdict::Usable) {
      refused(check, path);
      return false;
    }
    auto picture = std::make_unique<Gdiplus::Bitmap>(wide.c_str());
    if (picture->GetLastStatus() != Gdiplus::Ok) return false;
    background = std::move(picture);
    return true;
  }

  void draw(const std::array<std::string, LineCount>& lines) {
    Gdiplus::Graphics graphics(frame.get());
    graphics.Clear(Gdiplus::Color(255, 0, 0, 0));
    if (background) {
      graphics.DrawImage(background.get(), 0, 0, static_cast<INT>(background->GetWidth()),
                         static_cast<INT>(background->GetHeight()));
    }
    if (showsOutcome(lines)) {
      for (const Span& span : panelSpans(OutcomePanel)) {
        if (span.x1 <= span.x0) continue;
        const Colour& c = span.edge ? PanelEdge : PanelFill;
        Gdiplus::SolidBrush brush(Gdiplus::Color(c.alpha, c.red, c.green, c.blue));
        graphics.FillRectangle(&brush, static_cast<INT>(span.x0), static_cast<INT>(span.y),
                               static_cast<INT>(span.x1 - span.x0), 1);
      }
    }
    // Grey-scale smoothing: white text, no coloured fringes.
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    for (size_t i = 0; i < LineCount; ++i) {
      if (lines[i].empty()) continue;
      std::wstring text = win32::toWide(lines[i]);
      Gdiplus::PointF where(static_cast<Gdiplus::REAL>(lineX(i)), static_cast<Gdiplus::REAL>(LineY[i]));
      graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), font.get(), where,
                          Gdiplus::StringFormat::GenericTypographic(), &white);
    }
  }

  void copyTo(HDC dc) {
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(frame.get(), 0, 0, Width, Height);
  }

  void close() {
    font.reset();
    family.reset();
    background.reset();
    frame.reset();
  }
};

class Win32WindowDisplay : public WindowThreadDisplay {
 public:
  explicit Win32WindowDisplay(const DisplayOptions& options) : WindowThreadDisplay(options) {}

  ~Win32WindowDisplay() override {
    if (!thread_.joinable()) return;
    HWND window;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      window = window_;
    }
    if (window) PostMessageW(window, QuitMessage, 0, 0);
    thread_.join();
  }

  // Without a console (started by a double-click) an error comes as a
  // message box in front of the window, so that it is seen.
  void showError(const std::string& text) override {
    if (!consoleReleased_) {
      printLine(text);
      return;
    }
    HWND owner;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      owner = window_;
    }
    std::wstring title = win32::toWide(Title);
    MessageBoxW(owner, win32::toWide(text).c_str(), title.c_str(), MB_OK | MB_ICONERROR);
  }

  void consoleReleased() { consoleReleased_ = true; }

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32WindowDisplay*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) return self->handle(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
  }

  LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_TIMER:
        if (wParam == FrameTimer) frame(window);
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (canvas_.frame) canvas_.copyTo(dc);
        EndPaint(window, &paint);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the frame covers everything
      case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) requestClose();
        return 0;
      case WM_CLOSE:
        // Only remembered: the window stays until the run has ended.
        requestClose();
        return 0;
      case QuitMessage:
        DestroyWindow(window);
        return 0;
      case WM_DESTROY:
        KillTimer(window, FrameTimer);
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }

  // Draws the newest screen if it changed since the last frame.
  void frame(HWND window) {
    Screen screen;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (version_ == drawnVersion_) return;
      screen = screen_;
      drawnVersion_ = version_;
    }
    canvas_.draw(linesOf(screen, texts_));
    if (HDC dc = GetDC(window)) {
      canvas_.copyTo(dc);
      ReleaseDC(window, dc);
    }
    ValidateRect(window, nullptr);
    if (screen.stage == Stage::Finished) finishedDrawn();
  }

  // Why the window is not on the screen, if it is not.
  std::optional<WindowFailure> createWindow(const std::vector<std::string>& backgrounds) {
    auto refused = [this](const PictureCheck& check, const std::string& path) {
      if (!quiet_) printLine(refusedPictureWarning(check, path, texts_.pictureTooLarge, texts_.pictureNotPng));
    };
    if (std::optional<WindowFailure> problem = canvas_.open(backgrounds, refused)) return problem;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = WindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return WindowFailure{WindowProblem::Library, win32::systemReason(GetLastError())};
    }
    // The client area is 640 x 480; the frame comes around it, and the
    // window stands in the middle of the desktop's work area.
    RECT outer = {0, 0, Width, Height};
    AdjustWindowRectEx(&outer, WindowStyle, FALSE, 0);
    int width = outer.right - outer.left, height = outer.bottom - outer.top;
    RECT work = {0, 0, width, height};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int x = work.left + std::max(0, static_cast<int>(work.right - work.left - width) / 2);
    int y = work.top + std::max(0, static_cast<int>(work.bottom - work.top - height) / 2);
    std::wstring title = win32::toWide(Title);
    SetLastError(ERROR_SUCCESS);
    HWND window = CreateWindowExW(0, WindowClass, title.c_str(), WindowStyle, x, y, width, height, nullptr, nullptr,
                                  instance, this);
    if (!window) {
      DWORD code = GetLastError();
      return WindowFailure{WindowProblem::Library, code ? win32::systemReason(code) : "CreateWindowExW"};
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      window_ = window;
    }
    canvas_.draw(linesOf(Screen{}, texts_));
    SetTimer(window, FrameTimer, FrameMs, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return std::nullopt;
  }

  void windowThread(const std::vector<std::string>& backgrounds) override {
    {
      GdiplusSession gdiplus;
      std::optional<WindowFailure> problem = gdiplus.started() ? createWindow(backgrounds)
                                                               : WindowFailure{WindowProblem::Library, "GDI+"};
      {
        std::lock_guard<std::mutex> lock(mutex_);
        reportOpened(problem);
      }
      if (!problem) {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
      }
      canvas_.close();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      window_ = nullptr;
    }
    ended();
  }

  bool consoleReleased_ = false;  // the run's thread only
  Canvas canvas_;                 // window thread only
  uint64_t drawnVersion_ = 0;     // window thread only
  HWND window_ = nullptr;         // guarded by mutex_
};

}  // namespace

// A desktop that windows can be shown on: the process's window station is
// visible (not so for services, or a session over SSH).
bool desktopAvailable() {
  USEROBJECTFLAGS flags = {};
  HWINSTA station = GetProcessWindowStation();
  return station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
         (flags.dwFlags & WSF_VISIBLE) != 0;
}

std::vector<std::string> backgroundImageCandidates(const std::string& startDirectory) {
  std::vector<std::string> candidates = {inDirectory(startDirectory, BackgroundFile)};
  const char* dataDir = std::getenv("BIOMASSE_DATA_DIR");
  if (dataDir) {
    if (*dataDir) candidates.push_back(inDirectory(dataDir, BackgroundFile));
  } else {
    candidates.push_back(inDirectory(directoryOfProgram(), BackgroundFile));
  }
  return candidates;
}

std::unique_ptr<Display> makeWindowDisplay(const DisplayOptions& options, WindowFailure* failure) {
  if (!desktopAvailable()) {
    *failure = {WindowProblem::NoVisibleDesktop, ""};
    return nullptr;
  }
  auto display = std::make_unique<Win32WindowDisplay>(options);
  if (!display->open(failure)) return nullptr;
  // Started by a double-click, the program got a console window of its own
  // that nobody reads: only the progress window stays.
  if (win32::releaseOwnConsole()) display->consoleReleased();
  return display;
}

}  // namespace biomasse
