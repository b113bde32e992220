// What the web page's browser tests share: a static server for the built
// page on loopback that notes every request, the server and chromium of a
// test file, the expected pictures of the headless tests, and a check of
// the canvas against one, dot for dot.
import { after, before } from "node:test";
import { createServer } from "node:http";
import { readFileSync, existsSync } from "node:fs";
import { join, extname } from "node:path";
import { gunzipSync } from "node:zlib";
import { chromium } from "playwright-core";

export const SOURCE = process.env.LEXUMO_SOURCE;
export const PAGE = process.env.LEXUMO_WEB_PAGE;
export const TYPES = {
  ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".svg": "image/svg+xml", ".png": "image/png", ".webmanifest": "application/manifest+json", ".psf": "application/octet-stream",
};

// Serves the page folder; `requests` lists every path asked for.
export async function servePage(folder = PAGE) {
  const requests = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    requests.push(path);
    const file = join(folder, path === "/" ? "index.html" : path);
    if (!file.startsWith(folder) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream", "Cache-Control": "no-cache" });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

export function launch(args = []) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: ["--no-sandbox", "--autoplay-policy=no-user-gesture-required", ...args],
  });
}

// The server and the browser of a test file's tests: `start` gives them
// (the built page on loopback by default) before the first test; both are
// closed after the last.
export function startRig(start = async () => ({ server: await servePage(), browser: await launch() })) {
  const rig = {};
  before(async () => Object.assign(rig, await start()));
  after(async () => {
    await rig.browser?.close();
    await rig.server?.close();
  });
  return rig;
}

// Code page 437 as Unicode, as the pictures write it.
const CP437 = "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" +
  Array.from({ length: 95 }, (_, i) => String.fromCharCode(32 + i)).join("") + "⌂" +
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
const CODE_OF = new Map([...CP437].map((ch, code) => [ch, code]));
const COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white", "grey", "light blue",
  "light green", "light cyan", "light red", "light magenta", "yellow", "bright white"];

// The console font's 256 glyphs of 16 rows, as the page draws them.
export function fontGlyphs() {
  const font = gunzipSync(readFileSync("/usr/share/consolefonts/default8x16.psf.gz"));
  const offset = font.readUInt32LE(0) === 0x864ab572 ? font.readUInt32LE(8) : 4;
  return [...font.subarray(offset, offset + 256 * 16)];
}

// Picture "<layer>/<name>" of the headless tests: { width, border, cells }
// with a cell { code, fg, bg, blink } row by row.
export function readPicture(name) {
  const [layer, file] = name.split("/");
  const lines = readFileSync(join(SOURCE, "src", layer, "tests", "pictures", file + ".txt"), "utf8")
    .split("\n").filter((line) => !line.startsWith("#"));
  let width = 40, border = 0, part = "";
  const text = [], colours = [], legend = new Map();
  for (const line of lines) {
    if (line.startsWith("width ")) width = Number(line.slice(6));
    else if (line.startsWith("border ")) border = COLOURS.indexOf(line.slice(7));
    else if (["text", "colours", "legend"].includes(line)) part = line;
    else if (part === "text" && line.startsWith("|")) text.push([...line.slice(1, -1)]);
    else if (part === "colours" && line.startsWith("|")) colours.push([...line.slice(1, -1)]);
    else if (part === "legend" && line.length > 2) {
      const match = /^(.) (.+) on (.+?)(, blinking)?$/.exec(line);
      legend.set(match[1], { fg: COLOURS.indexOf(match[2]), bg: COLOURS.indexOf(match[3]), blink: !!match[4] });
    }
  }
  const cells = [];
  for (let row = 0; row < 25; ++row) {
    for (let column = 0; column < width; ++column) {
      cells.push({ code: CODE_OF.get(text[row][column]) ?? 63, ...legend.get(colours[row][column]) });
    }
  }
  return { width, border, cells };
}

// Writes UTF-8 `text` into `picture` from (row, column), counted from 1.
export function put(picture, row, column, text, fg, bg) {
  for (const ch of text) {
    picture.cells[(row - 1) * picture.width + column - 1] = { code: CODE_OF.get(ch), fg: fg % 16, bg: bg % 8, blink: fg >= 16 };
    ++column;
  }
  return picture;
}

