// The progress window with SDL2 (see window_display.h), the code of the
// window module (window_module.h).
#include "display/window_display.h"
#include "display/window_module.h"

#include "display/picture_header.h"
#include "display/window_layout.h"
#include "display/window_thread.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "build_info.h"
#include "platform/system.h"

// Last: it brings in Xlib, whose macros (None, Bool, Status, ...) would clash
// with the program's own names above.
#include <SDL_syswm.h>

namespace biomasse {

namespace {

using namespace window;

WindowFailure libraryFailure(const char* library, const char* text) {
  return WindowFailure{WindowProblem::Library, std::string(library) + text};
}

// X errors must not end the run. A protocol error (a request for a window
// the server is just tearing down) costs at most a frame and is ignored; the
// handlers are set before SDL starts, so that SDL keeps them as the ones to
// fall back on. When the connection itself is lost (the session ends, an ssh
// connection with X forwarding drops), Xlib would end the process; instead
// the window thread reports the loss and stays where it is, as neither Xlib
// nor SDL can go on inside the call that met it, and the run goes on alone.
#if defined(SDL_VIDEO_DRIVER_X11)
int ignoreError(::Display*, XErrorEvent*) { return 0; }
int quietIoError(::Display*) { return 0; }

void quietXErrors() {
  XSetErrorHandler(ignoreError);
  XSetIOErrorHandler(quietIoError);
}

void parkOnConnectionLoss(::Display*, void* onLost) {
  (*static_cast<std::function<void()>*>(onLost))();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

void watchConnection(SDL_Window* window, std::function<void()>* onLost) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorExitHandler(info.info.x11.display, parkOnConnectionLoss, onLost);
}
#else
void quietXErrors() {}
void watchConnection(SDL_Window*, std::function<void()>*) {}
#endif

// The SDL video drivers for the desktop that the environment names.
std::string desktopDrivers() {
  std::string drivers;
  for (auto [variable, driver] : {std::pair{"DISPLAY", "x11"}, std::pair{"WAYLAND_DISPLAY", "wayland"}}) {
    const char* value = std::getenv(variable);
    if (value && *value) drivers += std::string(drivers.empty() ? "" : ",") + driver;
  }
  return drivers;
}

// One rendered line of text.
struct TextLine {
  std::string text;
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};

// The SDL side: window, renderer, font, picture and the rendered lines.
// Used by the window thread only.
class SdlWindow {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow() {
    for (TextLine& line : lines_) {
      if (line.texture) SDL_DestroyTexture(line.texture);
    }
    if (background_) SDL_DestroyTexture(background_);
    if (font_) TTF_CloseFont(font_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (imageStarted_) IMG_Quit();
    if (ttfStarted_) TTF_Quit();
    SDL_Quit();  // also after a failed start: it gives back the hints
  }

  // Nothing when the window is open, else why not. onConnectionLost is called
  // on this thread if the display goes away, with whether the window was
  // ready by then (it is being shown); the thread then never returns.
  // A background picture that is refused is passed to refused, with why.
  std::optional<WindowFailure> open(const std::vector<std::string>& backgrounds,
                                    std::function<void(bool ready)> onConnectionLost,
                                    const std::function<void(const PictureCheck&, const std::string&)>& refused) {
    onConnectionLost_ = [this, lost = std::move(onConnectionLost)] { lost(ready_); };
    quietXErrors();
    // Ctrl-C must still end the program, not become a close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window on the desktop only, never a take-over of a text console.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, desktopDrivers().c_str());
    // Plain shared-memory images for the window's frames: a few lines of text
    // 30 times a second need no OpenGL, and this works on every X server,
    // remote ones included.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return libraryFailure("SDL: ", SDL_GetError());
    // Hidden until everything is ready, and watched from the start.
    window_ = SDL_CreateWindow(Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width, Height, SDL_WINDOW_HIDDEN);
    if (!window_) return libraryFailure("SDL: ", SDL_GetError());
    watchConnection(window_, &onConnectionLost_);

    std::string fontFile;
    int fontIndex = 0;
    if (!findMonospaceFont(&fontFile, &fontIndex)) return WindowFailure{WindowProblem::NoFont, ""};
    if (TTF_Init() != 0) return libraryFailure("SDL_ttf: ", TTF_GetError());
    ttfStarted_ = true;
    font_ = TTF_OpenFontIndex(fontFile.c_str(), TextSize, fontIndex);
    if (!font_) return WindowFailure{WindowProblem::FontUnusable, fontFile + ": " + TTF_GetError()};

    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return libraryFailure("SDL: ", SDL_GetError());

    imageStarted_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    for (const std::string& path : backgrounds) {
      if (loadBackground(path, refused)) break;
    }
    // Showing waits for the X server; if it goes away now, the window was
    // open all the same and the run goes on without it.
    ready_ = true;
    SDL_ShowWindow(window_);
    return std::nullopt;
  }

