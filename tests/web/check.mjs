// The browser checks (docs/web.md): the built page in headless Chromium, served from 127.0.0.1,
// driven through the DevTools protocol. Each check says what it saw; pictures of the moments that
// matter are written to --out to be looked at.
//
//   node tests/web/check.mjs --site build/web/site --native build/release/tidewood [--out DIR]
//                            [--only NAME[,NAME]]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chromium } from './chromium.mjs';
import { decodePng } from './png.mjs';
import { serve } from './server.mjs';
import { TouchPlayer } from './touch_player.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const site = resolve(arg('--site', join(root, 'build/web/site')));
const native = arg('--native', '');
const out = resolve(arg('--out', join(root, 'build/web/check')));
const only = arg('--only', '') ? arg('--only', '').split(',') : null;
mkdirSync(out, { recursive: true });

let offline = false;
const server = await serve(site, 0, { offline: () => offline });
const origin = `http://127.0.0.1:${server.address().port}/`;
const failures = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function expect(ok, what) {
  if (!ok) throw new Error(what);
}

async function started(page, timeoutMs = 30000) {
  await page.until('window.tidewood && (tidewood.firstFrameMs !== null || tidewood.ended !== null)', timeoutMs,
    'the first frame');
  const ended = await page.evaluate('tidewood.ended');
  expect(ended === null, `the game ended before its first frame (${ended}): ${await page.evaluate('tidewood.log.slice(-5).join(" | ")')}`);
}

/// The page's file as bytes (base64 through the protocol).
async function readPageFile(page, path) {
  const text = await page.evaluate(`(() => { const b = FS.readFile(${JSON.stringify(path)}); let s = '';
    for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
    return btoa(s); })()`);
  return Buffer.from(text, 'base64');
}

