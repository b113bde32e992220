// The board view: the console shown by what its screen means rather than
// by its cells, in large text that follows the device's text size, read
// aloud through an announcer.
//
//   import { createBoardView } from "./board_view.mjs";
//   import { createAnnouncer } from "./announcer.mjs";
//   const view = createBoardView(element, { announcer: createAnnouncer(liveElement) });
//   view.update(description);  // a screen description (an object, as parsed
//                              // from its JSON), each time it changes; a star
//                              // is a description whose clock alone changed
//   view.connected(false);     // the source is lost: the time left is dimmed
//                              // (true again once it is back)
//
// The view fills `element` with its own markup (classes "bv-*", styled by
// toolkit.css) and never blinks; taps on it do nothing. Until the first
// description it says that the game is about to start. It announces each
// of these once: "Round N starts", the board row by row, the time left at
// 2 and 1 minutes and at 30 and 10 seconds, "Time's up", whose turn it is
// at the scores and the rules (once a game), each player's points once
// typed, the totals, and "Game over" after the final standings. A star
// touches the clock alone, so that the rest (where a screen reader may
// stand) stays as it is.
import { CLOCK_STARS, ROUND_TICKS } from "./lexumo_constants.mjs";

const LEFT_MARKS = [[120, "2 minutes left"], [60, "1 minute left"], [30, "30 seconds left"],
                    [10, "10 seconds left"]];
const HEADINGS = {
  timeup: "Time's up", lastboard: "Last board", scores: "Scores", totals: "Totals",
  final: "Final standings", error: "The game stopped",
};
const LIST_NAMES = { round: "Players", scores: "Players", totals: "Totals", final: "Final standings" };
const LINES_KINDS = ["text", "title", "count", "initials", "getready", "error"];

function make(parent, tag, className, text) {
  const element = document.createElement(tag);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = text;
  parent.appendChild(element);
  return element;
}

// A console line as words: its padding and runs of blanks gone.
const tidy = text => text.replace(/\s+/g, " ").trim();

function clockText(left) {
  const seconds = Math.max(0, Math.ceil(left / 1000));
  return Math.floor(seconds / 60) + ":" + String(seconds % 60).padStart(2, "0");
}

// A screen line that asks for the line being typed, without the letters
// typed after it: the labelled entry shows them.
function withoutEcho(line, promptLines, entry) {
  const typed = tidy(entry ?? "");
  const asks = promptLines.some(prompt => prompt && line.startsWith(prompt + " "));
  return asks && typed && line.endsWith(" " + typed) ? line.slice(0, -typed.length).trimEnd() : line;
}

// The label of the line being typed, or "" when none is.
function entryLabel(meaning) {
  if (meaning.kind === "initials" && meaning.player) return "Initials of player " + meaning.player;
  if (meaning.kind === "scores" && meaning.player) return "Points of " + tidy(meaning.player) + " this round";
  return "";
}

