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

// A point of the 540x960 canvas (y measured from the bottom, as the scenes place things)
// in page pixels. The page letterboxes the canvas, so its box is read, not assumed.
async function pagePoint(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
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
      // The four ghosts (#FF4D5E, #FF8AD6, #3FE0FF, #FFA640), each by its own hue.
      if (r > 210 && gr < 110 && b > 60 && b < 130) n.red++;
      if (r > 210 && gr > 110 && gr < 170 && b > 180) n.pink++;
      if (r < 110 && gr > 190 && b > 220) n.cyan++;
      if (r > 220 && gr > 130 && gr < 190 && b < 100) n.orange++;
    }
    return n;
  }, [png.toString('base64'), top, bottom]);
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
    const home = await waitFor(page, 'the home scene appears', (s) => s.scene === 'GameMenu' && s.frames > 5, 60);
    const firstFrameMs = await page.evaluate(() => Module.orbivaleFirstFrameMs);
    check(home !== null, `home scene shown (first frame ${Math.round(firstFrameMs)} ms after navigation, ${Date.now() - t0} ms until checked)`);
    check(home && home.high === 0, 'a fresh browser profile starts with no high score');
    await page.waitForTimeout(500);
    const menu = await colourCounts(page, path.join(shots, '1-home.png'));
    check(menu.lit > 5000, `the home scene draws something (${menu.lit} lit pixels in the middle band)`);

    const audio = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    const soundBefore = await audio();
    await tap(page, 270, 520);  // PLAY: the home page at (270, 400), its button 120 above
    await page.waitForTimeout(700);
    // Browsers keep sound off until the first tap or key; SDL resumes its audio context then.
    const soundAfter = await audio();
    check(soundAfter === 'running', `the sound device is open and running after the first tap (${soundBefore} before, ${soundAfter} after)`);
    await colourCounts(page, path.join(shots, '2-modes.png'));
    await tap(page, 270, 490);  // ENDLESS: the mode page at (270, 400), its button 90 above
    const level = await waitFor(page, 'ENDLESS starts a level', (s) => s.scene.startsWith('Level'), 20);
    check(level !== null, `a level is shown (${level && level.scene})`);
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
    const again = await waitFor(page, 'the home scene appears after a reload', (s) => s.scene === 'GameMenu' && s.frames > 5, 60);
    check(again && again.high >= high && high > 0,
      `the high score survives a reload (${high} before, ${again && again.high} after)`);
    check(await page.evaluate(() => Module.orbivaleOtherTab === false), 'the reloaded page holds the stored settings');

    // A second tab on the same game reads the same best but leaves the saving to the first.
    const second = await context.newPage();
    second.on('console', (m) => logs.push(`[tab 2 ${m.type()}] ${m.text()}`));
    await second.goto(url);
    const other = await waitFor(second, 'a second tab shows the home scene', (s) => s.scene === 'GameMenu' && s.frames > 5, 60);
    check(other && other.high === again.high, `a second tab reads the same best (${other && other.high})`);
    check(await second.evaluate(() => Module.orbivaleOtherTab === true),
      'a second tab leaves the stored settings to the first, and shows that its progress is not saved');
    await second.screenshot({ path: path.join(shots, '5-second-tab.png') });
  } finally {
    if (failures || process.env.ORBIVALE_WEB_VERBOSE) console.log(logs.slice(-60).join('\n'));
    await context.close();
  }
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