const checks = {
  // The main scene after 45 frames of 1/32 s, as the desktop ES test takes it, against the native
  // build's GL ES picture of the same frame.
  async 'first-frame'(browser) {
    const page = await browser.newPage(540, 960);
    const frame = '--frames 45 --dt 0.03125 --screenshot /shot.png';
    await page.goto(`${origin}?nosw&args=${encodeURIComponent(frame)}`);
    await page.until('window.tidewood && tidewood.ended !== null', 60000, 'the 45th frame');
    expect((await page.evaluate('tidewood.ended')) === 0, 'the run did not end cleanly: ' +
      (await page.evaluate('tidewood.log.slice(-5).join(" | ")')));
    const web = decodePng(await readPageFile(page, '/shot.png'));
    await page.close();
    if (!native) {
      console.log('   (no --native build: the picture is not compared)');
      return;
    }
    const dir = mkdtempSync(join(tmpdir(), 'tidewood-native-'));
    try {
      execFileSync(join(root, 'scripts/on-private-x'), [native, '--gles', '--data-dir', join(dir, 'data'),
        ...frame.replace('/shot.png', join(out, 'native-45.png')).split(' ')], { stdio: 'pipe' });
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    const desktop = decodePng(readFileSync(join(out, 'native-45.png')));
    expect(web.width === desktop.width && web.height === desktop.height,
      `the page's picture is ${web.width} x ${web.height}, the native one ${desktop.width} x ${desktop.height}`);
    const Tolerance = 8; // per channel, of 255: rasterisers round a shade or an edge differently
    const MostDiffering = 0.005;
    let differing = 0;
    for (let i = 0; i < web.width * web.height; i++) {
      let worst = 0;
      for (let c = 0; c < 3; c++) worst = Math.max(worst, Math.abs(web.rgba[i * 4 + c] - desktop.rgba[i * 4 + c]));
      if (worst > Tolerance) differing++;
    }
    const share = differing / (web.width * web.height);
    console.log(`   ${differing} of ${web.width * web.height} pixels differ by more than ${Tolerance} (${(share * 100).toFixed(2)} %)`);
    expect(share <= MostDiffering, `the page's frame differs from the native one in ${(share * 100).toFixed(2)} % of its pixels`);
  },

  // A new player, by touch alone, through the tutorial to the first money; the page is closed at
  // once; a new page finds the money and the house and no tutorial, and so does a reload.
  async 'tutorial-by-touch'(browser) {
    const page = await browser.newPage(540, 960, { mobile: true });
    await page.goto(`${origin}?nosw`);
    await started(page);
    const player = new TouchPlayer(page);
    const earned = await player.playTutorial(async (moment) => {
      if (moment === 'arrow') await page.screenshot(join(out, 'tutorial-arrow.png'));
    }).catch(async (e) => {
      await page.screenshot(join(out, 'tutorial-failed.png'));
      throw e;
    });
    const pending = await page.evaluate('JSON.stringify({ syncs: tidewood.syncs })');
    console.log(`   first money: ${earned} after ${player.seconds().toFixed(0)} s; closing the page at once (${pending})`);
    await page.screenshot(join(out, 'first-money.png'));
    await page.close();

    const again = await browser.newPage(540, 960, { mobile: true, context: page.context });
    await again.goto(`${origin}?nosw`);
    await started(again);
    await sleep(300);
    const kept = await TouchPlayer.progress(again);
    console.log(`   after closing: ${JSON.stringify(kept)}`);
    expect(kept.money >= earned, `the money was ${earned} when the page closed and is ${kept.money} after`);
    expect(kept.houseBuilt, 'the house is not built after the page was closed');
    expect(!kept.tutorial, 'the tutorial is back after the page was closed');
    await again.reload();
    await started(again);
    await sleep(300);
    const reloaded = await TouchPlayer.progress(again);
    console.log(`   after a reload: ${JSON.stringify(reloaded)}`);
    expect(reloaded.money >= earned && reloaded.houseBuilt && !reloaded.tutorial, 'a reload lost the progress');
    await again.screenshot(join(out, 'after-reload.png'));
    await again.close();
  },

  // A damaged save in the store is kept aside, as on the desktop, and the game starts anew; the
  // copy set aside is in the store after a reload.
  async 'damaged-save'(browser) {
    const page = await browser.newPage(540, 960, { mobile: true });
    await page.goto(`${origin}?nosw`);
    await started(page);
    await page.evaluate(`new Promise((done) => { FS.writeFile('/data/save.vorn', new Uint8Array([0xff, 0xff, 0xff]));
      FS.syncfs(false, done); })`);
    await page.reload();
    await started(page);
    await sleep(1500); // the start's changes reach the store
    const files = await page.evaluate(`FS.readdir('/data').filter((f) => f.startsWith('save'))`);
    console.log(`   data folder after the start: ${files.join(', ')}`);
    expect(files.some((f) => f !== 'save.vorn' && f.startsWith('save.vorn')), 'the damaged save was not kept aside');
    expect((await TouchPlayer.progress(page)).tutorial, 'the game did not start anew');
    await page.reload();
    await started(page);
    const again = await page.evaluate(`FS.readdir('/data').filter((f) => f.startsWith('save'))`);
    expect(again.some((f) => f !== 'save.vorn' && f.startsWith('save.vorn')), `the copy kept aside is not in the store (${again})`);
    await page.close();
  },

  // Private browsing without IndexedDB: the game plays, and says once that nothing is kept.
  async 'no-storage'(browser) {
    const page = await browser.newPage(540, 960, {
      mobile: true,
      init: `Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('no storage here', 'SecurityError'); } });`,
    });
    await page.goto(`${origin}?nosw`);
    await started(page);
    expect((await page.evaluate('tidewood.storage')) === 'none', 'the page did not notice there is no storage');
    expect(await page.evaluate(`!document.getElementById('notice').classList.contains('hidden')`),
      'no message says the progress is not kept');
    const before = await TouchPlayer.where(page);
    await page.touch('touchStart', 150, 620);
    for (let i = 0; i < 20; i++) {
      await page.touch('touchMove', 150, 560);
      await sleep(50);
    }
    await page.touch('touchEnd');
    const after = await TouchPlayer.where(page);
    const moved = Math.hypot(after.x - before.x, after.z - before.z);
    console.log(`   the player walked ${moved.toFixed(2)} m by touch without storage`);
    expect(moved > 0.5, 'the player did not move without storage');
    await page.screenshot(join(out, 'no-storage.png'));
    await page.close();
  },

  // A desktop browser's mouse steers as a held finger does.
  async 'mouse'(browser) {
    const page = await browser.newPage(540, 960);
    await page.goto(`${origin}?nosw`);
    await started(page);
    const before = await TouchPlayer.where(page);
    const mouse = (type, x, y, buttons) => page.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons, clickCount: 1 });
    await mouse('mousePressed', 150, 620, 1);
    for (let i = 0; i < 20; i++) {
      await mouse('mouseMoved', 210, 620, 1);
      await sleep(50);
    }
    await mouse('mouseReleased', 210, 620, 0);
    const after = await TouchPlayer.where(page);
    console.log(`   the player walked ${(after.x - before.x).toFixed(2)} m east by mouse`);
    expect(after.x - before.x > 0.5, 'a mouse drag to the right did not walk the player east');
    await page.close();
  },

  // A browser without WebGL 2: a clear message instead of a blank page.
  async 'no-webgl2'(browser) {
    const page = await browser.newPage(540, 960, {
      init: `{ const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : real.call(this, kind, ...rest); }; }`,
    });
    await page.goto(`${origin}?nosw`);
    await page.until(`tidewood.ended === 'no-webgl2'`, 10000, 'the no-WebGL-2 message');
    const text = await page.evaluate(`document.getElementById('message-text').textContent`);
    expect(/WebGL 2/.test(text), `the message does not say what is missing: ${text}`);
    await page.screenshot(join(out, 'no-webgl2.png'));
    await page.close();
  },

  // The phone's page at 9:16 and at 9:20 with a notch and a home bar, and landscape.
  async 'screen-shapes'(browser) {
    const shapes = [
      { name: 'page-9x16', w: 405, h: 720, scale: 2.667 },
      { name: 'page-9x20-safe-area', w: 360, h: 800, scale: 3, top: 44, bottom: 34 },
      { name: 'page-landscape', w: 800, h: 360, scale: 3 },
    ];
    for (const shape of shapes) {
      const page = await browser.newPage(shape.w, shape.h, { deviceScaleFactor: shape.scale, mobile: true });
      if (shape.top) {
        await page.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: shape.top, bottom: shape.bottom } })
          .catch(() => page.send('Page.addScriptToEvaluateOnNewDocument', { source:
            `document.addEventListener('DOMContentLoaded', () => { const s = document.getElementById('insets').style;
             s.paddingTop = '${shape.top}px'; s.paddingBottom = '${shape.bottom}px'; });` }));
      }
      await page.goto(`${origin}?nosw`);
      await started(page);
      await sleep(700);
      const seen = await page.evaluate(`JSON.stringify({ canvas: [canvas.width, canvas.height],
        css: [canvas.clientWidth, canvas.clientHeight], scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
        insets: getComputedStyle(document.getElementById('insets')).paddingTop + ' ' + getComputedStyle(document.getElementById('insets')).paddingBottom })`);
      console.log(`   ${shape.name}: ${seen}`);
      const s = JSON.parse(seen);
      expect(s.scroll[0] <= shape.w && s.scroll[1] <= shape.h, `${shape.name}: the page scrolls`);
      expect(s.canvas[0] <= Math.ceil(s.css[0] * 2) + 1, `${shape.name}: the pixel ratio is not capped`);
      if (shape.w > shape.h) expect(s.css[0] < shape.w && Math.abs(s.css[0] / s.css[1] - 9 / 16) < 0.02,
        `${shape.name}: landscape does not keep the portrait stage`);
      if (shape.top) {
        const d = await page.evaluate(`JSON.stringify(tidewood.dump().objects.length)`);
        expect(Number(d) > 0, 'no dump');
      }
      await page.screenshot(join(out, `${shape.name}.png`));
      await page.close();
    }
  },

  // A phone turned and turned back: the stage and the canvas's pixels follow, and the game keeps
  // drawing.
  async 'rotation'(browser) {
    const page = await browser.newPage(360, 800, { deviceScaleFactor: 2, mobile: true });
    await page.goto(`${origin}?nosw`);
    await started(page);
    const size = () => page.evaluate(`JSON.stringify([canvas.clientWidth, canvas.clientHeight, canvas.width, canvas.height])`);
    const turns = [[800, 360], [360, 800], [412, 915]];
    for (const [w, h] of turns) {
      await page.send('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: 2, mobile: true });
      await sleep(400);
      const [cw, ch, pw, ph] = JSON.parse(await size());
      console.log(`   ${w} x ${h}: stage ${cw} x ${ch}, canvas ${pw} x ${ph}`);
      expect(ch === h && (w > h ? Math.abs(cw - Math.round(h * 9 / 16)) <= 1 : cw === w), `the stage did not follow ${w} x ${h}`);
      expect(pw === cw * 2 && ph === ch * 2, `the canvas's pixels did not follow ${w} x ${h}`);
    }
    const frame = (await TouchPlayer.look(page)).frame;
    await sleep(300);
    expect((await TouchPlayer.look(page)).frame > frame, 'the game stopped after turning');
    await page.close();
  },

  // The loading screen while the bundle comes over a slow line.
  async 'loading-screen'(browser) {
    const page = await browser.newPage(405, 720, { deviceScaleFactor: 2, mobile: true });
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', { offline: false, latency: 100, downloadThroughput: 250000, uploadThroughput: 100000 });
    await page.send('Page.navigate', { url: `${origin}?nosw` });
    await page.until(`document.getElementById('progress') && parseFloat(document.getElementById('progress').style.width) > 5`, 30000,
      'the progress bar to move');
    await page.screenshot(join(out, 'loading-screen.png'));
    await page.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await started(page, 60000);
    await page.close();
  },

  // Installed and offline: after one visit with the service worker, the game starts with the
  // server gone.
  async 'offline'(browser) {
    const page = await browser.newPage(405, 720, { mobile: true });
    await page.goto(origin);
    await started(page);
    await page.until(`navigator.serviceWorker.ready.then(async () => (await caches.keys()).length > 0 &&
      (await (await caches.open((await caches.keys())[0])).keys()).length >= 8)`, 30000, 'the offline copy');
    offline = true;
    try {
      await page.reload();
      await started(page);
      console.log('   started again with the server answering nothing');
    } finally {
      offline = false;
    }
    await page.close();
  },
};

const browser = await Chromium.launch();
try {
  for (const [name, check] of Object.entries(checks)) {
    if (only && !only.includes(name)) continue;
    const start = Date.now();
    try {
      await check(browser);
      console.log(`ok   ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failures.push(name);
      console.log(`FAIL ${name}: ${e.message}`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`pictures in ${out}`);
if (failures.length) {
  console.log(`web checks failed: ${failures.join(', ')}`);
  process.exit(1);
}
