// The web game's page beside its picture, all from what the module says
// each screen means (LexumoPage.describe): the board view, the touch
// controls, the label of the line being typed, and the live region that
// reads the game aloud. In portrait the board view comes first, elsewhere
// the picture; the switch changes between them.
import { createAnnouncer } from "./announcer.mjs";
import { createBoardView } from "./board_view.mjs";
import { createTouchKeys } from "./touch_keys.mjs";

const byId = (id) => document.getElementById(id);
const announcer = createAnnouncer(byId("announcer"));
const view = createBoardView(byId("board-view"), { announcer });
const keys = createTouchKeys(byId("touch-keys"), (key) => LexumoPage.press(key));
const switcher = byId("switch");
const label = byId("entry-label");
// A phone held upright; a tablet's or a desktop's screen shows the picture
// large enough.
const portrait = window.matchMedia("(orientation: portrait) and (max-width: 640px)");
const coarse = window.matchMedia("(any-pointer: coarse)");
let chosen = null;

const tidy = (text) => text.replace(/\s+/g, " ").trim();

function applyView() {
  const board = (chosen ?? (portrait.matches ? "board" : "image")) === "board";
  document.body.dataset.view = board ? "board" : "image";
  switcher.textContent = board ? "Screen image" : "Board view";
}

// A touch screen shows the controls; a first touch shows them too, on a
// machine that has a mouse as well.
function touchSeen() {
  document.body.dataset.touch = "yes";
}

function lineLabel(meaning) {
  if (meaning.entry === undefined) return "";
  if (meaning.kind === "initials") return "Initials of player " + meaning.player;
  if (meaning.kind === "scores") return "Points of " + tidy(meaning.player ?? "") + " this round";
  return "";
}

// The prompts the board view does not say itself, once each as they come:
// the screens before the round and its waits for a key.
function sayPrompt(meaning) {
  const { kind, round } = meaning;
  if (kind === "initials") {
    announcer.say("initials:" + meaning.player, lineLabel(meaning) || "Initials of player " + meaning.player);
  } else if (kind === "getready") {
    announcer.say(round + ":getready", "Get ready");
  } else if (["title", "count", "timeup", "lastboard", "totals"].includes(kind)) {
    const text = (meaning.prompt ?? "").split("\n").map(tidy).filter(Boolean).join(". ");
    if (text) announcer.say(round + ":" + kind + ":prompt", text);
  }
}

function describe(meaning) {
  view.update(meaning);
  // The field of the line is what a screen reader reads; the view's copy
  // of it is for the eye.
  byId("board-view").querySelector(".bv-entry")?.setAttribute("aria-hidden", "true");
  keys.update(meaning);
  label.textContent = lineLabel(meaning);
  byId("line").hidden = label.textContent === "";
  byId("hand").dataset.kind = meaning.kind;
  sayPrompt(meaning);
}

switcher.hidden = false;
switcher.addEventListener("click", () => {
  chosen = document.body.dataset.view === "board" ? "image" : "board";
  applyView();
});
portrait.addEventListener("change", applyView);
if (coarse.matches || navigator.maxTouchPoints > 0) touchSeen();
window.addEventListener("touchstart", touchSeen, { once: true, passive: true });
applyView();
LexumoPage.described(describe);
