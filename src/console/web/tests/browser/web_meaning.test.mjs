// The module tells the page what each screen means: LexumoPage.describe
// with the description's JSON text at every change, the final standings
// before the ending.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startRig } from "./web_rig.mjs";

const rig = startRig();

// Records every description and the ending in the order the page is told.
function recordTheTelling() {
  window.__told = [];
  let page;
  Object.defineProperty(window, "LexumoPage", {
    configurable: true,
    get: () => page,
    set: (value) => {
      const describe = value.describe.bind(value);
      const ended = value.ended.bind(value);
      value.describe = (json) => { window.__told.push(JSON.parse(json)); describe(json); };
      value.ended = (code) => { window.__told.push({ ended: code }); ended(code); };
      page = value;
    },
  });
}

const told = (page) => page.evaluate(() => window.__told);
const toldKind = (page, kind) =>
  page.waitForFunction((k) => window.__told.at(-1)?.kind === k, kind, { timeout: 20000 });

test("every screen is described to the page, the final standings before the ending", async () => {
  const context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(recordTheTelling);
  const page = await context.newPage();
  await page.clock.install({ time: new Date(2026, 11, 21, 10, 0, 0) });
  await page.goto(rig.server.url);
  await toldKind(page, "title");
  await page.keyboard.press("a");
  await toldKind(page, "count");
  await page.keyboard.press("1");
  await toldKind(page, "initials");
  await page.keyboard.type("ab");
  await page.keyboard.press("Enter");
  await toldKind(page, "getready");
  await page.clock.runFor(3000);
  await toldKind(page, "round");
  await page.clock.runFor(181_000);
  await toldKind(page, "timeup");
  await page.keyboard.press("Space");
  await toldKind(page, "lastboard");
  await page.keyboard.press("Space");
  await toldKind(page, "scores");
  await page.keyboard.type("12");
  await page.keyboard.press("Enter");
  await toldKind(page, "totals");
  await page.keyboard.press("q");
  await page.waitForFunction(() => "ended" in (window.__told.at(-1) ?? {}));

  const all = await told(page);
  const kinds = all.map((d) => d.kind ?? "ended").filter((k, i, list) => i === 0 || k !== list[i - 1]);
  assert.deepEqual(kinds, ["title", "count", "initials", "getready", "round", "timeup", "lastboard", "scores",
                           "totals", "final", "ended"]);
  assert.deepEqual(all.filter((d) => d.kind === "initials").map((d) => d.entry), ["", "a", "ab"]);
  const scores = all.filter((d) => d.kind === "scores");
  assert.deepEqual(scores.map((d) => d.entry), ["", "1", "12"]);
  assert.equal(scores[0].player, "AB");
  assert.equal(scores[0].rules.length, 10);
  const round = all.filter((d) => d.kind === "round");
  assert.equal(round[0].faces.length, 16);
  assert.ok(round.length > 1, "a star is told too");
  assert.ok(round.every((d, i) => i === 0 || d.clock.stars > round[i - 1].clock.stars));
  assert.deepEqual(all.at(-2).players, [["AB ", "12"]]);
  await context.close();
});
