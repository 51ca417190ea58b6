// The web host: the emulated display on a page's canvas, on the browser's
// clock. The program runs as one long call; every wait hands the tab back
// to the browser through Asyncify and resumes from a timer. The contract
// with the page (web/page.js), every field and call each side uses, is
// docs/WEB-HOST.md.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/data_folder.h"
#include "files/recording.h"
#include "host/page.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "player/player.h"
#include "present/cadence.h"
#include "present/presenter.h"
#include "programs/options.h"

namespace firedemo {

namespace {

constexpr int kExtendedKey = 256;            // page key codes from here are scan codes
constexpr int64_t kLongestRunNs = 50000000;  // the tab gets a turn at least this often
// ImageData holds R, G, B, A bytes: a little-endian word A:B:G:R.
constexpr PixelFormat kImageDataFormat = {0, 8, 16, 0xFF000000u};
constexpr int64_t kViewerNs = 10000000;  // how soon pause and speed answer in slow motion
constexpr int64_t kPausedWaitMs = 20;
constexpr int64_t kNotSleeping = INT64_MAX;  // WebState::wakeAt while the program runs or waits otherwise

// clang-format off
EM_JS(void, PageCanvasSize, (int* width, int* height), {
  const size = Module.canvasSize;
  HEAP32[width >> 2] = Math.max(1, size[0] | 0);
  HEAP32[height >> 2] = Math.max(1, size[1] | 0);
});

// Copies the box (or the whole buffer) of RGBA pixels onto the canvas.
EM_JS(void, PagePaint, (const uint8_t* pixels, int width, int height, int x, int y, int boxWidth, int boxHeight), {
  const canvas = Module.canvas;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    x = 0; y = 0; boxWidth = width; boxHeight = height;
  }
  const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
  canvas.getContext('2d').putImageData(image, 0, 0, x, y, boxWidth, boxHeight);
});

EM_JS(void, PageClear, (), {
  const canvas = Module.canvas;
  const context = canvas.getContext('2d');
  context.fillStyle = '#000';
  context.fillRect(0, 0, canvas.width, canvas.height);
});

EM_JS(int, PageTakeKey, (), {
  return Module.keys.length ? Module.keys.shift() : -1;
});

EM_JS(int, PageTakeStop, (), {
  const stop = Module.stopRequested;
  Module.stopRequested = false;
  return stop ? 1 : 0;
});

EM_JS(void, PageMode, (int mode), {
  if (Module.onMode) Module.onMode(mode);
});

// The picture on the canvas, by number, for the page's screenshots.
EM_JS(void, PageShown, (const uint8_t* frame, int frameSize, const uint8_t* dac, int dacSize, double picture), {
  Module.shown = [frame, dac, picture];
  Module.shownPicture = Module.shownPicture || (() => ({
    number: Module.shown[2],
    frame: HEAPU8.slice(Module.shown[0], Module.shown[0] + frameSize),
    dac: HEAPU8.slice(Module.shown[1], Module.shown[1] + dacSize),
  }));
});

// The page's handle on the viewer's controls and on the recording; the
// functions are this file's exports below.
EM_JS(void, PageOfferViewer, (), {
  Module.viewer = {
    setPaused: (paused) => Module._firedemo_set_paused(paused ? 1 : 0),
    step: () => Module._firedemo_step(),
    setSlowdown: (slowdown) => Module._firedemo_set_slowdown(slowdown | 0),
    state: () => Module.viewerState,
    recording: () => {
      const text = Module._firedemo_recording();
      return new TextDecoder().decode(HEAPU8.subarray(text, text + Module._firedemo_recording_size()));
    },
  };
});

EM_JS(void, PageViewerState, (int paused, int slowdown, double picture, int replaying, const char* cadence), {
  Module.viewerState = { paused: !!paused, slowdown, speed: 1 / (1 << slowdown), picture, replaying: !!replaying,
                         cadence: UTF8ToString(cadence) };
  if (Module.onViewer) Module.onViewer(Module.viewerState);
});

// Sleeps for ms, as emscripten_sleep does (a timer wakes the program through
// Asyncify), but Module.wakeDemo wakes it sooner: an animation frame that
// finds the program's deadline passed and its timer not yet fired runs the
// program's due work before it paints. Waking is done from JavaScript alone,
// as Asyncify asks, once.
EM_JS(void, PageSleep, (int ms), {
  Asyncify.handleSleep((wakeUp) => {
    runtimeKeepalivePush();
    let timer = 0;
    const wake = () => {
      if (Module.wakeDemo !== wake) return;
      Module.wakeDemo = null;
      clearTimeout(timer);
      runtimeKeepalivePop();
      callUserCallback(wakeUp);
    };
    timer = setTimeout(wake, ms);
    Module.wakeDemo = wake;
  });
});

// The display's refresh, measured: the median of the last second's
// requestAnimationFrame intervals, measured again when the tab comes back
// or the window changes (another screen). ?refresh=HZ gives it instead.
// Each animation frame asks the host to paint, after waking the program
// where its deadline has passed.
EM_JS(void, PageWatchRefreshes, (), {
  if (Module.display) return;
  const params = new URLSearchParams(globalThis.location ? location.search : "");
  const display = Module.display = { hz: 0, intervals: [], last: 0, asked: Number(params.get('refresh')) || 0,
                                     running: true };
  const again = () => { display.intervals = []; display.last = 0; };
  document.addEventListener('visibilitychange', again);
  addEventListener('resize', again);
  const frame = (now) => {
    if (!display.running) return;
    if (display.last !== 0 && now > display.last) {
      display.intervals.push(now - display.last);
      const count = display.intervals.length;
      if (count > 1 && display.intervals.reduce((a, b) => a + b, 0) > 1000) {
        const sorted = display.intervals.slice().sort((a, b) => a - b);
        display.hz = 1000 / sorted[count >> 1];
        display.intervals.shift();
      }
    }
    display.last = now;
    if (Module.wakeDemo && Module._firedemo_demo_due()) Module.wakeDemo();
    if (!display.running) return;  // the program ended meanwhile
    Module._firedemo_display_refresh();
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
});

EM_JS(double, PageDisplayHz, (), { return Module.display.asked > 0 ? Module.display.asked : Module.display.hz; });
// The mode the page's View menu asks for (web/view.js), ?sync= at first.
EM_JS(void, PageSyncName, (char* name, int size), {
  stringToUTF8(globalThis.firedemoView ? firedemoView.sync : 'auto', name, size);
});
EM_JS(void, PageStopWatching, (), { if (Module.display) Module.display.running = false; });

EM_JS(void, PageRecording, (const char* text, int size), {
  if (Module.onRecording) Module.onRecording(new TextDecoder().decode(HEAPU8.subarray(text, text + size)));
});

EM_JS(int, PageStopAsked, (), {
  return Module.stopRequested ? 1 : 0;
});

// The look the page asks for and where it draws it (web/crt_look.js): a PageLookMode.
EM_JS(int, PageLook, (), { return globalThis.firedemoLook ? firedemoLook.mode() : 0; });

EM_JS(double, PagePixelRatio, (), { return globalThis.devicePixelRatio || 1; });

// Counts the WebGL contexts the looks' shaders and textures were made in (web/webgl.js): it moves on when a lost
// context comes back, with nothing of the old one's.
EM_JS(int, PageWebGlMade, (), { return globalThis.firedemoWebGL ? firedemoWebGL.made : 0; });

// The crt look's shader for WebGL, once: 1 when it is ready.
EM_JS(int, PageCrtSetUp, (const char* source, int size), {
  return firedemoLook.setUp(new TextDecoder().decode(HEAPU8.subarray(source, source + size))) ? 1 : 0;
});

EM_JS(void, PageCrtUniform, (const char* name, float value), {
  let end = name;
  while (HEAPU8[end]) end++;
  firedemoLook.uniform(new TextDecoder().decode(HEAPU8.subarray(name, end)), value);
});

// The picture in its colours, 320 x 200 RGBA, through the shader onto the WebGL canvas.
EM_JS(void, PageCrtDraw, (const uint32_t* rgba, int width, int height), {
  firedemoLook.draw(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), width, height);
});

// The crisp look's shader for WebGL (web/crisp_look.js), once: 1 when it is ready.
EM_JS(int, PageCrispSetUp, (const char* source, int size), {
  return firedemoCrisp.setUp(new TextDecoder().decode(HEAPU8.subarray(source, source + size))) ? 1 : 0;
});

// Which canvas shows: the WebGL one or the 2D one.
EM_JS(void, PageShowWebGl, (int webgl), { if (globalThis.firedemoLook) firedemoLook.show(!!webgl); });

// The crisp look through WebGL (web/crisp_look.js): the picture's indices, the earlier one's (blend) and both
// palettes (256 x 2 RGBA), each null when the textures hold it already.
EM_JS(void, PageCrispDraw, (const uint8_t* picture, const uint8_t* earlier, const uint32_t* colours,
                            double earlierShare, int width, int height, int x, int y, int boxWidth, int boxHeight), {
  const size = 320 * 200;
  firedemoCrisp.draw(picture ? HEAPU8.subarray(picture, picture + size) : null,
                     earlier ? HEAPU8.subarray(earlier, earlier + size) : null,
                     colours ? HEAPU8.subarray(colours, colours + 256 * 2 * 4) : null,
                     earlierShare, width, height, x, y, boxWidth, boxHeight);
});

EM_JS(void, PageStats, (double frames, double refreshes), {
  if (Module.onStats) Module.onStats(frames, refreshes);
});
// clang-format on

// The crisp look as a shader (src/present/window_scaler.glsl), which the page's WebGL compiles with PALETTE.
const char kCrispShaderSource[] =
#include "window_scaler_glsl.inc"
    ;

// Where the page draws the look (PageLook's answer).
enum PageLookMode { kCrisp2d = 0, kCrtWebGl = 1, kCrtSoftware = 2, kCrispWebGl = 3 };

struct WebState {
  int64_t lastYield = 0;
  int64_t wakeAt = kNotSleeping;  // the deadline (emulated) of the program's sleep in SleepUntil, if it sleeps there
  Presenter presenter;
  int look = -1;                  // the PageLookMode of the picture on the canvas
  int webgl = -1;                 // the crt look's WebGL: -1 not tried yet, 0 failed, 1 ready
  int crispWebGl = -1;            // the same for the crisp look's
  int webglMade = 0;              // the WebGL context both were tried in (PageWebGlMade)
  std::vector<uint32_t> source;   // the picture in its colours, for the crt look's shader
  uint32_t colours[2][256] = {};  // the crisp look's palettes through WebGL: the picture's, the earlier one's
  int64_t drawnRefresh = -1;      // the crisp look through WebGL: the refresh and the mix last drawn
  double drawnShare = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // RGBA, width x height
  Player player;                // pause, step, slow motion, the replay, the keys
  present::Cadence cadence;     // which picture each refresh of the display shows
  double displayHz = 0;         // measured or asked; 0: not yet known
  bool onRefreshes = false;     // painted on the display's refreshes, not the VGA's
  std::string cadenceText;
  std::string syncName;   // the mode the page asked for, as the cadence was chosen
  bool running = false;   // in mode 13h, between start-up and shut-down
  bool stopped = false;   // the page asked for the end
  std::string recording;  // the text last given to the page
};

WebState web;

int64_t RealNow() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

void Yield(int64_t ms) {
  PageSleep(static_cast<int>(ms));
  web.lastYield = RealNow();
}

void TellViewerState() {
  const TimeControl& time = web.player.time();
  PageViewerState(time.Paused() ? 1 : 0, time.Slowdown(), static_cast<double>(web.player.picture()),
                  web.player.replaying() ? 1 : 0, web.cadenceText.c_str());
}

// Blend mixes pictures only where the crisp look draws through WebGL; elsewhere the page shows the picture current.
present::Sync SyncShown() {
  return web.cadence.mode == present::Sync::kBlend && web.look != kCrispWebGl ? present::Sync::kExact
                                                                              : web.cadence.mode;
}

// The cadence's mode and rate, in the viewer's state.
void DescribeCadence() {
  if (!web.onRefreshes) return;
  char text[80];
  const int size = std::snprintf(text, sizeof text, "%s at %.4g Hz", present::SyncName(SyncShown()), web.displayHz);
  if (web.cadence.speed != 1 && size > 0 && size < static_cast<int>(sizeof text)) {
    std::snprintf(text + size, sizeof text - size, ": %.0f%% speed", web.cadence.speed * 100);
  }
  if (web.cadenceText == text) return;
  web.cadenceText = text;
  TellViewerState();
}

// The cadence for the display's refresh once it is known, again when it
// changes by more than a measurement's spread or the page asks for another
// mode.
void ChooseCadence() {
  const double hz = PageDisplayHz();
  char name[16] = {};
  PageSyncName(name, sizeof name);
  const bool sameRate = web.displayHz > 0 && std::fabs(hz - web.displayHz) < web.displayHz * 0.01;
  if (hz <= 0 || (sameRate && web.syncName == name)) return;
  if (!sameRate) web.displayHz = hz;
  web.syncName = name;
  present::Sync sync = present::Sync::kAuto;
  present::ParseSync(name, sync);
  web.cadence = present::ChooseCadence(sync, web.displayHz);
  web.onRefreshes = true;
  web.player.SetRate(web.cadence.speed, RealNow());
  DescribeCadence();
}

// The session so far, as a recording; its last line says where it stands.
const std::string& RecordingText() {
  const std::string where = "at picture " + std::to_string(machine::KeyChecks());
  web.recording = recording::Format(recording::SessionSoFar(std::string("firedemo ") + options::Version()),
                                    web.running   ? "running " + where
                                    : web.stopped ? "ended " + where + ": stopped by the page"
                                                  : "ended " + where + ": Escape read");
  return web.recording;
}

// The look the page asks for, through WebGL where it draws there, else on the 2D canvas.
void TakeLook() {
  int look = PageLook();
  const int made = PageWebGlMade();
  if (made != web.webglMade) {  // a context given back after a loss: the shaders set up again, all drawn again
    web.webglMade = made;
    web.webgl = web.crispWebGl = -1;
    web.look = -1;
  }
  if (look == kCrtWebGl && web.webgl < 0) {
    const char* source = CrtShaderSource();
    web.webgl = PageCrtSetUp(source, static_cast<int>(std::strlen(source)));
  }
  if (look == kCrtWebGl && web.webgl == 0) look = kCrtSoftware;
  if (look == kCrispWebGl && web.crispWebGl < 0) {
    web.crispWebGl = PageCrispSetUp(kCrispShaderSource, static_cast<int>(std::strlen(kCrispShaderSource)));
  }
  if (look == kCrispWebGl && web.crispWebGl == 0) look = kCrisp2d;
  if (look == web.look) return;
  web.presenter.SetLook(look == kCrisp2d || look == kCrispWebGl ? Look::kCrisp : Look::kCrt);
  web.presenter.PaintAllNext();  // the canvas shown, or the 2D one's pixels, are another look's
  web.drawnRefresh = -1;
  PageShowWebGl(look == kCrtWebGl || look == kCrispWebGl ? 1 : 0);
  web.look = look;
  DescribeCadence();
}

// The crisp look through WebGL: the textures given what changed; in blend on the display's refreshes, the two
// pictures around the moment mixed by time (the demo running late has only the later one; paused, the picture).
void DrawCrisp(int width, int height) {
  const Presenter::Painted painted = web.presenter.Changes(width, height);
  double share = 0;
  const bool blend = SyncShown() == present::Sync::kBlend && web.onRefreshes;
  if (blend && !web.player.time().Paused()) {
    // The cadence counts from the switch into mode 13h.
    const int64_t time = web.player.time().Now(RealNow()) - machine::LineStart(0);
    const present::Shown shown = present::ShownAt(web.cadence, time);
    if (shown.next == web.presenter.refresh() && shown.next != shown.picture) share = 1 - shown.weight;
  }
  // Blend's earlier picture is the refresh before the last, which moves on with every refresh.
  const bool upload = painted != Presenter::Painted::kNothing || (blend && web.drawnRefresh != web.presenter.refresh());
  if (!upload && share == web.drawnShare) return;
  if (upload) {
    web.presenter.Palette(false, web.colours[0], kImageDataFormat);
    web.presenter.Palette(true, web.colours[1], kImageDataFormat);
  }
  PageCrispDraw(upload ? web.presenter.Indices(false) : nullptr,
                upload && blend ? web.presenter.Indices(true) : nullptr, upload ? web.colours[0] : nullptr, share,
                width, height, web.presenter.boxX(), web.presenter.boxY(), web.presenter.boxWidth(),
                web.presenter.boxHeight());
  web.drawnRefresh = web.presenter.refresh();
  web.drawnShare = share;
}

void Paint() {
  int width = 0, height = 0;
  PageCanvasSize(&width, &height);
  TakeLook();
  web.presenter.SetPixelRatio(PagePixelRatio());
  web.width = width;
  web.height = height;
  if (web.look == kCrispWebGl) {
    DrawCrisp(width, height);
    return;
  }
  web.pixels.resize(static_cast<size_t>(width) * height * 4);
  if (web.look == kCrtWebGl) {
    web.source.resize(kVideoMemorySize);
    const Presenter::Painted painted = web.presenter.PaintSource(web.source.data(), width, height, kImageDataFormat);
    if (painted == Presenter::Painted::kNothing) return;
    if (painted == Presenter::Painted::kAll) {
      for (const CrtUniform& uniform : CrtUniforms(web.presenter.crt(), height)) {
        PageCrtUniform(uniform.name, uniform.value);
      }
    }
    PageCrtDraw(web.source.data(), width, height);
    return;
  }
  switch (web.presenter.Paint(web.pixels.data(), width * 4, width, height, kImageDataFormat)) {
    case Presenter::Painted::kNothing: return;  // the canvas still shows it
    case Presenter::Painted::kAll: PagePaint(web.pixels.data(), width, height, 0, 0, width, height); return;
    case Presenter::Painted::kBox:
      PagePaint(web.pixels.data(), width, height, web.presenter.boxX(), web.presenter.boxY(), web.presenter.boxWidth(),
                web.presenter.boxHeight());
      return;
  }
}

}  // namespace

