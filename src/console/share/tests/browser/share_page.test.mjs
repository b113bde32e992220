// The share page in Debian's chromium: what it draws against the host's
// cells, following a live share, offline and back, frozen and resumed, and
// the end. SHARE_DEMO names the demo share program, CHROMIUM the browser.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";
import { decodePng } from "./png.mjs";

const MARGIN = 16;
const WIDTH = 640 + 2 * MARGIN;
const HEIGHT = 400 + 2 * MARGIN;

// The demo share: one JSON line out for every line in.
class Demo {
  constructor(path) {
    this.child = spawn(path, [], { stdio: ["pipe", "pipe", "inherit"] });
    this.lines = [];
    this.waiting = [];
    createInterface({ input: this.child.stdout }).on("line", line => {
      const message = JSON.parse(line);
      const next = this.waiting.shift();
      if (next) next(message); else this.lines.push(message);
    });
  }
  read() {
    const line = this.lines.shift();
    return line ? Promise.resolve(line) : new Promise(resolve => this.waiting.push(resolve));
  }
  async ask(command) {
    this.child.stdin.write(command + "\n");
    return this.read();
  }
  stop() {
    this.child.stdin.end();
    return new Promise(resolve => this.child.on("exit", resolve));
  }
}

// The colour the host's image has at canvas pixel (x, y), blinking cells
// and the cursor shown (the page runs with reduced motion: no blinking).
function expectedColour(image, look, x, y) {
  const { glyphs, palette } = look;
  const cells = Buffer.from(image.cells, "base64");
  if (x < MARGIN || y < MARGIN || x >= WIDTH - MARGIN || y >= HEIGHT - MARGIN) return palette[image.border];
  const scale = 640 / image.width / 8;
  const column = Math.floor((x - MARGIN) / (8 * scale)), row = Math.floor((y - MARGIN) / 16);
  const dotX = Math.floor((x - MARGIN) / scale) % 8, dotY = (y - MARGIN) % 16;
  const ch = cells[(row * 80 + column) * 2], attr = cells[(row * 80 + column) * 2 + 1];
  let bits = glyphs[ch * 16 + dotY];
  if (image.image % 3 === 0 && row === 4 && column === 9 && dotY >= 14) bits = 0xff;
  return palette[bits & (0x80 >> dotX) ? attr & 15 : (attr >> 4) & 7];
}

// Compares the screenshot with the host's image at sampled cells (every
// pixel of each) and at the border; returns the mismatches.
function compare(shot, image, look) {
  const wrong = [];
  const columns = image.width;
  const check = (x, y) => {
    const at = (y * shot.width + x) * 4;
    const got = shot.pixels[at] << 16 | shot.pixels[at + 1] << 8 | shot.pixels[at + 2];
    const want = expectedColour(image, look, x, y);
    if (got !== want && wrong.length < 5) wrong.push(`(${x},${y}) ${got.toString(16)} != ${want.toString(16)}`);
  };
  const scale = 640 / columns / 8;
  for (let sample = 0; sample < 60; ++sample) {
    const row = (sample * 7) % 25, column = (sample * 13 + 4) % columns;
    for (let dy = 0; dy < 16; ++dy) {
      for (let dx = 0; dx < 8 * scale; ++dx) check(MARGIN + column * 8 * scale + dx, MARGIN + row * 16 + dy);
    }
  }
  for (let x = 0; x < WIDTH; x += 7) { check(x, 3); check(x, HEIGHT - 3); }
  return wrong;
}

let demo, look, url, browser, context;

before(async () => {
  demo = new Demo(process.env.SHARE_DEMO);
  const hello = await demo.read();
  url = hello.url;
  look = { glyphs: Buffer.from(hello.glyphs, "base64"), palette: hello.palette };
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args: ["--no-sandbox"] });
  context = await browser.newContext({ viewport: { width: WIDTH, height: 600 }, reducedMotion: "reduce" });
}, { timeout: 30000 });

after(async () => {
  await browser?.close();
  await demo?.stop();
});

async function shown(page, image) {
  await page.waitForFunction(n => document.getElementById("screen").dataset.serial >= n, image.serial, { timeout: 5000 });
}

let serial = 0;
async function publish(n) {
  const image = await demo.ask("frame " + n);
  image.serial = ++serial;
  return image;
}

async function state(page) {
  return page.textContent("#state");
}

