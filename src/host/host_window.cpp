// The window host: the emulated display in an SDL2 window, on the real clock.
// Pictures go through OpenGL where a GPU draws (window_gpu.h), otherwise
// through the window's surface and our own scaler.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/data_folder.h"
#include "host/gamepad.h"
#include "host/screenshot_writer.h"
#include "host/signals.h"
#include "host/window.h"
#include "host/window_gpu.h"
#include "host/window_platform.h"
#include "host/window_watchdog.h"
#include "pc/host.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "player/player.h"
#include "present/cadence.h"
#include "present/presenter.h"

namespace firedemo {

namespace {

constexpr int64_t kViewerKeysNs = 10000000;  // how soon the viewer's keys answer in slow motion
constexpr int kPausedWaitMs = 50;
// A refresh is drawn this long before the display takes it, and a late one
// this much past its time is skipped (the display shows the last again).
constexpr int64_t kDrawAheadNs = 2000000;
constexpr int64_t kScreenshotNoticeNs = 1000000000;  // how long the title says a screenshot was saved
constexpr int64_t kPointerStillNs = 1000000000;      // the pointer still this long over the window hides

// Where a window lies: its frame's corner on the desktop, its picture's size.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Place& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// The frame a window manager draws around the picture.
struct Borders {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const Borders& o) const {
    return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
  }
};

struct WindowState {
  options::Options settings;
  Place windowed;                  // to come back to from full screen
  bool coveringScreen = false;     // full screen without a window manager
  bool windowedMaximized = false;  // before full screen
  // Neither maximized nor full screen, for the next run of a window that
  // ends maximized; seen: the place at the last look, not yet settled.
  Place normal, seen;
  bool seenValid = false;
  SDL_Window* window = nullptr;
  std::FILE* refreshLog = nullptr;  // FIREDEMO_REFRESH_LOG, when set
  Presenter presenter;
  std::vector<uint8_t> fallback;           // 32-bit pixels when the surface's are not
  SDL_Surface* fallbackSurface = nullptr;  // over fallback, blitted onto the window's
  Player player;                           // pause, step, slow motion, replay and recording, the keys
  int64_t refresh = 0;                     // the refresh that showed the picture on screen
  present::Cadence cadence;                // which picture each refresh of the display shows
  bool onRefreshes = false;                // pictures shown on the display's refreshes, not the VGA's
  int64_t refreshNs = 0;                   // of one display refresh
  int64_t nextRefresh = 0;                 // real time the next display refresh is drawn at
  bool recordingFailed = false;
  std::string title;
  host::ScreenshotWriter screenshots;
  // F12 before the first refresh: the picture taken at the switch still has
  // the BIOS's colours, so the screenshot waits for that refresh.
  bool screenshotWanted = false;
  gamepad::Pads pads;  // what the gamepads hold
  bool pointerShown = true;
  int64_t pointerMovedAt = 0;         // real time
  bool dropText = false;              // the key just pressed had Alt or Super: its text is not typed
  int64_t screenshotNoticeUntil = 0;  // real time
  bool eventsTaken = false;           // since the last refresh was handed over
  settings::Settings kept;            // the window as it closed, for the next run
  bool keptValid = false;
};

WindowState win;

int64_t RealNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

constexpr int kMinimumWidth = 320, kMinimumHeight = 200;

// The demo's chrome ball as RGBA, drawn by the data generator.
constexpr int kIconSize = 64;
const uint8_t kIcon[kIconSize * kIconSize * 4] = {
#include "firedemo_icon.inc"
};

void SetIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kIcon), kIconSize, kIconSize, 32,
                                                         kIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;  // a window without its icon is still a window
  SDL_SetWindowIcon(win.window, icon);
  SDL_FreeSurface(icon);
}

// Before the window shows, its frame is not known: a title bar and edges as
// large as the common desktops draw, corrected once it shows.
constexpr Borders kBordersGuess = {32, 4, 4, 4};
constexpr int64_t kFrameWaitNs = 500000000;  // for the window manager to frame a new window

// --window, --scale N (N x the unit), or 4 x the unit. The unit is 320 x 240
// at 4:3, 320 x 200 square.
void AskedSize(int& width, int& height) {
  const options::Options& s = win.settings;
  const int unitHeight = s.aspect == options::Aspect::kSquare ? 200 : 240;
  width = s.windowWidth > 0 ? s.windowWidth : 320 * (s.scale > 0 ? s.scale : 4);
  height = s.windowWidth > 0 ? s.windowHeight : unitHeight * (s.scale > 0 ? s.scale : 4);
}

