// The page's "Save video", in a worker: the run is made again from its
// recording by the demo's own WebAssembly build on the headless clock (not
// filmed off the screen), each frame enlarged by nearest neighbour to
// 1600x1200 (each demo pixel 5 x 6, exactly 4:3) and encoded with WebCodecs,
// H.264 into MP4 where the browser has it, otherwise VP9 into WebM, by the
// npm muxers mp4-muxer and webm-muxer. 60 frames a second, each chosen by
// the same cadence as firedemo-capture --video.
//
// In: { urls: { module, wasm, mp4, webm }, files: [[name, bytes]], recording,
// webm } (webm: VP9 even where H.264 is there, for the tests).
// Out: { progress } (0 to 1) as it goes, then { bytes, type, extension } or
// { error }.
'use strict';

const WIDTH = 1600;
const HEIGHT = 1200;
const RATE = 60;
const BITRATE = 36e6;  // every frame 38 dB or more with the browsers' encoders, with room: about twice the command's
const KEY_EVERY = 2 * RATE;
const QUEUE = 8;  // frames the encoder may hold before the run waits

// H.264 High at level 5.0 (1600x1200 at 60), else VP9 profile 0, level 4.1.
const CHOICES = [
  { codec: 'avc1.640032', muxer: 'mp4', type: 'video/mp4', extension: 'mp4' },
  { codec: 'vp09.00.41.08', muxer: 'webm', type: 'video/webm', extension: 'webm' },
];

function settingsOf(choice) {
  const config = { codec: choice.codec, width: WIDTH, height: HEIGHT, bitrate: BITRATE, framerate: RATE,
    latencyMode: 'quality' };
  if (choice.muxer === 'mp4') config.avc = { format: 'avc' };
  return config;
}

async function chooseCodec(webmOnly) {
  for (const choice of CHOICES.filter((c) => !webmOnly || c.muxer === 'webm')) {
    const answer = await VideoEncoder.isConfigSupported(settingsOf(choice)).catch(() => ({ supported: false }));
    if (answer.supported) return choice;
  }
  throw new Error('this browser can encode neither H.264 nor VP9 at 1600x1200');
}

function muxerFor(choice) {
  if (choice.muxer === 'mp4') {
    return new Mp4Muxer.Muxer({ target: new Mp4Muxer.ArrayBufferTarget(), fastStart: 'in-memory',
      video: { codec: 'avc', width: WIDTH, height: HEIGHT, frameRate: RATE } });
  }
  return new WebMMuxer.Muxer({ target: new WebMMuxer.ArrayBufferTarget(),
    video: { codec: 'V_VP9', width: WIDTH, height: HEIGHT, frameRate: RATE } });
}

// 320x200 RGB to 1600x1200 RGBX: each pixel 5 across, each row 6 down.
function enlarge(rgb, out) {
  const row = new Uint32Array(WIDTH);
  const bytes = new Uint8Array(row.buffer);
  for (let y = 0; y < 200; y += 1) {
    for (let x = 0; x < 320; x += 1) {
      const s = (y * 320 + x) * 3;
      for (let i = 0; i < 5; i += 1) {
        const d = (x * 5 + i) * 4;
        bytes[d] = rgb[s];
        bytes[d + 1] = rgb[s + 1];
        bytes[d + 2] = rgb[s + 2];
        bytes[d + 3] = 255;
      }
    }
    for (let r = 0; r < 6; r += 1) out.set(row, (y * 6 + r) * WIDTH);
  }
}

async function makeVideo({ urls, files, recording, webm }) {
  importScripts(urls.module, urls.mp4, urls.webm);
  const choice = await chooseCodec(webm);
  const muxer = muxerFor(choice);
  let failure = null;
  const encoder = new VideoEncoder({
    output: (chunk, meta) => muxer.addVideoChunk(chunk, meta),
    error: (e) => { failure = failure || e; },
  });
  encoder.configure(settingsOf(choice));
  const pixels = new Uint32Array(WIDTH * HEIGHT);
  let frame = 0;
  let refreshes = 1;
  let lastShown = 0;
  const errors = [];
  const status = await new Promise((resolve, reject) => {
    createFiredemoVideo({
      locateFile: (path) => (path.endsWith('.wasm') ? urls.wasm : path),
      print: () => {},
      printErr: (text) => errors.push(text),
      onExit: resolve,
      onRefreshes: (count) => { refreshes = count; },
      // Each frame as the run makes it; the run goes on once the encoder
      // has room, so a long run never holds more than a few frames.
      onFrame: async (rgb) => {
        if (failure) throw failure;
        enlarge(rgb, pixels);
        const picture = new VideoFrame(pixels, { format: 'RGBX', codedWidth: WIDTH, codedHeight: HEIGHT,
          timestamp: Math.round(frame * 1e6 / RATE), duration: Math.round(1e6 / RATE) });
        encoder.encode(picture, { keyFrame: frame % KEY_EVERY === 0 });
        picture.close();
        frame += 1;
        while (encoder.encodeQueueSize > QUEUE) await new Promise((wake) => setTimeout(wake, 1));
        const now = performance.now();
        if (now - lastShown > 100) {
          lastShown = now;
          self.postMessage({ progress: Math.min(1, frame / refreshes) });
        }
      },
    }).then((module) => {
      module.FS.mkdir('/data');
      for (const [name, bytes] of files) module.FS.writeFile(`/data/${name}`, bytes);
      module.FS.writeFile('/run.fdr', recording);
      module.callMain(['/data', '/run.fdr', String(RATE), '1']);
    }, reject);
  });
  if (status !== 0) throw new Error(`the run could not be made again (status ${status}): ${errors.join(' ')}`);
  await encoder.flush();
  if (failure) throw failure;
  muxer.finalize();
  return { bytes: new Uint8Array(muxer.target.buffer), type: choice.type, extension: choice.extension, frames: frame };
}

// The run's end (exit) unwinds the module with an ExitStatus, which its
// onExit has already answered: it is no error of the worker.
const isExit = (error) => error && error.name === 'ExitStatus';
self.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
self.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });

self.onmessage = ({ data }) => {
  makeVideo(data).then(
    (video) => self.postMessage(video, [video.bytes.buffer]),
    (error) => self.postMessage({ error: error.message || String(error) }));
};
