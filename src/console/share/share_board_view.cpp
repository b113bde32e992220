/*
 * Holds the markup, script and style of the board view as three constant texts and hands them out
 * as views of static storage. The three are tied together by element ids, class names and the
 * body's data-view attribute, so a name changed in one must change in the others. At run time the
 * script listens for "screen-meaning" events, whose detail is a list of text parts: take() stores
 * the meaning and the clock's anchor, show() fills the elements, announce() feeds the live region,
 * and a 250 ms timer moves the time on between events. The stylesheet alone decides which view is
 * visible.
 */
#include "share_board_view.h"

namespace lexumo {
namespace {

// The table of the board is made once, four rows of four cells; the star
// bar is drawn, not read (the time left says the same in words).
constexpr std::string_view MARKUP = R"HTML(<main id="board-view" lang="en">
<h1 id="heading"></h1>
<table id="board" aria-label="Board"><tbody>
<tr><td></td><td></td><td></td><td></td></tr>
<tr><td></td><td></td><td></td><td></td></tr>
<tr><td></td><td></td><td></td><td></td></tr>
<tr><td></td><td></td><td></td><td></td></tr>
</tbody></table>
<div id="clock"><p><span id="time"></span> <span class="unit">left</span></p><div id="bar" aria-hidden="true"></div></div>
<ul id="players" aria-label="Players"></ul>
<div id="lines"></div>
<p id="prompt"></p>
</main>
<button id="switch" type="button"></button>
<div id="announcer" role="log" aria-live="polite"></div>
)HTML";

// Takes the meaning parts of the frames ("d:" a whole description, "s:"
// the stars alone) and shows them. The time left runs on between stars
// from where the stars put it, never past the next star. Announcements are
// made once a round each, whatever reconnects and repeats happen.
constexpr std::string_view SCRIPT = R"JS(
"use strict";
(() => {
  const STARS = 29, ROUND_TICKS = 30, TOLD_KEPT = 40;
  const LEFT_MARKS = [[120, "2 minutes left"], [60, "1 minute left"], [30, "30 seconds left"],
                      [10, "10 seconds left"]];
  const byId = id => document.getElementById(id);
  const view = byId("board-view"), canvas = byId("screen"), switcher = byId("switch");
  const heading = byId("heading"), table = byId("board"), clockBox = byId("clock"), timeText = byId("time");
  const bar = byId("bar"), players = byId("players"), lines = byId("lines"), prompt = byId("prompt");
  const announcer = byId("announcer");
  const cells = Array.from(table.querySelectorAll("td"));
  const portrait = window.matchMedia("(orientation: portrait)");
  const stars = Array.from({ length: STARS }, () => bar.appendChild(document.createElement("span")));
  const told = new Set();
  let chosen = null, meaning = null, anchor = null, lastLeft = null;

  function shownView() {
    return chosen ?? (portrait.matches ? "board" : "image");
  }

  function applyView() {
    const board = shownView() === "board";
    document.body.dataset.view = board ? "board" : "image";
    switcher.textContent = board ? "Screen image" : "Board view";
  }

  function choose(next) {
    chosen = next;
    applyView();
  }

  function say(key, text) {
    if (told.has(key)) return;
    told.add(key);
    const line = document.createElement("p");
    line.textContent = text;
    announcer.appendChild(line);
    while (announcer.childElementCount > TOLD_KEPT) announcer.firstElementChild.remove();
  }

  // Milliseconds into the round: from the last news of the clock, kept
  // between the star shown and the next.
  function elapsed(clock) {
    const since = anchor.elapsed + (performance.now() - anchor.at);
    return Math.min(Math.max(since, clock.stars * clock.interval), (clock.stars + 1) * clock.interval);
  }

  function clockText(left) {
    const seconds = Math.max(0, Math.ceil(left / 1000));
    return Math.floor(seconds / 60) + ":" + String(seconds % 60).padStart(2, "0");
  }

  function tick() {
    if (!meaning || meaning.kind !== "round" || !meaning.clock) return;
    const clock = meaning.clock;
    const left = ROUND_TICKS * clock.interval - elapsed(clock);
    const text = clockText(left);
    if (timeText.textContent !== text) timeText.textContent = text;
    stars.forEach((star, i) => star.classList.toggle("on", i >= STARS - clock.stars));
    if (lastLeft !== null) {
      for (const [mark, text] of LEFT_MARKS) {
        if (lastLeft > mark * 1000 && left <= mark * 1000) say(meaning.round + ":" + mark, text);
      }
    }
    lastLeft = left;
  }

  function listPlayers(list) {
    players.replaceChildren(...list.map(([initials, total]) => {
      const item = document.createElement("li");
      const name = document.createElement("span"), points = document.createElement("span");
      name.className = "initials";
      points.className = "total";
      name.textContent = initials.trimEnd();
      points.textContent = total;
      item.append(name, " ", points);
      return item;
    }));
  }

  function showFaces(faces) {
    cells.forEach((cell, i) => { cell.textContent = faces ? faces[i] ?? "" : ""; });
  }

  const HEADINGS = { round: "Round", timeup: "TIME'S UP", lastboard: "Last board", scores: "Scores", totals: "Totals" };

  function show() {
    const kind = meaning.kind;
    view.dataset.kind = kind;
    heading.textContent = kind === "round" ? "Round " + meaning.round : HEADINGS[kind] ?? "";
    heading.hidden = heading.textContent === "";
    table.hidden = !(meaning.faces && (kind === "round" || kind === "lastboard"));
    showFaces(meaning.faces);
    clockBox.hidden = !(kind === "round" && meaning.clock);
    players.hidden = !["round", "scores", "totals", "final"].includes(kind);
    listPlayers(players.hidden ? [] : meaning.players);
    lines.replaceChildren(...(meaning.lines ?? []).map(text => {
      const line = document.createElement("p");
      line.textContent = text;
      return line;
    }));
    prompt.textContent = meaning.prompt;
    prompt.hidden = meaning.prompt === "";
    tick();
  }

  function announce() {
    const round = meaning.round;
    if (meaning.kind === "round") {
      say(round + ":start", "Round " + round + " starts");
      if (meaning.faces) {
        for (let row = 0; row < 4; ++row) {
          say(round + ":row" + row, "Row " + (row + 1) + ": " + meaning.faces.slice(4 * row, 4 * row + 4).join(", "));
        }
      }
    } else if (meaning.kind === "timeup") {
      say(round + ":timeup", "Time's up");
    } else if (meaning.kind === "totals") {
      say(round + ":totals", "Totals: " + meaning.players.map(([i, t]) => i.trimEnd() + " " + t).join(", "));
    }
  }

  // A star touches the clock alone, so that the rest of the view (where a
  // screen reader may stand) is left as it is.
  function take(part) {
    const now = performance.now();
    if (part.startsWith("d:")) {
      const next = JSON.parse(part.slice(2));
      const sameScreen = meaning && meaning.round === next.round && meaning.kind === next.kind;
      if (!sameScreen) lastLeft = null;
      meaning = next;
      if (meaning.clock) anchor = { elapsed: meaning.clock.elapsed, at: now };
      show();
      announce();
    } else if (part.startsWith("s:") && meaning && meaning.clock) {
      meaning.clock.stars = Number(part.slice(2));
      anchor = { elapsed: meaning.clock.stars * meaning.clock.interval, at: now };
      tick();
    }
  }

  // A tap on a view switches to the other: a click that a finger (or a
  // mouse) began there. A screen reader that activates a cell of the board
  // sends a click alone, and the view stays; a scroll cancels the pointer.
  // The switch comes with the click, the last event of the tap, so that
  // no click lands on what the other view has in that place.
  function onTap(element, next) {
    let from = null;
    element.addEventListener("pointerdown", event => { from = [event.clientX, event.clientY]; });
    element.addEventListener("pointercancel", () => { from = null; });
    element.addEventListener("click", event => {
      if (from && Math.hypot(event.clientX - from[0], event.clientY - from[1]) < 10) choose(next);
      from = null;
    });
  }

  document.addEventListener("screen-meaning", event => event.detail.forEach(take));
  switcher.addEventListener("click", () => choose(shownView() === "board" ? "image" : "board"));
  onTap(canvas, "board");
  onTap(view, "image");
  portrait.addEventListener("change", applyView);
  setInterval(tick, 250);
  applyView();
})();
)JS";

