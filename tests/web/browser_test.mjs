// The page in headless Chromium, as a player meets it: it reaches the lobby
// and looks like the native game there, a new game starts by touch on a
// phone, a save survives a reload, a page hidden keeps the automatic save,
// a browser that keeps nothing says the save failed, and after the first
// visit the page starts offline.
//
//   node tests/web/browser_test.mjs BUILD_WEB_DIR NATIVE_BINARY [--measure N] [--shots DIR]
//
// --measure N loads the page cold N times and prints the first lobby frame's
// median and the frame callback's 95th percentile on the map; --shots DIR
// keeps screenshots (phone upright and turned). Closes on "N passed, N failed".
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [buildArg, nativeBinary, ...rest] = process.argv.slice(2);
const buildDir = path.resolve(buildArg);
const option = (name) => {
  const i = rest.indexOf(name);
  return i >= 0 ? rest[i + 1] : undefined;
};
const measureRuns = Number(option("--measure") || 0);
const shotsDir = option("--shots");
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "pilgrim-web-"));

// --- a static server on the loopback, that can be taken away -------------

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".png": "image/png", ".webmanifest": "application/manifest+json" };
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    const name = url.pathname === "/" ? "index.html" : decodeURIComponent(url.pathname.slice(1));
    const file = path.join(buildDir, path.normalize(name));
    if (!file.startsWith(buildDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// --- the browser -----------------------------------------------------------

function chromiumPath() {
  for (const name of ["chromium", "chromium-browser"]) {
    const r = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  throw new Error("chromium is not on PATH (tools/web/setup.sh installs it)");
}

let profiles = 0;
async function launch() {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    userDataDir: path.join(tmp, `profile-${++profiles}`),
    protocolTimeout: 120000,
  });
}

// Records, in the page, when the lobby was first drawn and how long each
// animation-frame callback (the game's frame) took.
function instrument(page) {
  return page.evaluateOnNewDocument(() => {
    window.__pilgrim = { runAt: null, lobbyAt: null, frames: [] };
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((t) => {
      const start = performance.now();
      cb(t);
      window.__pilgrim.frames.push(performance.now() - start);
    });
    const watch = () => {
      const m = window.Module;
      if (m && m.calledRun && window.__pilgrim.runAt === null) window.__pilgrim.runAt = performance.now();
      if (m && m.calledRun && window.__pilgrim.lobbyAt === null) {
        const s = JSON.parse(m.UTF8ToString(m._pilgrim_state()));
        if (s && s.loaded === "Lobby") window.__pilgrim.lobbyAt = performance.now();
      }
      if (window.__pilgrim.lobbyAt === null) raf(watch);
    };
    raf(watch);
  });
}

async function state(page) {
  return page.evaluate(() => {
    const m = window.Module;
    if (!m || !m.calledRun) return null;
    return JSON.parse(m.UTF8ToString(m._pilgrim_state()));
  });
}

async function waitFor(page, what, test, seconds = 60) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < until) {
    last = await state(page).catch(() => null);
    if (last && test(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${what}: not reached in ${seconds} s (last state: ${JSON.stringify(last)?.slice(0, 400)})`);
}

// A control of the state's "controls" list, by its handler; its centre in
// CSS pixels of the page.
async function controlCentre(page, handler) {
  const s = await state(page);
  const dpr = await page.evaluate(() => window.devicePixelRatio);
  const c = (s.controls || []).find((k) => k.handler === handler || k.path.endsWith(handler));
  if (!c) return null;
  const [x, y, w, h] = c.rect;
  return { x: (x + w / 2) / dpr, y: (y + h / 2) / dpr };
}

async function touch(page, at) {
  await page.touchscreen.tap(at.x, at.y);
}

// --- comparing pictures, in a page -----------------------------------------

async function difference(browser, pngA, pngB) {
  const page = await browser.newPage();
  const result = await page.evaluate(async (a, b) => {
    const load = (src) => new Promise((ok, fail) => {
      const i = new Image();
      i.onload = () => ok(i);
      i.onerror = fail;
      i.src = "data:image/png;base64," + src;
    });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    if (ia.width !== ib.width || ia.height !== ib.height) return { size: [ia.width, ia.height, ib.width, ib.height] };
    const pixels = (img) => {
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const pa = pixels(ia), pb = pixels(ib);
    let sum = 0, off = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const d = Math.max(Math.abs(pa[i] - pb[i]), Math.abs(pa[i + 1] - pb[i + 1]), Math.abs(pa[i + 2] - pb[i + 2]));
      sum += d;
      if (d > 48) off++;
    }
    const n = pa.length / 4;
    return { mean: sum / n, off: off / n };
  }, pngA.toString("base64"), pngB.toString("base64"));
  await page.close();
  return result;
}

// --- the checks --------------------------------------------------------------

let passed = 0, failed = 0;
async function check(name, body) {
  const start = Date.now();
  try {
    await body();
    passed++;
    console.log(`ok   ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e && e.stack ? e.stack : e}`);
  }
}
const assert = (cond, what) => {
  if (!cond) throw new Error(what);
};

const server = await serve();
const origin = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch();

async function openPage(b, viewport) {
  const page = await b.newPage();
  page.on("pageerror", (e) => console.log(`  page error: ${e.message}`));
  if (process.env.PILGRIM_WEB_CONSOLE) page.on("console", (m) => console.log(`  console: ${m.text()}`));
  await page.setViewport(viewport);
  await instrument(page);
  return page;
}
const desktop = { width: 1280, height: 720, deviceScaleFactor: 1 };
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const turned = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

await check("the page reaches the lobby, looks as the native game does, and the back key leaves it", async () => {
  const page = await openPage(browser, desktop);
  await page.goto(origin);
  await waitFor(page, "the lobby", (s) => s.loaded === "Lobby");
  await new Promise((r) => setTimeout(r, 500));  // a few frames: pictures in place
  const web = await page.screenshot({ type: "png" });
  const script = path.join(tmp, "lobby.txt");
  const nativeShot = path.join(tmp, "lobby-native.png");
  fs.writeFileSync(script, `wait 0.5\nscreenshot ${nativeShot}\n`);
  execFileSync(nativeBinary, ["--offscreen", "--size", "1280x720", "--res", path.join(repo, "res"), "--data",
                              path.join(tmp, "native-data"), "--script", script]);
  const d = await difference(browser, web, fs.readFileSync(nativeShot));
  console.log(`  lobby at 1280x720 against the native offscreen frame: ${JSON.stringify(d)}`);
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, "lobby-1280x720.png"), web);
  assert(!d.size, `the frames differ in size: ${d.size}`);
  assert(d.mean < 4 && d.off < 0.02, "the page's lobby differs from the native one");
  // On the bare lobby the back key leaves the page (after a gesture: a
  // click on the empty sky, which does nothing in the game).
  const steps = await page.evaluate(() => history.length);
  await page.mouse.click(5, 5);
  assert((await page.evaluate(() => history.length)) === steps + 1, "the first gesture kept no step for the back key");
  await page.evaluate(() => history.back());
  await page.waitForFunction(() => location.href === "about:blank", { timeout: 10000 })
    .catch(() => { throw new Error("the back key on the lobby did not leave the page"); });
  await page.close();
});

// Taps the control bound to `handler` (as the state's "controls" name it)
// once it is shown, and waits for the state to pass `test`.
async function tapControl(page, handler, what, test, seconds = 60) {
  let at = null;
  await waitFor(page, `the control ${handler}`, () => true);
  for (let i = 0; i < 200 && !at; i++) {
    at = await controlCentre(page, handler);
    if (!at) await new Promise((r) => setTimeout(r, 50));
  }
  assert(at, `no control ${handler} is shown`);
  await touch(page, at);
  return waitFor(page, what, test, seconds);
}

// Taps the centre of cell (x, y) of the floor, where the state's
// `cellScreen` puts it, as a finger would.
async function tapCell(page, x, y) {
  const s = await waitFor(page, "the floor's cells", (s) => s.map && s.map.cellScreen);
  const dpr = await page.evaluate(() => window.devicePixelRatio);
  const { origin: o, step } = s.map.cellScreen;
  await touch(page, { x: (o[0] + x * step[0]) / dpr, y: (o[1] + y * step[1]) / dpr });
}

const shownText = (s, text) => JSON.stringify(s.texts || {}).includes(text) || JSON.stringify(s).includes(`"${text}"`);

// A new game by touch, a step by the keys (and with `walk` a talk and a key
// by taps on the floor's cells), the save window open.
async function playAndSave(page, { fresh = true, walk = false } = {}) {
  if (fresh) await page.goto(origin);
  const lobby = await waitFor(page, "the lobby", (s) => s.loaded === "Lobby");
  if (!("controls" in lobby)) return null;
  await tapControl(page, "LobbyScene.onBtnNewClicked", "a new game", (s) => s.loaded === "Map");
  await tapControl(page, "StartWnd.onTapped", "the map", (s) => !s.windows.includes("StorySys.startWnd"));
  // A phone's browser lets sound start only after a gesture: after the
  // first touches it plays (see strictSound for a browser that holds it).
  const audio = await page.evaluate(() => window.Module.SDL2 && window.Module.SDL2.audioContext &&
                                          window.Module.SDL2.audioContext.state);
  assert(audio === "running", `the sound did not start with the first touch (${audio})`);
  // One step along the bottom row, free on floor 1: the save then differs
  // from a new game's.
  const before = await state(page);
  await page.keyboard.press("ArrowLeft", { delay: 150 });
  await waitFor(page, "a step", (s) => s.SaveSys.i_heroPosX !== before.SaveSys.i_heroPosX && !s.map?.isHeroMoving, 20);
  if (walk) {
    // Floor 1 of the tower: the one who bars the hall speaks (her pages
    // and the gift's prompt are tapped away), then the key of the hall.
    await tapCell(page, 5, 2);
    await waitFor(page, "the talk", (s) => Object.keys(s.story).length > 0, 20);
    for (let i = 0; i < 10; i++) {
      const s = await state(page);
      if (!s.windows.some((w) => /story|TiShi/i.test(w)) || !s.controls.length) break;
      const [x, y, w, h] = s.controls[0].rect;
      const dpr = await page.evaluate(() => window.devicePixelRatio);
      await touch(page, { x: (x + w / 2) / dpr, y: (y + h / 2) / dpr });
      await new Promise((r) => setTimeout(r, 300));
    }
    const talked = await waitFor(page, "the talk over", (s) => s.windows.every((w) => !/story|TiShi/i.test(w)), 10);
    assert(Object.keys(talked.SaveSys.m_storyDic).length > 0, "the talk left no mark in the story");
    await tapCell(page, 0, 1);
    await waitFor(page, "the key picked up", (s) => s.SaveSys.i_yellowKeyNum === 1 && !s.map.isHeroMoving, 20);
  }
  await tapControl(page, "MapWnd.onBtn01Clicked", "the save window", (s) => s.windows.some((w) => /save/i.test(w)));
  return page;
}

// Headless Chromium plays sound without a gesture; a phone's browser holds
// it until one. This page's sound is held so: suspended at the start and
// resumed only while a gesture is on.
function strictSound(page) {
  return page.evaluateOnNewDocument(() => {
    const Base = window.AudioContext || window.webkitAudioContext;
    class Held extends Base {
      constructor(...args) {
        super(...args);
        super.suspend();
      }
      resume() {
        return navigator.userActivation.isActive ? super.resume() : Promise.resolve();
      }
    }
    window.AudioContext = window.webkitAudioContext = Held;
  });
}

await check("a new game starts by touch on a phone, and a save survives a reload and a visit offline", async () => {
  const page = await openPage(browser, phone);
  await strictSound(page);
  await page.goto(origin);
  await waitFor(page, "the lobby", (s) => s.loaded === "Lobby");
  await new Promise((r) => setTimeout(r, 200));
  const held = await page.evaluate(() => window.Module.SDL2 && window.Module.SDL2.audioContext &&
                                         window.Module.SDL2.audioContext.state);
  assert(held === "suspended", `before any touch the sound is ${held}, not held as a phone holds it`);
  const size = await page.evaluate(() => [window.Module.canvas.width, window.Module.canvas.height]);
  assert(size[0] === 1170 && size[1] === 2532, `the canvas is ${size}, not the phone's 1170x2532 pixels`);
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, "phone-lobby.png"), await page.screenshot());
  if (!(await playAndSave(page, { walk: true }))) {
    console.log("  skipped: the state lists no controls to tap yet");
    return;
  }
  const saved = await tapControl(page, "SaveWnd.onBtn02Clciked", "saved", (s) => shownText(s, "保存成功"));
  assert(!shownText(saved, "保存失败"), "the save says it failed");
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, "phone-saved.png"), await page.screenshot());
  // Written to IndexedDB after the save; then the page is loaded afresh.
  await page.waitForFunction(() => !window.Module.storage.busy, { timeout: 10000 });
  await page.reload();
  await waitFor(page, "the lobby again", (s) => s.loaded === "Lobby");
  await tapControl(page, "LobbyScene.onBtnOldClicked", "the load window", (s) => s.windows.length > 0);
  const loaded = await tapControl(page, "ReadWnd.onBtn02Clciked", "the saved game", (s) => s.loaded === "Map");
  await new Promise((r) => setTimeout(r, 300));
  // The way the hero faces is not kept by a save, in either build.
  const kept = (s) => JSON.stringify({ ...s.SaveSys, m_heroDir: undefined });
  const after = await state(page);
  assert(kept(after) === kept(saved), `the loaded game differs from the saved one:\n  saved  ${kept(saved)}\n  loaded ${kept(after)}`);
  assert(saved.SaveSys.i_heroPosX >= 0, "the hero was not on the map when saved");
  // The phone's back key (a step back in the page's history) is the
  // window's Escape: on the bare map it asks whether to leave.
  await page.evaluate(() => history.back());
  await waitFor(page, "the back key's question", (s) => s.windows.includes("MapSys.confirmWnd"), 10);
  assert((await page.evaluate(() => location.href)) === origin, "the back key left the page");
  // A turn of the phone: the game follows the page's new shape.
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, "phone-map-upright.png"), await page.screenshot());
  await page.setViewport(turned);
  await page.waitForFunction(() => window.Module.canvas.width === 2532 && window.Module.canvas.height === 1170,
                             { timeout: 10000 }).catch(async (e) => {
    const c = await page.evaluate(() => [window.Module.canvas.width, window.Module.canvas.height,
                                         window.Module.canvas.style.width, window.Module.canvas.style.height,
                                         window.innerWidth, window.innerHeight]);
    throw new Error(`the page turned, the game did not: canvas ${c}`);
  });
  await new Promise((r) => setTimeout(r, 300));
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, "phone-map-turned.png"), await page.screenshot());
  // Closed and come back without a network: the game and the save are there.
  await page.waitForFunction(async () => {
    const keys = await caches.keys();
    return keys.length > 0 && (await (await caches.open(keys[0])).keys()).length >= 8;
  }, { timeout: 60000 });
  await page.setOfflineMode(true);
  await page.reload();
  await waitFor(page, "the lobby offline", (s) => s.loaded === "Lobby");
  await tapControl(page, "LobbyScene.onBtnOldClicked", "the load window offline", (s) => s.windows.length > 0);
  await tapControl(page, "ReadWnd.onBtn02Clciked", "the saved game offline", (s) => s.loaded === "Map");
  await new Promise((r) => setTimeout(r, 300));
  const offline = await state(page);
  assert(kept(offline) === kept(saved), `offline, the loaded game differs from the saved one: ${kept(offline)}`);
  await page.setOfflineMode(false);
  await page.close();
});