// The size made to fit the usable area with its frame: a scale by whole
// units less, a size asked for scaled down in its own shape.
void FitSize(const SDL_Rect& usable, const Borders& frame, int& width, int& height) {
  const options::Options& s = win.settings;
  const int roomWidth = usable.w - frame.left - frame.right, roomHeight = usable.h - frame.top - frame.bottom;
  if (width <= roomWidth && height <= roomHeight) return;
  if (s.windowWidth > 0) {
    const double fit = std::min(static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height);
    width = std::max(kMinimumWidth, static_cast<int>(width * fit));
    height = std::max(kMinimumHeight, static_cast<int>(height * fit));
  } else {
    const int unitHeight = s.aspect == options::Aspect::kSquare ? 200 : 240;
    while (width > 320 && (width > roomWidth || height > roomHeight)) {
      width -= 320;
      height -= unitHeight;
    }
  }
}

// Where a window of this size and frame goes: the place kept from an
// earlier run when its corner still lies on a display (a screen since
// unplugged leaves it centred), moved in as far as it must to lie wholly on
// that display (kept from a larger screen, it would hang over the edge);
// otherwise centred in the usable area.
void ChoosePlace(const SDL_Rect& usable, const Borders& frame, int width, int height, int& x, int& y) {
  const int frameWidth = width + frame.left + frame.right, frameHeight = height + frame.top + frame.bottom;
  for (int i = 0; win.settings.placed && i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    const SDL_Point corner = {win.settings.windowX, win.settings.windowY};
    if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
      x = std::max(bounds.x, std::min(corner.x, bounds.x + bounds.w - frameWidth));
      y = std::max(bounds.y, std::min(corner.y, bounds.y + bounds.h - frameHeight));
      return;
    }
  }
  x = usable.x + std::max(0, (usable.w - frameWidth) / 2);
  y = usable.y + std::max(0, (usable.h - frameHeight) / 2);
}

// The frame the window manager gave the window, once it has put the window
// in it: SDL learns both a moment after the window shows. None without a
// window manager, on Wayland (which tells a window neither its place nor its
// frame), or where SDL cannot tell.
Borders WaitForFrame(SDL_Window* window, int askedX, int askedY) {
  Borders b;
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((driver != nullptr && std::strcmp(driver, "wayland") == 0) || !window_platform::WindowManagerRuns(window))
    return b;
  for (const int64_t until = RealNow() + kFrameWaitNs; RealNow() < until; SDL_Delay(5)) {
    if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0) return Borders{};
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    // An X11 window manager moves the window into its frame.
    if (!(b == Borders{}) && (!window_platform::PlacesTheFrame() || x != askedX || y != askedY)) return b;
    SDL_PumpEvents();
  }
  return b;
}

Borders CurrentFrame() {
  Borders b;
  if (SDL_GetWindowBordersSize(win.window, &b.top, &b.left, &b.bottom, &b.right) != 0) return Borders{};
  return b;
}

// Where the window lies now.
Place CurrentPlace() {
  Place place;
  SDL_GetWindowPosition(win.window, &place.x, &place.y);
  SDL_GetWindowSize(win.window, &place.width, &place.height);
  const Borders frame = CurrentFrame();
  place.x -= frame.left;
  place.y -= frame.top;
  return place;
}

// Opens the window at the size asked for, made to fit the screen's usable
// area with its frame (saying so), first with the frame guessed, then with
// the one it got.
SDL_Window* CreateFittedWindow() {
  int askedWidth = 0, askedHeight = 0;
  AskedSize(askedWidth, askedHeight);
  SDL_Rect usable;
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  Place place = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, askedWidth, askedHeight};
  Borders frame = kBordersGuess;
  if (known) {
    FitSize(usable, frame, place.width, place.height);
    ChoosePlace(usable, frame, place.width, place.height, place.x, place.y);
  }
  // Windows places a new window's picture where asked, an X11 window manager its frame.
  const int offsetX = known && !window_platform::PlacesTheFrame() ? frame.left : 0;
  const int offsetY = known && !window_platform::PlacesTheFrame() ? frame.top : 0;
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  const Uint32 gpuFlags = window_gpu::PrepareWindow(win.settings.gpu);
  const int x = place.x + offsetX, y = place.y + offsetY;
  SDL_Window* window = SDL_CreateWindow("firedemo", x, y, place.width, place.height, flags | gpuFlags);
  // A display without OpenGL still takes a window of its own pixels.
  if (window == nullptr && gpuFlags != 0) window = SDL_CreateWindow("firedemo", x, y, place.width, place.height, flags);
  if (window == nullptr) return nullptr;
  const Borders got = WaitForFrame(window, x, y);
  if (!known) {
    SDL_GetWindowPosition(window, &place.x, &place.y);
    place.x -= got.left;
    place.y -= got.top;
  }
  if (known && !(got == frame)) {
    Place fitted = {0, 0, askedWidth, askedHeight};
    FitSize(usable, got, fitted.width, fitted.height);
    ChoosePlace(usable, got, fitted.width, fitted.height, fitted.x, fitted.y);
    if (fitted.width != place.width || fitted.height != place.height)
      SDL_SetWindowSize(window, fitted.width, fitted.height);
    int nowX = 0, nowY = 0;
    SDL_GetWindowPosition(window, &nowX, &nowY);
    // SDL moves a window by its picture's corner.
    if (nowX != fitted.x + got.left || nowY != fitted.y + got.top)
      SDL_SetWindowPosition(window, fitted.x + got.left, fitted.y + got.top);
    place = fitted;
  }
  if ((place.width != askedWidth || place.height != askedHeight) &&
      (win.settings.windowWidth > 0 || win.settings.scale > 0)) {
    std::fprintf(stderr, "firedemo: a %dx%d window is larger than the screen's usable %dx%d: the window is %dx%d\n",
                 askedWidth, askedHeight, usable.w, usable.h, place.width, place.height);
  }
  win.normal = place;
  return window;
}

