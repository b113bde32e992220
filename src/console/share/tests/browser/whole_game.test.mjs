// Two phones follow a whole game of the real program, shared from a tmux
// terminal on a clock five times faster: at every screen each page's cells
// show the glyphs the terminal shows, and the pages say "ended" when the
// players quit. LEXUMO91_BINARY names the program, CHROMIUM the browser.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { gunzipSync } from "node:zlib";
import { chromium } from "playwright-core";
import { gameInTmux, sleep } from "./game_in_tmux.mjs";
import { decodePng } from "./png.mjs";

const MARGIN = 16;
// Code page 437 as Unicode, as the terminal shows it.
const CP437 = "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" +
  Array.from({ length: 95 }, (_, i) => String.fromCharCode(32 + i)).join("") + "⌂" +
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
const CODE_OF = new Map([...CP437].map((ch, code) => [ch, code]));

// The glyphs of the console font (PSF2, 8 x 16), in code page order.
function loadGlyphs() {
  const font = gunzipSync(readFileSync("/usr/share/consolefonts/default8x16.psf.gz"));
  const psf2 = font.readUInt32LE(0) === 0x864ab572;
  const offset = psf2 ? font.readUInt32LE(8) : 4;
  return font.subarray(offset, offset + 256 * 16);
}

const game = gameInTmux("lexumo-share");
const { keys, waitForText } = game;

// The terminal's rows; blinking text is caught in its on phase by taking
// any non-blank character of three captures a blink phase apart.
async function terminalRows() {
  const captures = [];
  for (let i = 0; i < 3; ++i) {
    captures.push(game.rows());
    if (i < 2) await sleep(130);
  }
  return captures[0].map((row, r) => row.map((ch, c) => captures.map(k => k[r][c]).find(x => x !== " ") ?? " "));
}

// The first cell of the page whose pixels are not the terminal's glyph in
// two colours, or null when all are.
async function mismatch(page, rows, glyphs) {
  const canvas = page.locator("#screen");
  const columns = Number(await canvas.getAttribute("data-columns"));
  const cursor = await canvas.getAttribute("data-cursor");
  const shot = decodePng(await canvas.screenshot());
  const scale = 640 / columns / 8, step = 80 / columns;
  for (let row = 0; row < 25; ++row) {
    for (let column = 0; column < columns; ++column) {
      if (cursor === `${row},${column}`) continue;
      const ch = rows[row][column * step];
      const code = CODE_OF.get(ch);
      if (code === undefined) return `terminal shows ${JSON.stringify(ch)} at ${row + 1},${column + 1}`;
      const colours = [new Set(), new Set()];
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < 8 * scale; ++x) {
          const at = ((MARGIN + row * 16 + y) * shot.width + MARGIN + column * 8 * scale + x) * 4;
          const bit = glyphs[code * 16 + y] & (0x80 >> Math.floor(x / scale)) ? 1 : 0;
          colours[bit].add(shot.pixels.readUInt32BE(at));
        }
      }
      if (colours[0].size > 1 || colours[1].size > 1) {
        return `cell ${row + 1},${column + 1}: the page does not draw ${JSON.stringify(ch)}`;
      }
    }
  }
  return null;
}

// Waits until every phone shows what the terminal shows.
async function phonesAgree(phones, glyphs, what, within = 10000) {
  const until = Date.now() + within;
  let problem;
  do {
    const rows = await terminalRows();
    problem = null;
    for (const page of phones) problem ??= await mismatch(page, rows, glyphs);
    if (!problem) return;
    await sleep(200);
  } while (Date.now() < until);
  assert.fail(`${what}: ${problem}\n${(await terminalRows()).map(r => r.join("")).join("\n")}`);
}

let browser;

after(async () => {
  await browser?.close();
  game.stop();
});

test("two phones follow a whole game live to its end", { timeout: 240000 }, async () => {
  const glyphs = loadGlyphs();
  const url = await game.start();

  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args: ["--no-sandbox"] });
  const context = await browser.newContext({ viewport: { width: 640 + 2 * MARGIN, height: 600 }, reducedMotion: "reduce" });
  const phones = [await context.newPage(), await context.newPage()];
  await Promise.all(phones.map(page => page.goto(url)));

  keys("Space");  // the share screen gives way to the title
  await waitForText("PRESS ANY KEY");
  await phonesAgree(phones, glyphs, "title");
  keys("Space");
  await waitForText("HOW MANY PEOPLE ARE PLAYING");
  await phonesAgree(phones, glyphs, "player count");
  keys("1");
  await sleep(300);
  await phonesAgree(phones, glyphs, "initials prompt");
  keys("a", "b", "Enter");
  await waitForText("TIMER");
  await phonesAgree(phones, glyphs, "play screen");
  await sleep(4000);
  await phonesAgree(phones, glyphs, "stars in the clock bar");
  await waitForText("TIME'S UP", 60000);
  await phonesAgree(phones, glyphs, "time's up");
  keys("Space");
  await sleep(500);
  await phonesAgree(phones, glyphs, "last board");
  keys("Space");
  await waitForText("SCORE THIS ROUND");
  await phonesAgree(phones, glyphs, "score entry");
  keys("5", "Enter");
  await sleep(500);
  await phonesAgree(phones, glyphs, "totals");
  for (const page of phones) assert.equal(await page.textContent("#state"), "live");
  keys("q");
  for (const page of phones) {
    await page.waitForFunction(() => document.getElementById("state").textContent === "ended", null, { timeout: 5000 });
  }
});