// Where the page draws the 720 x 400 image on its canvas: the tallest 4:3
// area that fits with the border all round (one text row deep at the
// image's scale), centred, as the window places it.
async function imageArea(page) {
  const [W, H] = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    return [canvas.width, canvas.height];
  });
  const border = (h) => Math.ceil(h * 16 / 400);
  const fourThree = (h) => Math.floor((2 * h * 4 + 3) / 6);
  let h = Math.min(Math.floor(H * 400 / 432), Math.floor(W * 1200 / 1696)) + 1;
  while (h > 1 && !(fourThree(h) + 2 * border(h) <= W && h + 2 * border(h) <= H)) --h;
  const w = fourThree(h);
  return { W, H, x: Math.floor((W - w) / 2), y: Math.floor((H - h) / 2), w, h };
}

// Runs in the page: every canvas pixel that lies wholly inside one dot of
// the 720 x 400 image must show that dot's colour (either blink phase for
// blinking cells and the cursor; with `steady`, their shown phase alone),
// and the margin the border's. Gives the first that does not, or null.
function checkCanvas({ picture, glyphs, palette, cursor, area, steady }) {
  const canvas = document.getElementById("screen");
  const W = canvas.width, H = canvas.height;
  if (W !== area.W || H !== area.H) return { canvas: [W, H], measured: [area.W, area.H] };
  const pixels = canvas.getContext("2d").getImageData(0, 0, W, H).data;
  const { x: ax, y: ay, w, h } = area;
  const pure = (i, source, target) => {
    const first = Math.floor(i * source / target), last = Math.floor((i * source + source - 1) / target);
    return first === last ? first : -1;
  };
  const cellDots = picture.width === 40 ? 18 : 9, dotWidth = picture.width === 40 ? 2 : 1;
  const colourOf = (x, y, on) => {
    const column = Math.floor(x / cellDots), row = Math.floor(y / 16), line = y % 16;
    const cell = picture.cells[row * picture.width + column];
    const dot = Math.floor((x % cellDots) / dotWidth);
    const bits = glyphs[cell.code * 16 + line];
    const lineGlyph = cell.code >= 0xc0 && cell.code <= 0xdf;
    let lit = dot < 8 ? (bits & (0x80 >> dot)) !== 0 : lineGlyph && (bits & 1) !== 0;
    if (cell.blink && !on) lit = false;
    if (cursor && on && cursor.row === row + 1 && cursor.column === column + 1 && (line === 13 || line === 14)) lit = true;
    return lit ? cell.fg : cell.bg;
  };
  const at = (px, py) => (pixels[(py * W + px) * 4] << 16) | (pixels[(py * W + px) * 4 + 1] << 8) | pixels[(py * W + px) * 4 + 2];
  for (let py = 0; py < H; py += 1) {
    for (let px = 0; px < W; px += 1) {
      const inside = px >= ax && px < ax + w && py >= ay && py < ay + h;
      if (!inside) {
        if (at(px, py) !== palette[picture.border]) return { px, py, why: "border", seen: at(px, py) };
        continue;
      }
      const x = pure(px - ax, 720, w), y = pure(py - ay, 400, h);
      if (x < 0 || y < 0) continue;
      const seen = at(px, py);
      if (seen !== palette[colourOf(x, y, true)] && (steady || seen !== palette[colourOf(x, y, false)])) {
        return { px, py, row: Math.floor(y / 16) + 1, column: Math.floor(x / cellDots) + 1, seen, wanted: palette[colourOf(x, y, true)] };
      }
    }
  }
  return null;
}

// The palette as the C++ defines it, from the constants module the build
// wrote beside the page.
const { PALETTE } = await import(join(PAGE, "lexumo_constants.mjs"));
const GLYPHS = fontGlyphs();