bool FullScreen() {
  return win.coveringScreen || (SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// Full screen through the window manager, or without one by covering the
// screen; back, the window takes its earlier place and size again itself,
// since nobody else restores them.
void SetFullScreen(bool full) {
  if (full == FullScreen()) return;
  if (full) {
    win.windowed = CurrentPlace();
    win.windowedMaximized = (SDL_GetWindowFlags(win.window) & SDL_WINDOW_MAXIMIZED) != 0;
  }
  // No window manager: no frame, so the frame's corner is the picture's.
  if (win.coveringScreen || (full && !window_platform::WindowManagerRuns(win.window))) {
    SDL_Rect place = {win.windowed.x, win.windowed.y, win.windowed.width, win.windowed.height};
    if (full) SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(win.window), 0), &place);
    SDL_SetWindowPosition(win.window, place.x, place.y);
    SDL_SetWindowSize(win.window, place.w, place.h);
    win.coveringScreen = full;
  } else {
    SDL_SetWindowFullscreen(win.window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // A size set would make a maximized window an ordinary one of that size.
    if (!full && win.windowedMaximized) SDL_MaximizeWindow(win.window);
    if (!full && !win.windowedMaximized) SDL_SetWindowSize(win.window, win.windowed.width, win.windowed.height);
  }
  win.presenter.PaintAllNext();
}

// Leaves Wayland out: SDL then tries its other drivers in their order.
void SkipWayland() {
  std::string others;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (std::strcmp(name, "wayland") != 0) others += (others.empty() ? "" : ",") + std::string(name);
  }
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, others.c_str(), SDL_HINT_OVERRIDE);
}

// Without WAYLAND_SOCKET, an absolute WAYLAND_DISPLAY or an XDG_RUNTIME_DIR
// no Wayland compositor can be reached, and libwayland says so on standard
// error when asked.
bool WaylandReachable() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return std::getenv("WAYLAND_SOCKET") != nullptr || (display != nullptr && display[0] == '/') ||
         (runtime != nullptr && runtime[0] == '/');
}

// Says so; the session never began, so an earlier recording of its name stays.
bool NoDisplay(const char* reason) {
  const char* display = std::getenv("DISPLAY");
  const std::string which = display != nullptr && *display != '\0'
                                ? std::string("(the display DISPLAY=") + display + " did not answer)"
                                : "(is DISPLAY set?)";
  std::fprintf(stderr, "firedemo: no display to open a window on %s%s%s\n", which.c_str(), *reason ? ": " : "", reason);
  win.player.DiscardRecording();
  return false;
}

[[noreturn]] void NoWindow(const char* reason) {
  NoDisplay(reason);
  std::exit(1);
}

// The display's refresh as --refresh or the system gives it (0: not known,
// then the pictures go out on the VGA's refreshes, as any rate takes them),
// and the cadence for it; again when the window moves to another display.
void ChooseCadence() {
  double hz = win.settings.refreshHz;
  SDL_DisplayMode mode;
  if (hz <= 0 && SDL_GetWindowDisplayMode(win.window, &mode) == 0) hz = mode.refresh_rate;
  win.cadence = present::ChooseCadence(win.settings.sync, hz);
  // Without a GPU nothing mixes the two pictures: the one current is shown.
  if (win.cadence.mode == present::Sync::kBlend && !window_gpu::Running()) win.cadence.mode = present::Sync::kExact;
  win.onRefreshes = hz > 0;
  win.refreshNs = static_cast<int64_t>(1e9 / win.cadence.refreshHz);
  win.player.SetRate(win.cadence.speed, RealNow());
}

