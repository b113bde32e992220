// Two phones follow a whole game of the real program, shared from a tmux
// terminal on a clock five times faster: at every screen each page's cells
// show the glyphs the terminal shows, and the pages say the game has ended
// when the players quit. LEXUMO91_BINARY names the program, CHROMIUM the
// browser.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { gunzipSync } from "node:zlib";
import { chromium } from "playwright-core";
import { gameInTmux } from "./game_in_tmux.mjs";

// The picture's border, as the share page draws it.
const BORDER_X = 22, BORDER_Y = 16;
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

// The canvas's pixels, as 0xRRGGBBAA, and its width.
async function canvasPixels(page) {
  const { width, data, columns, cursor } = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const image = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let bytes = "";
    for (let at = 0; at < image.data.length; at += 0x8000) {
      bytes += String.fromCharCode(...image.data.subarray(at, at + 0x8000));
    }
    return { width: canvas.width, data: btoa(bytes), columns: Number(canvas.dataset.columns),
             cursor: canvas.dataset.cursor };
  });
  return { width, pixels: Buffer.from(data, "base64"), columns, cursor };
}

// The terminal's rows with blinking text caught in its on phase: the
// first capture merged with the next that differs from it, if one comes
// within a blink phase (a screen with nothing blinking stays the same).
async function terminalRows() {
  const first = game.rows(), until = Date.now() + 300;
  const same = rows => rows.every((row, r) => row.join("") === first[r].join(""));
  let next = first;
  while (same(next) && Date.now() < until) {
    await new Promise(resolve => setTimeout(resolve, 20));  // the next look
    next = game.rows();
  }
  return first.map((row, r) => row.map((ch, c) => (ch !== " " ? ch : next[r][c])));
}

// The first cell of the page whose pixels are not the terminal's glyph in
// two colours (the ninth dot column as the VGA draws it), or null when all
// are.
async function mismatch(page, rows, glyphs) {
  const shot = await canvasPixels(page);
  const { columns, cursor } = shot;
  const cellWidth = 720 / columns, dotWidth = cellWidth / 9, step = 80 / columns;
  for (let row = 0; row < 25; ++row) {
    for (let column = 0; column < columns; ++column) {
      if (cursor === `${row},${column}`) continue;
      const ch = rows[row][column * step];
      const code = CODE_OF.get(ch);
      if (code === undefined) return `terminal shows ${JSON.stringify(ch)} at ${row + 1},${column + 1}`;
      const colours = [new Set(), new Set()];
      const lineGlyph = code >= 0xc0 && code <= 0xdf;
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < cellWidth; ++x) {
          const at = ((BORDER_Y + row * 16 + y) * shot.width + BORDER_X + column * cellWidth + x) * 4;
          const dot = Math.floor(x / dotWidth);
          const bit = (dot < 8 || lineGlyph) && glyphs[code * 16 + y] & (0x80 >> Math.min(dot, 7)) ? 1 : 0;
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
    await new Promise(resolve => setTimeout(resolve, 100));  // the next look at both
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
  const context = await browser.newContext({ viewport: { width: 720 + 2 * BORDER_X, height: 600 }, reducedMotion: "reduce" });
  const phones = [await context.newPage(), await context.newPage()];
  // One after the other: from one address the share's door lets in only so
  // many connections that have not sent their request yet (a page opens six).
  for (const page of phones) await page.goto(url);

  keys("Space");  // the share screen gives way to the title
  await waitForText("PRESS ANY KEY");
  await phonesAgree(phones, glyphs, "title");
  keys("Space");
  await waitForText("HOW MANY PEOPLE ARE PLAYING");
  await phonesAgree(phones, glyphs, "player count");
  keys("1");
  await waitForText("INITIALS");
  await phonesAgree(phones, glyphs, "initials prompt");
  keys("a", "b", "Enter");
  await waitForText("TIMER");
  await phonesAgree(phones, glyphs, "play screen");
  await game.waitForStars(1);
  await phonesAgree(phones, glyphs, "stars in the clock bar");
  await waitForText("TIME'S UP", 60000);
  await phonesAgree(phones, glyphs, "time's up");
  keys("Space");
  await game.waitForGone("TIME'S UP");
  await phonesAgree(phones, glyphs, "last board");
  keys("Space");
  await waitForText("SCORE THIS ROUND");
  await phonesAgree(phones, glyphs, "score entry");
  keys("5", "Enter");
  await waitForText("TOTAL SCORES");
  await phonesAgree(phones, glyphs, "totals");
  // Live, or live again: on a clock five times the page's, a page that
  // answered the share's question late is let go and comes back.
  for (const page of phones) {
    await page.waitForFunction(() => document.body.dataset.state === "live", null, { timeout: 10000 });
  }
  keys("q");
  for (const page of phones) {
    await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 5000 });
  }
});
