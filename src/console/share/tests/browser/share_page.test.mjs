// The share page in Debian's chromium: what it draws against the C++ VGA
// picture of the same cells at each blink phase, following a live share,
// offline and back, frozen and resumed, and the end. SHARE_DEMO names the
// demo share program, CHROMIUM the browser.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";
import AxeBuilder from "@axe-core/playwright";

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

// The picture's border and size, as the share page draws it.
const BORDER_X = 22, BORDER_Y = 16, WIDTH = 720 + 2 * BORDER_X, HEIGHT = 400 + 2 * BORDER_Y;
// The VGA's blink phases in ms: text, cursor.
const TEXT_MS = 16 * 800 * 449 / 25175, CURSOR_MS = TEXT_MS / 2;

// The canvas's pixels as 0xRRGGBB, and the palette the page draws with.
async function canvasOf(page) {
  const { data, palette, phases } = await page.evaluate(async () => {
    const canvas = document.getElementById("screen");
    const image = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    const constants = await import(location.pathname + "/lexumo_constants.mjs");
    let bytes = "";
    for (let at = 0; at < image.data.length; at += 0x8000) {
      bytes += String.fromCharCode(...image.data.subarray(at, at + 0x8000));
    }
    return { data: btoa(bytes), palette: constants.PALETTE, phases: canvas.dataset.phases };
  });
  const bytes = Buffer.from(data, "base64"), pixels = [];
  for (let at = 0; at < bytes.length; at += 4) pixels.push(bytes[at] << 16 | bytes[at + 1] << 8 | bytes[at + 2]);
  return { pixels, palette, phases };
}

// Where the canvas differs from the C++ picture of image `n` in `phases`
// inside the border, and from the border's colour around it: the first few.
async function differences(page, image, phases) {
  const { pixels, palette } = await canvasOf(page);
  const picture = Buffer.from((await demo.ask(`picture ${image.image} ${phases.text ? 1 : 0} ${phases.cursor ? 1 : 0}`)).picture, "base64");
  const wrong = [];
  for (let y = 0; y < HEIGHT; ++y) {
    for (let x = 0; x < WIDTH; ++x) {
      const inside = x >= BORDER_X && x < WIDTH - BORDER_X && y >= BORDER_Y && y < HEIGHT - BORDER_Y;
      const want = palette[inside ? picture[(y - BORDER_Y) * 720 + x - BORDER_X] : image.border];
      const got = pixels[y * WIDTH + x];
      if (got !== want && wrong.length < 5) wrong.push(`(${x},${y}) ${got.toString(16)} != ${want.toString(16)}`);
    }
  }
  return wrong;
}

let demo, url, browser, context;

