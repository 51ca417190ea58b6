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

// The display's refresh, measured: the median of the last second's
// requestAnimationFrame intervals, measured again when the tab comes back
// or the window changes (another screen). ?refresh=HZ gives it instead,
// ?sync=MODE the cadence. Each animation frame asks the host to paint.
EM_JS(void, PageWatchRefreshes, (), {
  if (Module.display) return;
  const params = new URLSearchParams(globalThis.location ? location.search : '');
  const display = Module.display = { hz: 0, intervals: [], last: 0, asked: Number(params.get('refresh')) || 0,
                                     sync: params.get('sync') || 'auto', running: true };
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
    Module._firedemo_display_refresh();
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
});

EM_JS(double, PageDisplayHz, (), { return Module.display.asked > 0 ? Module.display.asked : Module.display.hz; });
EM_JS(void, PageSyncName, (char* name, int size), { stringToUTF8(Module.display.sync, name, size); });
EM_JS(void, PageStopWatching, (), { if (Module.display) Module.display.running = false; });

EM_JS(void, PageRecording, (const char* text, int size), {
  if (Module.onRecording) Module.onRecording(new TextDecoder().decode(HEAPU8.subarray(text, text + size)));
});

EM_JS(int, PageStopAsked, (), {
  return Module.stopRequested ? 1 : 0;
});

// The look the page asks for (web/crt_look.js): 0 crisp, 1 crt through WebGL, 2 crt in software.
EM_JS(int, PageLook, (), { return globalThis.firedemoLook ? firedemoLook.mode() : 0; });

EM_JS(double, PagePixelRatio, (), { return globalThis.devicePixelRatio || 1; });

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

EM_JS(void, PageCrtShow, (int webgl), { if (globalThis.firedemoLook) firedemoLook.show(!!webgl); });

EM_JS(void, PageStats, (double frames, double refreshes), {
  if (Module.onStats) Module.onStats(frames, refreshes);
});
// clang-format on

struct WebState {
  int64_t lastYield = 0;
  Presenter presenter;
  int look = -1;                 // PageLook's answer for the picture on the canvas
  int webgl = -1;                // the crt look's WebGL: -1 not tried yet, 0 failed, 1 ready
  std::vector<uint32_t> source;  // the picture in its colours, for the shader
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // RGBA, width x height
  Player player;                // pause, step, slow motion, the replay, the keys
  present::Cadence cadence;     // which picture each refresh of the display shows
  double displayHz = 0;         // measured or asked; 0: not yet known
  bool onRefreshes = false;     // painted on the display's refreshes, not the VGA's
  std::string cadenceText;
  bool running = false;   // in mode 13h, between start-up and shut-down
  bool stopped = false;   // the page asked for the end
  std::string recording;  // the text last given to the page
};

WebState web;

int64_t RealNow() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

void Yield(int64_t ms) {
  emscripten_sleep(static_cast<unsigned>(ms));
  web.lastYield = RealNow();
}

void TellViewerState() {
  const TimeControl& time = web.player.time();
  PageViewerState(time.Paused() ? 1 : 0, time.Slowdown(), static_cast<double>(web.player.picture()),
                  web.player.replaying() ? 1 : 0, web.cadenceText.c_str());
}

// The cadence for the display's refresh once it is known, again when it
// changes by more than a measurement's spread. The 2D canvas mixes no
// pictures: blend shows the one current there.
void ChooseCadence() {
  const double hz = PageDisplayHz();
  if (hz <= 0 || (web.displayHz > 0 && std::fabs(hz - web.displayHz) < web.displayHz * 0.01)) return;
  web.displayHz = hz;
  char name[16] = {};
  PageSyncName(name, sizeof name);
  present::Sync sync = present::Sync::kAuto;
  present::ParseSync(name, sync);
  web.cadence = present::ChooseCadence(sync, hz);
  if (web.cadence.mode == present::Sync::kBlend) web.cadence.mode = present::Sync::kExact;
  web.onRefreshes = true;
  web.player.SetRate(web.cadence.speed, RealNow());
  char text[80];
  if (web.cadence.speed != 1) {
    std::snprintf(text, sizeof text, "%s at %.4g Hz: %.0f%% speed", present::SyncName(web.cadence.mode), hz,
                  web.cadence.speed * 100);
  } else {
    std::snprintf(text, sizeof text, "%s at %.4g Hz", present::SyncName(web.cadence.mode), hz);
  }
  web.cadenceText = text;
  TellViewerState();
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

// The look the page asks for; the crt look through WebGL where it is there, else in software on the 2D canvas.
void TakeLook() {
  int look = PageLook();
  if (look == 1 && web.webgl < 0) {
    const char* source = CrtShaderSource();
    web.webgl = PageCrtSetUp(source, static_cast<int>(std::strlen(source)));
  }
  if (look == 1 && web.webgl == 0) look = 2;
  if (look == web.look) return;
  web.presenter.SetLook(look == 0 ? Look::kCrisp : Look::kCrt);
  web.presenter.PaintAllNext();  // the canvas shown, or the 2D one's pixels, are another look's
  PageCrtShow(look == 1 ? 1 : 0);
  web.look = look;
}

void Paint() {
  int width = 0, height = 0;
  PageCanvasSize(&width, &height);
  TakeLook();
  web.presenter.SetPixelRatio(PagePixelRatio());
  if (width != web.width || height != web.height) {
    web.width = width;
    web.height = height;
    web.pixels.resize(static_cast<size_t>(width) * height * 4);
  }
  if (web.look == 1) {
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
    Yield((until - real + 999999) / 1000000);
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
    PageCrtShow(0);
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

EMSCRIPTEN_KEEPALIVE const char* firedemo_recording() { return firedemo::RecordingText().c_str(); }
EMSCRIPTEN_KEEPALIVE int firedemo_recording_size() { return static_cast<int>(firedemo::web.recording.size()); }

}  // extern "C"
