// The browser's stored settings under strain, in headless Chromium: a storage that refuses
// writes and then has room again, a browser without Web Locks with several tabs open, and a
// second tab that must neither wait for its home page nor stay unsaved once the first goes.
// Run by web/test after play.cjs, on the same served build.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const url = process.env.ORBIVALE_URL;
const shots = process.env.ORBIVALE_SHOTS;
const W = 540;
const H = 960;
let failures = 0;

function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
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

// Only the tab in front is drawn (and so plays): each is brought there before it is waited on.
async function home(page, what) {
  await page.bringToFront();
  return waitFor(page, what, (s) => s.scene === 'GameMenu' && s.frames > 5 && s.shown >= 1, 60);
}

// A tap on the 540x960 picture, y from the bottom as the scenes place things.
async function tap(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  const scale = Math.min(box.width / W, box.height / H);
  const px = box.x + (box.width - W * scale) / 2 + x * scale;
  const py = box.y + (box.height - H * scale) / 2 + (H - y) * scale;
  await page.mouse.move(px, py);
  await page.mouse.down();
  await page.waitForTimeout(60);
  await page.mouse.up();
}

// PLAY, ENDLESS, then the arrow keys until the score reaches `least`.
async function play(page, least) {
  await page.bringToFront();
  await tap(page, 270, 520);
  await page.waitForTimeout(600);
  await tap(page, 270, 490);
  if (!(await waitFor(page, 'ENDLESS starts a level', (s) => s.scene === 'Level1' && s.inPlay, 20))) return null;
  const keys = ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'];
  for (let i = 0; i < 120; i++) {
    await page.keyboard.down(keys[i % 4]);
    await page.waitForTimeout(300);
    await page.keyboard.up(keys[i % 4]);
    const s = await state(page);
    if (s && s.score >= least) return s;
  }
  check(false, `the arrow keys steer the hero to a score of ${least} (${JSON.stringify(await state(page))})`);
  return null;
}

const saved = (page) => page.waitForFunction(() => Module.orbivaleSaves > 0 && !Module.orbivaleSyncing,
  null, { timeout: 15000 }).then(() => true, () => false);

async function browser(args, init) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbivale-store-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true, args, viewport: { width: W, height: H },
    ignoreDefaultArgs: ['--enable-automation'],
  });
  if (init) await context.addInitScript(init);
  const logs = [];
  const open = async (name) => {
    const page = await context.newPage();
    page.on('console', (m) => logs.push(`[${name} ${m.type()}] ${m.text()}`));
    page.on('pageerror', (e) => logs.push(`[${name} pageerror] ${e.message}`));
    await page.goto(url);
    return page;
  };
  const close = async () => {
    if (failures || process.env.ORBIVALE_WEB_VERBOSE) console.log(logs.slice(-40).join('\n'));
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, open, close };
}

// A storage that is full refuses writes as Chromium does when over quota: the transaction is
// aborted once its writes are in. Set window.orbivaleStorageFull to fill it, clear it for room.
function fullStorage() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    const request = put.apply(this, args);
    if (window.orbivaleStorageFull) {
      const tx = this.transaction;
      request.addEventListener('success', () => {
        try { tx.abort(); } catch (e) { /* already ended */ }
      });
    }
    return request;
  };
}