namespace host {

int64_t Now() { return web.player.time().Now(RealNow()); }

// Timers fire late, never early, by the whole milliseconds asked for; the
// loop covers a browser that wakes up a little early all the same. Paused,
// the clock stands still until the page goes on (or asks for the end); in
// slow motion the page's changes are taken within kViewerNs.
void SleepUntil(int64_t deadline) {
  for (;;) {
    const TimeControl& time = web.player.time();
    if (time.Paused()) {
      if (PageStopAsked()) {
        web.player.EndAsked(RealNow());
        TellViewerState();
      }
      Yield(kPausedWaitMs);
      // A canvas resized meanwhile shows the same picture at its new size.
      if (web.width != 0) Paint();
      continue;
    }
    const int64_t real = RealNow();
    if (time.Now(real) >= deadline) return;
    int64_t until = time.RealTimeOf(deadline);
    if (time.Slowdown() > 0) until = std::min(until, real + kViewerNs);
    web.wakeAt = deadline;
    Yield((until - real + 999999) / 1000000);
    web.wakeAt = kNotSleeping;
  }
}

void EnterMode(uint8_t mode) {
  web.running = mode == kModeGraphics;
  if (mode == kModeGraphics) {
    web.player.EnterGraphics();
    web.presenter.PaintAllNext();
    PageWatchRefreshes();
    PageOfferViewer();
    TellViewerState();
  } else {
    PageStopWatching();
    web.player.SetRate(web.cadence.speed, RealNow());  // no refresh comes to move a locked clock on
    PageShowWebGl(0);
    web.look = -1;  // shown again on the next start
    PageClear();
    const std::string& text = RecordingText();
    PageRecording(text.data(), static_cast<int>(text.size()));
  }
  PageMode(mode);
}

void ShowRefreshes(int64_t first, int64_t last, const uint8_t* videoMemory, const machine::Dac& dac) {
  web.presenter.Take(videoMemory, dac, machine::KeyChecks(), first, last);
  if (!web.onRefreshes) Paint();  // on the display's refreshes the next animation frame paints it
  PageShown(web.presenter.frame(), kVideoMemorySize, &web.presenter.dac()[0][0], static_cast<int>(sizeof(machine::Dac)),
            static_cast<double>(web.presenter.picture()));
  PageStats(static_cast<double>(machine::RetraceStartsSeen()), static_cast<double>(last));
  if (web.player.PictureShown(RealNow())) TellViewerState();
}

void PollInput(bool) {
  // A program that draws for long without waiting still lets the page run
  // (and its keys arrive).
  if (RealNow() - web.lastYield > kLongestRunNs) Yield(0);
  ChooseCadence();
  if (PageTakeStop()) {
    web.stopped = true;
    machine::PushEscapeFirst();
  }
  // While a replay has keys to give, the page's keys are not the demo's
  // (the page ends a replay on Escape itself).
  for (int code = PageTakeKey(); code >= 0; code = PageTakeKey()) {
    if (code >= kExtendedKey) {
      web.player.GiveExtendedKey(static_cast<uint8_t>(code - kExtendedKey));
    } else if (!web.player.replaying()) {
      web.player.GiveKey(static_cast<uint8_t>(code), RealNow());
    }
  }
  if (web.player.Poll()) TellViewerState();
}

}  // namespace host

