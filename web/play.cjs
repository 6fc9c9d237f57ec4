// Plays the browser build in headless Chromium as a person would: taps, keys and looks.
// Run by web/test, which serves the build and passes where through the environment.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');

const url = process.env.ORBIVALE_URL;
const webDir = process.env.ORBIVALE_WEB_DIR;
const shots = process.env.ORBIVALE_SHOTS;
const W = 540;
const H = 960;
let failures = 0;

function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

// Where the game's 540x960 picture lies on the page: the canvas fills the screen's safe area
// and the game letterboxes its picture inside it, so the box is read, not assumed.
async function pictureBox(page) {
  const box = await page.locator('#canvas').boundingBox();
  const scale = Math.min(box.width / W, box.height / H);
  return {
    x: box.x + (box.width - W * scale) / 2, y: box.y + (box.height - H * scale) / 2,
    width: W * scale, height: H * scale, scale, canvas: box,
  };
}

// A point of the 540x960 picture (y measured from the bottom, as the scenes place things)
// in page pixels.
async function pagePoint(page, x, y) {
  const box = await pictureBox(page);
  return [box.x + (x / W) * box.width, box.y + (1 - y / H) * box.height];
}

async function tap(page, x, y) {
  const [px, py] = await pagePoint(page, x, y);
  await page.mouse.move(px, py);
  await page.mouse.down();
  await page.waitForTimeout(60);
  await page.mouse.up();
}

async function state(page) {
  return page.evaluate(() => (window.Module && Module.orbivaleState) || null);
}

async function waitFor(page, what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < until) {
    last = await state(page);
    if (last && test(last)) return last;
    await page.waitForTimeout(100);
  }
  check(false, `${what} (last state ${JSON.stringify(last)})`);
  return null;
}

// Counts the screenshot's pixels of each colour family inside the maze's band of the canvas
// (canvas y from 160 to 760, measured from the bottom), so neither the score line, the lives
// nor the "READY!" text count; the PNG is decoded in the page itself.
async function colourCounts(page, file) {
  const png = await page.screenshot({ path: file });
  const [, top] = await pagePoint(page, 0, 760);
  const [, bottom] = await pagePoint(page, 0, 160);
  return page.evaluate(async ([b64, top, bottom]) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const y0 = Math.max(0, Math.round(top));
    const y1 = Math.min(c.height, Math.round(bottom));
    const d = g.getImageData(0, y0, c.width, y1 - y0).data;
    const n = { edgeWall: 0, wall: 0, hero: 0, red: 0, pink: 0, cyan: 0, orange: 0, lit: 0 };
    for (let i = 0; i < d.length; i += 4) {
      const r = d[i], gr = d[i + 1], b = d[i + 2];
      if (r + gr + b > 90) n.lit++;
      // The maze's blue outline (about #2E6BFF to #58A8FF).
      if (b > 200 && r < 110 && gr > 80 && gr < 190) {
        n.wall++;
        // The maze's outer wall runs down both sides, where no button of a menu reaches.
        const x = (i / 4) % c.width;
        if (x < 0.075 * c.width || x > 0.925 * c.width) n.edgeWall++;
      }
      // The hero's warm yellow body: bright red and green, little blue.
      if (r > 220 && gr > 170 && gr < 235 && b < 110) n.hero++;
      // The four ghosts (#FF5A6A, #FF70C0, #40FFC8, #FFA640), each by its own hue.
      if (r > 210 && gr < 110 && b > 60 && b < 130) n.red++;
      if (r > 210 && gr > 110 && gr < 170 && b > 180) n.pink++;
      if (r < 110 && gr > 190 && b > 150) n.cyan++;
      if (r > 220 && gr > 130 && gr < 190 && b < 100) n.orange++;
    }
    return n;
  }, [png.toString('base64'), top, bottom]);
}

