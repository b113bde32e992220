// The share page's board view fed hand-made frames in the screen
// description's JSON (the demo share serves the page; its stream is
// replaced by the test's): the scores, the totals and the end as a phone
// and a screen reader follow them; large print at 320 CSS px wide;
// forced colours; the keyboard; axe-core on every screen. SHARE_DEMO
// names the demo share program, CHROMIUM the browser.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";
import AxeBuilder from "@axe-core/playwright";
import { lowContrastTexts } from "./contrast.mjs";
import { decodePng } from "./png.mjs";

const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const FACES = ["A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "Qu"];
const RULES = ["Words of 3 letters or more", "3 or 4 letters: 1 point", "5 letters: 2 points",
               "6 letters: 3 points", "7 letters: 5 points", "8 or more: 11 points"];
const PLAYERS = [["AB ", "0"], ["CD ", "0"]];

const round = (stars, elapsed) => ({
  kind: "round", round: 2, faces: FACES, players: PLAYERS, prompt: "",
  clock: { stars, elapsed, interval: 6000 },
});
const scores = (player, entry) => ({
  kind: "scores", round: 2, players: PLAYERS, player, rules: RULES, prompt: `${player}'s SCORE`,
  ...(entry === undefined ? {} : { entry }),
});
const TOTALS = [["AB ", "12"], ["CD ", "-3"]];

let url, demo, browser;

before(async () => {
  demo = spawn(process.env.SHARE_DEMO, [], { stdio: ["pipe", "pipe", "inherit"] });
  const lines = createInterface({ input: demo.stdout })[Symbol.asyncIterator]();
  url = JSON.parse((await lines.next()).value).url;
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args: ["--no-sandbox"] });
}, { timeout: 30000 });

after(async () => {
  await browser?.close();
  demo?.stdin.end();
});

// The page's stream, served by the test: each connection takes the next
// batch of descriptions once the test sends it, then closes (the page
// connects again at once); `end` closes the share. An item with `raw` is
// sent as that part of a frame, its `kind` and `entry` what it leads to.
async function handFed(page) {
  const waiting = [], ready = [];
  let id = 0;
  await page.route(/\/events(\?|$)/, async route => {
    const batch = ready.shift() ?? await new Promise(resolve => waiting.push(resolve));
    let body = "retry: 10\n\n";
    for (const item of batch.items) {
      body += `id: ${++id}\nevent: frame\ndata: 80 0 1 1 0|${item.raw ?? "d:" + JSON.stringify(item)}\n\n`;
    }
    if (batch.end) body += `id: ${++id}\nevent: end\ndata: end\n\n`;
    await route.fulfill({ status: 200, contentType: "text/event-stream", body });
  });
  return {
    async send(items, end = false) {
      const batch = { items, end };
      const next = waiting.shift();
      if (next) next(batch); else ready.push(batch);
      const last = items.at(-1);
      await page.waitForFunction(([kind, entry]) => {
        const view = document.getElementById("board-view");
        return view.dataset.kind === kind && (entry === undefined || view.querySelector(".bv-entry-text").textContent === entry);
      }, [last.kind, last.entry]);
    },
  };
}

const said = page => page.locator("#announcer p").allTextContents();
const visibleText = (page, selector) => page.locator(selector).filter({ visible: true }).allTextContents();

async function noAxeViolations(page, what) {
  const { violations } = await new AxeBuilder({ page }).analyze();
  assert.deepEqual(violations.map(v => `${v.id}: ${v.nodes.map(n => n.target).join(" ")}`), [], what);
}