before(async () => {
  demo = new Demo(process.env.SHARE_DEMO);
  const hello = await demo.read();
  url = hello.url;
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
  image.cursor = n % 3 === 0;  // as the demo publishes it
  return image;
}

async function state(page) {
  return page.evaluate(() => document.body.dataset.state);
}

const LIT = { text: true, cursor: true };

// The first moment at or after `from` (ms) in the blink phases `phases`.
function momentIn(phases, from) {
  for (let t = Math.ceil(from); ; ++t) {
    const text = Math.floor(t / TEXT_MS) % 2 === 0, cursor = Math.floor(t / CURSOR_MS) % 2 === 0;
    // Clear of the edges of both phases by a millisecond.
    const clear = [TEXT_MS, CURSOR_MS].every(ms => t % ms > 1 && ms - t % ms > 1);
    if (text === phases.text && cursor === phases.cursor && clear) return t;
  }
}

test("the page draws the C++ VGA picture dot for dot in each blink phase", { timeout: 60000 }, async (t) => {
  const moving = await browser.newContext({ viewport: { width: WIDTH, height: 600 } });
  t.after(() => moving.close());
  const page = await moving.newPage();
  await page.clock.install();
  const response = await page.goto(url);
  assert.equal(response.status(), 200);
  // The page's clock moves only when the test moves it.
  await page.clock.pauseAt(Date.now() + 1000);
  // Blinking cells in 80 and in 40 columns, with the cursor and without.
  for (const n of [0, 3, 1]) {
    const image = await publish(n);
    await shown(page, image);
    for (const phases of [LIT, { text: true, cursor: false }, { text: false, cursor: true }, { text: false, cursor: false }]) {
      const now = await page.evaluate(() => performance.now());
      await page.clock.runFor(momentIn(phases, now + 1) - now);
      // Without a cursor only the text's phase moves the picture.
      const expected = (phases.text ? "text" : "") + "," + (phases.cursor ? "cursor" : "");
      const painted = (await canvasOf(page)).phases;
      assert.equal(image.cursor ? painted : painted.split(",")[0], image.cursor ? expected : expected.split(",")[0],
                   `image ${n} at ${await page.evaluate(() => performance.now())} ms`);
      assert.deepEqual(await differences(page, image, phases), [], `image ${n} (${image.width} columns) ${expected}`);
    }
  }
  assert.equal(await state(page), "live");
});

test("under reduced motion the picture holds still, blinking text and cursor lit", { timeout: 60000 }, async () => {
  const page = await context.newPage();
  await page.clock.install();
  await page.goto(url);
  await page.clock.pauseAt(Date.now() + 1000);
  const image = await publish(6);
  await shown(page, image);
  for (const step of [0, TEXT_MS, CURSOR_MS]) {
    await page.clock.runFor(Math.round(step));
    assert.deepEqual(await differences(page, image, LIT), []);
  }
  await page.close();
});

test("two phones follow a live share to its newest image", { timeout: 60000 }, async () => {
  const phones = [await context.newPage(), await context.newPage()];
  // One after the other: from one address the share's door lets in only so
  // many connections that have not sent their request yet (a page opens six).
  for (const page of phones) await page.goto(url);
  const delays = [];
  let image;
  for (let n = 10; n < 50; ++n) {
    image = await publish(n);
    await Promise.all(phones.map(page => shown(page, image)));
    for (const page of phones) {
      const painted = Number(await page.locator("#screen").getAttribute("data-painted-at"));
      delays.push(painted - image.at);
    }
  }
  delays.sort((a, b) => a - b);
  console.log(`host change to paint: p50 ${delays[Math.floor(delays.length * 0.5)]} ms, ` +
              `p99 ${delays[Math.floor(delays.length * 0.99)]} ms over ${delays.length}`);
  for (const page of phones) {
    assert.deepEqual(await differences(page, image, LIT), []);
    await page.close();
  }
});

test("offline the page says the connection is lost, and back online it is back", { timeout: 60000 }, async () => {
  const page = await context.newPage();
  await page.goto(url);
  await shown(page, await publish(50));
  await context.setOffline(true);
  try {
    await page.waitForFunction(() => document.body.dataset.state === "lost", null, { timeout: 5000 });
    assert.equal(await page.textContent("[role=status]"), "Connection lost, reconnecting");
    assert.equal(await page.locator("#screen").getAttribute("class"), "stale");
  } finally {
    await context.setOffline(false);
  }
  const image = await publish(51);
  await shown(page, image);
  assert.equal(await state(page), "live");
  assert.equal(await page.textContent("[role=status]"), "Back");
  assert.deepEqual(await differences(page, image, LIT), []);
  await page.close();
});

test("a page frozen and resumed catches up with the newest image", { timeout: 60000 }, async () => {
  const page = await context.newPage();
  await page.goto(url);
  await shown(page, await publish(52));
  const session = await context.newCDPSession(page);
  await session.send("Page.setWebLifecycleState", { state: "frozen" });
  await publish(53);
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
  // A phone that comes now gets the table-full page, in the page's look.
  const turnedAway = await (await browser.newContext({ viewport: { width: 390, height: 844 } })).newPage();
  assert.equal((await turnedAway.goto(url)).status(), 503);
  assert.equal(await turnedAway.textContent("h1"), "The table is full");
  assert.match(await turnedAway.getAttribute("meta[name=viewport]", "content"), /width=device-width/);
  assert.equal(await turnedAway.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgb(0, 0, 0)");
  const { violations } = await new AxeBuilder({ page: turnedAway }).analyze();
  assert.deepEqual(violations.map(v => v.id), []);
  await turnedAway.context().close();
  release();
  await late.waitForFunction(() => document.body.dataset.state === "full", null, { timeout: 5000 });
  await phones.pop().close();
  await late.waitForFunction(() => document.body.dataset.state === "live", null, { timeout: 15000 });
  await Promise.all(phones.map(phone => phone.close()));
  await lateContext.close();
});

test("when the share ends the page says the game has ended", { timeout: 60000 }, async () => {
  const page = await context.newPage();
  await page.goto(url);
  await shown(page, await publish(55));
  await demo.ask("end");
  await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 5000 });
  assert.equal(await page.textContent("[role=status]"), "The game has ended");
  await page.close();
});
