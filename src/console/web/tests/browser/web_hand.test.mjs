// The web game for every hand: on a touch phone played by taps alone (the
// device's keyboard only for the initials), read at every screen through
// the accessibility tree and checked by axe-core; its large print and its
// reduced motion. The page's clock is the test's (page.clock).
import { test } from "node:test";
import assert from "node:assert/strict";
import AxeBuilder from "@axe-core/playwright";
import { readBoard, readPicture, startRig, waitForPicture } from "./web_rig.mjs";

const rig = startRig();

// A phone of 390 x 844 CSS px at 3 device pixels to one, whose picture can
// be read back.
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// A page on a fixed wall clock whose live region's announcements are kept
// as they come (the region itself keeps only the last few).
async function openPage(options) {
  const context = await rig.browser.newContext(options);
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.__said = [];
    document.addEventListener("DOMContentLoaded", () => {
      new MutationObserver((changes) => {
        for (const change of changes) change.addedNodes.forEach((node) => window.__said.push(node.textContent));
      }).observe(document.getElementById("announcer"), { childList: true });
    });
  });
  await page.clock.install({ time: new Date(2026, 11, 21, 10, 0, 0) });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(rig.server.url);
  return { context, page, errors };
}

const shown = (page, kind) =>
  page.waitForFunction((wanted) => document.getElementById("board-view").dataset.kind === wanted, kind);

// The screen's ARIA snapshot holds every one of `texts`; axe-core finds
// nothing wrong with the page.
async function readScreen(page, what, texts) {
  const snapshot = await page.locator("body").ariaSnapshot();
  for (const text of texts) assert.ok(snapshot.includes(text), `${what}: "${text}" in\n${snapshot}`);
  const { violations } = await new AxeBuilder({ page }).analyze();
  assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`), [], what);
}

const tapButton = (page, name) => page.getByRole("button", { name, exact: true }).tap();

async function tapKeys(page, keys) {
  for (const key of keys) await tapButton(page, key);
}

async function downloaded(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  return Buffer.concat(chunks).toString("latin1");
}

// From the get-ready screen through the round to the scores: the board
// view's cells against the picture's board, the waits by "Continue", a
// stray tap on the view no key. Gives the board and where the picture
// stands during the round.
async function playRound(page, round) {
  await readScreen(page, `get ready ${round}`, ["GET READY"]);
  await page.clock.runFor(3000);
  await shown(page, "round");
  const cells = await page.locator("#board-view td").allTextContents();
  assert.equal(cells.join(" "), await readBoard(page), "the board view's cells are the picture's board");
  const stage = await page.locator("#stage").boundingBox();
  await readScreen(page, `round ${round}`, [`Round ${round}`, 'table "Board"', "left"]);
  await page.clock.runFor(181_000);
  await shown(page, "timeup");
  await readScreen(page, `time's up ${round}`, ["Time's up", "PRESS ANY KEY TO SEE LAST BOARD"]);
  await tapButton(page, "Continue");
  await shown(page, "lastboard");
  await page.tap("#board-view");
  await readScreen(page, `last board ${round}`, ["Last board", 'table "Board"', "PRESS ANY KEY TO ENTER SCORES"]);
  assert.deepEqual(await page.locator("#board-view td").allTextContents(), cells, "the last board is the round's");
  await tapButton(page, "Continue");
  await shown(page, "scores");
  return { cells, stage };
}

// Each player's points by the keypad; the line keeps what is typed.
async function enterPoints(page, entries) {
  for (const [initials, keys, line] of entries) {
    const label = `Points of ${initials} this round`;
    assert.equal(await page.evaluate(() => document.getElementById("entry").inputMode), "none", "the keypad, not the device's keyboard");
    await readScreen(page, `scores of ${initials}`, [`${initials}'s turn`, "REMEMBER:", "3 LETTER WORDS = 1 POINTS EACH", label]);
    await tapKeys(page, keys);
    assert.equal(await page.getByRole("textbox", { name: label, exact: true }).inputValue(), line);
    await tapButton(page, "Enter");
  }
}

const RULES = "REMEMBER: IF TWO OR MORE PLAYERS HAVE THE SAME WORD, THAT WORD IS VOIDED AND SCORES ZERO. " +
  [1, 2, 4, 8, 16, 32].map((points, i) => `${i + 3} LETTER WORDS = ${points} POINTS EACH. `).join("") +
  "9 LETTER WORDS =100 POINTS EACH. EVERY LETTER OVER 9 = 100 POINTS EACH.";