namespace page {

bool StartSession() {
  machine::LogKeysRead(true);
  // Files given under a data file's name that the demo cannot read as meant
  // are named, with what is wrong; the demo reads them all the same.
  data_folder::WarnOfUnusableFiles("firedemo");
  struct stat info;
  if (stat(kReplayFile, &info) != 0) return true;  // none asked for
  std::string error;
  if (web.player.StartReplay(kReplayFile, error)) return true;
  std::fprintf(stderr, "firedemo: %s\n", error.c_str());
  return false;
}

}  // namespace page
}  // namespace firedemo

// The page's controls (Module.viewer calls them).
extern "C" {

// Going on also ends a step, as an Escape does in the window.
EMSCRIPTEN_KEEPALIVE void firedemo_set_paused(int paused) {
  using namespace firedemo;
  web.player.SetPaused(paused != 0, RealNow());
  TellViewerState();
}

EMSCRIPTEN_KEEPALIVE void firedemo_step() {
  using namespace firedemo;
  web.player.Step(RealNow());
  TellViewerState();
}

EMSCRIPTEN_KEEPALIVE void firedemo_set_slowdown(int slowdown) {
  using namespace firedemo;
  web.player.SetSlowdown(slowdown, RealNow());
  TellViewerState();
}

// A refresh of the display (an animation frame): the picture current now,
// which on the display's pace (every) is the next one, the clock's phase
// locked to the refreshes.
EMSCRIPTEN_KEEPALIVE void firedemo_display_refresh() {
  using namespace firedemo;
  if (!web.running || !web.onRefreshes) return;
  web.player.DisplayRefreshed(web.cadence, RealNow(), web.presenter.refresh());
  Paint();
}

// Whether the program sleeps past its deadline before the animation frame
// paints on the display's refreshes: the page then wakes it, so a timer that
// fires late repeats no picture (the picture is the one the program's own
// wake-up would hand over, only sooner).
EMSCRIPTEN_KEEPALIVE int firedemo_demo_due() {
  using namespace firedemo;
  const TimeControl& time = web.player.time();
  return web.running && web.onRefreshes && web.wakeAt != kNotSleeping && !time.Paused() &&
                 time.Now(RealNow()) >= web.wakeAt
             ? 1
             : 0;
}

EMSCRIPTEN_KEEPALIVE const char* firedemo_recording() { return firedemo::RecordingText().c_str(); }
EMSCRIPTEN_KEEPALIVE int firedemo_recording_size() { return static_cast<int>(firedemo::web.recording.size()); }

}  // extern "C"
