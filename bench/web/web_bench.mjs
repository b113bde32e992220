// The web page's figures in Debian's chromium (headless), the page served
// from loopback: what a first visit transfers, the time from navigation to
// the drawn title, from a key to its echo, the renderer's CPU while the
// title blinks and over a whole round, and the module's memory. Writes
// Markdown to standard output. Usage: node web_bench.mjs PAGE_FOLDER
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { launch, readPicture, servePage, startOnePlayer, waitForPicture } from "./web_rig.mjs";

const folder = process.argv[2];
const CLOCK_TICKS = 100;  // /proc's clock ticks a second on Linux

// The processes this one started, the browser's among them, found by
// their parents: other browsers on the machine are not counted.
function browserProcesses() {
  const parents = new Map();
  const root = String(process.pid);
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      parents.set(pid, readFileSync(`/proc/${pid}/stat`, "latin1").split(") ")[1].split(" ")[1]);
    } catch { /* gone meanwhile */ }
  }
  const inside = (pid) => pid === root || (parents.has(pid) && pid !== "1" && inside(parents.get(pid)));
  return [...parents.keys()].filter(inside);
}

// The CPU seconds so far of the browser's renderer processes (`kind`
// "--type=renderer"), or of all its processes.
function cpuOf(pids, kind = "") {
  let ticks = 0;
  for (const pid of pids) {
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, "latin1").includes(kind)) continue;
      const fields = readFileSync(`/proc/${pid}/stat`, "latin1").split(") ")[1].split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* gone meanwhile */ }
  }
  return ticks / CLOCK_TICKS;
}

// The page's paints noted: the moment of each putImageData, and of each key.
function notePaints() {
  window.__paints = [];
  window.__keys = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    window.__paints.push(performance.now());
  };
  document.addEventListener("keydown", () => window.__keys.push(performance.now()), true);
}

// The canvas's sizes and the bounds of the pixels that change between its
// pictures in two blink phases, read back in the page.
async function blinkBounds() {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const box = canvas.getBoundingClientRect();
  const first = context.getImageData(0, 0, canvas.width, canvas.height).data;
  const area = { cssWidth: box.width, cssHeight: box.height, width: canvas.width, height: canvas.height };
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    const next = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let left = canvas.width, top = canvas.height, right = -1, bottom = -1;
    for (let i = 0; i < next.length; i += 4) {
      if (next[i] === first[i] && next[i + 1] === first[i + 1] && next[i + 2] === first[i + 2]) continue;
      const x = (i / 4) % canvas.width, y = Math.floor(i / 4 / canvas.width);
      left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
    }
    if (right >= 0) return { ...area, x: left, y: top, w: right - left + 1, h: bottom - top + 1 };
  }
}

// The floor of a blinking picture in this browser: a page with a canvas of
// the title's size that, at the blink's moments, puts new pixels into the
// rectangle the title's blink changes, and does nothing else.
function floorPage(area) {
  return `<!doctype html><body style="margin:0;background:#000">
<canvas id="c" width="${area.width}" height="${area.height}" style="width:${area.cssWidth}px;height:${area.cssHeight}px"></canvas>
<script>
const context = document.getElementById("c").getContext("2d", {alpha: false});
context.fillRect(0, 0, ${area.width}, ${area.height});
const pictures = [0, 1].map((phase) => {
  const image = new ImageData(${area.w}, ${area.h});
  for (let i = 0; i < image.data.length; i += 4) {
    image.data[i] = (i / 4 + phase) % 2 ? 0x55 : 0;
    image.data[i + 2] = 0xFF * phase;
    image.data[i + 3] = 0xFF;
  }
  return image;
});
const PHASE_MS = 1000 * 16 * 800 * 449 / 25175000;
const start = performance.now();
let phase = 0;
function blink() {
  phase += 1;
  context.putImageData(pictures[phase % 2], ${area.x}, ${area.y});
  setTimeout(blink, start + (phase + 1) * PHASE_MS - performance.now());
}
setTimeout(blink, PHASE_MS);
</script>`;
}

const rows = [];
const figure = (what, value, target, met) => rows.push(`| ${what} | ${value} | ${target} | ${met ? "yes" : "no"} |`);

const files = readdirSync(folder);
let compressed = 0, plain = 0;
for (const file of files) {
  const bytes = readFileSync(join(folder, file));
  plain += bytes.length;
  compressed += gzipSync(bytes, { level: 9 }).length;
}
figure(`first visit: all ${files.length} files (${files.join(", ")}), gzip -9 each`,
  `${(compressed / 1024).toFixed(1)} KiB (${(plain / 1024).toFixed(1)} KiB plain)`, "<= 200 KB", compressed <= 200_000);

const server = await servePage(folder);
const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
const page = await context.newPage();
await page.addInitScript(notePaints);