// Sizes in rem follow the phone's text size; the tiles also keep within
// the width (and in landscape the height). Every text is at least 7:1
// against what is behind it. Over the image the switch keeps to a corner
// of the margin; under the board view it follows the view, covering
// nothing. Taps are taps at once, never the first half of a double-tap
// zoom.
constexpr std::string_view STYLE = R"CSS(
#board-view { display: none; box-sizing: border-box; width: 100%; max-width: 40rem; margin: 0 auto;
  padding: 0.5rem 0.75rem; color: #fff; background: #000;
  font: bold 1.25rem/1.3 system-ui, sans-serif; overflow-wrap: anywhere; }
body[data-view="board"] #board-view { display: block; }
#screen, #board-view, #switch { touch-action: manipulation; }
body[data-view="board"] #screen { display: none; }
#board-view [hidden] { display: none; }
#heading { margin: 0 0 0.25rem; font-size: 1.75rem; text-align: center; color: #ff5; }
#board { width: 100%; max-width: 28rem; margin: 0 auto; table-layout: fixed; border-spacing: 0.4rem; }
#board td { height: min(21vw, 6rem, 18vh); padding: 0; border-radius: 0.5rem; background: #fffbe6; color: #000;
  text-align: center; font-size: min(2.75rem, 14vw); line-height: 1; }
