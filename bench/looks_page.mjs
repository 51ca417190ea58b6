// The page's CPU in the crisp and the crt look, paired, in headless Chromium: the renderer's process (where the
// module draws the crisp look and the crt look's software form, and hands WebGL its work) and the GPU process
// (software WebGL on a machine without a GPU), over 10 s with the canvas at each size, each look in turn (the
// crt look as the page chooses it, and through WebGL forced with ?gpu=1), three times. Prints a Markdown table.
//   node bench/looks_page.mjs [build-web/page]   (from web/, where playwright-core is installed: see web-test.sh)
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { serve } from '../web/serve.mjs';
import { launchWithProfile } from '../web/tests/support.mjs';
import { TICKS, cpuTicks } from './chromium_cpu.mjs';

const SIZES = [[1280, 960], [1920, 1080]];
const RUNS = 3;
const SECONDS = 10;
const pageDir = resolve(process.argv[2] || 'build-web/page');
const server = await serve(pageDir, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const results = new Map();
for (let run = 0; run < RUNS; ++run) {
  for (const [width, height] of SIZES) {
    for (const look of ['crisp', 'crt', 'crt&gpu=1']) {
      const browser = await launchWithProfile('firedemo-bench-', {
        args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
        viewport: { width: width + 100, height: height + 400 }, deviceScaleFactor: 1,
      });
      try {
        await browser.page.goto(`${origin}/?look=${look}`);
        await browser.page.addStyleTag({ content: `.screen { width: ${width}px !important; height: ${height}px !important; aspect-ratio: auto !important; } main { max-width: none !important; }` });
        await browser.page.waitForFunction(() => window.firedemo.frames > 140);
        const from = { renderer: cpuTicks('firedemo-bench-', 'renderer'), gpu: cpuTicks('firedemo-bench-', 'gpu-process') };
        await browser.page.waitForTimeout(SECONDS * 1000);
        const size = await browser.page.evaluate(() => {
          const shown = document.querySelector('canvas.webgl:not([hidden])') || document.getElementById('canvas');
          return [shown.width, shown.height];
        });
        const key = `${width}x${height} ${look}`;
        const list = results.get(key) || [];
        list.push({ size, renderer: (cpuTicks('firedemo-bench-', 'renderer') - from.renderer) / TICKS / SECONDS * 100,
                    gpu: (cpuTicks('firedemo-bench-', 'gpu-process') - from.gpu) / TICKS / SECONDS * 100 });
        results.set(key, list);
      } finally {
        await browser.close();
      }
    }
  }
}
server.close();
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log('| canvas | look | renderer | GPU process (software WebGL) |');
console.log('|---|---|---|---|');
for (const [key, list] of results) {
  const [, look] = key.split(' ');
  console.log(`| ${list[0].size.join('x')} | ${look} | ${median(list.map((r) => r.renderer)).toFixed(1)}% | ${median(list.map((r) => r.gpu)).toFixed(1)}% |`);
}
console.log(`\n(CPU of one core, median of ${RUNS} runs of ${SECONDS} s; load average ${readFileSync('/proc/loadavg', 'latin1').split(' ')[0]} at the end)`);
