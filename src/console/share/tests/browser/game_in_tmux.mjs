// The real program in a tmux terminal, on a clock five times faster and
// sharing on loopback, for the tests that follow a whole game from a
// browser. LEXUMO91_BINARY names the program.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

// The pause between two looks at a condition.
const nextLook = () => new Promise(resolve => setTimeout(resolve, 100));

function freePort() {
  return new Promise(resolve => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A tmux server of its own, named by `label` and this process, holding
// the game in an 80 x 25 window.
export function gameInTmux(label) {
  const server = ["-L", `${label}-${process.pid}`];
  const folder = mkdtempSync(join(tmpdir(), `${label}-`));
  const tmux = (...args) => execFileSync("tmux", [...server, ...args], { encoding: "utf8" });
  const capture = () => tmux("capture-pane", "-p", "-t", "game");

  // Waits for `text` on the terminal, blanks aside (a 40-column screen has
  // two terminal columns a cell).
  async function waitFor(holds, what, within = 30000) {
    const until = Date.now() + within;
    while (Date.now() < until) {
      if (holds(capture())) return;
      await nextLook();
    }
    assert.fail(`${what}:\n${capture()}`);
  }
  const bare = t => t.replace(/\s/g, "");
  const waitForText = (text, within) => waitFor(shown => bare(shown).includes(bare(text)), `no "${text}" on the terminal`, within);
  const waitForGone = (text, within) => waitFor(shown => !bare(shown).includes(bare(text)), `"${text}" stays on the terminal`, within);
  // The clock bar's stars: row 21, columns 7 to 35 of a 40-column screen,
  // two terminal columns a cell.
  const starsOf = shown => {
    const row = [...(shown.split("\n")[20] ?? "").padEnd(80)];
    let stars = 0;
    for (let column = 7; column <= 35; ++column) stars += row[(column - 1) * 2] === "*" ? 1 : 0;
    return stars;
  };
  const waitForStars = (count, within) => waitFor(shown => starsOf(shown) >= count, `fewer than ${count} stars`, within);

  // Starts the game and gives the address of its share.
  async function start() {
    // From libfaketime's file list: the faketime command itself fails now
    // and then, where a killed run left its shared memory under the same
    // process number.
    const fakeTime = execFileSync("dpkg-query", ["-L", "libfaketime"], { encoding: "utf8" })
      .split("\n").find((line) => line.endsWith("/faketime/libfaketime.so.1"));
    assert.ok(fakeTime, "libfaketime is installed");
    const port = await freePort();
    // Quoted: the preload path holds the loader's $LIB. Under the preload,
    // a sanitizer build's runtime is not the first library loaded.
    const asan = "verify_asan_link_order=0" + (process.env.ASAN_OPTIONS ? ":" + process.env.ASAN_OPTIONS : "");
    const command = `env TERM=tmux-256color LC_ALL=C.UTF-8 ASAN_OPTIONS='${asan}' LD_PRELOAD='${fakeTime}' FAKETIME='+0 x5' ` +
      `${process.env.LEXUMO91_BINARY} --share=127.0.0.1:${port}; sleep 60`;
    tmux("new-session", "-d", "-s", "game", "-x", "80", "-y", "25", "-c", folder, command);
    await waitForText(`http://127.0.0.1:${port}/S/`);
    return capture().match(/http:\/\/127\.0\.0\.1:\d+\/S\/[a-z2-7]{26}/)[0];
  }

  function stop() {
    try { tmux("kill-server"); } catch { /* already gone */ }
    rmSync(folder, { recursive: true, force: true });
  }

  return {
    start, stop, waitForText, waitForGone, waitForStars,
    stars: () => starsOf(capture()),
    keys: (...k) => tmux("send-keys", "-t", "game", ...k),
    // The terminal's rows as arrays of characters.
    rows: () => capture().split("\n").slice(0, 25).map(row => [...row.padEnd(80)]),
  };
}