test("a phone follows the scores, the totals and the end, seen and heard", { timeout: 60000 }, async () => {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const stream = await handFed(page);
  await page.goto(url);
  // Before the title: the game is about to start, and nothing else.
  assert.deepEqual(await visibleText(page, "#board-view p, #board-view td"), ["The game is about to start."]);
  await noAxeViolations(page, "before the title");

  await stream.send([round(0, 10), round(1, 6000)]);
  assert.deepEqual(await page.locator(".bv-board td").allTextContents(), FACES);
  await noAxeViolations(page, "round");
  await stream.send([{ kind: "timeup", round: 2, faces: FACES, prompt: "" }, scores("AB", ""), scores("AB", "1")]);
  await stream.send([{ raw: 'e:"12"', kind: "scores", entry: "12" }]);  // a key typed: the entry alone
  assert.equal(await page.textContent(".bv-turn"), "AB's turn");
  assert.deepEqual(await page.locator(".bv-rules p").allTextContents(), RULES);
  assert.equal(await page.textContent(".bv-entry-label"), "Points of AB this round");
  assert.equal(await page.textContent(".bv-entry-text"), "12");
  assert.equal(await page.locator(".bv-prompt").isVisible(), false, "the typed line stands in for the prompt");
  await noAxeViolations(page, "scores");
  await stream.send([scores("CD", ""), scores("CD", "-3"), { kind: "totals", round: 2, players: TOTALS, prompt: "" }]);
  assert.equal(await page.getAttribute(".bv-players", "aria-label"), "Totals");
  assert.deepEqual(await page.locator(".bv-players li").allTextContents(), ["AB 12", "CD -3"]);
  await noAxeViolations(page, "totals");
  await stream.send([{ kind: "final", round: 2, players: TOTALS, prompt: "" }], true);
  await page.waitForFunction(() => document.body.dataset.state === "ended");
  // The final standings stay once the share has ended.
  assert.equal(await page.textContent(".bv-heading"), "Final standings");
  assert.equal(await page.getAttribute(".bv-players", "aria-label"), "Final standings");
  assert.deepEqual(await page.locator(".bv-players li").allTextContents(), ["AB 12", "CD -3"]);
  assert.equal(await page.textContent("[role=status]"), "The game has ended");
  assert.deepEqual(await largePrintFaults(page), [], "the ended strip keeps 7:1");
  await noAxeViolations(page, "final standings");

  assert.deepEqual(await said(page), [
    "Round 2 starts", "Row 1: A, B, C, D", "Row 2: E, F, G, H", "Row 3: I, J, K, L", "Row 4: M, N, O, Qu",
    "Time's up", RULES.map(line => line + ".").join(" "), "AB's turn: Points of AB this round", "AB: 12 points",
    "CD's turn: Points of CD this round", "CD: -3 points", "Totals: AB 12, CD -3",
    "Final standings: AB 12, CD -3", "Game over",
  ]);
  await page.click("#switch");
  assert.equal(await page.evaluate(() => document.body.dataset.view), "image");
  await noAxeViolations(page, "the picture");
  await context.close();
});

// What breaks large print on the page: controls or board view parts
// outside the viewport's width, a "Qu" on two lines, texts below 7:1
// (computed colours), buttons under 44 x 44 CSS px.
async function largePrintFaults(page) {
  const faults = await page.evaluate(() => {
    const faults = [];
    const width = window.innerWidth;
    const shown = element => element.getClientRects().length > 0;
    for (const element of document.querySelectorAll("button, #board-view *, #status *")) {
      const box = element.getBoundingClientRect();
      if (shown(element) && (box.left < -0.5 || box.right > width + 0.5)) faults.push(`${element.className || element.id} outside`);
    }
    if (document.documentElement.scrollWidth > width) faults.push(`page ${document.documentElement.scrollWidth} wide`);
    for (const cell of document.querySelectorAll(".bv-board td")) {
      const range = document.createRange();
      range.selectNodeContents(cell);
      const tops = new Set([...range.getClientRects()].map(rect => Math.round(rect.top)));
      if (tops.size > 1) faults.push(`"${cell.textContent}" on ${tops.size} lines`);
    }
    for (const button of document.querySelectorAll("button")) {
      const box = button.getBoundingClientRect();
      if (shown(button) && (box.width < 44 || box.height < 44)) faults.push(`button ${box.width}x${box.height}`);
    }
    return faults;
  });
  return [...faults, ...await page.evaluate(lowContrastTexts, { selector: "body *", skip: ".visually-hidden, .announcer" })];
}

