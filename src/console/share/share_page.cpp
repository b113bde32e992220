#include "share_page.h"

#include <cstdio>

#include "share_board_view.h"
#include "share_frame.h"

namespace lexumo {
namespace {

// Draws the console image on a canvas at 8 x 16 pixels a cell (a 40-column
// screen doubled in width) inside a border, blinks blinking cells itself,
// follows the stream and says how fresh its picture is.
constexpr std::string_view SCRIPT_BODY = R"JS(
"use strict";
(() => {
  const MARGIN = 16, CELL_H = 16, ROWS = 25, IMAGE_W = 640, IMAGE_H = ROWS * CELL_H;
  const STALE_MS = 5000, BLINK_MS = 250;
  const glyphs = Uint8Array.from(atob(GLYPHS), c => c.charCodeAt(0));
  const colours = PALETTE.map(rgb => 0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff));
  const canvas = document.getElementById("screen");
  const stateText = document.getElementById("state");
  const ageText = document.getElementById("age");
  canvas.width = IMAGE_W + 2 * MARGIN;
  canvas.height = IMAGE_H + 2 * MARGIN;
  const context = canvas.getContext("2d");
  const image = context.createImageData(canvas.width, canvas.height);
  const pixels = new Uint32Array(image.data.buffer);
  const steady = window.matchMedia("(prefers-reduced-motion: reduce)");
  const cells = new Uint8Array(ROWS * 80 * 2);
  let width = 80, border = 0, cursor = null, haveFrame = false;
  let source = null, state = "connecting", lastEvent = 0, serial = 0;

  function cellPixels(row, column, ch, fg, bg, blinkOff, underline) {
    const scale = 640 / width / 8;
    const left = MARGIN + column * 8 * scale, top = MARGIN + row * CELL_H;
    for (let y = 0; y < CELL_H; ++y) {
      const bits = blinkOff ? 0 : glyphs[ch * 16 + y] | (underline && y >= 14 ? 0xff : 0);
      let at = (top + y) * canvas.width + left;
      for (let x = 0; x < 8; ++x) {
        const colour = bits & (0x80 >> x) ? colours[fg] : colours[bg];
        for (let s = 0; s < scale; ++s) pixels[at++] = colour;
      }
    }
  }

  function blinkOn() {
    return steady.matches || Math.floor(performance.now() / BLINK_MS) % 2 === 0;
  }

  function paint() {
    if (!haveFrame) return;
    pixels.fill(colours[border]);
    const on = blinkOn();
    for (let row = 0; row < ROWS; ++row) {
      for (let column = 0; column < width; ++column) {
        const at = (row * 80 + column) * 2, attr = cells[at + 1];
        const blinking = (attr & 0x80) !== 0;
        const underline = cursor && on && cursor[0] === row && cursor[1] === column;
        cellPixels(row, column, cells[at], attr & 15, attr >> 4 & 7, blinking && !on, underline);
      }
    }
    context.putImageData(image, 0, 0);
  }

  function takeFrame(event) {
    const parts = event.data.split("|");
    const head = parts[0].split(" ").map(Number);
    [width, border] = head;
    cursor = head[4] ? [head[2] - 1, Math.min(head[3], width) - 1] : null;
    const meanings = [];
    for (let i = 1; i < parts.length; ++i) {
      const colon = parts[i].indexOf(":");
      const key = parts[i].slice(0, colon);
      if (!/^[0-9]+$/.test(key)) {
        meanings.push(parts[i]);  // for the board view
        continue;
      }
      const row = Number(key) - 1;
      const bytes = atob(parts[i].slice(colon + 1));
      for (let j = 0; j < bytes.length; ++j) cells[row * 160 + j] = bytes.charCodeAt(j);
    }
    if (meanings.length > 0) document.dispatchEvent(new CustomEvent("screen-meaning", { detail: meanings }));
    serial = Number(event.lastEventId);
    haveFrame = true;
    heard();
    paint();
    // What was painted, for whoever checks the picture.
    canvas.dataset.serial = String(serial);
    canvas.dataset.paintedAt = String(Date.now());
    canvas.dataset.columns = String(width);
    canvas.dataset.cursor = cursor ? cursor.join(",") : "";
  }

  function heard() {
    lastEvent = Date.now();
    if (state !== "ended") show("live");
  }

  function show(next) {
    state = next;
    document.body.dataset.state = next;
    stateText.textContent = next;
    freshness();
  }

  function freshness() {
    const stale = state !== "live" || Date.now() - lastEvent > STALE_MS;
    canvas.classList.toggle("stale", stale && haveFrame);
    ageText.textContent = haveFrame ? "last frame " + Math.floor((Date.now() - lastEvent) / 1000) + " s ago" : "";
  }

  // The page says it is alive every 5 s, and whenever a beat asks, under an
  // id of its own that its stream carries too: the share lets go of a
  // stream whose page has frozen, though the phone's kernel still takes
  // its bytes.
  const base = location.pathname.replace(/\/$/, "");
  const viewer = Array.from(crypto.getRandomValues(new Uint32Array(2)), n => n.toString(36)).join("");
  function sayAlive() {
    if (state !== "ended") fetch(base + "/alive?viewer=" + viewer, {cache: "no-store"}).catch(() => {});
  }
  setInterval(sayAlive, 5000);

  function connect() {
    if (state === "ended") return;
    if (source) source.close();
    source = new EventSource(base + "/events?viewer=" + viewer);
    source.addEventListener("frame", takeFrame);
    source.addEventListener("beat", event => { heard(); if (event.data === "alive?") sayAlive(); });
    source.addEventListener("end", () => { source.close(); show("ended"); });
    // The browser gives up on a stream refused outright: the table is full.
    source.onerror = () => {
      if (state !== "ended") show(source.readyState === EventSource.CLOSED ? "table full" : "reconnecting");
    };
  }

  setInterval(() => {
    if (state !== "ended" && Date.now() - lastEvent > STALE_MS) {
      if (state === "live" || state === "connecting") show("reconnecting");
      if (navigator.onLine && (source === null || source.readyState !== EventSource.CONNECTING)) connect();
    }
    freshness();
  }, 1000);
  setInterval(() => { if (!steady.matches) paint(); }, BLINK_MS);
  document.addEventListener("visibilitychange", () => { if (document.visibilityState === "visible") connect(); });
  window.addEventListener("pageshow", event => { if (event.persisted) connect(); });
  document.addEventListener("resume", connect);
  window.addEventListener("online", connect);
  window.addEventListener("offline", () => {
    if (state === "ended") return;
    if (source) source.close();
    source = null;
    show("reconnecting");
  });
  show("connecting");
  lastEvent = Date.now();
  connect();
})();
)JS";

