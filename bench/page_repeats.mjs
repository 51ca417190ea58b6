// The page's every at 60 Hz in headless Chromium, old build against new, paired: of the animation frames in 10 s
// after the first 100 pictures, how many painted no new picture (showing the last one again) and how many passed
// one over, with the browser's timers as they come and with every third short timer 12 ms late (a busy tab's),
// each build and case in turn, RUNS times, Chromium pinned to the cores given. Prints a Markdown table of the sums.
//   node bench/page_repeats.mjs OLD/page NEW/page [cores, default 12,13]   (from web/, where playwright-core is)
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { serve } from '../web/serve.mjs';
import { countPaints, launchWithProfile } from '../web/tests/support.mjs';
import { pin } from './chromium_cpu.mjs';

const RUNS = 3;
const SECONDS = 10;
const PROFILE = 'firedemo-page-repeats-';
const [oldDir, newDir, cores = '12,13'] = process.argv.slice(2);
const servers = { old: await serve(resolve(oldDir), 0), new: await serve(resolve(newDir), 0) };
const CASES = [];
for (const query of ['?sync=every&refresh=60', '?sync=every&refresh=58.8']) {
  for (const late of [0, 12]) for (const build of ['old', 'new']) CASES.push([build, query, late]);
}
const results = new Map();
for (let run = 0; run < RUNS; ++run) {
  for (const [build, query, late] of CASES) {
    const browser = await launchWithProfile(PROFILE, { viewport: { width: 1280, height: 1000 }, deviceScaleFactor: 1 });
    try {
      await browser.page.addInitScript(countPaints, late);
      await browser.page.goto(`http://127.0.0.1:${servers[build].address().port}/${query}`);
      await browser.page.waitForFunction(() => window.firedemo?.refreshes > 100);
      pin(PROFILE, cores);
      await browser.page.evaluate(() => { window.painted = []; window.animationFrames = 0; });
      await browser.page.waitForTimeout(SECONDS * 1000);
      const { painted, frames } = await browser.page.evaluate(() => ({ painted: window.painted, frames: window.animationFrames }));
      const key = `${build} ${query} ${late}`;
      const sum = results.get(key) || { frames: 0, repeated: 0, passedOver: 0 };
      sum.frames += frames;
      sum.repeated += Math.max(0, frames - painted.length);
      sum.passedOver += painted.filter((p, i) => i > 0 && p !== painted[i - 1] + 1).length;
      results.set(key, sum);
    } finally {
      await browser.close();
    }
  }
}
for (const server of Object.values(servers)) server.close();
console.log('| build | address | timers | animation frames | last picture again | a picture passed over |');
console.log('|---|---|---|---|---|---|');
for (const [key, sum] of results) {
  const [build, query, late] = key.split(' ');
  console.log(`| ${build} | \`/${query}\` | ${late === '0' ? 'as they come' : `every third ${late} ms late`} | `
    + `${sum.frames} | ${sum.repeated} | ${sum.passedOver} |`);
}
console.log(`\n(sums of ${RUNS} runs of ${SECONDS} s, Chromium pinned to cores ${cores}; `
  + `load average ${readFileSync('/proc/loadavg', 'latin1').split(' ')[0]} at the end)`);
