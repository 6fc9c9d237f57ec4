// The browser's part of tools/screenshots: the loading page on a phone, and the phone held
// sideways in play (the TURN YOUR PHONE card in the bar beside the picture). Reads
// ORBIVALE_URL (the served build-web/web/) and writes into ORBIVALE_SHOTS.
'use strict';
const path = require('path');
const { chromium } = require('playwright-core');

const url = process.env.ORBIVALE_URL;
const shots = process.env.ORBIVALE_SHOTS;

async function main() {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--autoplay-policy=no-user-gesture-required'], ignoreDefaultArgs: ['--enable-automation'] });
  try {
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    });
    const page = await context.newPage();
    // A slow line, so the loading page is there to be seen.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 40, downloadThroughput: 200 * 1024, uploadThroughput: 200 * 1024 });
    await page.goto(url);
    await page.waitForFunction(() => (parseFloat(document.getElementById('fill').style.width) || 0) > 20,
      null, { timeout: 60000, polling: 50 });
    await page.screenshot({ path: path.join(shots, 'phone-loading.png') });
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.waitForFunction(() => document.getElementById('loading').style.display === 'none',
      null, { timeout: 60000 });
    await page.waitForTimeout(600);
    await page.screenshot({ path: path.join(shots, 'phone-home.png') });
    // Sideways: the card shows in the bar, the picture plays on beside it.
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForTimeout(800);
    await page.screenshot({ path: path.join(shots, 'phone-landscape.png') });
  } finally {
    await browser.close();
  }
}

main().catch((e) => { console.error(`web/screenshots.cjs: ${e.message}`); process.exit(1); });
