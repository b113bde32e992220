// The VGA text mode's picture on a canvas, by the rules of the C++ picture
// (src/console/vga): cells of 9 dots by 16 scan lines (every dot doubled
// in 40 columns), the ninth dot of the line glyphs repeating the eighth,
// the cursor on its scan lines in its own blink phase, blinking text in
// the other, and the border all round.
//
//   const picture = createVgaCanvas(canvas, glyphs);  // glyphs: 256 x 16 rows of 8 dots, high bit left
//   picture.draw(screen, phases);   // screen: {width, border, cells, cursor}; phases: {text, cursor}
//   phasesAt(ms), nextPhaseChange(ms, screen): the blink phases at ms after the display started
//
// `cells` holds 25 rows of 80 cells, two bytes a cell: the character, then
// fg | bg << 4 | blink << 7; `cursor` is [row, column] from 0, or null.
import * as C from "./lexumo_constants.mjs";

// The border is BORDER_LINES scan lines deep, and as wide on the sides
// once the picture is shown at its aspect.
export const BORDER_X = Math.round(C.BORDER_LINES * C.IMAGE_WIDTH * C.SHOWN_ASPECT_HEIGHT /
                                   (C.IMAGE_HEIGHT * C.SHOWN_ASPECT_WIDTH));
export const BORDER_Y = C.BORDER_LINES;
export const CANVAS_WIDTH = C.IMAGE_WIDTH + 2 * BORDER_X;
export const CANVAS_HEIGHT = C.IMAGE_HEIGHT + 2 * BORDER_Y;
// The canvas's width over its height as shown.
export const SHOWN_RATIO = (C.IMAGE_WIDTH + 2 * BORDER_X) / C.IMAGE_WIDTH * C.SHOWN_ASPECT_WIDTH /
                           ((C.IMAGE_HEIGHT + 2 * BORDER_Y) / C.IMAGE_HEIGHT * C.SHOWN_ASPECT_HEIGHT);

const FRAME_MS = 1000 * C.FRAME_DOTS / C.DOT_CLOCK_HZ;

export function blinkPhase(ms, frames) {
  return Math.floor(ms * C.DOT_CLOCK_HZ / (1000 * C.FRAME_DOTS * frames));
}

export function phasesAt(ms) {
  return { text: blinkPhase(ms, C.BLINK_FRAMES) % 2 === 0, cursor: blinkPhase(ms, C.CURSOR_FRAMES) % 2 === 0 };
}

const hasBlinkingCell = screen => {
  for (let row = 0; row < C.SCREEN_ROWS; ++row) {
    for (let column = 0; column < screen.width; ++column) {
      if (screen.cells[(row * C.WIDE_COLUMNS + column) * 2 + 1] & 0x80) return true;
    }
  }
  return false;
};

// The moment after `ms` at which the picture of `screen` next changes by
// itself; null when nothing on it blinks.
export function nextPhaseChange(ms, screen) {
  const frames = screen.cursor ? C.CURSOR_FRAMES : hasBlinkingCell(screen) ? C.BLINK_FRAMES : 0;
  return frames ? (blinkPhase(ms, frames) + 1) * frames * FRAME_MS : null;
}

const canvasColour = rgb => (0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)) >>> 0;
const COLOURS = C.PALETTE.map(canvasColour);

export function createVgaCanvas(canvas, glyphs) {
  canvas.width = CANVAS_WIDTH;
  canvas.height = CANVAS_HEIGHT;
  const context = canvas.getContext("2d", { alpha: false });
  const image = context.createImageData(CANVAS_WIDTH, CANVAS_HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);
  // Each cell's look as last drawn: character, colours, cursor; -1 unknown.
  const shown = new Int32Array(C.SCREEN_ROWS * C.WIDE_COLUMNS).fill(-1);
  let shownWidth = 0, shownBorder = -1;

  function look(screen, row, column, phases) {
    const at = (row * C.WIDE_COLUMNS + column) * 2, attr = screen.cells[at + 1];
    const ch = attr & 0x80 && !phases.text ? 0x20 : screen.cells[at];
    const cursor = screen.cursor !== null && phases.cursor && screen.cursor[0] === row &&
                   Math.min(screen.cursor[1], screen.width - 1) === column;
    return ch | (attr & 0x7f) << 8 | (cursor ? 1 << 16 : 0);
  }

  function drawCell(width, row, column, cellLook) {
    const ch = cellLook & 0xff, fg = COLOURS[cellLook >> 8 & 15], bg = COLOURS[cellLook >> 12 & 7];
    const cursor = (cellLook & 1 << 16) !== 0;
    const cellWidth = C.IMAGE_WIDTH / width, dotWidth = cellWidth / C.CELL_DOTS;
    const lineGlyph = ch >= C.FIRST_LINE_GLYPH && ch <= C.LAST_LINE_GLYPH;
    const left = BORDER_X + column * cellWidth, top = BORDER_Y + row * C.CELL_HEIGHT;
    for (let line = 0; line < C.CELL_HEIGHT; ++line) {
      const cursorLine = cursor && line >= C.CURSOR_FIRST_LINE && line <= C.CURSOR_LAST_LINE;
      const bits = glyphs[ch * C.CELL_HEIGHT + line];
      let at = (top + line) * CANVAS_WIDTH + left;
      for (let dot = 0; dot < C.CELL_DOTS; ++dot) {
        const glyphDot = Math.min(dot, C.GLYPH_WIDTH - 1);
        const on = cursorLine || ((dot < C.GLYPH_WIDTH || lineGlyph) && (bits & 0x80 >> glyphDot) !== 0);
        pixels.fill(on ? fg : bg, at, at + dotWidth);
        at += dotWidth;
      }
    }
  }

  // Draws the cells whose look changed; all of it when the width or the
  // border did.
  function draw(screen, phases) {
    if (screen.width !== shownWidth || screen.border !== shownBorder) {
      shownWidth = screen.width;
      shownBorder = screen.border;
      pixels.fill(COLOURS[screen.border]);
      shown.fill(-1);
    }
    let top = Infinity, bottom = -1;
    for (let row = 0; row < C.SCREEN_ROWS; ++row) {
      for (let column = 0; column < screen.width; ++column) {
        const cellLook = look(screen, row, column, phases);
        if (shown[row * C.WIDE_COLUMNS + column] === cellLook) continue;
        shown[row * C.WIDE_COLUMNS + column] = cellLook;
        drawCell(screen.width, row, column, cellLook);
        top = Math.min(top, row);
        bottom = row;
      }
    }
    if (bottom >= 0 && top === 0 && bottom === C.SCREEN_ROWS - 1) {
      context.putImageData(image, 0, 0);
    } else if (bottom >= 0) {
      const y = BORDER_Y + top * C.CELL_HEIGHT;
      context.putImageData(image, 0, 0, 0, y, CANVAS_WIDTH, (bottom - top + 1) * C.CELL_HEIGHT);
    }
  }

  return { draw };
}