  void draw(const std::array<std::string, LineCount>& texts) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (background_) {
      SDL_Rect where = {0, 0, backgroundWidth_, backgroundHeight_};
      SDL_RenderCopy(renderer_, background_, nullptr, &where);
    }
    if (showsOutcome(texts)) drawPanel(OutcomePanel);
    for (size_t i = 0; i < LineCount; ++i) {
      TextLine& line = lines_[i];
      if (line.text != texts[i] || (!line.texture && !texts[i].empty())) render(line, texts[i]);
      if (!line.texture) continue;
      SDL_Rect where = {lineX(i), LineY[i], line.width, line.height};
      SDL_RenderCopy(renderer_, line.texture, nullptr, &where);
    }
    SDL_RenderPresent(renderer_);
  }

 private:
  void drawPanel(const Panel& panel) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (const Span& span : panelSpans(panel)) {
      if (span.x1 <= span.x0) continue;
      const Colour& c = span.edge ? PanelEdge : PanelFill;
      SDL_SetRenderDrawColor(renderer_, c.red, c.green, c.blue, c.alpha);
      SDL_RenderDrawLine(renderer_, span.x0, span.y, span.x1 - 1, span.y);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  }

  // The picture's header is read first, from the stream that is then
  // decoded: a picture too large for the window is refused before SDL_image
  // allocates its pixels. A missing file is passed over in silence.
  bool loadBackground(const std::string& path,
                      const std::function<void(const PictureCheck&, const std::string&)>& refused) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return false;
    char header[PictureHeaderBytes];
    size_t got = SDL_RWread(file, header, 1, sizeof header);
    PictureCheck check = checkPictureHeader(std::string_view(header, got));
    if (check.verdict != PictureVerdict::Usable || SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
      SDL_RWclose(file);
      refused(check, path);
      return false;
    }
    SDL_Surface* image = IMG_Load_RW(file, 1);
    if (!image) return false;
    background_ = SDL_CreateTextureFromSurface(renderer_, image);
    backgroundWidth_ = image->w;
    backgroundHeight_ = image->h;
    SDL_FreeSurface(image);
    return background_ != nullptr;
  }

  void render(TextLine& line, const std::string& text) {
    if (line.texture) SDL_DestroyTexture(line.texture);
    line = TextLine{text};
    if (text.empty()) return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return;
    line.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    line.width = surface->w;
    line.height = surface->h;
    SDL_FreeSurface(surface);
  }

  bool ttfStarted_ = false;
  bool imageStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  TTF_Font* font_ = nullptr;
  SDL_Texture* background_ = nullptr;
  int backgroundWidth_ = 0;
  int backgroundHeight_ = 0;
  std::array<TextLine, LineCount> lines_;
  std::function<void()> onConnectionLost_;
  bool ready_ = false;  // on the window thread only
};

// A close request: the close box, the window manager's close, or Escape.
bool isCloseRequest(const SDL_Event& event) {
  if (event.type == SDL_QUIT) return true;
  if (event.type == SDL_WINDOWEVENT) return event.window.event == SDL_WINDOWEVENT_CLOSE;
  return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE;
}

// Events after which the window's content must be drawn again.
bool needsRedraw(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      return true;
    default:
      return false;
  }
}

class WindowDisplay : public WindowThreadDisplay {
 public:
  explicit WindowDisplay(const DisplayOptions& options) : WindowThreadDisplay(options) {}