constexpr std::string_view STYLE = R"CSS(html, body { margin: 0; padding: 0; background: #000; color: #aaa; }
body { display: flex; flex-direction: column; align-items: center; min-height: 100vh;
  font: 14px/1.4 monospace; }
#status { width: 100%; height: 24px; display: flex; justify-content: space-between; align-items: center;
  box-sizing: border-box; padding: 0 8px; background: #222; white-space: nowrap; overflow: hidden; }
body[data-state="live"] #state { color: #5f5; }
body[data-state="reconnecting"] #state { color: #ff5; }
body[data-state="ended"] #state, body[data-state="table full"] #state { color: #f55; }
#screen { display: block; width: 100vw; max-height: calc(100vh - 24px); object-fit: contain;
  image-rendering: pixelated; }
#screen.stale { opacity: 0.45; }
)CSS";

}  // namespace

std::string sharePage(std::string_view token) {
    const std::string base = "/S/" + std::string(token);
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>LEXUMO 91</title><link rel=\"stylesheet\" href=\"" + base + "/app.css\"></head>\n"
           "<body><div id=\"status\"><span id=\"state\">connecting</span><span id=\"age\"></span></div>"
           "<canvas id=\"screen\"></canvas>" + std::string(boardViewMarkup()) + "<script src=\"" + base +
           "/app.js\"></script></body></html>\n";
}

std::string shareScript(const ShareLook& look) {
    std::string palette;
    for (const std::uint32_t colour : look.palette) {
        if (!palette.empty()) {
            palette += ',';
        }
        palette += std::to_string(colour);
    }
    return "const GLYPHS = \"" + base64(look.glyphs.data(), look.glyphs.size()) + "\";\nconst PALETTE = [" +
           palette + "];\n" + std::string(SCRIPT_BODY) + std::string(boardViewScript());
}

std::string shareStyle() {
    return std::string(STYLE) + std::string(boardViewStyle());
}

std::string tableFullPage() {
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>LEXUMO 91</title></head>"
           "<body><p>table full</p></body></html>\n";
}

}  // namespace lexumo