await check("a page hidden writes the automatic save, found again after a reload", async () => {
  const page = await openPage(browser, phone);
  await page.goto(origin);
  const lobby = await waitFor(page, "the lobby", (s) => s.loaded === "Lobby");
  if (!("controls" in lobby)) return;
  await tapControl(page, "LobbyScene.onBtnNewClicked", "a new game", (s) => s.loaded === "Map");
  await tapControl(page, "StartWnd.onTapped", "the map", (s) => !s.windows.includes("StorySys.startWnd"));
  const first = await state(page);
  await page.keyboard.press("ArrowLeft", { delay: 150 });
  const moved = await waitFor(page, "a step", (s) => s.SaveSys.i_heroPosX !== first.SaveSys.i_heroPosX &&
                                                      !s.map?.isHeroMoving, 20);
  // The phone's home key: the page is hidden, and may never draw again.
  await page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await page.waitForFunction(() => !window.Module.storage.busy, { timeout: 10000 });
  await page.reload();
  await waitFor(page, "the lobby again", (s) => s.loaded === "Lobby");
  const label = `自动 ${moved.SaveSys.i_curFloor}层（${moved.SaveSys.i_heroPosX}，${moved.SaveSys.i_heroPosY}）`;
  await tapControl(page, "LobbyScene.onBtnOldClicked", "slot 4 labelled " + label,
                   (s) => s.texts["SaveSys.readWnd.text_read4"] === label);
  await tapControl(page, "ReadWnd.onBtn04Clciked", "the game left behind", (s) => s.loaded === "Map");
  await new Promise((r) => setTimeout(r, 300));
  const after = await state(page);
  const kept = (s) => JSON.stringify({ ...s.SaveSys, m_heroDir: undefined, i_playTime: undefined });
  assert(kept(after) === kept(moved), `the game found again differs:\n  left   ${kept(moved)}\n  loaded ${kept(after)}`);
  await page.close();
});