// A save that fails is tried again every second until it lands; the notice shows meanwhile
// and goes when it lands, and a reload shows the best that was scored while it was full.
async function retried(args) {
  const b = await browser(args, fullStorage);
  try {
    const page = await b.open('full');
    await home(page, 'the home scene appears');
    await page.evaluate(() => { window.orbivaleStorageFull = true; });
    const scored = await play(page, 10);
    if (!scored) return;
    await page.keyboard.press('Escape');  // paused: no new save after the failed ones
    await waitFor(page, 'Escape pauses', (s) => s.paused, 5);
    await page.waitForTimeout(1500);
    const full = await state(page);
    await page.screenshot({ path: path.join(shots, 'store-full.png') });
    check(full.unsaved === true, `while the storage refuses writes the game says progress is not being saved (${JSON.stringify(full)})`);
    const before = await page.evaluate(() => Module.orbivaleSaves || 0);
    await page.evaluate(() => { window.orbivaleStorageFull = false; });
    const t0 = Date.now();
    const landed = await page.waitForFunction((n) => Module.orbivaleSaves > n && !Module.orbivaleSyncing &&
      !Module.orbivaleState.unsaved, before, { timeout: 5000 }).then(() => true, () => false);
    check(landed, `once there is room the failed save is tried again and lands, the notice gone, with no new save asked for (${landed ? `${Date.now() - t0} ms` : 'not within 5 s'})`);
    await page.reload();
    const again = await home(page, 'the home scene appears after a reload');
    check(again && again.high === full.high && full.high > 0,
      `after a reload the best scored while the storage was full is there (${full.high} scored, ${again && again.high} read)`);

    // The write before IndexedDB's, to the page's in-memory file, failing too (its temporary
    // name taken by a folder): tried again each second as well, and it lands once it can.
    await page.evaluate(() => FS.mkdir('/persist/settings.toml.new'));
    await tap(page, 230, 70);  // the home page's sound switch: a save
    const blocked = await waitFor(page, 'a save that cannot write the file shows the notice', (s) => s.unsaved, 3);
    await page.evaluate(() => FS.rmdir('/persist/settings.toml.new'));
    const wrote = await waitFor(page, 'the file is written once it can be', (s) => s.unsaved === false, 4);
    await page.waitForFunction(() => !Module.orbivaleSyncing, null, { timeout: 5000 }).catch(() => {});
    await page.reload();
    await home(page, 'the home scene appears after a reload');
    const sound = await page.evaluate(() => /SoundToken"? = [1-9]/.test(FS.readFile('/persist/settings.toml', { encoding: 'utf8' })));
    check(blocked !== null && wrote !== null && sound,
      'a save whose file cannot be written shows the notice, is tried again each second and lands once it can, kept over a reload');
  } finally {
    await b.close();
  }
}

// Without Web Locks the tabs elect one saving tab through a lease in localStorage: the others
// say on screen that they save nothing and write nothing; when the saving tab goes, a waiting
// tab takes over with what it saved.
async function noLocks(args) {
  const b = await browser(args, () => { delete Navigator.prototype.locks; });
  try {
    const first = await b.open('first');
    const one = await home(first, 'the first tab shows the home scene');
    check(await first.evaluate(() => !('locks' in navigator)), 'the browser has no Web Locks');
    const second = await b.open('second');
    const third = await b.open('third');
    const two = await home(second, 'the second tab shows the home scene');
    await home(third, 'the third tab shows the home scene');
    await second.screenshot({ path: path.join(shots, 'store-no-locks-second-tab.png') });
    check(one && (await state(first)).unsaved === false && two && two.unsaved === true && (await state(third)).unsaved === true,
      'without Web Locks one tab saves and the others say on screen that their progress is not saved');

    let best = await play(first, 10);
    await first.keyboard.press('Escape');  // paused, so the best stays what is read here
    best = best && (await waitFor(first, 'Escape pauses', (s) => s.paused, 5));
    check(best !== null && (await saved(first)), `the saving tab's best is stored (${best && best.high})`);
    const other = await play(second, 0);  // a level's start alone writes settings
    await second.waitForTimeout(1500);
    const wrote = await second.evaluate(() => Module.orbivaleSaves || 0);
    check(other !== null && wrote === 0,
      `a tab that does not hold the settings writes nothing over the saving tab's settings (it scored ${other && other.score}; ${wrote} writes)`);
    await second.close();

    // The tab waiting on its home page turns the sound off, which it cannot save yet.
    await third.bringToFront();
    await tap(third, 230, 70);  // the home page's sound switch
    await third.waitForTimeout(300);

    // The saving tab goes; the waiting tab takes over, with what it stored and its own switch.
    await first.close();
    await third.bringToFront();
    const took = await waitFor(third, 'the waiting tab takes the settings over', (s) => s.unsaved === false, 12);
    check(took !== null && best && took.high === best.high,
      `when the saving tab closes, the waiting tab takes over with its best (${best && best.high} stored, ${took && took.high} read)`);
    await third.waitForTimeout(500);
    await third.screenshot({ path: path.join(shots, 'store-taken-over.png') });
    const stored = () => third.evaluate(() => {
      const text = FS.analyzePath('/persist/settings.toml').exists ? FS.readFile('/persist/settings.toml', { encoding: 'utf8' }) : '';
      const value = (key) => { const m = new RegExp(`"?${key}"? = (-?\\d+)`).exec(text); return m ? +m[1] : 0; };
      return { high: value('highscore'), sound: value('SoundToken') };
    });
    const merged = await stored();
    check(best && merged.high === best.high && merged.sound !== 0,
      `the tab that takes over keeps the other tab's best and its own sound switch, changed while it waited (${JSON.stringify(merged)})`);
    await third.reload();
    const last = await home(third, 'the home scene appears after a reload');
    const reread = await stored();
    check(last && best && last.high === best.high && last.unsaved === false && reread.sound === merged.sound,
      `no tab wrote over the best: after a reload it is ${last && last.high} (${best && best.high} scored), the sound switch kept (${reread.sound})`);
  } finally {
    await b.close();
  }
}

// A saving tab that dies without a word (a crash) leaves its lease to lapse: a few seconds
// later the waiting tab takes over.
async function lapsed(args) {
  const b = await browser(args, () => { delete Navigator.prototype.locks; });
  try {
    const first = await b.open('first');
    await home(first, 'the first tab shows the home scene');
    const second = await b.open('second');
    const waiting = await home(second, 'the second tab shows the home scene');
    const cdp = await first.context().newCDPSession(first);
    cdp.send('Page.crash').catch(() => {});
    const t0 = Date.now();
    const took = await waitFor(second, 'the waiting tab takes over from a crashed one', (s) => s.unsaved === false, 15);
    check(waiting && waiting.unsaved === true && took !== null,
      `without Web Locks, when the saving tab crashes its lease lapses and the waiting tab takes over (${took ? `${Date.now() - t0} ms` : 'never'})`);
  } finally {
    await b.close();
  }
}

// With Web Locks: a second tab shows its home page as fast as the first, and takes over the
// saving when the first closes.
async function secondTab(args) {
  const b = await browser(args);
  try {
    const first = await b.open('first');
    await home(first, 'the first tab shows the home scene');
    const firstMs = await first.evaluate(() => Module.orbivaleFirstFrameMs);
    const second = await b.open('second');
    const shown = await home(second, 'the second tab shows the home scene');
    const secondMs = await second.evaluate(() => Module.orbivaleFirstFrameMs);
    check(shown && shown.unsaved === true && secondMs < firstMs + 1000,
      `a second tab shows its home page at once, saying its progress is not saved (first frame ${Math.round(secondMs)} ms after navigation, the first tab's ${Math.round(firstMs)} ms)`);
    await first.close();
    await second.bringToFront();
    const took = await waitFor(second, 'the second tab takes the settings over', (s) => s.unsaved === false, 10);
    check(took !== null, 'when the first tab closes, the second takes over the saving and the notice goes');
  } finally {
    await b.close();
  }
}

async function main() {
  fs.mkdirSync(shots, { recursive: true });
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-renderer-backgrounding', '--disable-background-timer-throttling'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  for (const part of [secondTab, retried, noLocks, lapsed]) {
    const t0 = Date.now();
    await part(args);
    console.log(`     (${part.name}: ${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  }
  console.log(`${failures === 0 ? 'store test passed' : `store test FAILED (${failures})`}`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