const navigations = [];
for (let i = 0; i < 5; ++i) {
  await page.goto(server.url + "?visit=" + i);
  await waitForPicture(page, readPicture("screens/title"));
  // The first picture is the first burst of paints, before the first blink.
  navigations.push(await page.evaluate(() => window.__paints.find((t, i, all) => i + 1 === all.length || all[i + 1] - t > 20)));
}
navigations.sort((a, b) => a - b);
figure("navigation to the title drawn (the last paint of its first full picture, from the navigation's start), 5 loads: median, slowest",
  `${navigations[2].toFixed(0)} ms, ${navigations[4].toFixed(0)} ms`, "<= 300 ms", navigations[2] <= 300);

// The title blinks: 10 s of the renderer's CPU, and of the whole browser's.
const pids = browserProcesses();
const renderer = () => cpuOf(pids, "--type=renderer");
let before = renderer();
let all = cpuOf(pids);
await page.waitForTimeout(10_000);
const idle = (renderer() - before) / 10 * 100;
const idleAll = (cpuOf(pids) - all) / 10 * 100;
figure("title blinking, idle: the renderer process's CPU over 10 s (all the browser's processes)",
  `${idle.toFixed(2)} % of a core (${idleAll.toFixed(2)} %)`, "<= 1 %", idle <= 1);
// What the title's blink changes, for the floor page below: the canvas's
// size and the bounds of the pixels that differ between two phases.
const blinkArea = await page.evaluate(blinkBounds);

await page.keyboard.press("a");
await page.keyboard.press("1");
await waitForPicture(page, readPicture("players/initials"), null, 20000).catch(() => {});
const echoes = [];
for (const key of ["a", "b", "Backspace", "Backspace", "c", "d", "Backspace", "Backspace"]) {
  const count = await page.evaluate(() => window.__paints.length);
  await page.keyboard.press(key);
  await page.waitForFunction((n) => window.__paints.length > n, count);
  await page.waitForTimeout(50);
  echoes.push(await page.evaluate(() => {
    const key = window.__keys.at(-1);
    return window.__paints.find((t) => t >= key) - key;
  }));
}
echoes.sort((a, b) => a - b);
figure(`key to echo painted (keydown to the paint of its cell), ${echoes.length} keys: median, slowest`,
  `${echoes[echoes.length / 2].toFixed(1)} ms, ${echoes.at(-1).toFixed(1)} ms`, "<= 16 ms", echoes.at(-1) <= 16);

const memory = async () => page.evaluate(() => Module.HEAPU8.buffer.byteLength / 1048576);
const small = await memory();
await page.setViewportSize({ width: 2048, height: 1536 });
await page.waitForTimeout(500);
const large = await memory();
figure("module memory (its WebAssembly memory) at 1280x800, then at 2048x1536", `${small.toFixed(1)} MiB, ${large.toFixed(1)} MiB`, "<= 16 MiB", large <= 16);

await page.close();

// The floor page, measured as the title was, once the title's page is gone.
const floor = await context.newPage();
await floor.setContent(floorPage(blinkArea));
await floor.waitForTimeout(1000);
const floorPids = browserProcesses();
before = cpuOf(floorPids, "--type=renderer");
await floor.waitForTimeout(10_000);
const floorIdle = (cpuOf(floorPids, "--type=renderer") - before) / 10 * 100;
figure(`the floor: a ${blinkArea.width}x${blinkArea.height} canvas that puts new pixels into the title's blinking ${blinkArea.w}x${blinkArea.h} rectangle at the blink's moments, renderer's CPU over 10 s; the title against it`,
  `${floorIdle.toFixed(2)} % of a core; the title ${(idle / floorIdle).toFixed(2)} times`, "the title <= 1.5 times", idle <= 1.5 * floorIdle);
await floor.close();

// A whole round on the page's clock run fast: the same 30 stars and 790
// blink phases, without three minutes' wait; in a page of its own, whose
// clock is the bench's from the start.
const roundPage = await context.newPage();
await roundPage.clock.install();
await roundPage.goto(server.url);
await startOnePlayer(roundPage, "bn");
await roundPage.clock.runFor(3000);
const roundPids = browserProcesses();
before = cpuOf(roundPids, "--type=renderer");
await roundPage.clock.runFor(181_000);
// The bells' half second each, at the real pace, then the CPU; the picture
// is checked after, since reading the canvas back costs the renderer too.
await new Promise((resolve) => setTimeout(resolve, 3000));
const round = cpuOf(roundPids, "--type=renderer") - before;
await waitForPicture(roundPage, readPicture("clock/time_up"));
figure("a whole round (the page's clock run through its 180 s): the renderer process's CPU", `${round.toFixed(2)} s`, "<= 0.2 s", round <= 0.2);
await roundPage.close();

await browser.close();
await server.close();
console.log("| figure | measured | target | met |\n|---|---|---|---|\n" + rows.join("\n"));
