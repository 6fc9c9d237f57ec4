// Replays in the browser: each replay kept beside the tests (tests/fixtures/replays/, which the
// desktop build plays to the same end in its own test) opens from a link's #replay= fragment,
// plays, and ends on its recorded score and state checksum; a damaged link gets its one line.
// Then the watch bar: 4X by a click, Escape pauses and resumes, SHARE puts a link in the share
// text that opens and plays to the same end; and a replay claiming another score is covered by
// a panel saying so. Run by web/test, which serves the build and passes where through the
// environment (ORBIVALE_SHOTS: a folder for its pictures).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const url = process.env.ORBIVALE_URL;
const shots = process.env.ORBIVALE_SHOTS;
const fixtures = path.join(__dirname, '..', 'tests', 'fixtures', 'replays');
const claims = path.join(__dirname, '..', 'tests', 'fixtures', 'replay-claims-more.txt');
let failures = 0;

function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

// Opens the link and waits for the page's word on the replay (Module.orbivaleReplay).
async function play(context, fragment) {
  const page = await context.newPage();
  // The test watches at 16 game frames a shown frame, so a minute of play takes seconds.
  await page.goto(`${url}index.html${fragment}`);
  await page.waitForFunction(() => window.Module, null, { timeout: 60000 });
  await page.evaluate(() => { Module.orbivaleWatchSpeed = 16; });
  await page.waitForFunction(() => window.Module && Module.orbivaleReplay, null, { timeout: 120000 });
  const said = await page.evaluate(() => Module.orbivaleReplay);
  await page.close();
  return said;
}

// The bar's buttons, by their centre on the 540 x 960 canvas (y down), which fills the page.
const bar = { pause: [57, 834], two: [206, 834], four: [274, 834], share: [481, 834] };
const sheetClose = [270, 800];

async function state(page) {
  return page.evaluate(() => Module.orbivaleState || {});
}

async function shoot(page, name) {
  if (shots) {
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, name) });
  }
}

// Game frames run over `shown` frames drawn, and over the real time they took.
async function framesOver(page, shown) {
  const from = await state(page);
  const started = Date.now();
  await page.waitForFunction((f) => Module.orbivaleState.frames >= f, from.frames + shown,
                             { timeout: 30000 });
  const to = await state(page);
  const seconds = (Date.now() - started) / 1000;
  return { game: to.watchFrame - from.watchFrame, shown: to.frames - from.frames,
           perSecond: (to.watchFrame - from.watchFrame) / seconds };
}

