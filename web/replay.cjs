// Replays in the browser: each replay kept beside the tests (tests/fixtures/replays/, which the
// desktop build plays to the same end in its own test) opens from a link's #replay= fragment,
// plays, and ends on its recorded score and state checksum; a damaged link gets its one line.
// Run by web/test, which serves the build and passes where through the environment.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const url = process.env.ORBIVALE_URL;
const fixtures = path.join(__dirname, '..', 'tests', 'fixtures', 'replays');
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

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbivale-replay-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--autoplay-policy=no-user-gesture-required'],
    viewport: { width: 540, height: 960 }, ignoreDefaultArgs: ['--enable-automation'],
  });
  try {
    for (const name of fs.readdirSync(fixtures).sort()) {
      const text = fs.readFileSync(path.join(fixtures, name), 'utf8').trim();
      const said = await play(context, `#replay=${text}`);
      check(said.played && said.matched, `${name} plays in the browser to its recorded end: ${said.line}`);
    }
    const said = await play(context, '#replay=T1ZSAQEcut');
    check(!said.played && said.line.includes('cannot be played') && !said.line.includes('\n'),
          `a damaged link gets one line: ${said.line}`);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(failures === 0 ? 'replays: all passed' : `replays: ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
})();