void OpenWindow() {
  window_watchdog::Start();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) NoWindow(SDL_GetError());
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // without it, no gamepads: the keyboard still works
  win.window = CreateFittedWindow();
  if (win.window == nullptr) NoWindow(SDL_GetError());
  window_gpu::Start(win.window, win.settings.gpu);
  ChooseCadence();
  SDL_SetWindowMinimumSize(win.window, kMinimumWidth, kMinimumHeight);
  SetIcon();
  if (win.settings.maximized) SDL_MaximizeWindow(win.window);
  if (win.settings.fullscreen) {
    SetFullScreen(true);
    // What it was opened as, not what the window manager has said of it yet.
    win.windowed = win.normal;
    win.windowedMaximized = win.settings.maximized;
  }
  win.player.EnterGraphics();
  win.presenter.SetLayout(ScalerLayout{win.settings.integer, win.settings.aspect == options::Aspect::kSquare});
  win.presenter.PaintAllNext();
  // For measuring: one line per refresh put in the window, its number (from
  // the switch into mode 13h), the monotonic clock in nanoseconds once the
  // window has it and the picture it shows (as recordings number them).
  // Written at the end, so it costs nothing meanwhile.
  if (const char* path = std::getenv("FIREDEMO_REFRESH_LOG")) {
    win.refreshLog = std::fopen(path, "w");
    if (win.refreshLog == nullptr)
      std::fprintf(stderr, "firedemo: FIREDEMO_REFRESH_LOG %s: %s\n", path, std::strerror(errno));
    if (win.refreshLog != nullptr) std::setvbuf(win.refreshLog, nullptr, _IOFBF, 1 << 20);
  }
}

// The recording's last line says where and how the run ended.
void FinishRecording(const char* how) {
  std::string error;
  if (!win.player.FinishRecording(how, error)) {
    std::fprintf(stderr, "firedemo: %s\n", error.c_str());
    win.recordingFailed = true;
  }
}

void StartScreenshot();
void ReportScreenshot(bool wait);

// The window as it closes, for the next run: maximized or not, out of full
// screen, and the place and size it comes back to.
void KeepSettings() {
  settings::Settings& kept = win.kept;
  kept.fullscreen = FullScreen();
  kept.maximized =
      kept.fullscreen ? win.windowedMaximized : (SDL_GetWindowFlags(win.window) & SDL_WINDOW_MAXIMIZED) != 0;
  // The frame's corner: a window manager puts the frame where the next run
  // asks, so the picture's corner would move down by the title bar.
  const Place place = kept.maximized ? win.normal : kept.fullscreen ? win.windowed : CurrentPlace();
  kept.x = place.x, kept.y = place.y;
  kept.width = std::max(place.width, kMinimumWidth);
  kept.height = std::max(place.height, kMinimumHeight);
  kept.placed = true;
  kept.look = win.presenter.look() == Look::kCrt ? "crt" : "crisp";
  kept.sync = present::SyncName(win.settings.sync);
  win.keptValid = true;
}

// A place seen at two looks in a row counts as the window's normal one: a
// window manager maximizing a window moves and resizes it a moment before
// it says so.
void FollowNormalPlace() {
  if (win.window == nullptr) return;
  if (FullScreen() || (SDL_GetWindowFlags(win.window) & SDL_WINDOW_MAXIMIZED) != 0) {
    win.seenValid = false;
    return;
  }
  const Place now = CurrentPlace();
  if (win.seenValid && now == win.seen) win.normal = now;
  win.seen = now;
  win.seenValid = true;
}