test("at 320 CSS px, 200 % text or 200 % zoom, every screen keeps to the width, 7:1 and 44 px", { timeout: 60000 }, async () => {
  const narrow = { ...PHONE, viewport: { width: 320, height: 640 } };
  for (const [what, options, fontSizes] of [["200 % text", narrow, { standard: 32, fixed: 26 }],
                                            ["200 % zoom", { ...narrow, deviceScaleFactor: 4 }, null]]) {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    if (fontSizes) await (await context.newCDPSession(page)).send("Page.setFontSizes", { fontSizes });
    const stream = await handFed(page);
    await page.goto(url);
    for (const items of [[round(3, 18000)], [scores("AB", "-12.5")], [{ kind: "totals", round: 2, players: TOTALS, prompt: "" }]]) {
      await stream.send(items);
      for (const view of ["board", "image"]) {
        if (await page.evaluate(() => document.body.dataset.view) !== view) await page.click("#switch");
        assert.deepEqual(await largePrintFaults(page), [], `${what}, ${items[0].kind}, ${view}`);
      }
    }
    await context.close();
  }
});

test("under forced colours the tiles and the star bar keep their edges, a lit star stands out", { timeout: 30000 }, async () => {
  const context = await browser.newContext({ ...PHONE, forcedColors: "active" });
  const page = await context.newPage();
  const stream = await handFed(page);
  await page.goto(url);
  await stream.send([round(5, 30000)]);
  // What the screen shows, read from its pixels: forced colours decide
  // the colours drawn, whatever the style says.
  const shot = decodePng(await page.screenshot({ scale: "css" }));
  const colourAt = (x, y) => {
    const at = (Math.round(y) * shot.width + Math.round(x)) * 4;
    return shot.pixels.readUInt32BE(at) >>> 8;
  };
  const boxes = await page.evaluate(() => [".bv-board td", ".bv-bar", ".bv-bar span.on", ".bv-bar span:not(.on)"]
    .map(selector => document.querySelector(selector).getBoundingClientRect().toJSON()));
  const [tile, bar, lit, unlit] = boxes;
  const middle = box => [box.x + box.width / 2, box.y + box.height / 2];
  assert.notEqual(colourAt(tile.x + 1, tile.y + tile.height / 2), colourAt(tile.x - 2, tile.y + tile.height / 2),
                  "the tile's edge shows against the page");
  assert.notEqual(colourAt(bar.x + 0.5, bar.y + bar.height / 2), colourAt(bar.x - 2, bar.y + bar.height / 2),
                  "the bar's edge shows against the page");
  assert.notEqual(colourAt(...middle(lit)), colourAt(...middle(unlit)), "a lit star stands out from an unlit one");
  await context.close();
});

test("a prompt that stands on the screen is shown once, below the screen's lines", { timeout: 30000 }, async () => {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const stream = await handFed(page);
  await page.goto(url);
  const prompt = "PRESS ANY KEY TO START GAME";
  await stream.send([{ kind: "title", round: 0, lines: ["LEXUMO", "91", "by", "Zelmot", prompt], prompt }]);
  assert.deepEqual(await visibleText(page, "#board-view p"), ["LEXUMO", "91", "by", "Zelmot", prompt]);
  await context.close();
});

test("the initials typed are shown once, in the labelled entry, and the screen still asks for them", { timeout: 30000 }, async () => {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const stream = await handFed(page);
  await page.goto(url);
  const lines = ["INITIALS OF PLAYER # 1 ? AB", "INITIALS OF PLAYER # 2 ? cd"];
  await stream.send([{ kind: "initials", round: 0, player: "2", entry: "cd", lines, prompt: "INITIALS OF PLAYER # 2" }]);
  assert.deepEqual(await visibleText(page, "#board-view p"),
                   ["Initials of player 2 cd", "INITIALS OF PLAYER # 1 ? AB", "INITIALS OF PLAYER # 2 ?"]);
  await context.close();
});

test("a tap on a tile does nothing; Tab reaches the switch, which shows its focus, and Enter switches", { timeout: 30000 }, async () => {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const stream = await handFed(page);
  await page.goto(url);
  await stream.send([round(1, 6000)]);
  await page.tap(".bv-board td");
  assert.equal(await page.evaluate(() => document.body.dataset.view), "board");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => `${document.activeElement.id} ${getComputedStyle(document.activeElement).outlineStyle}`),
               "switch solid");
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => document.body.dataset.view), "image");
  // The switch is the only control, so Tab has nowhere else to go.
  assert.equal(await page.locator("button, a[href], input, select, textarea, [tabindex]").count(), 1);
  await context.close();
});
