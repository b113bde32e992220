// The web page in Debian's chromium: a whole game with the keyboard, read
// back from the canvas against the headless tests' pictures; the offline
// copy; what the page asks of the network; a module that fails.
// The page's clock is the test's (page.clock), so a round takes no time.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { SOURCE, put, readBoard, readPicture, readStars, reloadOffline, startRig, startOnePlayer, waitForPicture } from "./web_rig.mjs";

const rig = startRig();

// A page on a fixed wall clock, its bells and wake locks counted, as every
// page opened after it in its context.
async function openPage(options = {}) {
  const context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 }, ...options });
  await context.addInitScript(() => {
    window.__tones = [];
    const create = AudioContext.prototype.createOscillator;
    AudioContext.prototype.createOscillator = function () {
      const node = create.call(this);
      window.__tones.push(node);
      return node;
    };
    window.__wakeLocks = { taken: 0, released: 0 };
    if (navigator.wakeLock) {
      navigator.wakeLock.request = async () => {
        ++window.__wakeLocks.taken;
        const sentinel = new EventTarget();
        sentinel.release = async () => { ++window.__wakeLocks.released; sentinel.dispatchEvent(new Event("release")); };
        window.__wakeLocks.held = sentinel;
        return sentinel;
      };
    }
    window.__fullScreens = 0;
    Element.prototype.requestFullscreen = async function () { ++window.__fullScreens; };
  });
  const page = await context.newPage();
  await page.clock.install({ time: new Date(2026, 11, 21, 10, 0, 0) });
  return { context, page };
}

const initialsPrompt = (p, row, player, entry) =>
  put(put(p, row, 7, ` INITIALS OF PLAYER # ${player} ? `, 15, 2), row, 33, entry, 15, 2);

function scoreLine(p, player, initials, entry) {
  const row = 15 + player;
  put(p, row, 24, "WHAT IS ", 15, 12);
  put(p, row, 32, initials, 10, 4);
  return put(p, row, 35, "'s SCORE THIS ROUND ? " + entry, 15, 12);
}

function totals(standings) {
  const p = readPicture("players/totals");
  standings.forEach(([initials, total], i) => put(p, 6 + i, 15, initials + " =" + total + " ", 7, 0));
  return p;
}

// From the get-ready screen to the scores of one round: the time's-up
// screen with its five bells, the last board, then the rules.
async function playRound(page) {
  await page.clock.runFor(3000);  // the get-ready pause
  await page.waitForFunction(() => window.__wakeLocks.taken === window.__wakeLocks.released + 1);
  await page.clock.runFor(181_000);
  await waitForPicture(page, readPicture("clock/time_up"));
  await page.keyboard.press("Space");
  await page.keyboard.press("Space");
}

async function enterScores(page, initials, entries) {
  const p = readPicture("players/rules");
  for (let i = 0; i < entries.length; ++i) {
    scoreLine(p, i + 1, initials[i], "");
    await waitForPicture(page, p, { row: 16 + i, column: 57 });
    await page.keyboard.type(entries[i]);
    scoreLine(p, i + 1, initials[i], entries[i]);
    await waitForPicture(page, p, { row: 16 + i, column: 57 + entries[i].length });
    await page.keyboard.press("Enter");
  }
}

async function downloaded(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  return Buffer.concat(chunks).toString("latin1");
}

