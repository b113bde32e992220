// The share's page: follows the stream of the host's screen and shows it
// as the VGA picture or as the board view, says how fresh it is, and
// reads the game aloud.
import { createAnnouncer } from "./announcer.mjs";
import { createBoardView } from "./board_view.mjs";
import { SCREEN_ROWS, WIDE_COLUMNS } from "./lexumo_constants.mjs";
import { createStatusStrip } from "./status_strip.mjs";
import { SHOWN_RATIO, createVgaCanvas, nextPhaseChange, phasesAt } from "./vga_canvas.mjs";

const STALE_MS = 5000;
const byId = id => document.getElementById(id);
const canvas = byId("screen"), switcher = byId("switch");
const strip = createStatusStrip(byId("status"));
const boardView = createBoardView(byId("board-view"), { announcer: createAnnouncer(byId("announcer")) });
const steady = window.matchMedia("(prefers-reduced-motion: reduce)");
const portrait = window.matchMedia("(orientation: portrait)");
const screen = { width: WIDE_COLUMNS, border: 0, cells: new Uint8Array(SCREEN_ROWS * WIDE_COLUMNS * 2), cursor: null };
let picture = null, haveFrame = false, blinkTimer = 0, meaning = null;
let source = null, state = "connecting", lastEvent = Date.now(), chosen = null;

canvas.style.aspectRatio = String(SHOWN_RATIO);
canvas.style.setProperty("--ratio", String(SHOWN_RATIO));

// Portrait phones start in the board view, the rest with the picture; the
// switch alone changes it.
function applyView() {
  const board = (chosen ?? (portrait.matches ? "board" : "image")) === "board";
  document.body.dataset.view = board ? "board" : "image";
  switcher.textContent = board ? "Show the screen's picture" : "Show the board view";
}

// The picture in the blink phases of now; under reduced motion steadily
// lit. Redrawn again when the phase next changes.
function paint() {
  clearTimeout(blinkTimer);
  if (!haveFrame || !picture) return;
  const now = performance.now();
  const phases = steady.matches ? { text: true, cursor: true } : phasesAt(now);
  picture.draw(screen, phases);
  canvas.dataset.phases = (phases.text ? "text" : "") + "," + (phases.cursor ? "cursor" : "");
  const next = steady.matches ? null : nextPhaseChange(now, screen);
  if (next !== null) blinkTimer = setTimeout(paint, next - now);
}

function takeCells(parts) {
  for (const part of parts) {
    const colon = part.indexOf(":");
    const row = Number(part.slice(0, colon)) - 1;
    const bytes = atob(part.slice(colon + 1));
    for (let j = 0; j < bytes.length; ++j) screen.cells[row * WIDE_COLUMNS * 2 + j] = bytes.charCodeAt(j);
  }
}

// "d:" brings a whole description, "s:" the stars alone, "e:" the line
// typed so far alone.
function takeMeaning(part) {
  if (part.startsWith("d:")) {
    meaning = JSON.parse(part.slice(2));
  } else if (part.startsWith("s:") && meaning?.clock) {
    const stars = Number(part.slice(2));
    meaning = { ...meaning, clock: { ...meaning.clock, stars, elapsed: stars * meaning.clock.interval } };
  } else if (part.startsWith("e:") && meaning) {
    meaning = { ...meaning, entry: JSON.parse(part.slice(2)) };
  } else {
    return;
  }
  boardView.update(meaning);
}

function takeFrame(event) {
  const parts = event.data.split("|");
  const head = parts[0].split(" ").map(Number);
  [screen.width, screen.border] = head;
  screen.cursor = head[4] ? [head[2] - 1, Math.min(head[3], screen.width) - 1] : null;
  takeCells(parts.slice(1).filter(part => /^[0-9]+:/.test(part)));
  parts.slice(1).filter(part => !/^[0-9]+:/.test(part)).forEach(takeMeaning);
  haveFrame = true;
  heard();
  paint();
  // What was painted, for whoever checks the picture.
  canvas.dataset.serial = event.lastEventId;
  canvas.dataset.paintedAt = String(Date.now());
  canvas.dataset.columns = String(screen.width);
  canvas.dataset.cursor = screen.cursor ? screen.cursor.join(",") : "";
}

function heard() {
  lastEvent = Date.now();
  if (state !== "ended") show("live");
}

function show(next) {
  state = next;
  document.body.dataset.state = next;
  strip.show(next);
  boardView.connected(next === "live" || next === "ended");
  freshness();
}

function freshness() {
  const stale = state !== "live" || Date.now() - lastEvent > STALE_MS;
  canvas.classList.toggle("stale", stale && haveFrame && state !== "ended");
  strip.age(haveFrame && state !== "ended" ? Math.floor((Date.now() - lastEvent) / 1000) : null);
}

// The page says it is alive every 5 s, and whenever a beat asks, under an
// id of its own that its stream carries too: the share lets go of a
// stream whose page has frozen, though the phone's kernel still takes its
// bytes.
const base = location.pathname.replace(/\/$/, "");
const viewer = Array.from(crypto.getRandomValues(new Uint32Array(2)), n => n.toString(36)).join("");
function sayAlive() {
  if (state !== "ended") fetch(base + "/alive?viewer=" + viewer, { cache: "no-store" }).catch(() => {});
}

function connect() {
  if (state === "ended") return;
  if (source) source.close();
  source = new EventSource(base + "/events?viewer=" + viewer);
  source.addEventListener("frame", takeFrame);
  source.addEventListener("beat", event => {
    heard();
    if (event.data === "alive?") sayAlive();
  });
  source.addEventListener("end", () => { source.close(); show("ended"); });
  // The browser gives up on a stream refused outright: the table is full.
  source.onerror = () => {
    if (state !== "ended") show(source.readyState === EventSource.CLOSED ? "full" : "lost");
  };
}

async function loadFont() {
  const response = await fetch(base + "/font.bin");
  picture = createVgaCanvas(canvas, new Uint8Array(await response.arrayBuffer()));
  paint();
}

setInterval(sayAlive, 5000);
setInterval(() => {
  if (state !== "ended" && Date.now() - lastEvent > STALE_MS) {
    if (state === "live" || state === "connecting") show("lost");
    if (navigator.onLine && (source === null || source.readyState !== EventSource.CONNECTING)) connect();
  }
  freshness();
}, 1000);
switcher.addEventListener("click", () => {
  chosen = document.body.dataset.view === "board" ? "image" : "board";
  applyView();
});
portrait.addEventListener("change", applyView);
steady.addEventListener("change", paint);
document.addEventListener("visibilitychange", () => { if (document.visibilityState === "visible") connect(); });
window.addEventListener("pageshow", event => { if (event.persisted) connect(); });
document.addEventListener("resume", connect);
window.addEventListener("online", connect);
window.addEventListener("offline", () => {
  if (state === "ended") return;
  if (source) source.close();
  source = null;
  show("lost");
});
applyView();
show("connecting");
loadFont();
connect();