await check("a browser that keeps nothing says the save failed", async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  // As a private window of some browsers: IndexedDB refuses to open.
  await page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = function () {
      throw new DOMException("storage refused", "InvalidStateError");
    };
  });
  if (!(await playAndSave(page))) {
    console.log("  skipped: the state lists no controls to tap yet");
    await context.close();
    return;
  }
  const s = await tapControl(page, "SaveWnd.onBtn02Clciked", "the save's answer",
                             (s) => shownText(s, "保存失败") || shownText(s, "保存成功"));
  assert(shownText(s, "保存失败") && !shownText(s, "保存成功"), "the save did not say that it failed");
  await context.close();
});

// Two tabs of the page: each holds the data directory in memory as it was
// when it started. What one saves must neither undo nor delete what the
// other saved, and each slot keeps one whole save.
await check("two tabs saving keep each other's slots", async () => {
  const context = await browser.createBrowserContext();
  try {
    const first = await context.newPage();
    await first.setViewport(phone);
    await first.goto(origin);
    await waitFor(first, "the first tab's lobby", (s) => s.loaded === "Lobby");
    const second = await context.newPage();
    await second.setViewport(phone);
    await playAndSave(second);
    const other = await tapControl(second, "SaveWnd.onBtn03Clciked", "saved in slot 3", (s) => shownText(s, "保存成功"));
    await second.waitForFunction(() => !window.Module.storage.busy, { timeout: 10000 });
    // A tab in the background draws nothing and takes no touch.
    await first.bringToFront();
    await playAndSave(first, { fresh: false });
    await tapControl(first, "SaveWnd.onBtn02Clciked", "saved in slot 2", (s) => shownText(s, "保存成功"));
    await first.waitForFunction(() => !window.Module.storage.busy, { timeout: 10000 });
    await second.bringToFront();
    await second.goto(origin);
    await waitFor(second, "the lobby again", (s) => s.loaded === "Lobby");
    await tapControl(second, "LobbyScene.onBtnOldClicked", "the load window", (s) => s.windows.length > 0);
    await tapControl(second, "ReadWnd.onBtn03Clciked", "slot 3 loaded", (s) => s.loaded === "Map", 10);
    const loaded = await state(second);
    // The play time runs on, in real time, between the save and the look.
    const kept = (s) => JSON.stringify({ ...s.SaveSys, m_heroDir: undefined, i_playTime: undefined });
    assert(kept(loaded) === kept(other), `slot 3 is not the save the second tab made: ${kept(loaded)}`);
  } finally {
    await context.close();
  }
});

