// The controls a touch screen needs in place of a keyboard, chosen by what
// the screen at hand means: each a button that sends the game exactly the
// key it waits for there. Initials are typed on the device's own keyboard;
// their line gets an Enter beside it.
//
//   const keys = createTouchKeys(element, press);  // press(keyName)
//   keys.update(description);                     // each time it changes
const ANY_KEY = " ";
const CONTINUE = [["Continue", ANY_KEY, "wide"]];
// A telephone's keypad, three to a row; the minus and the point beside
// the 0.
const KEYPAD = [..."123456789-0."].map((key) => [key, key]).concat([["Delete", "Backspace"], ["Enter", "Enter", "wide"]]);

// The buttons of each kind of screen: [name, key, class]. Screens that
// read no key (the get-ready pause, the round) have none.
const LAYOUTS = {
  title: CONTINUE,
  timeup: CONTINUE,
  lastboard: CONTINUE,
  error: CONTINUE,
  text: CONTINUE,
  count: [..."1234567"].map((digit) => [digit, digit]),
  initials: [["Enter", "Enter"]],
  scores: KEYPAD,
  totals: [["Quit", "Q"], ["Play on", ANY_KEY]],
};
const GROUPS = { count: "How many people are playing", scores: "Keypad" };

export function createTouchKeys(element, press) {
  let shown = null;

  function build(kind) {
    const layout = LAYOUTS[kind] ?? [];
    const hadFocus = element.contains(document.activeElement);
    element.dataset.kind = kind;
    if (GROUPS[kind]) {
      element.setAttribute("role", "group");
      element.setAttribute("aria-label", GROUPS[kind]);
    } else {
      element.removeAttribute("role");
      element.removeAttribute("aria-label");
    }
    element.replaceChildren(...layout.map(([name, key, look]) => {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = name;
      if (look) button.className = look;
      button.addEventListener("click", () => press(key));
      // The initials' Enter leaves the focus in the line: the device's
      // keyboard stays up for the next player's.
      if (kind === "initials") button.addEventListener("mousedown", (event) => event.preventDefault());
      return button;
    }));
    // Who pressed the last screen's button (a screen reader, a keyboard)
    // stays among the buttons.
    if (hadFocus && element.firstElementChild) element.firstElementChild.focus();
  }

  function update(meaning) {
    if (meaning.kind === shown) return;
    shown = meaning.kind;
    build(shown);
  }

  return { update };
}
