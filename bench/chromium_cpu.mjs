// The CPU a benchmark's headless Chromium takes, by process type, read from /proc: for bench/looks_page.mjs and
// bench/page_cpu.mjs.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

export const TICKS = 100;  // clock ticks a second in /proc/PID/stat

// Every process: pid -> { parent, cmdline, ticks }.
function processes() {
  const all = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      const fields = readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
      all.set(pid, { parent: fields[1], cmdline, ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // a process that ended meanwhile
    }
  }
  return all;
}

// The pids of the Chromium started with a profile whose folder's name holds `profile` (other programs may run
// Chromium meanwhile): its browser process and all it started.
function ours(all, profile) {
  const mine = (pid) => {
    for (let p = pid; p && all.has(p); p = all.get(p).parent) {
      if (all.get(p).cmdline.includes(profile) && !all.get(p).cmdline.includes('--type=')) return true;
    }
    return false;
  };
  return [...all.keys()].filter(mine);
}

// The CPU ticks so far of that Chromium's processes of one type ('renderer', 'gpu-process').
export function cpuTicks(profile, type) {
  const all = processes();
  return ours(all, profile).filter((pid) => all.get(pid).cmdline.includes(`--type=${type}`))
    .reduce((sum, pid) => sum + all.get(pid).ticks, 0);
}

// Pins every thread of that Chromium's processes to these cores (taskset's list, "12,13"); processes they start
// later inherit it.
export function pin(profile, cores) {
  for (const pid of ours(processes(), profile)) {
    try {
      execFileSync('taskset', ['-a', '-p', '-c', cores, pid], { stdio: 'ignore' });
    } catch {
      // a process that ended meanwhile
    }
  }
}