  ~WindowDisplay() override {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    quit_ = true;
    changed_.wait(lock, [this] { return threadEnded_ || connectionLost_; });
    bool parked = !threadEnded_;
    lock.unlock();
    if (parked) {
      thread_.detach();  // it waits for the end of the process
    } else {
      thread_.join();
    }
  }

  void showError(const std::string& text) override { printLine(text); }

 private:
  void windowThread(const std::vector<std::string>& backgrounds) override {
    // A write to a vanished X server must fail, not end the process.
    keepBrokenPipesFromEndingTheProcess();
    SdlWindow window;
    std::optional<WindowFailure> failure = window.open(
        backgrounds, [this](bool ready) { connectionLost(ready); },
        [this](const PictureCheck& check, const std::string& path) {
          if (!quiet_) printLine(refusedPictureWarning(check, path, texts_.pictureTooLarge, texts_.pictureNotPng));
        });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reportOpened(failure);
    }
    if (!failure) eventLoop(window);
    ended();
  }

  // On the window thread, which then stays parked for good. Lost before the
  // window was ready, opening failed; after that, the run goes on without it.
  void connectionLost(bool windowReady) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!openReported() && !windowReady) {
      reportOpened(WindowFailure{WindowProblem::ConnectionLost, ""});
    } else {
      reportOpened(std::nullopt);  // nothing when opening was told already
      if (!quiet_ && !quit_) printLine(texts_.connectionLost);
    }
    connectionLost_ = true;
    changed_.notify_all();
  }

  // Handles events continuously and draws the newest screen at most once per
  // frame time, until the display is destroyed.
  void eventLoop(SdlWindow& window) {
    uint64_t drawnVersion = 0;
    bool redraw = true;
    uint32_t lastFrame = SDL_GetTicks() - FrameMs;
    for (;;) {
      bool changed;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (quit_) return;
        changed = version_ != drawnVersion;
      }
      uint32_t sinceFrame = SDL_GetTicks() - lastFrame;
      bool pending = changed || redraw;
      if (pending && sinceFrame >= FrameMs) {
        Screen screen;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          screen = screen_;
          drawnVersion = version_;
        }
        window.draw(linesOf(screen, texts_));
        lastFrame = SDL_GetTicks();
        redraw = pending = false;
        sinceFrame = 0;
        if (screen.stage == Stage::Finished) finishedDrawn();
      }
      // Wait for events until the next frame is due; new texts are looked at
      // at least once per frame time.
      int timeout = static_cast<int>(pending ? FrameMs - std::min(sinceFrame, FrameMs) : FrameMs);
      SDL_Event event;
      if (!SDL_WaitEventTimeout(&event, timeout)) continue;
      bool closed = false;
      do {
        closed = closed || isCloseRequest(event);
        redraw = redraw || needsRedraw(event);
      } while (SDL_PollEvent(&event));
      if (closed) requestClose();
    }
  }
};

}  // namespace

bool findMonospaceFont(std::string* file, int* index) {
  // A configuration of its own, given back afterwards: the font is looked up once.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return false;
  bool found = false;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace:scalable=true"))) {
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* path = nullptr;
      int spacing = FC_PROPORTIONAL;
      found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
              FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_DUAL;
      if (found) {
        *file = reinterpret_cast<const char*>(path);
        *index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, index);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return found;
}

std::vector<std::string> backgroundImageCandidates(const std::string& startDirectory) {
  std::vector<std::string> candidates;
  candidates.push_back(startDirectory.empty() ? std::string(BackgroundFile) : startDirectory + "/" + BackgroundFile);
  const char* dataDir = std::getenv("BIOMASSE_DATA_DIR");
  if (dataDir) {
    if (*dataDir) candidates.push_back(std::string(dataDir) + "/" + BackgroundFile);
  } else {
    std::string programDir = directoryOfProgram();
    if (!programDir.empty()) {
      candidates.push_back(programDir + "/" + build::DataDirFromProgram + "/" + BackgroundFile);
    }
    candidates.push_back(std::string(build::SourceDataDir) + "/" + BackgroundFile);
  }
  return candidates;
}

std::unique_ptr<Display> openSdlWindowDisplay(const DisplayOptions& options, WindowFailure* failure) {
  auto display = std::make_unique<WindowDisplay>(options);
  if (display->open(failure)) return display;
  return nullptr;
}

}  // namespace biomasse
