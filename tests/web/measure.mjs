// What docs/web.md reports of the page, measured here (scripts/web measure): the download (each
// file as it is, gzipped and brotli'd), the first frame after navigation, and a frame's cost in
// the page against the native build's rendered frame of the main scene.
//
//   node tests/web/measure.mjs --site build/web/site [--bench build/release/bench/main_scene_bench]
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { Chromium } from './chromium.mjs';
import { serve } from './server.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const site = resolve(arg('--site', join(root, 'build/web/site')));
const bench = arg('--bench', '');
const loads = Number(arg('--loads', '7'));
const kb = (n) => (n / 1024).toFixed(0).padStart(6) + ' KB';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

function files(dir, prefix = '') {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path, prefix + name + '/') : [prefix + name];
  });
}

console.log('download                       raw       gzip     brotli');
const total = [0, 0, 0];
for (const name of files(site).sort()) {
  const body = readFileSync(join(site, name));
  const sizes = [body.length, gzipSync(body, { level: 9 }).length,
    brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length];
  sizes.forEach((s, i) => (total[i] += s));
  console.log(`  ${name.padEnd(24)} ${sizes.map(kb).join(' ')}`);
}
console.log(`  ${'all'.padEnd(24)} ${total.map(kb).join(' ')}`);

const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/?nosw`;
const browser = await Chromium.launch();
try {
  const first = [];
  for (let i = 0; i < loads; i++) {
    const page = await browser.newPage(540, 960, { mobile: true });
    await page.goto(url);
    await page.until('window.tidewood && tidewood.firstFrameMs !== null', 30000, 'the first frame');
    first.push(await page.evaluate('tidewood.firstFrameMs'));
    if (i === loads - 1) {
      // Frames of the main scene at 540 x 960, from the fifth second on.
      await new Promise((r) => setTimeout(r, 9000));
      const frames = await page.evaluate('tidewood.frameMs.slice(-300)');
      console.log(`page frame (time inside the browser's frame callback, ${frames.length} frames): ` +
        `median ${median(frames).toFixed(2)} ms, 95th percentile ${percentile(frames, 0.95).toFixed(2)} ms`);
    }
    await page.close();
  }
  console.log(`first frame after navigation, ${loads} fresh loads: median ${median(first).toFixed(0)} ms ` +
    `(from ${Math.min(...first).toFixed(0)} to ${Math.max(...first).toFixed(0)})`);
} finally {
  await browser.close();
  server.close();
}

if (bench) {
  const text = execFileSync(join(root, 'scripts/on-private-x'), [bench, '--benchmark_filter=RenderedFrame',
    '--benchmark_min_time=2'], { encoding: 'utf8' });
  const line = text.split('\n').find((l) => /RenderedFrame/.test(l));
  console.log(`native rendered frame (${bench}): ${line ? line.trim() : text}`);
}
