// "Save video": the run shown, a dropped recording or a shared link made
// again from its recording in a worker (video_worker.js) and saved as an MP4
// (or WebM) file, with its progress and a Cancel button. It is offered on
// the screen the page shows when a run has ended, beside Start again; the
// page gives the recording and the run's data files through window.firedemo.
'use strict';

(() => {
  const assets = JSON.parse(document.getElementById('assets').textContent);
  const page = window.firedemo;
  const restart = document.getElementById('restart');
  if (!page || !restart || typeof Worker !== 'function') return;

  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = 'Save video';
  button.title = 'the run made again from its recording, as a 1600x1200 video';
  const panel = document.createElement('p');
  panel.className = 'video-progress';
  panel.setAttribute('role', 'status');
  panel.hidden = true;
  const text = document.createElement('span');
  const cancel = document.createElement('button');
  cancel.type = 'button';
  cancel.textContent = 'Cancel';
  panel.append(text, ' ', cancel);
  restart.after(button, panel);
  // Offered with Start again, while the run's recording is there.
  const offer = () => { button.hidden = restart.hidden || !(page.recording && page.recording()); };
  new MutationObserver(offer).observe(restart, { attributes: true, attributeFilter: ['hidden'] });
  offer();
  button.addEventListener('mousedown', (e) => e.preventDefault());
  cancel.addEventListener('mousedown', (e) => e.preventDefault());

  // What the tests read: idle, making, done, cancelled or failed; they may
  // set webm to take the VP9 path a browser without H.264 takes.
  const state = page.video = { state: 'idle', progress: 0, message: '', webm: false };
  let worker = null;

  function show(message, { busy = false } = {}) {
    state.message = message;
    text.textContent = message;
    panel.hidden = message === '';
    cancel.hidden = !busy;
    button.disabled = busy;
  }

  function end(next, message) {
    if (worker) worker.terminate();
    worker = null;
    state.state = next;
    show(message);
  }

  function download(bytes, type, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function start() {
    if (worker) return;
    const recording = page.recording && page.recording();
    const files = page.runFiles && page.runFiles();
    if (!recording || !files) {
      end('failed', 'There is no run to save yet: it starts with the demo.');
      return;
    }
    if (typeof VideoEncoder !== 'function') {
      end('failed', 'This browser has no WebCodecs to make videos with; save the recording and use firedemo-capture --video.');
      return;
    }
    state.state = 'making';
    state.progress = 0;
    show('Making the video…', { busy: true });
    worker = new Worker(assets['video_worker.js']);
    worker.onmessage = ({ data }) => {
      if ('progress' in data) {
        state.progress = data.progress;
        show(`Making the video… ${Math.floor(data.progress * 100)}%`, { busy: true });
      } else if (data.error) {
        end('failed', `The video could not be made: ${data.error}`);
      } else {
        const stamp = new Date().toISOString().replace(/[-:]/g, '').slice(0, 15);
        download(data.bytes, data.type, `firedemo-${stamp}.${data.extension}`);
        state.progress = 1;
        end('done', `Saved: ${data.frames} frames, ${(data.bytes.length / 1e6).toFixed(1)} MB.`);
      }
    };
    worker.onerror = (event) => end('failed', `The video could not be made: ${event.message}`);
    worker.postMessage({
      urls: { module: new URL(assets['firedemo-video.js'], location.href).href,
        wasm: new URL(assets['firedemo-video.wasm'], location.href).href,
        mp4: new URL(assets['mp4-muxer.js'], location.href).href,
        webm: new URL(assets['webm-muxer.js'], location.href).href },
      files: [...files], recording, webm: state.webm,
    });
  }

  button.addEventListener('click', start);
  cancel.addEventListener('click', () => end('cancelled', 'The video was cancelled.'));
  page.saveVideo = start;
})();