// What a screen reader finds: a live region that says the page shown, and the page's buttons
// mirrored as page buttons that can take the focus and press the game's own: OPTIONS opens the
// options page, its BACK brings the home page back.
async function screenReader(page) {
  const said = () => page.evaluate(() => ({
    live: document.getElementById('announce').textContent,
    role: document.getElementById('announce').getAttribute('role'),
    polite: document.getElementById('announce').getAttribute('aria-live'),
    buttons: [...document.querySelectorAll('#mirror button')].map((b) => b.textContent),
  }));
  const home = await said();
  check(home.role === 'status' && home.polite === 'polite' && home.live === 'Home',
    `the live region says the home page (${JSON.stringify(home.live)})`);
  check(['PLAY', 'OPTIONS', 'SHARE'].every((b) => home.buttons.includes(b)),
    `the home page's buttons are mirrored (${home.buttons.join(', ')})`);
  const pressMirrored = (label) => page.evaluate((label) => {
    const b = [...document.querySelectorAll('#mirror button')].find((x) => x.textContent === label);
    if (!b) return false;
    b.focus();
    const focused = document.activeElement === b;
    b.click();
    return focused;
  }, label);
  check(await pressMirrored('OPTIONS'), 'a mirrored button takes the focus');
  await page.waitForTimeout(400);
  const options = await said();
  check(options.live === 'Options' && options.buttons.includes('BACK'),
    `the mirrored OPTIONS opens the options page (${options.live}: ${options.buttons.join(', ')})`);
  await pressMirrored('BACK');
  await page.waitForTimeout(400);
  const back = await said();
  check(back.live === 'Home', `the mirrored BACK brings the home page back (${back.live})`);
  await page.evaluate(() => document.getElementById('canvas').focus());
}

// What makes the page an app a phone can install: the browser's own verdict, the manifest,
// icons that are pictures of the sizes named, a favicon, and a service worker in control.
// The controls page in the browser: a key pressed for a place arrives as the same key, by the
// same name, as on the desktop (the browser's keys go through SDL too); Escape leaves a capture
// without leaving the page, and RESET brings the defaults back.
async function remap(page) {
  const mirrored = () => page.evaluate(() => [...document.querySelectorAll('#mirror button')].map((b) => b.textContent));
  const press = async (label) => {
    const found = await page.evaluate((label) => {
      const b = [...document.querySelectorAll('#mirror button')].find((x) => x.textContent == label);
      if (b) b.click();
      return !!b;
    }, label);
    await page.waitForTimeout(400);
    return found;
  };
  const canvasKey = async (key) => {
    await page.evaluate(() => document.getElementById('canvas').focus());
    await page.keyboard.press(key);
    await page.waitForTimeout(400);
  };
  check(await press('OPTIONS') && await press('CONTROLS'), 'OPTIONS, then CONTROLS open the controls page');
  const shown = await mirrored();
  check(shown.includes('up key 1: UP') && shown.includes('press key 1: SPACE') && shown.includes('pause pad: START'),
    `the controls page shows each place's key by name (${shown.slice(0, 6).join(', ')})`);
  await press('up key 1: UP');
  await canvasKey('KeyI');
  check((await mirrored()).includes('up key 1: I'), 'a key pressed for a place is given to it by name');
  await page.screenshot({ path: path.join(shots, '6-controls-given.png') });
  await press('down key 1: DOWN');
  await canvasKey('Escape');
  const left = await mirrored();
  check(left.includes('down key 1: DOWN') && left.includes('RESET'),
    'Escape leaves a capture as it was and the page stays');
  await press('RESET');
  check((await mirrored()).includes('up key 1: UP'), 'RESET brings the defaults back');
  await canvasKey('Escape');
  await canvasKey('Escape');
  check((await page.evaluate(() => document.getElementById('announce').textContent)) === 'Home',
    'Escape leaves the controls page, then the options page');
}

async function installable(page) {
  const cdp = await page.context().newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0,
    `the browser finds the page installable (${JSON.stringify(installabilityErrors)})`);
  const found = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const manifest = await (await fetch(link.href)).json();
    const icons = [];
    for (const icon of manifest.icons) {
      const img = new Image();
      img.src = new URL(icon.src, link.href).href;
      await img.decode().catch(() => {});
      icons.push({ sizes: icon.sizes, purpose: icon.purpose, got: `${img.naturalWidth}x${img.naturalHeight}` });
    }
    const favicon = new Image();
    favicon.src = document.querySelector('link[rel=icon]').href;
    await favicon.decode().catch(() => {});
    const reg = await navigator.serviceWorker.ready;
    return { manifest, icons, favicon: favicon.naturalWidth, worker: !!reg.active,
      controlled: !!navigator.serviceWorker.controller };
  });
  const m = found.manifest;
  check(m.name === 'Orbivale' && m.orientation === 'portrait' && m.theme_color && m.background_color &&
    m.start_url && ['fullscreen', 'standalone'].includes(m.display),
  `the manifest names the game, portrait, its colours and how it opens (${m.display})`);
  check(found.icons.every((i) => i.sizes === i.got) && ['192x192', '512x512'].every((s) => found.icons.some((i) => i.sizes === s && /maskable/.test(i.purpose))) &&
    found.icons.some((i) => i.purpose === 'any'),
  `the manifest's icons are drawn at the sizes it names (${found.icons.map((i) => `${i.sizes} ${i.purpose}: ${i.got}`).join(', ')})`);
  check(found.favicon === 32, `the favicon is the game's icon (${found.favicon} px)`);
  check(found.worker && found.controlled, 'a service worker is active and in control of the page');
}