test("a whole game with the keyboard: every screen, the bells, the standings, full screen, the ending", async () => {
  const { context, page } = await openPage();
  const requests = [];
  const errors = [];
  page.on("request", (request) => requests.push(request.url()));
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(rig.server.url);
  await waitForPicture(page, readPicture("screens/title"));
  await page.keyboard.press("a");
  await waitForPicture(page, readPicture("players/count"));
  await page.keyboard.press("2");
  const p = initialsPrompt(readPicture("players/initials"), 5, 1, "");
  await waitForPicture(page, p, { row: 5, column: 33 });
  await page.keyboard.type("xy");
  await page.keyboard.press("Backspace");
  initialsPrompt(p, 5, 1, "x");
  await waitForPicture(page, p, { row: 5, column: 34 });
  await page.keyboard.press("Enter");
  await page.keyboard.type("ab");
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => window.__wakeLocks.taken), 0, "the screen may sleep until the board is up");

  await playRound(page);
  assert.deepEqual(await page.evaluate(() => window.__tones.map((tone) => tone.frequency.value)), Array(5).fill(896));
  await enterScores(page, ["X  ", "AB "], ["2.5", "-3"]);
  await waitForPicture(page, totals([["X  ", " 2.5"], ["AB ", "-3"]]));
  assert.deepEqual(await page.evaluate(() => [window.__wakeLocks.taken, window.__wakeLocks.released]), [1, 1], "the screen may sleep at the totals");
  await page.keyboard.press("Space");
  await playRound(page);
  await enterScores(page, ["X  ", "AB "], ["99999", "1"]);
  await waitForPicture(page, totals([["X  ", " 99999"], ["AB ", "-2"]]));
  assert.equal(await downloaded(page), "\"X  \",99999\r\n\"AB \",-2\r\n");

  await page.keyboard.press("F11");
  await page.click("#full-screen");
  assert.equal(await page.evaluate(() => window.__fullScreens), 2);

  await page.keyboard.press("q");
  await page.waitForSelector("#ending:not([hidden])");
  assert.deepEqual(await page.locator("#standings li").allTextContents(), ["X 99999", "AB -2"]);
  assert.deepEqual(await page.evaluate(() => [window.__wakeLocks.taken, window.__wakeLocks.released]), [2, 2], "each round held the screen on once");
  assert.deepEqual(requests.filter((url) => !url.startsWith(rig.server.url)), [], "nothing asked of anywhere else");
  assert.deepEqual(errors, [], "no errors, none from the page's content security policy");
  assert.deepEqual(await context.cookies(), [], "no cookies");
  await context.close();
});

// The boards the game on Linux lays for these clocks and keys
// (src/game/tests/boards_by_clock.txt, checked by the native game tests).
const BOARD_CASES = readFileSync(join(SOURCE, "src/game/tests/boards_by_clock.txt"), "utf8")
  .split("\n").filter((line) => line && !line.startsWith("#"))
  .map((line) => {
    const [time, key, ...faces] = line.split(" ");
    return { time, key, faces: faces.join(" ") };
  });

test("the same boards as the Linux build for the same wall clock and title key", async () => {
  for (const { time, key, faces } of BOARD_CASES) {
    const [h, m, s, hh] = time.split(/[:.]/).map(Number);
    const moment = Date.UTC(2026, 11, 21, h, m, s, hh * 10);
    // Two device pixels to one: every glyph line of the faces has a canvas
    // row of its own to be read from, whatever the page's controls take.
    const context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: 2, timezoneId: "UTC" });
    const page = await context.newPage();
    // The clock stands still but for the get-ready pause, as the headless
    // clock of the native tests does.
    await page.clock.install({ time: moment - 1000 });
    await page.clock.pauseAt(moment);
    await page.goto(rig.server.url);
    await startOnePlayer(page, "ab", key);
    // The pause's timer may be due a millisecond late: in the same hundredth.
    await page.clock.runFor(2005);
    let board = await readBoard(page);
    for (let tries = 0; board.includes("?") && tries < 100; ++tries) {
      await new Promise((resolve) => setTimeout(resolve, 100));  // the play screen still to come
      board = await readBoard(page);
    }
    assert.equal(board, faces, `${time} ${key}`);
    await context.close();
  }
});

// Runs in the page: it is hidden or seen again; hidden, the browser lets
// the wake lock go.
function seen(state) {
  Object.defineProperty(document, "visibilityState", { value: state, configurable: true });
  if (state === "hidden") window.__wakeLocks.held?.release();
  document.dispatchEvent(new Event("visibilitychange"));
}

test("a page hidden during a round takes the screen's wake lock again when it is seen", async () => {
  const { context, page } = await openPage();
  await page.goto(rig.server.url);
  await startOnePlayer(page, "zz");
  await page.clock.runFor(3000);
  await page.waitForFunction(() => window.__wakeLocks.taken === 1);
  await page.evaluate(seen, "hidden");
  assert.deepEqual(await page.evaluate(() => [window.__wakeLocks.taken, window.__wakeLocks.released]), [1, 1]);
  await page.evaluate(seen, "visible");
  await page.waitForFunction(() => window.__wakeLocks.taken === 2);
  await context.close();
});

