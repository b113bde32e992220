// A phone in portrait follows a whole game of the real program in its board
// view, shared from a tmux terminal on a clock five times faster: the
// board, the time left, the players and the totals it shows are the
// terminal's; the view switch (and nothing else) switches on every screen; its accessibility
// tree holds one table, one list of players and one live region; what the
// live region announces over the round is said once each, across a
// reconnect; at 200 % text size nothing leaves the screen; every text has
// a contrast of 7:1 at least. LEXUMO91_BINARY names the program, CHROMIUM
// the browser; the screenshots are left in the working folder.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { lowContrastTexts } from "./contrast.mjs";
import { gameInTmux } from "./game_in_tmux.mjs";

const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const TICK_S = 109 / 18.2065;

const game = gameInTmux("lexumo-board");
const { keys, waitForText } = game;

// The terminal's rows; a 40-column screen has two terminal columns a cell.
const terminalRows = game.rows;

const cellAt = (rows, row, column) => rows[row - 1][(column - 1) * 2];

// The sixteen faces of the board drawn from `top` on the terminal.
function terminalBoard(top) {
  const rows = terminalRows();
  const faces = [];
  for (let cell = 0; cell < 16; ++cell) {
    const row = top + 2 + 4 * Math.floor(cell / 4), column = 5 + 6 * (cell % 4);
    faces.push(cellAt(rows, row, column) + (cellAt(rows, row, column + 1) === "u" ? "u" : ""));
  }
  return faces;
}


const boardCells = page => page.locator(".bv-board td").allTextContents();
const kindShown = (page, kind) =>
  page.waitForFunction(k => document.getElementById("board-view").dataset.kind === k, kind, { timeout: 10000 });
const announced = page => page.locator("#announcer p").allTextContents();

// The elements of the board view and the switch that reach beyond the
// sides of the viewport (the page may grow downwards, never sideways), and
// the board's cells and the time left when they are not all on the screen
// without scrolling.
async function outsideTheScreen(page) {
  return page.evaluate(() => {
    const { innerWidth: width, innerHeight: height } = window;
    const out = [];
    for (const element of [document.getElementById("switch"), ...document.querySelectorAll("#board-view *")]) {
      const box = element.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue;
      const mustShow = element.matches(".bv-board td, .bv-time");
      if (box.left < 0 || box.right > width + 0.5 || (mustShow && (box.top < 0 || box.bottom > height + 0.5))) {
        out.push(`${element.tagName}#${element.id}.${element.className} ${JSON.stringify(box)}`);
      }
    }
    if (document.documentElement.scrollWidth > width) out.push(`page ${document.documentElement.scrollWidth} wide`);
    return out;
  });
}

// The texts of the board view and the switch whose colour is below 7:1
// against the background behind them (computed colours).
const lowContrast = page => page.evaluate(lowContrastTexts, { selector: "#switch, #board-view *" });

// Whether the board view or the VGA image is up.
const viewShown = page => page.evaluate(() => document.body.dataset.view);

async function switchesBothWays(page, what) {
  assert.equal(await viewShown(page), "board", what);
  await page.tap("#switch");
  assert.equal(await viewShown(page), "image", what);
  assert.ok(await page.locator("#screen").isVisible(), what);
  await page.tap("#screen");
  assert.equal(await viewShown(page), "image", what);
  await page.tap("#switch");
  assert.equal(await viewShown(page), "board", what);
  assert.ok(await page.locator("#board-view").isVisible(), what);
  await page.tap("#board-view", { position: { x: 10, y: 10 } });
  assert.equal(await viewShown(page), "board", what);
}

// True when `expected` is said in that order, each once, among what was
// said (the scores may say more: whose turn, the rules, the points typed).
function saidInOrder(said, expected) {
  let at = 0;
  for (const text of said) if (text === expected[at]) ++at;
  return at === expected.length && new Set(said).size === said.length;
}

let browser;

after(async () => {
  await browser?.close();
  game.stop();
});