void CloseWindow() {
  FinishRecording("Escape read");
  if (win.window == nullptr) return;
  if (win.screenshotWanted) StartScreenshot();  // no refresh came: what the window shows is all there is
  ReportScreenshot(true);
  KeepSettings();
  window_watchdog::Stop();
  if (win.refreshLog != nullptr) std::fclose(win.refreshLog);
  win.refreshLog = nullptr;
  window_gpu::Stop();
  win.player.SetRate(win.cadence.speed, RealNow());  // no refresh comes to move a locked clock on
  SDL_DestroyWindow(win.window);
  win.window = nullptr;
  SDL_FreeSurface(win.fallbackSurface);
  win.fallbackSurface = nullptr;
  win.fallback.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  win.pads = gamepad::Pads{};
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The window manager keeps the minimum size; without one, the window does.
void KeepMinimumSize(int width, int height) {
  if (width >= kMinimumWidth && height >= kMinimumHeight) return;
  if (FullScreen()) return;
  SDL_SetWindowSize(win.window, std::max(width, kMinimumWidth), std::max(height, kMinimumHeight));
}

// PC scan codes of the keys that arrive as 0 followed by the code.
int ExtendedScanCode(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return kScanUp;
    case SDLK_LEFT: return kScanLeft;
    case SDLK_RIGHT: return kScanRight;
    case SDLK_DOWN: return kScanDown;
    case SDLK_HOME: return kScanHome;
    case SDLK_END: return kScanEnd;
    case SDLK_PAGEUP: return kScanPageUp;
    case SDLK_PAGEDOWN: return kScanPageDown;
    case SDLK_INSERT: return kScanInsert;
    case SDLK_DELETE: return kScanDelete;
    case SDLK_F11: return kScanF11;
    default:
      if (key >= SDLK_F1 && key <= SDLK_F10) return kScanF1 + (key - SDLK_F1);
      return -1;
  }
}

// The cadence and the rate, then what the viewer changed:
// "firedemo (every at 60 Hz: 86% speed, paused at picture 12)".
void UpdateTitle() {
  const present::Cadence& c = win.cadence;
  char rate[80];
  if (!win.onRefreshes) {
    std::snprintf(rate, sizeof rate, "%s at any rate", present::SyncName(c.mode));
  } else if (c.speed != 1) {
    std::snprintf(rate, sizeof rate, "%s at %.6g Hz: %.0f%% speed", present::SyncName(c.mode), c.refreshHz,
                  c.speed * 100);
  } else {
    std::snprintf(rate, sizeof rate, "%s at %.6g Hz", present::SyncName(c.mode), c.refreshHz);
  }
  std::string state = win.player.State();
  if (win.screenshotNoticeUntil != 0) state += (state.empty() ? "" : ", ") + std::string("screenshot saved");
  const std::string title = "firedemo (" + std::string(rate) + (state.empty() ? "" : ", " + state) + ")";
  if (title == win.title || win.window == nullptr) return;
  win.title = title;
  SDL_SetWindowTitle(win.window, title.c_str());
}

// Says what became of the screenshot being written, once it is done (with
// wait, at once); a saved one is in the title for a second.
void ReportScreenshot(bool wait) {
  bool saved = false;
  std::string message;
  if (win.screenshots.Finished(wait, saved, message)) {
    std::fprintf(saved ? stdout : stderr, "firedemo: %s\n", message.c_str());
    std::fflush(saved ? stdout : stderr);
    if (saved) win.screenshotNoticeUntil = RealNow() + kScreenshotNoticeNs;
    UpdateTitle();
  } else if (win.screenshotNoticeUntil != 0 && RealNow() >= win.screenshotNoticeUntil) {
    win.screenshotNoticeUntil = 0;
    UpdateTitle();
  }
}

void StartScreenshot() {
  win.screenshotWanted = false;
  ReportScreenshot(true);
  win.screenshots.Start(win.settings.screenshots, win.presenter.picture(), win.presenter.frame(), win.presenter.dac());
}

void TakeScreenshot() {
  if (win.refresh == 0) {
    win.screenshotWanted = true;
  } else {
    StartScreenshot();
  }
}

// The viewer's keys, which the demo never sees: Pause or P pauses and goes
// on, period runs one picture further, minus and plus halve and double the
// speed (1, 1/2, 1/4, 1/8), L switches between the looks. The characters are taken as typed, whatever the
// keyboard's layout.
bool ViewerKey(SDL_Keycode key, bool repeat) {
  if (key != SDLK_PAUSE && key != SDLK_p) return false;
  if (!repeat) win.player.SetPaused(!win.player.time().Paused(), RealNow());
  UpdateTitle();
  return true;
}

bool ViewerCharacter(unsigned char ch) {
  if (ch == 'l' || ch == 'L') {
    win.presenter.SetLook(win.presenter.look() == Look::kCrt ? Look::kCrisp : Look::kCrt);
    return true;
  }
  if (!win.player.ViewerCharacter(ch, RealNow())) return false;
  UpdateTitle();
  return true;
}

void GiveKey(uint8_t character) {
  win.player.GiveKey(character, RealNow());
  UpdateTitle();
}

void GiveExtendedKey(uint8_t scanCode) { win.player.GiveExtendedKey(scanCode); }