async function waitForStars(page, count) {
  let stars = await readStars(page);
  for (let tries = 0; stars !== count && tries < 100; ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    stars = await readStars(page);
  }
  return stars;
}

test("a page hidden for 60 s mid-round: the stars due come at once when it is seen, time's up 180 s after the start", async () => {
  const { context, page } = await openPage();
  await page.goto(rig.server.url);
  await startOnePlayer(page, "hd");
  await page.clock.runFor(2005);  // the get-ready pause: the round begins
  await page.clock.runFor(60_000);
  assert.equal(await waitForStars(page, 10), 10);
  // Hidden, the page's timers stand still; seen again, each fires once.
  await page.evaluate(seen, "hidden");
  await page.clock.fastForward(60_000);
  await page.evaluate(seen, "visible");
  assert.equal(await waitForStars(page, 20), 20, "the stars of the hidden minute");
  await page.clock.runFor(59_000);
  assert.equal(await waitForStars(page, 29), 29);
  await page.clock.runFor(1000);
  await waitForPicture(page, readPicture("clock/time_up"));
  await context.close();
});

test("300 characters pasted into the initials line: at most five bells, the first three are the initials", async () => {
  const { context, page } = await openPage();
  await page.goto(rig.server.url);
  await waitForPicture(page, readPicture("screens/title"));
  await page.keyboard.press("a");
  await page.keyboard.press("1");
  const prompt = initialsPrompt(readPicture("players/initials"), 5, 1, "");
  await waitForPicture(page, prompt, { row: 5, column: 33 });
  await page.keyboard.insertText("pasted".repeat(50));
  await page.clock.runFor(30_000);
  const tones = await page.evaluate(() => window.__tones.length);
  assert.ok(tones >= 1 && tones <= 5, `${tones} bells`);
  await page.keyboard.press("Enter");
  await playRound(page);
  await waitForPicture(page, scoreLine(readPicture("players/rules"), 1, "PAS", ""), { row: 16, column: 57 });
  await context.close();
});

test("after a reload the last standings are still offered", async () => {
  const { context, page } = await openPage();
  await page.goto(rig.server.url);
  await startOnePlayer(page, "zz");
  await playRound(page);
  await enterScores(page, ["ZZ "], ["12"]);
  await waitForPicture(page, totals([["ZZ ", " 12"]]));
  await page.reload();
  await waitForPicture(page, readPicture("screens/title"));
  await page.waitForSelector("#download[href]");
  assert.equal(await downloaded(page), "\"ZZ \",12\r\n");
  await context.close();
});

// A storage that refuses every write: none in this window, or full.
const REFUSING_STORAGE = {
  refused: () => {
    indexedDB.open = () => {
      const request = {};
      setTimeout(() => { request.error = new DOMException("refused", "InvalidStateError"); request.onerror?.(); });
      return request;
    };
  },
  full: () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      this.transaction.abort();
      return request;
    };
  },
};

for (const [how, refuse] of Object.entries(REFUSING_STORAGE)) {
  test(`storage ${how}: the game goes on to the totals, says once that the standings are not kept, offers the latest`, async () => {
    const { context, page } = await openPage();
    await page.addInitScript(refuse);
    await page.goto(rig.server.url);
    await startOnePlayer(page, "no");
    assert.equal(await page.isVisible("#not-kept"), false, "nothing to say before a write");
    await playRound(page);
    await enterScores(page, ["NO "], ["3"]);
    await waitForPicture(page, totals([["NO ", " 3"]]));
    await page.waitForSelector("#not-kept:not([hidden])");
    assert.equal(await downloaded(page), "\"NO \",3\r\n");
    await page.keyboard.press("Space");
    await playRound(page);
    await enterScores(page, ["NO "], ["4.5"]);
    await waitForPicture(page, totals([["NO ", " 7.5"]]));
    assert.equal(await downloaded(page), "\"NO \",7.5\r\n");
    assert.equal(await page.locator("#not-kept:not([hidden])").count(), 1);
    await page.keyboard.press("q");
    await page.waitForSelector("#ending:not([hidden])");
    assert.equal(await page.textContent("#status"), "");
    await context.close();
  });
}