// A gamepad of the browser's standard layout, as the Gamepad API reports one: d-pad down and
// A on the home page and on the mode page start a level, the d-pad steers, Start pauses.
async function gamepad(page) {
  await page.evaluate(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    const pad = { id: 'Virtual pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
      axes: [0, 0, 0, 0], buttons, timestamp: performance.now() };
    window.orbivalePad = pad;
    navigator.getGamepads = () => [pad, null, null, null];
    const e = new Event('gamepadconnected');
    e.gamepad = pad;
    window.dispatchEvent(e);
  });
  const press = async (button) => {
    for (const down of [true, false]) {
      await page.evaluate(([button, down]) => {
        const pad = window.orbivalePad;
        pad.buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
        pad.timestamp = performance.now();
      }, [button, down]);
      await page.waitForTimeout(150);
    }
  };
  const [A, START, DOWN] = [0, 9, 13];
  await page.waitForTimeout(300);
  await press(DOWN);  // the focus shows on PLAY
  await press(A);
  await press(DOWN);  // and on ENDLESS, the mode page's first
  await press(A);
  const level = await waitFor(page, 'the gamepad starts a level', (s) => s.scene === 'Level1', 10);
  check(level !== null, 'in the browser a gamepad\'s d-pad and A press PLAY and ENDLESS');
  await waitFor(page, 'the level comes into play', (s) => s.inPlay, 10);
  await press(START);
  const paused = await waitFor(page, 'Start pauses', (s) => s.paused, 5);
  await press(START);
  const resumed = await waitFor(page, 'Start resumes', (s) => !s.paused && s.inPlay, 5);
  check(paused !== null && resumed !== null, 'in the browser the gamepad\'s Start pauses and resumes');
}

// One finger, through the browser's own touch events as a phone sends them.
async function swipe(cdp, from, to, steps = 6) {
  const point = ([x, y]) => [{ x, y, id: 1, radiusX: 8, radiusY: 8, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove', touchPoints: point([from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t]),
    });
    await new Promise((r) => setTimeout(r, 16));
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function touchTap(cdp, at) {
  await swipe(cdp, at, at, 1);
}

// Counts, inside `rect` of a page screenshot, the lit pixels, the maze's blue, the hero's
// yellow and the dark blue of the night sky (against the old plain black bars).
async function regionCounts(page, file, rects) {
  const png = await page.screenshot({ path: file });
  return page.evaluate(async ([b64, rects]) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const k = img.width / window.innerWidth;
    return rects.map((r) => {
      const x0 = Math.max(0, Math.floor(r.x * k)), y0 = Math.max(0, Math.floor(r.y * k));
      const w = Math.max(1, Math.min(c.width - x0, Math.floor(r.width * k)));
      const h = Math.max(1, Math.min(c.height - y0, Math.floor(r.height * k)));
      const d = g.getImageData(x0, y0, w, h).data;
      const n = { pixels: w * h, wall: 0, hero: 0, sky: 0, black: 0 };
      for (let i = 0; i < d.length; i += 4) {
        const red = d[i], gr = d[i + 1], b = d[i + 2];
        if (b > 200 && red < 110 && gr > 80 && gr < 190) n.wall++;
        if (red > 220 && gr > 170 && gr < 235 && b < 110) n.hero++;
        if (b > red + 12 && b > gr + 8 && b > 24 && b < 120) n.sky++;
        if (red + gr + b < 30) n.black++;
      }
      return n;
    });
  }, [png.toString('base64'), rects]);
}

