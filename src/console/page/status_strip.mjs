// The strip that says how the page's source is: a polite status for the
// state, and beside it, not read aloud, how old the picture is.
//
//   const strip = createStatusStrip(element);
//   strip.show(state);     // "connecting" | "live" | "lost" | "ended" | "full"
//   strip.age(seconds);    // the picture's age; null when there is none
const SAID = {
  connecting: "Connecting",
  live: "Live",
  back: "Back",
  lost: "Connection lost, reconnecting",
  ended: "The game has ended",
  full: "The table is full",
};

export function createStatusStrip(element) {
  element.classList.add("status-strip");
  const state = document.createElement("span");
  state.className = "status-state";
  state.setAttribute("role", "status");
  const age = document.createElement("span");
  age.className = "status-age";
  element.replaceChildren(state, age);
  let shown = null;

  function show(next) {
    // Live again after a loss is said as "Back".
    const said = next === "live" && shown === "lost" ? "back" : next;
    if (next === shown) return;
    shown = next;
    element.dataset.state = next;
    state.textContent = SAID[said];
  }

  function ageOf(seconds) {
    const text = seconds === null ? "" : "picture " + seconds + " s old";
    if (age.textContent !== text) age.textContent = text;
  }

  return { show, age: ageOf };
}