test("a phone in portrait follows a whole game in the board view", { timeout: 240000 }, async () => {
  const url = await game.start();

  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args: ["--no-sandbox"] });
  const context = await browser.newContext(PHONE);
  const phone = await context.newPage();
  const large = await (await browser.newContext(PHONE)).newPage();
  // The phone's own text size at 200 %: the default font size the page's rem follows.
  await (await large.context().newCDPSession(large)).send("Page.setFontSizes", { fontSizes: { standard: 32, fixed: 26 } });
  // One after the other: from one address the share's door lets in only so
  // many connections that have not sent their request yet (a page opens six).
  await phone.goto(url);
  await large.goto(url);

  keys("Space");  // the share screen gives way to the title
  await waitForText("PRESS ANY KEY");
  await phone.waitForFunction(() => document.querySelector(".bv-lines")?.textContent.includes("LEXUMO"), null, { timeout: 10000 });
  assert.deepEqual(await phone.locator(".bv-lines p").allTextContents(),
                   ["LEXUMO", "91", "by", "Zelmot"]);
  assert.equal(await phone.locator(".bv-prompt").textContent(), "PRESS ANY KEY TO START GAME");
  await large.waitForFunction(() => document.querySelector(".bv-lines")?.textContent.includes("LEXUMO"), null, { timeout: 10000 });
  assert.deepEqual(await outsideTheScreen(large), []);
  await switchesBothWays(phone, "title");
  // In landscape the image comes first, the board view on the button.
  const landscape = await (await browser.newContext({ ...PHONE, viewport: { width: 844, height: 390 } })).newPage();
  await landscape.goto(url);
  await landscape.waitForFunction(() => document.getElementById("screen").dataset.serial > 0, null, { timeout: 10000 });
  assert.equal(await viewShown(landscape), "image");
  await landscape.tap("#switch");
  assert.equal(await viewShown(landscape), "board");
  assert.ok(await landscape.locator(".bv-lines").isVisible());
  await landscape.close();
  keys("Space");
  await waitForText("HOW MANY PEOPLE ARE PLAYING");
  keys("1");
  await waitForText("INITIALS");
  keys("a", "b", "Enter");
  await waitForText("TIMER");

  // The round: the board, the players, the clock.
  await kindShown(phone, "round");
  await kindShown(large, "round");
  const board = terminalBoard(2);
  assert.deepEqual(await boardCells(phone), board);
  assert.deepEqual(await phone.locator(".bv-players li").allTextContents(), ["AB 0"]);
  const tree = await phone.locator("body").ariaSnapshot();
  const count = pattern => (tree.match(pattern) ?? []).length;
  assert.equal(count(/^\s*- table\b/gm), 1, tree);
  assert.equal(count(/^\s*- row\b/gm), 4, tree);
  assert.equal(count(/^\s*- cell\b/gm), 16, tree);
  assert.equal(count(/^\s*- list\b/gm), 1, tree);
  assert.equal(count(/^\s*- log\b/gm), 1, tree);
  assert.equal(await phone.locator("[aria-live], [role=log], [role=alert]").count(), 1);
  assert.equal(await phone.locator("[role=status]").count(), 1);
  await switchesBothWays(phone, "play screen");

  await phone.waitForFunction(() => document.querySelector(".bv-time").textContent !== "");
  assert.deepEqual(await outsideTheScreen(large), []);
  assert.deepEqual(await lowContrast(large), []);
  assert.deepEqual(await lowContrast(phone), []);
  assert.equal(await phone.evaluate(() => [...document.querySelectorAll("#board-view, #board-view *")]
    .filter(e => getComputedStyle(e).animationName !== "none" || getComputedStyle(e).textDecorationLine.includes("blink")).length), 0);
  await phone.screenshot({ path: "phone-board.png" });
  await large.screenshot({ path: "phone-board-200.png" });

  // The time left counts down with the stars, and a reconnect in the middle
  // of the round repeats nothing.
  // A star changes the clock alone: the rest of the view, where a screen
  // reader may stand, stays the same elements.
  await phone.evaluate(() => { document.querySelector(".bv-players li").dataset.kept = "yes"; });
  const samples = [];
  for (let i = 0; i < 8; ++i) {
    const stars = game.stars();
    const [left, shownStars] = await phone.evaluate(() =>
      [document.querySelector(".bv-time").textContent, document.querySelectorAll(".bv-bar span.on").length]);
    samples.push({ stars, shownStars, left });
    const [minutes, seconds] = left.split(":").map(Number);
    const leftSeconds = minutes * 60 + seconds;
    assert.ok(Math.abs(shownStars - stars) <= 1, JSON.stringify(samples));
    assert.ok(leftSeconds <= 30 * TICK_S - shownStars * TICK_S + 1 && leftSeconds >= 30 * TICK_S - (shownStars + 1) * TICK_S - 1,
              JSON.stringify(samples));
    if (i === 3) {
      assert.equal(await phone.locator(".bv-players li").first().getAttribute("data-kept"), "yes");
      await context.setOffline(true);
      await phone.waitForFunction(() => document.body.dataset.state === "lost", null, { timeout: 10000 });
      assert.equal(await phone.textContent(".status-state"), "Connection lost, reconnecting");
      assert.equal(await phone.locator(".bv-clock.bv-stale").count(), 1);
      await context.setOffline(false);
      await phone.waitForFunction(() => document.body.dataset.state === "live", null, { timeout: 10000 });
      assert.equal(await phone.textContent(".status-state"), "Back");
    }
    await game.waitForStars(stars + 1, 60000);
  }
  const lefts = samples.map(s => s.left);
  assert.ok(samples.at(-1).shownStars > samples[0].shownStars + 3, JSON.stringify(samples));
  assert.ok(lefts.every((left, i) => i === 0 || left <= lefts[i - 1]), JSON.stringify(samples));

  await waitForText("TIME'S UP", 60000);
  await kindShown(phone, "timeup");
  assert.equal(await phone.locator(".bv-heading").textContent(), "Time's up");
  await phone.screenshot({ path: "phone-time-up.png" });
  await switchesBothWays(phone, "time's up");
  keys("Space");
  await kindShown(phone, "lastboard");
  assert.deepEqual(await boardCells(phone), terminalBoard(1));
  assert.deepEqual(terminalBoard(1), board);
  keys("Space");
  await waitForText("SCORE THIS ROUND");
  await kindShown(phone, "scores");
  assert.equal(await phone.locator(".bv-turn").textContent(), "AB's turn");
  assert.ok((await phone.locator(".bv-rules p").allTextContents()).some(line => line.includes("LETTER WORDS")));
  assert.equal(await phone.locator(".bv-entry-label").textContent(), "Points of AB this round");
  keys("5", "Enter");
  await waitForText("TOTAL SCORES");
  await kindShown(phone, "totals");
  const totalsRow = terminalRows()[5].join("").replace(/\s+/g, " ").trim();
  assert.equal(totalsRow, "A B = 5");  // two terminal columns a cell
  assert.deepEqual(await phone.locator(".bv-players li").allTextContents(), ["AB 5"]);
  assert.equal(await phone.locator(".bv-players").getAttribute("aria-label"), "Totals");
  await phone.screenshot({ path: "phone-totals.png" });
  await kindShown(large, "totals");
  assert.deepEqual(await outsideTheScreen(large), []);
  assert.deepEqual(await lowContrast(large), []);
  await switchesBothWays(phone, "totals");

  const board4 = [0, 1, 2, 3].map(row => `Row ${row + 1}: ${board.slice(4 * row, 4 * row + 4).join(", ")}`);
  keys("q");
  await phone.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 15000 });
  // The final standings stay once the game has ended.
  assert.equal(await phone.locator(".bv-heading").textContent(), "Final standings");
  assert.deepEqual(await phone.locator(".bv-players li").allTextContents(), ["AB 5"]);

  const expected = ["Round 1 starts", ...board4, "2 minutes left", "1 minute left", "30 seconds left",
                    "10 seconds left", "Time's up", "AB's turn: Points of AB this round",
                    "Totals: AB 5", "Final standings: AB 5", "Game over"];
  // The phone was waited for to the end; the large one up to the totals.
  for (const [page, upTo] of [[phone, expected.length], [large, expected.indexOf("Totals: AB 5") + 1]]) {
    const said = await announced(page);
    assert.ok(saidInOrder(said, expected.slice(0, upTo)), JSON.stringify(said));
  }
});
