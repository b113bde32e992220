// The live region a page reads the game aloud through: polite, each text
// said once for its key, whatever repeats (a reconnect, a redrawn screen)
// bring it again.
//
//   const announcer = createAnnouncer(element);  // element: an empty block
//   announcer.say(key, text);                    // said unless key was said
const KEPT = 40;

export function createAnnouncer(element) {
  element.classList.add("announcer");
  element.setAttribute("role", "log");
  element.setAttribute("aria-live", "polite");
  const told = new Set();

  function say(key, text) {
    if (told.has(key)) return;
    told.add(key);
    const line = document.createElement("p");
    line.textContent = text;
    element.appendChild(line);
    while (element.childElementCount > KEPT) element.firstElementChild.remove();
  }

  return { say };
}