// The bar at 4X by a click, Escape to pause and resume, SHARE's link; the link, opened, plays
// to the same end as the file it came from.
async function watchBar(context, name) {
  const text = fs.readFileSync(path.join(fixtures, name), 'utf8').trim();
  const page = await context.newPage();
  await page.goto(`${url}index.html#replay=${text}`);
  await page.waitForFunction(() => window.Module && Module.orbivaleState &&
                             Module.orbivaleState.watching && Module.orbivaleState.frames > 30,
                             null, { timeout: 60000 });
  // Game frames follow the clock (1/60 s each), so 4X is four times 1X in the same time.
  const slow = await framesOver(page, 60);
  await page.mouse.click(...bar.four);
  await page.waitForFunction(() => Module.orbivaleState.watchSpeed == 4, null, { timeout: 10000 });
  const fast = await framesOver(page, 60);
  const ratio = fast.perSecond / slow.perSecond;
  check(ratio > 3.2 && ratio < 4.8,
        `4X runs four times the game frames 1X does (${fast.perSecond.toFixed(0)} a second, ` +
        `against ${slow.perSecond.toFixed(0)})`);
  await shoot(page, 'watch-4x.png');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => Module.orbivaleState.watchSpeed == 0, null, { timeout: 10000 });
  const still = await framesOver(page, 10);
  check(still.game == 0, `Escape pauses the replay (${still.game} game frames over ${still.shown})`);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => Module.orbivaleState.watchSpeed == 4, null, { timeout: 10000 });
  check(true, 'Escape again resumes at 4X');
  await page.touchscreen.tap(...bar.two);
  await page.waitForFunction(() => Module.orbivaleState.watchSpeed == 2, null, { timeout: 10000 })
    .then(() => check(true, 'a tap on 2X plays at 2X'), () => check(false, 'a tap on 2X plays at 2X'));
  // Keys reach the bar as any page's buttons: Shift+Tab walks back from the level's pause
  // button along the bar (SHARE, NEXT LIFE, 4X) and Space presses the one it is on.
  for (let i = 0; i < 4; i++) await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => Module.orbivaleState.watchSpeed == 4, null, { timeout: 10000 })
    .then(() => check(true, 'Shift+Tab to 4X and Space play at 4X'),
          () => check(false, 'Shift+Tab to 4X and Space play at 4X'));

  await page.mouse.click(...bar.share);
  await page.waitForFunction(() => Module.orbivaleState.sheet, null, { timeout: 10000 });
  const shared = await state(page);
  await shoot(page, 'watch-share.png');
  const link = (shared.sheetText.match(/https?:\/\/\S+#replay=[A-Za-z0-9_-]+/) || [''])[0];
  check(link.startsWith(`${url}index.html#replay=`),
        `SHARE's text carries the link to this page: ${shared.sheetText.slice(0, 80)}...`);
  await page.mouse.click(...sheetClose);
  await page.close();
  return link;
}

// A replay whose claimed score its game does not make: played out, the panel over it says so.
async function claimsMore(context) {
  const text = fs.readFileSync(claims, 'utf8').trim();
  const page = await context.newPage();
  await page.goto(`${url}index.html#replay=${text}`);
  await page.waitForFunction(() => window.Module, null, { timeout: 60000 });
  await page.evaluate(() => { Module.orbivaleWatchSpeed = 16; });
  await page.waitForFunction(() => Module.orbivaleState && Module.orbivaleState.notice, null,
                             { timeout: 120000 });
  const s = await state(page);
  await shoot(page, 'watch-mismatch.png');
  check(s.watching && s.sheetTitle == 'Replay does not match' &&
        s.sheetText.includes('Recorded: 1040 points') && s.sheetText.includes('Played here: 40 points'),
        `a replay claiming more is covered by its panel: ${s.sheetText.replace(/\n/g, ' / ')}`);
  await page.mouse.click(...sheetClose);
  await page.waitForFunction(() => Module.orbivaleReplay, null, { timeout: 30000 });
  const said = await page.evaluate(() => Module.orbivaleReplay);
  check(said.played && !said.matched, `once closed, it is said not to match: ${said.line}`);
  await page.close();
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbivale-replay-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--autoplay-policy=no-user-gesture-required'],
    viewport: { width: 540, height: 960 }, hasTouch: true,
    ignoreDefaultArgs: ['--enable-automation'],
  });
  try {
    const ends = {};
    for (const name of fs.readdirSync(fixtures).sort()) {
      const text = fs.readFileSync(path.join(fixtures, name), 'utf8').trim();
      const said = await play(context, `#replay=${text}`);
      check(said.played && said.matched, `${name} plays in the browser to its recorded end: ${said.line}`);
      ends[name] = said.checksum;
    }
    const name = 'endless-no-turns.txt';
    const link = await watchBar(context, name);
    if (link) {
      const again = await play(context, link.slice(link.indexOf('#')));
      check(again.played && again.matched && again.checksum == ends[name],
            `the shared link plays ${name} to the same end: ${again.line}`);
    }
    await claimsMore(context);
    const page = await context.newPage();
    await page.goto(`${url}index.html#replay=T1ZSAQEcut`);
    await page.waitForFunction(() => window.Module && Module.orbivaleReplay &&
                               Module.orbivaleState && Module.orbivaleState.frames > 5,
                               null, { timeout: 60000 });
    const said = await page.evaluate(() => Module.orbivaleReplay);
    const shown = await state(page);
    check(!said.played && said.line.includes('cannot be played') && !said.line.includes('\n'),
          `a damaged link gets one line: ${said.line}`);
    check(shown.notice && shown.sheetTitle == 'Replay cannot be played' &&
          shown.scene == 'GameMenu' && !shown.watching,
          `and says it on the page, over the home page: ${shown.sheetText}`);
    await shoot(page, 'damaged-link.png');
    await page.close();
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(failures === 0 ? 'replays: all passed' : `replays: ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
})();