// Runs in the page: the characters of the given cells of a 40-column
// screen, each read from the canvas pixels that lie wholly inside its dots
// and found among the font's glyphs (null where none matches); a dot is
// lit where it shows `lit`; only the `candidates` codes are tried. A glyph
// line that no canvas row shows alone is left out of the match.
function readCells({ cells, glyphs, lit, candidates, area }) {
  const canvas = document.getElementById("screen");
  const W = canvas.width, H = canvas.height;
  const pixels = canvas.getContext("2d").getImageData(0, 0, W, H).data;
  const { x: ax, y: ay, w, h } = area;
  // A canvas pixel along an axis wholly inside the `span` image pixels
  // from `at`.
  const inside = (at, source, target, span = 1) => {
    for (let i = Math.floor(at * target / source); i <= Math.ceil((at + span) * target / source); ++i) {
      if (Math.floor(i * source / target) >= at && Math.floor((i * source + source - 1) / target) < at + span) return i;
    }
    return -1;
  };
  const rgb = (px, py) => (pixels[(py * W + px) * 4] << 16) | (pixels[(py * W + px) * 4 + 1] << 8) | pixels[(py * W + px) * 4 + 2];
  return cells.map(([row, column]) => {
    const rows = [];
    for (let line = 0; line < 16; ++line) {
      const y = inside((row - 1) * 16 + line, 400, h);
      if (y < 0) {
        rows.push(null);
        continue;
      }
      const py = ay + y;
      let bits = 0;
      for (let dot = 0; dot < 8; ++dot) {
        // The dot, doubled in 40 columns: a canvas pixel inside the pair.
        const px = inside((column - 1) * 18 + dot * 2, 720, w, 2);
        if (rgb(ax + px, py) === lit) bits |= 0x80 >> dot;
      }
      rows.push(bits);
    }
    for (const code of candidates) {
      if (rows.every((bits, line) => bits === null || glyphs[code * 16 + line] === bits)) return code;
    }
    return null;
  });
}

// The faces of the board on the play screen, cell 1 to 16 row by row.
export async function readBoard(page) {
  const cells = [];
  for (let cell = 0; cell < 16; ++cell) {
    const row = 4 + 4 * Math.floor(cell / 4), column = 5 + 6 * (cell % 4);
    cells.push([row, column], [row, column + 1]);
  }
  // The faces are letters: "Qu" and the capitals.
  const letters = [..."ABCDEFGHIJKLMNOPQRSTUVWXYZu"].map((ch) => ch.charCodeAt(0));
  const area = await imageArea(page);
  const codes = await page.evaluate(readCells, { cells, glyphs: GLYPHS, lit: PALETTE[0], candidates: letters, area });
  const faces = [];
  for (let i = 0; i < codes.length; i += 2) {
    const face = codes[i] === null ? "?" : CP437[codes[i]];
    faces.push(face === "Q" && codes[i + 1] !== null && CP437[codes[i + 1]] === "u" ? "Qu" : face);
  }
  return faces.join(" ");
}

// The stars of the round clock's bar on the play screen, yellow on black
// from the right of row 21.
export async function readStars(page) {
  const cells = Array.from({ length: 29 }, (_, i) => [21, 7 + i]);
  const area = await imageArea(page);
  const codes = await page.evaluate(readCells, { cells, glyphs: GLYPHS, lit: PALETTE[14], candidates: [42], area });
  return codes.filter((code) => code === 42).length;
}

// Waits until the canvas shows `picture` (the cursor at `cursor`, if any;
// with `steady`, blinking cells and the cursor lit); throws with the last
// difference when it does not within `limit` ms.
export async function waitForPicture(page, picture, cursor = null, limit = 20000, steady = false) {
  const end = Date.now() + limit;
  let last = null;
  for (;;) {
    const area = await imageArea(page);
    last = await page.evaluate(checkCanvas, { picture, glyphs: GLYPHS, palette: PALETTE, cursor, area, steady });
    if (last === null) return;
    if (Date.now() > end) throw new Error("the canvas does not show the picture: " + JSON.stringify(last));
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// After one visit to `url` (the service worker ready, the title shown), the
// page reloaded with the network gone.
export async function reloadOffline(context, page, url) {
  await page.goto(url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await waitForPicture(page, readPicture("screens/title"));
  await context.setOffline(true);
  await page.reload();
}

// From the title, one player with `initials`: the title taken by `key`,
// the count, the initials and Enter; the round is next.
export async function startOnePlayer(page, initials, key = "a") {
  await waitForPicture(page, readPicture("screens/title"));
  await page.keyboard.press(key);
  await page.keyboard.press("1");
  await page.keyboard.type(initials);
  await page.keyboard.press("Enter");
}