// The beforeunload questions a page asks as it is left, each dismissed.
function questionsAsked(page) {
  const asked = [];
  page.on("dialog", (dialog) => {
    asked.push(dialog.type());
    dialog.dismiss();
  });
  return asked;
}

test("leaving: Back and closing ask first from the player count to Q, and at no other time", async () => {
  const { context, page } = await openPage();
  const asked = questionsAsked(page);
  await page.goto("about:blank");
  await page.goto(rig.server.url);
  await waitForPicture(page, readPicture("screens/title"));
  await page.keyboard.press("a");
  await waitForPicture(page, readPicture("players/count"));
  await page.goBack();
  assert.deepEqual(asked, [], "before the count the page is left at once");
  await page.goForward();
  await startOnePlayer(page, "bk");
  await page.clock.runFor(3000);
  await page.waitForFunction(() => window.__wakeLocks.taken === 1);
  await page.goBack({ timeout: 1000 }).catch(() => {});
  assert.deepEqual(asked, ["beforeunload"]);
  assert.equal(page.url(), rig.server.url, "the round goes on");
  await page.close({ runBeforeUnload: true });
  await page.waitForTimeout(200);
  assert.deepEqual(asked, ["beforeunload", "beforeunload"]);
  assert.equal(page.isClosed(), false);
  await context.close();
});

test("two tabs: the second says the game is open elsewhere and takes it over; the first stops; one writes", async () => {
  const { context, page: first } = await openPage();
  await first.goto(rig.server.url);
  await startOnePlayer(first, "one");
  await first.clock.runFor(3000);
  const second = await context.newPage();
  await second.goto(rig.server.url);
  await second.waitForSelector("#elsewhere:not([hidden])");
  assert.equal(await second.textContent("#elsewhere-text"), "LEXUMO 91 is open in another tab.");
  assert.equal(await second.evaluate(() => typeof Module), "undefined", "no second game starts by itself");
  await second.click("#take-over");
  await first.waitForSelector("#elsewhere:not([hidden])");
  assert.equal(await first.textContent("#elsewhere-text"), "The game went on in another tab.");
  assert.equal(await first.isVisible("#take-over"), false);
  assert.equal(await second.isVisible("#elsewhere"), false);
  // The first tab's round never ends: its module sleeps for good.
  await first.clock.runFor(200_000);
  await first.keyboard.press("Space");
  await startOnePlayer(second, "two");
  await playRound(second);
  await enterScores(second, ["TWO"], ["5"]);
  await waitForPicture(second, totals([["TWO", " 5"]]));
  await second.reload();
  await second.waitForSelector("#download[href]");
  assert.equal(await downloaded(second), "\"TWO\",5\r\n");
  await context.close();
});

test("offline: after one visit the page loads and plays a round with no network", async () => {
  const { context, page } = await openPage();
  await reloadOffline(context, page, rig.server.url);
  await startOnePlayer(page, "off");
  await playRound(page);
  await context.close();
});

test("under reduced motion the picture holds still: the title's blinking text lit in every phase", async () => {
  const { context, page } = await openPage({ reducedMotion: "reduce" });
  await page.goto(rig.server.url);
  const title = readPicture("screens/title");
  await waitForPicture(page, title, null, 20000, true);
  // Through both blink phases of the text and the cursor.
  for (const ms of [114, 114, 114, 114]) {
    await page.clock.runFor(ms);
    await waitForPicture(page, title, null, 0, true);
  }
  await context.close();
});

test("a module that fails to load says so on the page in one line", async () => {
  const { context, page } = await openPage();
  await page.route("**/lexumo91.wasm", (route) => route.fulfill({ status: 404, body: "" }));
  await page.goto(rig.server.url);
  await page.waitForFunction(() => /could not start/.test(document.getElementById("status").textContent));
  const text = await page.textContent("#status");
  assert.equal(text.split("\n").length, 1);
  await context.close();
});
