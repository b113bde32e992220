// Runs in the page: the shown elements of `selector` with text of their
// own (none inside `skip`) whose computed colour is below 7:1 against the
// background behind them, each as its tag, id, text and ratio.
export function lowContrastTexts({ selector, skip = null }) {
  const rgb = text => text.match(/[\d.]+/g).map(Number);
  const luminance = colour => colour.slice(0, 3).map(v => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
  const behind = element => {
    for (let at = element; at; at = at.parentElement) {
      const colour = rgb(getComputedStyle(at).backgroundColor);
      if (colour.length < 4 || colour[3] > 0) return colour;
    }
    return [255, 255, 255];
  };
  const low = [];
  for (const element of document.querySelectorAll(selector)) {
    const own = [...element.childNodes].some(node => node.nodeType === Node.TEXT_NODE && node.textContent.trim());
    if (!own || element.getClientRects().length === 0 || (skip && element.closest(skip))) continue;
    const [a, b] = [luminance(rgb(getComputedStyle(element).color)), luminance(behind(element))];
    const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    if (ratio < 7) low.push(`${element.tagName}#${element.id} "${element.textContent}" ${ratio.toFixed(2)}:1`);
  }
  return low;
}
