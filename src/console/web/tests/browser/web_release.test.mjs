// The release zip as a site would serve it: unpacked under a sub-path of an
// HTTPS server whose certificate is for a name that is not localhost,
// signed by a certificate authority made for the test; chromium trusts the
// authority's key alone and finds the name on loopback.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash, X509Certificate } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { TYPES, launch, readPicture, reloadOffline, startOnePlayer, startRig, waitForPicture } from "./web_rig.mjs";

const NAME = "lexumo.test";
const PATH = "/games/lexumo/";
const work = mkdtempSync(join(tmpdir(), "lexumo-release-"));

// The authority, and the site's certificate for NAME signed by it.
function certificates() {
  const openssl = (...args) => execFileSync("openssl", args, { cwd: work, stdio: "pipe" });
  openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=LEXUMO 91 test CA",
    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign",
    "-keyout", "ca.key", "-out", "ca.crt");
  openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", `/CN=${NAME}`, "-keyout", "site.key", "-out", "site.csr");
  writeFileSync(join(work, "site.ext"), `subjectAltName=DNS:${NAME}\nextendedKeyUsage=serverAuth\n`);
  openssl("x509", "-req", "-in", "site.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-days", "2",
    "-extfile", "site.ext", "-out", "site.crt");
  const ca = readFileSync(join(work, "ca.crt"));
  const spki = new X509Certificate(ca).publicKey.export({ type: "spki", format: "der" });
  return {
    key: readFileSync(join(work, "site.key")),
    chain: Buffer.concat([readFileSync(join(work, "site.crt")), ca]),
    pin: createHash("sha256").update(spki).digest("base64"),
  };
}

// The unpacked release under PATH; `outside` lists what was asked of any
// other path.
async function serveRelease(folder, { key, chain }) {
  const outside = [];
  const server = createServer({ key, cert: chain }, (request, response) => {
    const path = decodeURIComponent(new URL(request.url, "https://x").pathname);
    const name = path.startsWith(PATH) ? path.slice(PATH.length) || "index.html" : null;
    const file = name && join(folder, name);
    if (!file || name.includes("..") || !existsSync(file)) {
      if (!name) outside.push(path);
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream", "Cache-Control": "no-cache" });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `https://${NAME}:${server.address().port}${PATH}`, outside, close: () => new Promise((resolve) => server.close(resolve)) };
}

const rig = startRig(async () => {
  const site = join(work, "site");
  execFileSync("unzip", ["-q", process.env.LEXUMO_WEB_RELEASE, "-d", site]);
  const keys = certificates();
  return {
    server: await serveRelease(site, keys),
    browser: await launch([`--ignore-certificate-errors-spki-list=${keys.pin}`, `--host-resolver-rules=MAP ${NAME} 127.0.0.1`]),
  };
});

// A page whose wake lock requests are noted with their answers.
async function openPage() {
  const context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(() => {
    window.__wakeLocks = [];
    const request = navigator.wakeLock?.request.bind(navigator.wakeLock);
    if (request) {
      navigator.wakeLock.request = (type) => request(type).then(
        (lock) => { window.__wakeLocks.push("granted"); return lock; },
        (error) => { window.__wakeLocks.push(error.name); throw error; });
    }
  });
  const page = await context.newPage();
  await page.clock.install({ time: new Date(2026, 11, 21, 10, 0, 0) });
  return { context, page };
}

test("over HTTPS under a sub-path: the title, the service worker, the icons at their sizes, nothing asked outside", async () => {
  const { context, page } = await openPage();
  await page.goto(rig.server.url);
  await waitForPicture(page, readPicture("screens/title"));
  assert.equal(await page.evaluate(() => window.isSecureContext), true);
  const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
  assert.equal(scope, rig.server.url);
  const icons = await page.evaluate(async () => {
    const manifest = await (await fetch(document.querySelector("link[rel=manifest]").href)).json();
    const wanted = manifest.icons.filter((icon) => icon.type === "image/png");
    wanted.push({ src: document.querySelector("link[rel=apple-touch-icon]").getAttribute("href"), sizes: "180x180" });
    return Promise.all(wanted.map(async (icon) => {
      const image = new Image();
      image.src = new URL(icon.src, document.baseURI).href;
      await image.decode();
      return [icon.src, icon.sizes, `${image.naturalWidth}x${image.naturalHeight}`, icon.purpose ?? ""];
    }));
  });
  assert.deepEqual(icons.map(([src, sizes, seen]) => [src, seen]), icons.map(([src, sizes]) => [src, sizes]));
  assert.deepEqual(icons.map(([, sizes]) => sizes).sort(), ["180x180", "192x192", "512x512", "512x512"]);
  assert.ok(icons.some(([, , , purpose]) => purpose === "maskable"), "one icon for a mask");
  assert.deepEqual(rig.server.outside, []);
  await context.close();
});

test("over HTTPS: a reload offline plays a round, with the wake lock granted", async () => {
  const { context, page } = await openPage();
  await reloadOffline(context, page, rig.server.url);
  await startOnePlayer(page, "net");
  await page.clock.runFor(3000);
  await page.waitForFunction(() => window.__wakeLocks.length > 0);
  assert.deepEqual(await page.evaluate(() => window.__wakeLocks), ["granted"]);
  await page.clock.runFor(181_000);
  await waitForPicture(page, readPicture("clock/time_up"));
  await context.close();
});