test("a whole game by taps on a phone, read at every screen through the accessibility tree", async () => {
  const { context, page, errors } = await openPage(PHONE);
  await waitForPicture(page, readPicture("screens/title"));
  await readScreen(page, "title", ["LEXUMO", "PRESS ANY KEY TO START GAME"]);
  assert.equal(await page.evaluate(() => document.body.dataset.view), "board", "a phone in portrait starts with the board view");
  // A tap on the picture or the view is no key.
  await page.tap("#board-view");
  await page.tap("#switch");
  await page.tap("#screen");
  await page.tap("#switch");
  await tapButton(page, "Continue");

  await shown(page, "count");
  await readScreen(page, "count", ["HOW MANY PEOPLE ARE PLAYING", 'group "How many people are playing"']);
  await tapButton(page, "2");
  for (const [player, typed] of [[1, "ab"], [2, "x"]]) {
    const label = `Initials of player ${player}`;
    await page.waitForFunction((text) => document.getElementById("entry-label").textContent === text, label);
    await readScreen(page, `initials of player ${player}`, [`textbox "${label}"`]);
    await page.getByRole("textbox", { name: label, exact: true }).tap();
    // The device's keyboard comes up: the viewport loses most of its height.
    await page.setViewportSize({ width: 390, height: 400 });
    await page.waitForFunction(() => document.body.getBoundingClientRect().height === 400);
    await page.keyboard.type(typed);
    assert.equal(await page.getByRole("textbox", { name: label, exact: true }).inputValue(), typed, "the line keeps its text until Enter");
    assert.deepEqual(await page.evaluate(largePrintFaults), [], "the line and its Enter stay above the keyboard");
    await tapButton(page, "Enter");
    await page.setViewportSize(PHONE.viewport);
  }
  assert.equal(await page.evaluate(() => document.getElementById("entry").inputMode), "text");

  const rounds = [await playRound(page, 1)];
  await enterPoints(page, [["AB", ["-", "3"], "-3"], ["X", ["2", ".", "5", "5", "Delete"], "2.5"]]);
  await shown(page, "totals");
  await readScreen(page, "totals 1", ['list "Totals"', "AB -3", "X 2.5"]);
  // Tab goes through every control in order, each with its ring: from
  // Quit, where the focus went with the buttons of the totals, on to the
  // last, and back to the board view.
  const focused = () => page.evaluate(() => {
    const at = document.activeElement;
    return `${at.getAttribute("aria-label") ?? at.textContent} ${getComputedStyle(at).outlineStyle}`;
  });
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Quit");
  const order = [];
  for (const key of ["Tab", "Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
    await page.keyboard.press(key);
    order.push(await focused());
  }
  const ahead = ["Quit solid", "Play on solid", "Screen image solid", "Full screen solid", "Download LEXUMO91.DAT solid"];
  assert.deepEqual(order, [...ahead.slice(1), ...ahead.slice(0, -1).reverse(), "The game solid"]);
  await tapButton(page, "Play on");

  rounds.push(await playRound(page, 2));
  assert.deepEqual(rounds[1].stage, rounds[0].stage, "the picture stays put once the standings can be downloaded");
  await enterPoints(page, [["AB", ["1", "0"], "10"], ["X", ["0"], "0"]]);
  await shown(page, "totals");
  await readScreen(page, "totals 2", ['list "Totals"', "AB 7", "X 2.5"]);
  assert.equal(await downloaded(page), "\"AB \",7\r\n\"X  \",2.5\r\n");
  await tapButton(page, "Quit");

  await page.waitForSelector("#ending:not([hidden])");
  const boards = rounds.map((played) => played.cells);
  await readScreen(page, "final standings", ['list "Final standings"', "AB 7", "X 2.5", 'button "New game"']);
  const round = (n, points) => [
    "Get ready", `Round ${n} starts`, ...[0, 1, 2, 3].map((row) => `Row ${row + 1}: ${boards[n - 1].slice(4 * row, 4 * row + 4).join(", ")}`),
    "2 minutes left", "1 minute left", "30 seconds left", "10 seconds left",
    "Time's up", "PRESS ANY KEY TO SEE LAST BOARD", "PRESS ANY KEY TO ENTER SCORES",
    ...(n === 1 ? [RULES] : []),
    "AB's turn: Points of AB this round", `AB: ${points[0]} points`, "X's turn: Points of X this round", `X: ${points[1]} points`,
  ];
  assert.deepEqual(await page.evaluate(() => window.__said), [
    "PRESS ANY KEY TO START GAME", "HOW MANY PEOPLE ARE PLAYING", "Initials of player 1", "Initials of player 2",
    ...round(1, ["-3", "2.5"]),
    "Totals: AB -3, X 2.5", "PRESS 'Q' TO QUIT. ANY OTHER TO PLAY",
    ...round(2, ["10", "0"]),
    "Totals: AB 7, X 2.5", "PRESS 'Q' TO QUIT. ANY OTHER TO PLAY",
    "Final standings: AB 7, X 2.5", "Game over",
  ], "each said once, as it came");
  assert.deepEqual(errors, []);
  await context.close();
});

// Runs in the page: what breaks large print. Controls outside the
// viewport or smaller than 44 x 44, texts under 7:1 against what is behind
// them (colours as computed), board cells whose face takes two lines.
function largePrintFaults() {
  const faults = [];
  const rgb = (colour) => colour.match(/[\d.]+/g).map(Number);
  const luminance = ([r, g, b]) => [r, g, b].map((c) => {
    const s = c / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
  const behind = (element) => {
    for (let at = element; at; at = at.parentElement) {
      const colour = rgb(getComputedStyle(at).backgroundColor);
      if (colour.length < 4 || colour[3] > 0) return colour;
    }
    return [255, 255, 255];
  };
  const seen = (element) => {
    const box = element.getBoundingClientRect();
    return box.width > 1 && box.height > 1 && element.checkVisibility({ visibilityProperty: true });
  };
  const name = (element) => element.id || element.className || element.tagName;
  for (const control of document.querySelectorAll("button, a, input")) {
    if (!seen(control)) continue;
    const box = control.getBoundingClientRect();
    if (box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight) {
      faults.push(`${name(control)} "${control.textContent}" leaves the screen: ${JSON.stringify(box)}`);
    }
    if (box.width < 44 || box.height < 44) faults.push(`${name(control)} "${control.textContent}" is ${box.width} x ${box.height}`);
  }
  for (const element of document.body.querySelectorAll("*")) {
    const hasText = [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim());
    if (!hasText || !seen(element)) continue;
    const [a, b] = [luminance(rgb(getComputedStyle(element).color)), luminance(behind(element))];
    const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    if (ratio < 7) faults.push(`${name(element)} "${element.textContent}" at ${ratio.toFixed(2)}:1`);
  }
  for (const cell of document.querySelectorAll("#board-view td")) {
    const range = document.createRange();
    range.selectNodeContents(cell);
    if (seen(cell) && new Set([...range.getClientRects()].map((r) => r.top)).size > 1) faults.push(`"${cell.textContent}" wraps`);
  }
  return faults;
}

test("320 CSS px wide at 200 % zoom and at 200 % text: every control on the screen, 44 x 44, every text 7:1", async () => {
  const settings = [
    ["200 % zoom", { viewport: { width: 320, height: 480 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true }, false],
    ["200 % text", { viewport: { width: 320, height: 640 }, hasTouch: true, isMobile: true }, true],
  ];
  for (const [what, options, largeText] of settings) {
    const context = await rig.browser.newContext(options);
    const page = await context.newPage();
    // Set once the page's own <html> is there: before it is parsed there is
    // no root to set it on.
    if (largeText) {
      await page.addInitScript(() => document.addEventListener("DOMContentLoaded", () => {
        document.documentElement.style.fontSize = "200%";
      }));
    }
    await page.clock.install({ time: new Date(2026, 11, 21, 10, 0, 0) });
    await page.goto(rig.server.url);
    const rootSize = largeText ? "32px" : "16px";
    const check = async (screen) => {
      assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).fontSize), rootSize, `${what}, ${screen}`);
      assert.deepEqual(await page.evaluate(largePrintFaults), [], `${what}, ${screen}`);
    };
    await waitForPicture(page, readPicture("screens/title"));
    for (const view of ["board view", "picture"]) {
      await check(`title, ${view}`);
      await tapButton(page, "Continue");
      await shown(page, "count");
      await check(`count, ${view}`);
      await page.tap("#switch");
      await page.reload();
      await waitForPicture(page, readPicture("screens/title"));
    }
    await page.tap("#switch");
    await tapButton(page, "Continue");
    await tapButton(page, "1");
    await shown(page, "initials");
    await check("initials");
    await page.getByRole("textbox", { name: "Initials of player 1" }).tap();
    await page.keyboard.type("qu");
    await tapButton(page, "Enter");
    await page.clock.runFor(3000);
    await shown(page, "round");
    await page.evaluate(() => LexumoPage.describe(JSON.stringify({ kind: "round", round: 1, faces: Array(16).fill("Qu"), clock: { stars: 0, elapsed: 0, interval: 6000 }, players: [["QU ", "0"]] })));
    await check("round, every face Qu");
    await page.clock.runFor(181_000);
    await shown(page, "timeup");
    await check("time's up");
    await tapButton(page, "Continue");
    await tapButton(page, "Continue");
    await shown(page, "scores");
    await check("scores");
    await tapButton(page, "Enter");
    await shown(page, "totals");
    await check("totals");
    await context.close();
  }
});

test("under reduced motion the picture's blinking text stays lit, the board view first in portrait only", async () => {
  const { context, page } = await openPage({ viewport: { width: 1280, height: 800 }, reducedMotion: "reduce" });
  const steady = readPicture("screens/title");
  steady.cells.forEach((cell) => { cell.blink = false; });
  for (let phase = 0; phase < 4; ++phase) {
    await waitForPicture(page, steady, null, 2000);
    await page.clock.runFor(229);
  }
  assert.equal(await page.evaluate(() => document.body.dataset.view), "image", "a wide screen starts with the picture");
  assert.equal(await page.locator("#touch-keys").isVisible(), false, "no touch controls without a touch screen");
  await context.close();
});
