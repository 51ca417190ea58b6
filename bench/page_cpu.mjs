// The page's CPU at 60 Hz in headless Chromium, old build against new, paired: the renderer's process (the module,
// its painting and the page's script) and the GPU process (software WebGL on a machine without a GPU) over 10 s
// after 3 s, each build and mode in turn, RUNS times, Chromium pinned to the cores given. The new build is measured
// on its 2D canvas (as it draws on a software rasteriser) and through WebGL (?gpu=1). Prints a Markdown table of
// the medians.
//   node bench/page_cpu.mjs OLD/page NEW/page [cores, default 12,13]   (from web/, where playwright-core is)
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { serve } from '../web/serve.mjs';
import { launchWithProfile } from '../web/tests/support.mjs';
import { TICKS, cpuTicks, pin } from './chromium_cpu.mjs';

const RUNS = 3;
const SECONDS = 10;
const PROFILE = 'firedemo-page-cpu-';
const [oldDir, newDir, cores = '12,13'] = process.argv.slice(2);
const servers = { old: await serve(resolve(oldDir), 0), new: await serve(resolve(newDir), 0) };
const CASES = [['old', '?sync=exact'], ['new', '?sync=exact'], ['new', '?sync=exact&gpu=1'], ['old', ''],
  ['new', '?gpu=1'], ['new', '?sync=blend&gpu=1']];
const results = new Map();
for (let run = 0; run < RUNS; ++run) {
  for (const [build, query] of CASES) {
    const browser = await launchWithProfile(PROFILE, {
      args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
      viewport: { width: 1280, height: 1000 }, deviceScaleFactor: 1,
    });
    try {
      await browser.page.goto(`http://127.0.0.1:${servers[build].address().port}/${query}`);
      await browser.page.waitForFunction(() => window.firedemo.frames > 210);
      pin(PROFILE, cores);  // every process the page has by now
      const from = { renderer: cpuTicks(PROFILE, 'renderer'), gpu: cpuTicks(PROFILE, 'gpu-process') };
      await browser.page.waitForTimeout(SECONDS * 1000);
      const shown = await browser.page.evaluate(() => ({
        cadence: window.firedemo.viewer.cadence,
        size: [document.getElementById('canvas').width, document.getElementById('canvas').height],
        by: window.firedemoLook.drawnBy || 'software',
      }));
      const key = `${build} ${query}`;
      const list = results.get(key) || [];
      list.push({ ...shown, renderer: (cpuTicks(PROFILE, 'renderer') - from.renderer) / TICKS / SECONDS * 100,
                  gpu: (cpuTicks(PROFILE, 'gpu-process') - from.gpu) / TICKS / SECONDS * 100 });
      results.set(key, list);
    } finally {
      await browser.close();
    }
  }
}
for (const server of Object.values(servers)) server.close();
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log('| build | address | cadence | drawn by | renderer | GPU process (software WebGL) |');
console.log('|---|---|---|---|---|---|');
for (const [key, list] of results) {
  const [build, query] = key.split(' ');
  console.log(`| ${build} | \`/${query || ''}\` | ${list[0].cadence} | ${list[0].by === 'webgl' ? 'WebGL' : '2D canvas'} | `
    + `${median(list.map((r) => r.renderer)).toFixed(1)}% | ${median(list.map((r) => r.gpu)).toFixed(1)}% |`);
}
console.log(`\n(CPU of one core, median of ${RUNS} runs of ${SECONDS} s, Chromium pinned to cores ${cores}; `
  + `load average ${readFileSync('/proc/loadavg', 'latin1').split(' ')[0]} at the end)`);
