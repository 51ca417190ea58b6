// The web host: the emulated display on a page's canvas, on the browser's
// clock. The program runs as one long call; every wait hands the tab back
// to the browser through Asyncify and resumes from a timer. The contract
// with the page (web/page.js) is docs/WEB-HOST.md.
//
// The page gives the module (its `Module` object) a 2D `canvas`, the
// canvas's size in device pixels as `canvasSize` [width, height], a `keys`
// array it fills (0..255: a character, 256 + n: an extended key with scan
// code n), a `stopRequested` flag, and `onMode(mode)` and
// `onStats(frames, refreshes)` callbacks. The host gives the page
// `shownPicture()`: the picture on the canvas as { number, frame (64000
// bytes of video memory), dac (768 bytes) }.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "host/shown_picture.h"
#include "host/window_scaler.h"

namespace firedemo {

namespace {

constexpr int kKeyBufferLimit = 32;            // characters; more typed ahead is dropped
constexpr int kExtendedKey = 256;              // page key codes from here are scan codes
constexpr int64_t kLongestRunNs = 50000000;    // the tab gets a turn at least this often
constexpr uint32_t kOpaqueBlack = 0xFF000000u;  // RGBA bytes 0, 0, 0, 255 in a little-endian word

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
EM_JS(void, PageShown, (const uint8_t* frame, const uint8_t* dac, double picture), {
  Module.shown = [frame, dac, picture];
  Module.shownPicture = Module.shownPicture || (() => ({
    number: Module.shown[2],
    frame: HEAPU8.slice(Module.shown[0], Module.shown[0] + 64000),
    dac: HEAPU8.slice(Module.shown[1], Module.shown[1] + 768),
  }));
});

EM_JS(void, PageStats, (double frames, double refreshes), {
  if (Module.onStats) Module.onStats(frames, refreshes);
});
// clang-format on

struct WebState {
  int64_t lastYield = 0;
  WindowScaler scaler;
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // RGBA, width x height
  bool needsFullPaint = true;
  ShownPicture shown;
  uint32_t colours[256] = {};
};

WebState web;

void Yield(int64_t ms) {
  emscripten_sleep(static_cast<unsigned>(ms));
  web.lastYield = host::Now();
}

void Paint(const uint8_t* videoMemory, const machine::Dac& dac) {
  int width = 0, height = 0;
  PageCanvasSize(&width, &height);
  const bool resized = width != web.width || height != web.height;
  bool dacChanged = false;
  const bool pictureChanged = web.shown.Take(videoMemory, dac, &dacChanged);
  if (!(resized || pictureChanged || web.needsFullPaint)) return;  // the canvas still shows it

  if (resized) {
    web.width = width;
    web.height = height;
    web.scaler.Resize(width, height);
    web.pixels.resize(static_cast<size_t>(width) * height * 4);
  }
  const bool full = resized || web.needsFullPaint;
  if (full) {
    uint32_t* words = reinterpret_cast<uint32_t*>(web.pixels.data());
    std::fill(words, words + static_cast<size_t>(width) * height, kOpaqueBlack);
  }
  if (dacChanged || full) {
    // ImageData holds R, G, B, A bytes: a little-endian word A:B:G:R.
    for (int i = 0; i < 256; ++i) {
      web.colours[i] = kOpaqueBlack | static_cast<uint32_t>(DacTo8Bit(dac[i][2])) << 16 |
                       static_cast<uint32_t>(DacTo8Bit(dac[i][1])) << 8 | DacTo8Bit(dac[i][0]);
    }
  }
  web.scaler.Draw(videoMemory, web.colours, web.pixels.data(), width * 4);
  if (full) {
    PagePaint(web.pixels.data(), width, height, 0, 0, width, height);
  } else {
    PagePaint(web.pixels.data(), width, height, web.scaler.boxX(), web.scaler.boxY(), web.scaler.boxWidth(),
              web.scaler.boxHeight());
  }
  web.needsFullPaint = false;
}

}  // namespace

namespace host {

int64_t Now() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

// Timers fire late, never early, by the whole milliseconds asked for; the
// loop covers a browser that wakes up a little early all the same.
void SleepUntil(int64_t deadline) {
  for (int64_t left = deadline - Now(); left > 0; left = deadline - Now()) Yield((left + 999999) / 1000000);
}

void EnterMode(uint8_t mode) {
  if (mode == kModeGraphics) {
    machine::SetKeyBufferLimit(kKeyBufferLimit);
    web.needsFullPaint = true;
  } else {
    PageClear();
  }
  PageMode(mode);
}

void ShowRefreshes(int64_t, int64_t last, const uint8_t* videoMemory, const machine::Dac& dac) {
  Paint(videoMemory, dac);
  PageShown(web.shown.frame(), &web.shown.dac()[0][0], static_cast<double>(machine::PicturesPresented()));
  PageStats(static_cast<double>(machine::RetraceStartsSeen()), static_cast<double>(last));
}

void PollInput(bool) {
  // A program that draws for long without waiting still lets the page run
  // (and its keys arrive).
  if (Now() - web.lastYield > kLongestRunNs) Yield(0);
  if (PageTakeStop()) machine::PushEscapeFirst();
  for (int code = PageTakeKey(); code >= 0; code = PageTakeKey()) {
    if (code >= kExtendedKey) {
      machine::PushExtendedKey(static_cast<uint8_t>(code - kExtendedKey));
    } else {
      machine::PushKey(static_cast<uint8_t>(code));
    }
  }
}

}  // namespace host
}  // namespace firedemo