test("the page draws the host's cells with the VGA glyphs, palette and border", { timeout: 60000 }, async () => {
  const page = await context.newPage();
  const response = await page.goto(url);
  assert.equal(response.status(), 200);
  for (const n of [0, 1, 6, 9]) {
    const image = await publish(n);
    await shown(page, image);
    const shot = decodePng(await page.locator("#screen").screenshot());
    assert.equal(shot.width, WIDTH);
    assert.equal(shot.height, HEIGHT);
    assert.deepEqual(compare(shot, image, look), [], `image ${n} (${image.width} columns)`);
  }
  assert.equal(await state(page), "live");
  await page.close();
});

test("two phones follow a live share to its newest image", { timeout: 60000 }, async () => {
  const phones = [await context.newPage(), await context.newPage()];
  await Promise.all(phones.map(page => page.goto(url)));
  const delays = [];
  let image;
  for (let n = 10; n < 50; ++n) {
    image = await publish(n);
    await Promise.all(phones.map(page => shown(page, image)));
    for (const page of phones) {
      const painted = Number(await page.locator("#screen").getAttribute("data-painted-at"));
      delays.push(painted - image.at);
    }
    await new Promise(resolve => setTimeout(resolve, 120));
  }
  delays.sort((a, b) => a - b);
  console.log(`host change to paint: p50 ${delays[Math.floor(delays.length * 0.5)]} ms, ` +
              `p99 ${delays[Math.floor(delays.length * 0.99)]} ms over ${delays.length}`);
  for (const page of phones) {
    const shot = decodePng(await page.locator("#screen").screenshot());
    assert.deepEqual(compare(shot, image, look), []);
    await page.close();
  }
});

test("offline the page says reconnecting, and back online it is live again", { timeout: 60000 }, async () => {
  const page = await context.newPage();
  await page.goto(url);
  await shown(page, await publish(50));
  await context.setOffline(true);
  try {
    await page.waitForFunction(() => document.getElementById("state").textContent === "reconnecting", null,
                               { timeout: 5000 });
    assert.equal(await page.locator("#screen").getAttribute("class"), "stale");
  } finally {
    await context.setOffline(false);
  }
  const image = await publish(51);
  await shown(page, image);
  assert.equal(await state(page), "live");
  assert.deepEqual(compare(decodePng(await page.locator("#screen").screenshot()), image, look), []);
  await page.close();
});

test("a page frozen and resumed catches up with the newest image", { timeout: 60000 }, async () => {
  const page = await context.newPage();
  await page.goto(url);
  await shown(page, await publish(52));
  const session = await context.newCDPSession(page);
  await session.send("Page.setWebLifecycleState", { state: "frozen" });
  await publish(53);
  await new Promise(resolve => setTimeout(resolve, 3000));
  const image = await publish(54);
  await session.send("Page.setWebLifecycleState", { state: "active" });
  await shown(page, image);
  assert.equal(await state(page), "live");
  await page.close();
});

test("a fifth phone behind one address says the table is full, and gets in once there is room", { timeout: 60000 }, async () => {
  const image = await publish(56);
  // Its page comes while there is room; its stream only once four others watch.
  const lateContext = await browser.newContext({ viewport: { width: WIDTH, height: 600 }, reducedMotion: "reduce" });
  const late = await lateContext.newPage();
  let release;
  const held = new Promise(resolve => { release = resolve; });
  await late.route(/\/events(\?|$)/, async route => { await held; await route.continue(); });
  await late.goto(url);
  const phones = [];
  for (let i = 0; i < 4; ++i) {
    const phoneContext = await browser.newContext({ viewport: { width: WIDTH, height: 600 }, reducedMotion: "reduce" });
    const page = await phoneContext.newPage();
    await page.goto(url);
    await shown(page, image);
    phones.push(phoneContext);
  }
  release();
  await late.waitForFunction(() => document.getElementById("state").textContent === "table full", null,
                             { timeout: 5000 });
  await phones.pop().close();
  await late.waitForFunction(() => document.getElementById("state").textContent === "live", null, { timeout: 15000 });
  await Promise.all(phones.map(phone => phone.close()));
  await lateContext.close();
});

test("when the share ends the page says ended", { timeout: 60000 }, async () => {
  const page = await context.newPage();
  await page.goto(url);
  await shown(page, await publish(55));
  await demo.ask("end");
  await page.waitForFunction(() => document.getElementById("state").textContent === "ended", null, { timeout: 5000 });
  await page.close();
});