// The key's character on a US keyboard, from where it lies: the BIOS names
// Alt's keys by place, whatever the layout.
char UsKeyAt(SDL_Scancode place) {
  if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) return static_cast<char>('a' + (place - SDL_SCANCODE_A));
  if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) return static_cast<char>('1' + (place - SDL_SCANCODE_1));
  if (place == SDL_SCANCODE_0) return '0';
  if (place == SDL_SCANCODE_MINUS) return '-';
  if (place == SDL_SCANCODE_EQUALS) return '=';
  return '\0';
}

void OnKeyDown(const SDL_KeyboardEvent& event) {
  const SDL_Keycode key = event.keysym.sym;
  const Uint16 mod = event.keysym.mod;
  // AltGr (Mode) types characters of its own; Alt and Super do not.
  const bool alt = (mod & KMOD_ALT) && !(mod & KMOD_MODE);
  win.dropText = alt || (mod & KMOD_GUI);
  if (key == SDLK_F12 || key == SDLK_PRINTSCREEN) {
    if (!event.repeat) TakeScreenshot();
    return;
  }
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
    if (!event.repeat) SetFullScreen(!FullScreen());
    return;
  }
  if (mod & KMOD_GUI) return;  // the desktop's shortcuts, never the demo's
  const int altScan = AltScanCode(UsKeyAt(event.keysym.scancode));
  if (alt && !(mod & KMOD_CTRL) && altScan >= 0) {
    GiveExtendedKey(static_cast<uint8_t>(altScan));
    return;
  }
  if (!(mod & (KMOD_CTRL | KMOD_ALT)) && ViewerKey(key, event.repeat != 0)) return;
  switch (key) {
    case SDLK_ESCAPE: GiveKey(kKeyEscape); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: GiveKey(kKeyEnter); return;
    case SDLK_BACKSPACE: GiveKey(kKeyBackspace); return;
    case SDLK_TAB: GiveKey(kKeyTab); return;
    default: break;
  }
  const int scan = ExtendedScanCode(key);
  if (scan >= 0) {
    GiveExtendedKey(static_cast<uint8_t>(scan));
  } else if ((mod & KMOD_CTRL) && key >= SDLK_a && key <= SDLK_z) {
    GiveKey(static_cast<uint8_t>(key - SDLK_a + 1));  // Ctrl+A is 1, as on the console
  }
}

void OnTextInput(const SDL_TextInputEvent& event) {
  if (win.dropText) {
    win.dropText = false;
    return;
  }
  for (const char* c = event.text; *c != '\0'; ++c) {
    const unsigned char ch = static_cast<unsigned char>(*c);
    if (ch >= 32 && ch < 127 && !ViewerCharacter(ch)) GiveKey(ch);  // printable ASCII as typed
  }
}

// Shown while it moves, hidden once still, also in full screen.
void ShowPointer(bool shown) {
  if (shown == win.pointerShown) return;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  win.pointerShown = shown;
}

void OnGamepad(const SDL_Event& event) {
  const gamepad::Press press = gamepad::FromEvent(event, win.pads, RealNow());
  for (const char key : press.keys) GiveKey(static_cast<uint8_t>(key));
  if (press.action == gamepad::Action::kPause) {
    win.player.SetPaused(!win.player.time().Paused(), RealNow());
    UpdateTitle();
  }
}

void PumpEvents() {
  ReportScreenshot(false);
  if (win.pointerShown && RealNow() - win.pointerMovedAt >= kPointerStillNs) ShowPointer(false);
  // One look at the display's connection for every event waiting, where
  // SDL_PollEvent would look again before each.
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (event.type) {
      case SDL_QUIT:
        win.player.EndAsked(RealNow(), "the window was closed");
        UpdateTitle();
        machine::PushEscapeFirst();
        break;
      case SDL_KEYDOWN: OnKeyDown(event.key); break;
      case SDL_TEXTINPUT: OnTextInput(event.text); break;
      case SDL_MOUSEMOTION:
        win.pointerMovedAt = RealNow();
        ShowPointer(true);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          win.presenter.PaintAllNext();
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) KeepMinimumSize(event.window.data1, event.window.data2);
        if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED && win.settings.refreshHz <= 0) {
          ChooseCadence();
          UpdateTitle();
        }
        break;
      default: OnGamepad(event); break;
    }
  }
  if (const uint8_t key = gamepad::Repeat(win.pads, RealNow())) GiveKey(key);
  FollowNormalPlace();
  win.eventsTaken = true;
}

void LogRefresh(int64_t refresh) {
  if (win.refreshLog != nullptr) {
    std::fprintf(win.refreshLog, "%lld %lld %lld\n", static_cast<long long>(refresh), static_cast<long long>(RealNow()),
                 static_cast<long long>(win.presenter.picture()));
  }
}