// The phone: 390x844 CSS pixels at 3 device pixels each, touch only, a fresh profile.
async function phone(args) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args,
    ignoreDefaultArgs: ['--enable-automation'] });
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(`[phone ${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => logs.push(`[phone pageerror] ${e.message}`));
  const cdp = await context.newCDPSession(page);
  const phonePoint = async (x, y) => pagePoint(page, x, y);
  try {
    // A slow line, so the loading screen is there to be seen.
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 40, downloadThroughput: 300 * 1024, uploadThroughput: 300 * 1024 });
    await page.goto(url);
    const loadingShown = await page.waitForFunction(() => {
      const fill = document.getElementById('fill');
      const w = parseFloat(fill.style.width) || 0;
      return document.getElementById('loading').style.display !== 'none' && w > 20 && w < 95 ? w : false;
    }, null, { timeout: 60000, polling: 50 }).then((h) => h.jsonValue(), () => 0);
    await page.screenshot({ path: path.join(shots, 'phone-loading.png') });
    const title = await page.evaluate(() => {
      const h = document.querySelector('#loading h1');
      const r = h.getBoundingClientRect();
      return { text: h.textContent, visible: r.width > 100 && r.height > 20 };
    });
    check(loadingShown > 0 && title.text === 'ORBIVALE' && title.visible,
      `a loading screen with the title and a progress bar shows while the game downloads (bar at ${Math.round(loadingShown)} %)`);
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    const home = await waitFor(page, 'the phone shows the home scene', (s) => s.scene === 'GameMenu' && s.frames > 5 && s.shown >= 1, 90);
    check(home !== null, 'the phone shows the home scene, the loading screen gone');
    const loaderGone = await page.evaluate(() => document.getElementById('loading').style.display === 'none');
    check(loaderGone, 'the loading screen is gone once the game draws');

    // A long press selects nothing and the page neither scrolls nor zooms.
    const still = await page.evaluate(() => {
      const cs = getComputedStyle(document.body);
      return { touch: cs.touchAction, select: cs.userSelect || cs.webkitUserSelect,
        scroll: document.scrollingElement.scrollHeight <= window.innerHeight + 1,
        zoom: /user-scalable=no/.test(document.querySelector('meta[name=viewport]').content) };
    });
    check(still.touch === 'none' && still.select === 'none' && still.scroll && still.zoom,
      `no scrolling, zooming or selecting on the page (${JSON.stringify(still)})`);

    await touchTap(cdp, await phonePoint(270, 520));  // PLAY
    await page.waitForTimeout(500);
    await touchTap(cdp, await phonePoint(270, 490));  // ENDLESS
    const level = await waitFor(page, 'a tap on ENDLESS starts a level on the phone', (s) => s.scene === 'Level1', 20);
    check(level !== null, 'taps on PLAY and ENDLESS start Level1 on the phone');
    await waitFor(page, 'the level comes into play', (s) => s.inPlay, 10);
    await page.waitForTimeout(2500);  // READY

    // Swipes that start in the starfield bar above the maze, off the game's picture.
    const pic = await pictureBox(page);
    check(pic.y > 40, `the phone's picture is letterboxed with bars above and below (${Math.round(pic.y)} CSS px each)`);
    const barY = pic.y / 2;
    const ways = [[-1, 0], [0, -1], [1, 0], [0, 1]];
    let scored = null;
    for (let i = 0; i < 60 && !scored; i++) {
      const [dx, dy] = ways[i % 4];
      await swipe(cdp, [195, barY], [195 + dx * 70, barY + dy * 30]);
      await page.waitForTimeout(350);
      const s = await state(page);
      if (s && s.score > 0) scored = s;
    }
    check(scored !== null, `touch swipes in the bar above the maze steer the hero into a score (${JSON.stringify(scored)})`);
    const portrait = await regionCounts(page, path.join(shots, 'phone-portrait.png'), [
      { x: 0, y: 0, width: 390, height: pic.y }, pic]);
    check(portrait[0].sky > 0.6 * portrait[0].pixels,
      `the bar above the picture is the starfield's night sky (${portrait[0].sky} of ${portrait[0].pixels} pixels)`);
    check(portrait[1].wall > 2000 && portrait[1].hero > 100, `the maze and the hero drawn on the phone (${JSON.stringify(portrait[1])})`);

    // The pause button is drawn 56 of 540 picture pixels wide, about 40 CSS pixels here; a
    // fingertip 21 CSS pixels left of its centre, off the drawing, still pauses.
    const [px, py] = await phonePoint(500, 70);
    await touchTap(cdp, [px - 21, py]);
    const paused = await waitFor(page, 'a tap beside the small pause button pauses', (s) => s.paused, 5);
    check(paused !== null, `the pause button takes taps 44 CSS pixels across (drawn ${Math.round(56 * pic.scale)})`);
    // The canvas keeps what it drew, and each frame of play drew only what changed over it:
    // what that left on screen is what a frame drawn whole shows (a resize draws one), with no
    // trace of where the hero and the ghosts were. Each look is kept under a name and compared
    // with another; a frame is taken as it stands once two looks a moment apart are the same
    // (the pause page's panel comes in over a moment).
    const look = (name, against) => page.evaluate(([name, against]) => {
      const c = Module.canvas;
      const copy = document.createElement('canvas');
      copy.width = c.width;
      copy.height = c.height;
      const g = copy.getContext('2d');
      g.drawImage(c, 0, 0);
      const now = g.getImageData(0, 0, c.width, c.height).data;
      const looks = window.orbivaleLooks || (window.orbivaleLooks = {});
      const seen = looks[against];
      looks[name] = now;
      if (!seen || seen.length !== now.length) return { differ: -1 };
      let differ = 0, left = c.width, right = -1, top = c.height, bottom = -1;
      for (let i = 0; i < now.length; i += 4) {
        if (Math.abs(seen[i] - now[i]) + Math.abs(seen[i + 1] - now[i + 1]) + Math.abs(seen[i + 2] - now[i + 2]) > 6) {
          const x = (i / 4) % c.width, y = Math.floor(i / 4 / c.width);
          differ++;
          left = Math.min(left, x);
          right = Math.max(right, x);
          top = Math.min(top, y);
          bottom = Math.max(bottom, y);
        }
      }
      return { differ, box: differ ? [left, top, right, bottom] : [] };
    }, [name, against]);
    const standing = async (name) => {
      await look(name, '');
      for (let i = 0; i < 20; i++) {
        await page.waitForTimeout(250);
        if ((await look(name, name)).differ === 0) return true;
      }
      return false;
    };
    const keptAttributes = await page.evaluate(() => Module.ctx && Module.ctx.getContextAttributes().preserveDrawingBuffer);
    const keptStands = await standing('kept');
    await page.setViewportSize({ width: 391, height: 844 });
    // The resize clears the canvas and the scene is held while its pictures are painted again:
    // the page shows the last frame meanwhile (or the new one), never a black screen.
    const dark = await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      let black = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] < 6) black++;
      return black / (d.length / 4);
    }, (await page.screenshot()).toString('base64'));
    check(dark < 0.2, `right after a resize the page shows a frame, not a black canvas (${Math.round(dark * 100)} % black)`);
    await page.waitForTimeout(400);
    // At the new size every picture is painted again (a slice a frame), the scene held (nothing
    // drawn) until those it shows at once are: the frame to compare is the one once all are.
    const shownBefore = (await state(page)).shown;
    await page.setViewportSize({ width: 390, height: 844 });
    await waitFor(page, 'the pictures are painted again after the resize',
      (s) => s.shown > shownBefore && !s.painting, 20);
    const wholeStands = await standing('whole');
    const redrawn = await look('whole', 'kept');
    check(keptAttributes === true && keptStands && wholeStands && redrawn.differ === 0,
      `the paused frame left by frames drawn in part is the frame drawn whole (${redrawn.differ} pixels differ ${JSON.stringify(redrawn.box)}; canvas kept: ${keptAttributes})`);
    await page.keyboard.press('Escape');
    await waitFor(page, 'Escape resumes', (s) => !s.paused && s.inPlay, 5);

    // A notched phone: the canvas keeps to the safe area, so the score line and the pause
    // button stay clear of the notch and the home bar; a swipe that starts on the strip under
    // the notch still steers.
    const insets = await cdp.send('Emulation.setSafeAreaInsetsOverride',
      { insets: { top: 47, topMax: 47, bottom: 34, bottomMax: 34, left: 0, leftMax: 0, right: 0, rightMax: 0 } })
      .then(() => true, (e) => { console.log(`     (no safe-area emulation in this browser: ${e.message})`); return false; });
    if (insets) {
      await page.waitForTimeout(600);
      const safe = await pictureBox(page);
      const [, pauseY] = await phonePoint(500, 70);
      const [, scoreY] = await phonePoint(90, 930);
      check(Math.abs(safe.canvas.y - 47) < 1 && Math.abs(safe.canvas.y + safe.canvas.height - (844 - 34)) < 1 &&
        scoreY > 47 && pauseY < 844 - 34,
      `on a notched phone the game keeps to the safe area (canvas from ${Math.round(safe.canvas.y)} to ${Math.round(safe.canvas.y + safe.canvas.height)} CSS px)`);
      const before = (await state(page)).score;
      let more = null;
      for (let i = 0; i < 60 && !more; i++) {
        const [dx, dy] = ways[i % 4];
        await swipe(cdp, [195, 20], [195 + dx * 70, 20 + dy * 20]);
        await page.waitForTimeout(350);
        const s = await state(page);
        if (s && s.score > before) more = s;
        if (s && !s.inPlay) break;
      }
      check(more !== null, `swipes that start under the notch, off the canvas, steer too (${before} before, ${more && more.score} after)`);
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} }).catch(() => {});
      await page.waitForTimeout(300);
    }

    // Rotated to landscape, the whole picture stays on screen, letterboxed by the starfield.
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForTimeout(800);
    const wide = await pictureBox(page);
    const landscape = await regionCounts(page, path.join(shots, 'phone-landscape.png'), [
      { x: 0, y: 0, width: wide.x, height: 390 }, wide,
      { x: wide.x, y: wide.y, width: wide.width, height: wide.height * 0.12 }]);
    const whole = wide.x >= 0 && wide.y >= -0.5 && wide.x + wide.width <= 844.5 && wide.y + wide.height <= 390.5;
    check(whole && Math.abs(wide.height - 390) < 1 && landscape[1].wall > 500,
      `in landscape the whole picture shows, ${Math.round(wide.width)}x${Math.round(wide.height)} CSS px, maze drawn (${landscape[1].wall} wall pixels)`);
    check(landscape[0].sky > 0.6 * landscape[0].pixels,
      `the side bars in landscape are the night sky (${landscape[0].sky} of ${landscape[0].pixels} pixels)`);
    const stillThere = await state(page);
    check(stillThere.scene === 'Level1', `play goes on through the rotation (${stillThere.scene})`);
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForTimeout(500);

    // The page hidden (another tab, the home button, the screen off) pauses the game and
    // stops the sound; shown again, the sound comes back and the pause page waits. The clips
    // are made a slice a frame after the pictures, so the sound is first waited for: the game
    // says when it has opened.
    const sound = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    const soundIs = async (want, seconds) => {
      const until = Date.now() + seconds * 1000;
      let now = await sound();
      while (now !== want && Date.now() < until) {
        await page.waitForTimeout(50);
        now = await sound();
      }
      return now;
    };
    await waitFor(page, 'the sound opens on the phone', (s) => s.sound, 60);
    const beforeHiding = await waitFor(page, 'in play before the page is hidden', (s) => s.inPlay && !s.paused, 5);
    const soundInPlay = await soundIs('running', 5);
    const setHidden = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const hiddenPause = await waitFor(page, 'hiding the page pauses', (s) => s.paused, 5);
    const soundHidden = await soundIs('suspended', 5);
    check(beforeHiding !== null && hiddenPause !== null && soundInPlay === 'running' && soundHidden === 'suspended',
      `the hidden page pauses the game and stops its sound (${soundInPlay} in play, ${soundHidden} hidden)`);
    await setHidden(false);
    const soundBack = await soundIs('running', 5);
    const back = await state(page);
    check(back.paused && soundBack === 'running', `shown again, the game waits on its pause page and the sound is back (${soundBack})`);
    await page.keyboard.press('Escape');

    // Offline: the service worker serves the game, which starts, plays and keeps the best.
    const high = (await state(page)).high;
    await page.waitForFunction(() => Module.orbivaleSaves > 0 && !Module.orbivaleSyncing, null, { timeout: 20000 }).catch(() => {});
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 }).catch(() => {});
    await context.setOffline(true);
    await page.reload();
    const offline = await waitFor(page, 'offline, the game starts from the cache', (s) => s.scene === 'GameMenu' && s.frames > 5 && s.shown >= 1, 60);
    check(offline !== null && offline.high >= high && high > 0,
      `offline after one visit the game starts, the high score still there (${high} before, ${offline && offline.high} offline)`);
    await touchTap(cdp, await phonePoint(270, 520));
    await page.waitForTimeout(500);
    await touchTap(cdp, await phonePoint(270, 490));
    const offLevel = await waitFor(page, 'offline, ENDLESS starts Level1', (s) => s.scene === 'Level1' && s.inPlay, 20);
    await page.waitForTimeout(2500);
    let offScore = null;
    for (let i = 0; i < 60 && offLevel && !offScore; i++) {
      const [dx, dy] = ways[i % 4];
      await swipe(cdp, [195, 422], [195 + dx * 70, 422 + dy * 70]);
      await page.waitForTimeout(350);
      const s = await state(page);
      if (s && s.score > 0) offScore = s;
    }
    check(offScore !== null, `offline, Level1 plays: swipes steer the hero into a score (${JSON.stringify(offScore)})`);
    await context.setOffline(false);
  } finally {
    if (failures || process.env.ORBIVALE_WEB_VERBOSE) console.log(logs.slice(-60).join('\n'));
    await browser.close();
  }
}