#clock p { margin: 0.25rem 0; text-align: center; }
#time { font-size: 2.5rem; }
#clock .unit { font-size: 1.25rem; }
#bar { display: flex; flex-direction: row; gap: 1px; height: 0.75rem; border: 0.125rem solid #fff;
  background: #a0a; }
#bar span { flex: 1; }
#bar span.on { background: #ff5; }
#players { margin: 0.5rem 0 0; padding: 0; list-style: none; font-size: 1.5rem; }
#players li { display: flex; flex-wrap: wrap; justify-content: space-between; gap: 0 1rem;
  border-bottom: 0.0625rem solid #555; }
#players .initials { color: #5f5; white-space: pre; }
#lines p { margin: 0.25rem 0; font-size: 1.125rem; text-align: center; }
#prompt { margin: 0.5rem 0 0; color: #5ff; text-align: center; white-space: pre-line; }
#switch { position: fixed; right: 0.5rem; bottom: 0.5rem; padding: 0.5rem 0.75rem; border: 0.125rem solid #fff;
  border-radius: 0.5rem; background: #000; color: #fff; font: bold 1rem system-ui, sans-serif; }
body[data-view="board"] #switch { position: static; margin: 0.5rem auto 1rem; }
#announcer { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%);
  white-space: nowrap; }
)CSS";

}  // namespace

// The script looks these elements up once, as it starts, so the markup must be in the page by
// then, along with an element of id "screen" that it does not make itself. The sixteen cells stand
// in reading order because the script pairs cell i with faces[i] and reads row r aloud from faces
// 4r to 4r + 3. The bar is left empty, as the script adds its 29 stars. The switch and the
// announcer stay outside the main element: that is not displayed while the image is shown, and
// inside it the button would vanish and the live region fall silent.
std::string_view boardViewMarkup() {
    return MARKUP;
}

// Times are in milliseconds. With an interval of 6000 and 10 stars, a round lasts 30 * 6000 =
// 180000; 2.5 s after that star the elapsed time is 62500, 117500 is left, and the clock reads
// 1:58, with the last 10 stars of the bar lit. If no further star comes it stops at 66000 elapsed,
// or 1:54. A mark is spoken only when the time left crosses it between two ticks, and a new screen
// clears the earlier value, so a viewer who joins late hears no marks already past. An "s:" part
// before the first description is ignored, as are parts with other prefixes.
std::string_view boardViewScript() {
    return SCRIPT;
}

// Until the script sets data-view the board view stays hidden and the image shows. The [hidden]
// rule outranks rules that name a single id, so a display value added to one of those parts cannot
// bring it back. A tile takes the smallest of its three heights: with a 16px rem, a 360 by 640
// screen gives 75.6px from the width, and 640 by 360 gives 64.8px from the height. The announcer
// is clipped to one pixel instead of using display: none, which would take it away from screen
// readers too. The prompt's pre-line keeps the line breaks in its text.
std::string_view boardViewStyle() {
    return STYLE;
}

}  // namespace lexumo