// With a GPU, the renderer; otherwise the window's pixels when they are
// 32-bit with 8-bit channels, as nearly
// every display's are; otherwise the fallback buffer, blitted over them.
void Present(int64_t refresh, double earlierShare = 0) {
  if (window_gpu::Running()) {
    window_gpu::Show(win.presenter, earlierShare);
    LogRefresh(refresh);
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(win.window);
  if (surface == nullptr) return;
  const SDL_PixelFormat* format = surface->format;
  const bool direct = format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 && format->Bloss == 0;
  if (!direct && (win.fallbackSurface == nullptr || win.fallbackSurface->w != surface->w ||
                  win.fallbackSurface->h != surface->h)) {
    win.fallback.assign(static_cast<size_t>(surface->w) * surface->h * 4, 0);
    SDL_FreeSurface(win.fallbackSurface);
    win.fallbackSurface = SDL_CreateRGBSurfaceWithFormatFrom(win.fallback.data(), surface->w, surface->h, 32,
                                                             surface->w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (win.fallbackSurface == nullptr) return;
    SDL_SetSurfaceBlendMode(win.fallbackSurface, SDL_BLENDMODE_NONE);
    win.presenter.PaintAllNext();
  }
  const SDL_PixelFormat* painted = direct ? format : win.fallbackSurface->format;
  const PixelFormat pixelFormat = {painted->Rshift, painted->Gshift, painted->Bshift, painted->Amask};
  SDL_LockSurface(surface);
  uint8_t* pixels = direct ? static_cast<uint8_t*>(surface->pixels) : win.fallback.data();
  const int pitch = direct ? surface->pitch : surface->w * 4;
  const Presenter::Painted did = win.presenter.Paint(pixels, pitch, surface->w, surface->h, pixelFormat);
  SDL_UnlockSurface(surface);
  if (did == Presenter::Painted::kNothing) return;  // the window still shows it
  if (!direct) SDL_BlitSurface(win.fallbackSurface, nullptr, surface, nullptr);
  if (did == Presenter::Painted::kAll) {
    SDL_UpdateWindowSurface(win.window);
  } else {
    const SDL_Rect box = {win.presenter.boxX(), win.presenter.boxY(), win.presenter.boxWidth(),
                          win.presenter.boxHeight()};
    SDL_UpdateWindowSurfaceRects(win.window, &box, 1);
  }
  LogRefresh(refresh);
}

// A refresh of the display: the picture the cadence gives it, drawn just
// before the display takes it. With vsync the renderer waits for that
// refresh, which keeps the next one in step with the display.
void PresentRefresh() {
  const int64_t at = win.nextRefresh + kDrawAheadNs;
  const present::Shown shown = present::ShownAt(win.cadence, win.player.time().Now(at) - machine::LineStart(0));
  // Blend mixes the two refreshes around the moment; a demo running late
  // has only the later one.
  const bool mix =
      win.cadence.mode == present::Sync::kBlend && shown.next == win.presenter.refresh() && shown.next != shown.picture;
  win.player.DisplayRefreshed(win.cadence, RealNow(), win.presenter.refresh());
  Present(win.refresh, mix ? 1 - shown.weight : 0);
  const int64_t after = RealNow();
  win.nextRefresh += win.refreshNs;
  // Waited for the display: its refresh came just now.
  if (after - at > kDrawAheadNs / 2 && after - at < win.refreshNs)
    win.nextRefresh = after + win.refreshNs - kDrawAheadNs;
  if (after > win.nextRefresh + kDrawAheadNs) win.nextRefresh = after + win.refreshNs - kDrawAheadNs;  // fell behind
}

}  // namespace

namespace host {

int64_t Now() { return win.player.time().Now(RealNow()); }

// Paused, the clock stands still and only the window's events are taken;
// in slow motion the sleep is cut short now and then so they are taken soon.
void SleepUntil(int64_t deadline) {
  for (;;) {
    const TimeControl& time = win.player.time();
    if (time.Paused()) {
      if (win.window == nullptr) win.player.SetPaused(false, RealNow());
      SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
      PumpEvents();
      if (EndRequestWaiting()) {  // a signal goes on to the end
        win.player.EndAsked(RealNow());
        UpdateTitle();
      }
      if (win.window != nullptr) Present(win.refresh);  // uncovered or resized meanwhile: shown again
      continue;
    }
    const int64_t real = RealNow();
    if (time.Now(real) >= deadline) return;
    const bool slow = time.Slowdown() > 0 && win.window != nullptr;
    int64_t until = slow ? std::min(time.RealTimeOf(deadline), real + kViewerKeysNs) : time.RealTimeOf(deadline);
    // Past the time it should have reached the deadline, the clock stands
    // still for every's lock: the display's next refresh moves it on.
    const bool held = until <= real;
    const bool refreshDue = win.window != nullptr && win.onRefreshes && (held || win.nextRefresh <= until);
    if (refreshDue) until = win.nextRefresh;
    timespec ts;
    ts.tv_sec = static_cast<time_t>(until / 1000000000);
    ts.tv_nsec = static_cast<long>(until % 1000000000);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    if (refreshDue && RealNow() >= win.nextRefresh) PresentRefresh();
    if (slow) PumpEvents();
  }
}

void EnterMode(uint8_t mode) {
  if (mode == kModeGraphics && win.window == nullptr) {
    OpenWindow();
    UpdateTitle();
    // The first picture into a new window costs far more than the others
    // (the shared image is made and faulted in, here and in the X server):
    // shown now, before the display's clock starts, it delays no refresh.
    if (win.window != nullptr) {
      win.presenter.Take(VideoMemory, machine::DacEntries(), machine::KeyChecks());
      Present(0);
      win.nextRefresh = RealNow() + win.refreshNs;
    }
    // Read with the window open: a slow mount holds up a window that still
    // answers, as the demo's own loading does.
    data_folder::WarnOfUnusableFiles("firedemo");
  }
  if (mode != kModeGraphics) CloseWindow();
}

void ShowRefreshes(int64_t first, int64_t last, const uint8_t* videoMemory, const machine::Dac& dac) {
  if (win.window == nullptr) return;
  // The demo's key check after each picture takes the events; a demo that
  // checks none (loading, or waiting on the VGA alone) still has them taken
  // here once a refresh.
  if (!win.eventsTaken) PumpEvents();
  win.eventsTaken = false;
  win.refresh = last;
  win.presenter.Take(videoMemory, dac, machine::KeyChecks(), first, last);
  // On the display's own refreshes the picture waits for the next of them.
  if (!win.onRefreshes) Present(last);
  if (win.screenshotWanted) StartScreenshot();
  // A refresh begun before a pause is still shown, under its own number.
  if (win.player.PictureShown(RealNow()) || win.player.time().Paused()) UpdateTitle();
}

void PollInput(bool) {
  if (win.window != nullptr) PumpEvents();
  if (win.player.Poll()) UpdateTitle();
  const std::string recordingError = win.player.TakeRecordingError();
  if (!recordingError.empty()) std::fprintf(stderr, "firedemo: %s\n", recordingError.c_str());
}

}  // namespace host

namespace window {

bool StartReplayAndRecording(const options::Options& options, const std::string& program) {
  std::string error;
  if ((!options.replay.empty() && !win.player.StartReplay(options.replay, error)) ||
      (!options.record.empty() && !win.player.StartRecording(options.record, program, error))) {
    std::fprintf(stderr, "firedemo: %s\n", error.c_str());
    return false;
  }
  if (!options.record.empty()) std::atexit([] { FinishRecording("the program ended early"); });
  return true;
}

int EndStatus(int status) { return win.recordingFailed ? 1 : status; }

bool KeptSettings(settings::Settings& kept) {
  if (win.keptValid) kept = win.kept;
  return win.keptValid;
}

bool Start(const options::Options& options) {
  win.settings = options;
  win.presenter.SetLook(options.look == options::Look::kCrt ? Look::kCrt : Look::kCrisp);
  // A closed standard stream's number would go to the display's connection,
  // and what the program prints there (screenshot paths) would break it.
  window_platform::OpenClosedStandardStreams();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window's own pixels (X11's shared memory)
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // Wayland only where a compositor can be reached, and one with a seat:
  // SDL 2.26 dies starting on one without (weston's headless backend).
  const bool any = asked == nullptr || *asked == '\0';
  const bool wayland = !any && std::strcmp(asked, "wayland") == 0;
  const bool seatless = (any || wayland) && WaylandReachable() && window_platform::WaylandWithoutSeat();
  if (wayland && seatless) return NoDisplay("the Wayland compositor offers no seat (no keyboard) to take keys from");
  if (any && (!WaylandReachable() || seatless)) SkipWayland();
  // The watchdog from here on: a connection that hangs still ends within a
  // second of a signal.
  window_watchdog::Start();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoDisplay(SDL_GetError());
  // SDL falls back to drivers that show nothing; only the user may choose them.
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((asked == nullptr || *asked == '\0') && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return NoDisplay("");
  }
  // SDL's Wayland driver has no pixels of the window's own: its window
  // surface is a renderer's texture, or nothing shows.
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
  return true;
}

}  // namespace window
}  // namespace firedemo