export function createBoardView(element, { announcer }) {
  element.classList.add("board-view");
  element.replaceChildren();
  const heading = make(element, "h2", "bv-heading");
  const waiting = make(element, "p", "bv-waiting", "The game is about to start.");
  const table = make(element, "table", "bv-board");
  table.setAttribute("aria-label", "Board");
  const body = make(table, "tbody");
  const cells = [];
  for (let row = 0; row < 4; ++row) {
    const line = make(body, "tr");
    for (let column = 0; column < 4; ++column) cells.push(make(line, "td"));
  }
  const clockBox = make(element, "div", "bv-clock");
  const leftLine = make(clockBox, "p", "bv-left");
  const timeText = make(leftLine, "span", "bv-time");
  leftLine.append(" ");
  make(leftLine, "span", "bv-unit", "left");
  const bar = make(clockBox, "div", "bv-bar");
  bar.setAttribute("aria-hidden", "true");
  const stars = Array.from({ length: CLOCK_STARS }, () => make(bar, "span"));
  const turn = make(element, "p", "bv-turn");
  const entry = make(element, "p", "bv-entry");
  const entryName = make(entry, "span", "bv-entry-label");
  entry.append(" ");
  const entryText = make(entry, "output", "bv-entry-text");
  const players = make(element, "ul", "bv-players");
  const lines = make(element, "div", "bv-lines");
  const rules = make(element, "div", "bv-rules");
  rules.setAttribute("aria-label", "Rules");
  const prompt = make(element, "p", "bv-prompt");
  for (const part of [heading, table, clockBox, turn, entry, players, lines, rules, prompt]) part.hidden = true;

  let meaning = null, anchor = null, lastLeft = null, typing = null, timer = 0;

  // Milliseconds into the round: from the last news of the clock, kept
  // between the star shown and the next.
  function elapsed(clock) {
    const since = anchor.elapsed + (performance.now() - anchor.at);
    return Math.min(Math.max(since, clock.stars * clock.interval), (clock.stars + 1) * clock.interval);
  }

  function tick() {
    clearTimeout(timer);
    if (!meaning || meaning.kind !== "round" || !meaning.clock) return;
    const clock = meaning.clock;
    const left = ROUND_TICKS * clock.interval - elapsed(clock);
    const text = clockText(left);
    if (timeText.textContent !== text) timeText.textContent = text;
    stars.forEach((star, i) => star.classList.toggle("on", i >= CLOCK_STARS - clock.stars));
    if (lastLeft !== null) {
      for (const [mark, said] of LEFT_MARKS) {
        if (lastLeft > mark * 1000 && left <= mark * 1000) announcer.say(meaning.round + ":" + mark, said);
      }
    }
    lastLeft = left;
    // The next whole second of the time left.
    const wait = left > 0 ? (left - 1) % 1000 + 1 : 1000;
    timer = setTimeout(tick, Math.min(wait, 1000));
  }

  function listPlayers(list) {
    players.replaceChildren(...list.map(([initials, total]) => {
      const item = document.createElement("li");
      make(item, "span", "bv-initials", tidy(initials));
      item.append(" ");
      make(item, "span", "bv-total", total);
      return item;
    }));
  }

  function paragraphs(box, texts) {
    box.replaceChildren(...texts.map(text => {
      const line = document.createElement("p");
      line.textContent = text;
      return line;
    }));
  }

  function show() {
    const kind = meaning.kind;
    element.dataset.kind = kind;
    waiting.hidden = true;
    heading.textContent = kind === "round" ? "Round " + meaning.round : HEADINGS[kind] ?? "";
    heading.hidden = heading.textContent === "";
    const faces = meaning.faces ?? [];
    table.hidden = !(faces.length === 16 && (kind === "round" || kind === "lastboard" || kind === "timeup"));
    cells.forEach((cell, i) => { cell.textContent = faces[i] ?? ""; });
    clockBox.hidden = !(kind === "round" && meaning.clock);
    const listName = LIST_NAMES[kind];
    players.hidden = !listName || !meaning.players?.length;
    if (listName) players.setAttribute("aria-label", listName);
    listPlayers(players.hidden ? [] : meaning.players);
    const message = kind === "error" && meaning.message ? [meaning.message] : [];
    // The prompt is shown below the lines, not among them as well.
    const promptLines = (meaning.prompt ?? "").split("\n").map(tidy);
    const screenLines = (meaning.lines ?? []).map(line => withoutEcho(tidy(line), promptLines, meaning.entry))
      .filter(line => line && !promptLines.includes(line));
    paragraphs(lines, LINES_KINDS.includes(kind) ? [...screenLines, ...message] : []);
    lines.hidden = lines.childElementCount === 0;
    paragraphs(rules, kind === "scores" ? (meaning.rules ?? []).map(tidy).filter(Boolean) : []);
    rules.hidden = rules.childElementCount === 0;
    const label = entryLabel(meaning);
    turn.textContent = kind === "scores" && meaning.player ? tidy(meaning.player) + "'s turn" : "";
    turn.hidden = turn.textContent === "";
    entry.hidden = label === "" || meaning.entry === undefined;
    entryName.textContent = label;
    entryText.textContent = meaning.entry ?? "";
    entryText.setAttribute("aria-label", label);
    // The typed line stands in for the prompt that asks for it.
    const promptText = promptLines.filter(Boolean).join("\n");
    prompt.textContent = label === "" ? promptText : "";
    prompt.hidden = prompt.textContent === "";
  }

  // Lines read as sentences: each ends in a stop unless it has its own.
const sentences = lines => lines.map(tidy).filter(Boolean).map(line => (/[.:!?]$/.test(line) ? line : line + ".")).join(" ");

const totalsText = list => list.map(([initials, total]) => tidy(initials) + " " + total).join(", ");

  // The points a player typed are said once the line is taken: when a
  // screen no longer types that player's line. The line is emptied as it
  // is taken, so an empty line keeps what was typed before.
  function sayTyped() {
    const now = meaning.kind === "scores" && meaning.entry !== undefined ? meaning.round + ":" + meaning.player : null;
    if (typing && typing.key !== now && typing.text !== "") {
      announcer.say(typing.key + ":typed", tidy(typing.player) + ": " + typing.text + " points");
    }
    if (!now) {
      typing = null;
    } else if (typing?.key !== now || meaning.entry !== "") {
      typing = { key: now, player: meaning.player, text: meaning.entry };
    }
  }

  function announce() {
    const { round, kind } = meaning;
    sayTyped();
    if (kind === "round") {
      announcer.say(round + ":start", "Round " + round + " starts");
      if (meaning.faces?.length === 16) {
        for (let row = 0; row < 4; ++row) {
          announcer.say(round + ":row" + row, "Row " + (row + 1) + ": " + meaning.faces.slice(4 * row, 4 * row + 4).join(", "));
        }
      }
    } else if (kind === "timeup") {
      announcer.say(round + ":timeup", "Time's up");
    } else if (kind === "scores" && meaning.player) {
      if (meaning.rules?.length) announcer.say("rules", sentences(meaning.rules));
      announcer.say(round + ":" + meaning.player + ":turn", tidy(meaning.player) + "'s turn: " + entryLabel(meaning));
    } else if (kind === "totals") {
      announcer.say(round + ":totals", "Totals: " + totalsText(meaning.players ?? []));
    } else if (kind === "final") {
      announcer.say("final", "Final standings: " + totalsText(meaning.players ?? []));
      announcer.say("gameover", "Game over");
    } else if (kind === "error" && meaning.message) {
      announcer.say("error", meaning.message);
    }
  }

  const sameBut = (a, b) => JSON.stringify({ ...a, clock: null }) === JSON.stringify({ ...b, clock: null });

  function update(next) {
    const now = performance.now();
    const starOnly = meaning && meaning.clock && next.clock && sameBut(meaning, next);
    if (!meaning || meaning.kind !== next.kind || meaning.round !== next.round) lastLeft = null;
    meaning = next;
    if (meaning.clock) anchor = { elapsed: meaning.clock.elapsed, at: now };
    if (!starOnly) {
      show();
      announce();
    }
    tick();
  }

  function connected(live) {
    clockBox.classList.toggle("bv-stale", !live);
  }

  return { update, connected };
}