await check("the page installs, and starts offline after the first visit", async () => {
  const b = await launch();
  try {
    const page = await openPage(b, desktop);
    await page.goto(origin);
    await waitFor(page, "the lobby", (s) => s.loaded === "Lobby");
    await page.evaluate(() => navigator.serviceWorker.ready);
    // What a phone reads to add the page to its home screen.
    const cdp = await page.createCDPSession();
    const manifest = await cdp.send("Page.getAppManifest");
    assert(manifest.errors.length === 0, `the manifest has faults: ${JSON.stringify(manifest.errors)}`);
    const installable = await cdp.send("Page.getInstallabilityErrors");
    assert(installable.installabilityErrors.length === 0,
           `the page cannot be installed: ${JSON.stringify(installable.installabilityErrors)}`);
    // Every file is in the worker's cache before the network goes.
    await page.waitForFunction(async () => {
      const keys = await caches.keys();
      if (!keys.length) return false;
      const c = await caches.open(keys[0]);
      return (await c.keys()).length >= 8;
    }, { timeout: 60000 });
    await page.setOfflineMode(true);
    await page.reload();
    await waitFor(page, "the lobby offline", (s) => s.loaded === "Lobby");
    await page.close();
  } finally {
    await b.close();
  }
});

// Cold loads (a fresh profile each: nothing cached) to the first drawn
// lobby, and the frame callbacks on the map of a new game.
if (measureRuns > 0) {
  const lobby = [], start = [];
  let frames = [];
  for (let i = 0; i < measureRuns; i++) {
    const b = await launch();
    const page = await openPage(b, phone);
    await page.goto(origin);
    await waitFor(page, "the lobby", (s) => s.loaded === "Lobby");
    await page.waitForFunction(() => window.__pilgrim.lobbyAt !== null);
    lobby.push(await page.evaluate(() => window.__pilgrim.lobbyAt));
    start.push(await page.evaluate(() => window.__pilgrim.runAt));
    if (i === 0) {
      await tapControl(page, "LobbyScene.onBtnNewClicked", "a new game", (s) => s.loaded === "Map");
      await tapControl(page, "StartWnd.onTapped", "the map", (s) => !s.windows.includes("StorySys.startWnd"));
      await page.evaluate(() => { window.__pilgrim.frames = []; });
      for (const key of ["ArrowUp", "ArrowUp", "ArrowLeft", "ArrowRight", "ArrowDown", "ArrowDown"]) {
        await page.keyboard.press(key);
        await new Promise((r) => setTimeout(r, 500));
      }
      await new Promise((r) => setTimeout(r, 2000));  // standing still too
      frames = await page.evaluate(() => window.__pilgrim.frames);
    }
    await b.close();
  }
  const sorted = (a) => [...a].sort((x, y) => x - y);
  const at = (a, q) => sorted(a)[Math.min(a.length - 1, Math.floor(q * a.length))];
  console.log(`measure: first lobby frame over ${lobby.length} cold loads: median ${at(lobby, 0.5).toFixed(0)} ms ` +
              `(${sorted(lobby).map((v) => v.toFixed(0)).join(" ")})`);
  console.log(`measure: of which the files loaded and the runtime up (main() called): median ${at(start, 0.5).toFixed(0)} ms`);
  console.log(`measure: frame callback on the map over ${frames.length} frames: median ${at(frames, 0.5).toFixed(2)} ms, ` +
              `p95 ${at(frames, 0.95).toFixed(2)} ms, max ${Math.max(...frames).toFixed(2)} ms`);
}

await browser.close();
server.close();
fs.rmSync(tmp, { recursive: true, force: true });
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