async function main() {
  fs.mkdirSync(shots, { recursive: true });
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run',
    // Headless pages are never focused, and the game pauses when its window loses focus.
    '--disable-renderer-backgrounding', '--disable-background-timer-throttling',
    // As a person's browser does: no sound before the first tap or key.
    '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(process.env.ORBIVALE_PROFILE, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args,
    viewport: { width: W, height: H },
    ignoreDefaultArgs: ['--enable-automation'],
  });
  const page = context.pages()[0] || (await context.newPage());
  const logs = [];
  page.on('console', (m) => logs.push(`[${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => logs.push(`[pageerror] ${e.message}`));

  try {
    const t0 = Date.now();
    await page.goto(url);
    const home = await waitFor(page, 'the home scene appears', (s) => s.scene === 'GameMenu' && s.frames > 5 && s.shown >= 1, 60);
    const firstFrameMs = await page.evaluate(() => Module.orbivaleFirstFrameMs);
    check(home !== null, `home scene shown (first frame ${Math.round(firstFrameMs)} ms after navigation, ${Date.now() - t0} ms until checked)`);
    check(home && home.high === 0, 'a fresh browser profile starts with no high score');
    await page.waitForTimeout(500);
    const menu = await colourCounts(page, path.join(shots, '1-home.png'));
    check(menu.lit > 5000, `the home scene draws something (${menu.lit} lit pixels in the middle band)`);

    await screenReader(page);

    const audio = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    // The clips are made a slice a frame after the pictures; the game says when the sound opened.
    await waitFor(page, 'the sound opens', (s) => s.sound, 60);
    const soundBefore = await audio();
    await tap(page, 270, 520);  // PLAY: the home page at (270, 400), its button 120 above
    await page.waitForTimeout(700);
    // Browsers keep sound off until the first tap or key; SDL resumes its audio context then.
    let soundAfter = await audio();
    for (let i = 0; i < 40 && soundAfter !== 'running'; i++) {
      await page.waitForTimeout(100);
      soundAfter = await audio();
    }
    check(soundAfter === 'running', `the sound device is open and running after the first tap (${soundBefore} before, ${soundAfter} after)`);
    await colourCounts(page, path.join(shots, '2-modes.png'));
    await tap(page, 270, 490);  // ENDLESS: the mode page at (270, 400), its button 90 above
    const level = await waitFor(page, 'ENDLESS starts a level', (s) => s.scene.startsWith('Level'), 20);
    check(level !== null, `a level is shown (${level && level.scene})`);
    const saidPlaying = await page.waitForFunction(() => (Module.orbivaleSaid || []).includes('Playing'),
      null, { timeout: 5000 }).then(() => true, () => false);
    check(saidPlaying, 'the live region says the level is being played');
    // What the mixer sends the speakers while the level opens: its clips were converted for
    // the device a piece a frame, and a clip lost on the way would be silence here.
    const loudest = await page.evaluate(() => new Promise((done) => {
      const out = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
      if (!out) { done({ peak: 0, rate: 0 }); return; }
      const context = Module.SDL2.audioContext;
      const meter = context.createAnalyser();
      meter.fftSize = 2048;
      out.connect(meter);
      const samples = new Float32Array(meter.fftSize);
      let peak = 0;
      let looks = 0;
      const look = setInterval(() => {
        meter.getFloatTimeDomainData(samples);
        for (const v of samples) peak = Math.max(peak, Math.abs(v));
        if (++looks >= 20 || peak > 0.05) {
          clearInterval(look);
          out.disconnect(meter);
          done({ peak, rate: context.sampleRate });
        }
      }, 50);
    }));
    check(loudest.peak > 0.05, `the level's sound reaches the output (peak ${loudest.peak.toFixed(2)} at ${loudest.rate} Hz)`);
    await colourCounts(page, path.join(shots, '3-ready.png'));
    // Steer until something is eaten; turning through every direction finds an open way.
    const keys = ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'];
    let scored = null;
    for (let i = 0; i < 80 && !scored; i++) {
      const key = keys[i % keys.length];
      await page.keyboard.down(key);
      await page.waitForTimeout(350);
      await page.keyboard.up(key);
      const s = await state(page);
      if (s && s.score > 0 && s.high > 0) scored = s;
    }
    check(scored !== null, `the arrow keys steer the hero into a score (${JSON.stringify(scored)})`);
    // Looked at while the level plays, when the hero and the ghosts are out in the maze.
    const play = await colourCounts(page, path.join(shots, '4-playing.png'));
    console.log('     colour counts in the maze, home page:', JSON.stringify(menu));
    console.log('     colour counts in the maze, in play:  ', JSON.stringify(play));
    check(menu.edgeWall < 100 && play.edgeWall > 1000 && play.wall > 3000,
      `maze walls drawn (${play.wall} blue outline pixels, ${play.edgeWall} at the sides; ${menu.edgeWall} there on the home page)`);
    check(play.hero > 150, `the hero drawn (${play.hero} warm yellow pixels)`);
    const ghosts = ['red', 'pink', 'cyan', 'orange'].filter((k) => play[k] > 60);
    check(ghosts.length >= 3, `ghosts drawn (${ghosts.join(', ')})`);
    const high = (await state(page)).high;
    // Every stored change goes to IndexedDB; wait until none is still on its way.
    const synced = await page.waitForFunction(() => Module.orbivaleSaves > 0 && !Module.orbivaleSyncing,
      null, { timeout: 20000 }).then(() => true, () => false);
    check(synced, 'the stored settings reached IndexedDB');

    await page.reload();
    const again = await waitFor(page, 'the home scene appears after a reload', (s) => s.scene === 'GameMenu' && s.frames > 5 && s.shown >= 1, 60);
    check(again && again.high >= high && high > 0,
      `the high score survives a reload (${high} before, ${again && again.high} after)`);
    check(await page.evaluate(() => Module.orbivaleOtherTab === false), 'the reloaded page holds the stored settings');

    // A second tab on the same game reads the same best but leaves the saving to the first.
    const second = await context.newPage();
    second.on('console', (m) => logs.push(`[tab 2 ${m.type()}] ${m.text()}`));
    await second.goto(url);
    const other = await waitFor(second, 'a second tab shows the home scene', (s) => s.scene === 'GameMenu' && s.frames > 5 && s.shown >= 1, 60);
    check(other && other.high === again.high, `a second tab reads the same best (${other && other.high})`);
    check(await second.evaluate(() => Module.orbivaleOtherTab === true),
      'a second tab leaves the stored settings to the first, and shows that its progress is not saved');
    await second.screenshot({ path: path.join(shots, '5-second-tab.png') });
    await second.close();

    await installable(page);
    await gamepad(page);

    // Puzzle mode logs a line every frame; the console gets it once, then only tallies.
    await page.reload();
    await waitFor(page, 'the home scene appears for puzzle mode', (s) => s.scene === 'GameMenu' && s.frames > 5 && s.shown >= 1, 60);
    await remap(page);
    // RATE with the build's placeholder store address: a notice in the game, no dead page.
    const pagesBefore = page.context().pages().length;
    await tap(page, 270, 270);  // RATE: the home page's middle button, 130 below it
    const notice = await waitFor(page, 'RATE shows a notice', (s) => s.sheet, 5);
    await page.waitForTimeout(300);
    check(notice !== null && page.context().pages().length === pagesBefore,
      'RATE in a build with no store page shows a notice in the game and opens no page');
    await tap(page, 270, 160);  // its CLOSE button
    await waitFor(page, 'the notice closes', (s) => !s.sheet, 5);
    await page.waitForTimeout(300);
    await tap(page, 270, 520);  // PLAY
    await page.waitForTimeout(400);
    await tap(page, 270, 390);  // PUZZLE: the mode page's button 10 below its middle
    await page.waitForTimeout(400);
    await tap(page, 140, 530);  // the first puzzle level, top left of the level page
    const puzzle = await waitFor(page, 'the first puzzle level plays', (s) => s.scene !== 'GameMenu' && s.inPlay, 20);
    const start = logs.length;
    const framesBefore = (await state(page)).frames;
    await page.waitForTimeout(3000);
    const framesAfter = (await state(page)).frames;
    const lines = logs.slice(start).filter((l) => /puzzel/.test(l));
    check(puzzle !== null && framesAfter - framesBefore > 60 && lines.length <= 3,
      `in puzzle mode the console gets the per-frame line folded: ${lines.length} lines in ${framesAfter - framesBefore} frames (${lines.join(' | ')})`);
  } finally {
    if (failures || process.env.ORBIVALE_WEB_VERBOSE) console.log(logs.slice(-60).join('\n'));
    await context.close();
  }
  await phone(args);
  for (const f of ['orbivale.wasm', 'orbivale.js', 'orbivale.data', 'index.html']) {
    const bytes = fs.readFileSync(path.join(webDir, f));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`     download ${f}: ${(bytes.length / 1024).toFixed(0)} KiB (${(packed / 1024).toFixed(0)} KiB gzipped)`);
  }
  console.log(`     screenshots in ${shots}`);
  console.log(`${failures === 0 ? 'web test passed' : `web test FAILED (${failures})`}`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
