// Makes the page's icons from the game itself (scripts/web icons): the native build draws the main
// scene, and a square around the player becomes the 192 and 512 pixel icons, and a maskable one
// with the margin a phone's mask may cut. The PNGs are committed in web/icons.
//
//   node web/tools/icons.mjs NATIVE_TIDEWOOD
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';
import { decodePng } from '../../tests/web/png.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const native = process.argv[2];
if (!native) throw new Error('usage: node web/tools/icons.mjs NATIVE_TIDEWOOD');

const dir = mkdtempSync(join(tmpdir(), 'tidewood-icons-'));
let shot;
try {
  execFileSync(join(root, 'scripts/on-private-x'), [native, '--gles', '--data-dir', join(dir, 'data'),
    '--width', '1080', '--height', '1920', '--frames', '45', '--dt', '0.03125', '--screenshot', join(dir, 'shot.png')],
  { stdio: 'pipe' });
  shot = decodePng(readFileSync(join(dir, 'shot.png')));
} finally {
  rmSync(dir, { recursive: true, force: true });
}

const Background = [0x2f, 0x6f, 0x4f];
// The player stands at the middle of the frame, a little below; the square takes the arrow and the
// path in, and none of the HUD.
const square = { x: 240, y: 760, size: 600 };

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function encodePng(width, height, rgba) {
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

/// The square scaled to `size` (box filter), inside a margin of `margin` (share of the size).
function icon(size, margin) {
  const out = Buffer.alloc(size * size * 4);
  const inner = Math.round(size * (1 - 2 * margin));
  const offset = Math.round((size - inner) / 2);
  const scale = square.size / inner;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const o = (y * size + x) * 4;
      const ix = x - offset, iy = y - offset;
      if (ix < 0 || iy < 0 || ix >= inner || iy >= inner) {
        out.set([...Background, 255], o);
        continue;
      }
      const sum = [0, 0, 0];
      let n = 0;
      const y0 = Math.floor(iy * scale), x0 = Math.floor(ix * scale);
      for (let sy = y0; sy < Math.max(y0 + 1, Math.floor((iy + 1) * scale)); sy++)
        for (let sx = x0; sx < Math.max(x0 + 1, Math.floor((ix + 1) * scale)); sx++, n++)
          for (let c = 0; c < 3; c++) sum[c] += shot.rgba[((square.y + sy) * shot.width + square.x + sx) * 4 + c];
      out.set([...sum.map((v) => Math.round(v / Math.max(1, n))), 255], o);
    }
  }
  return encodePng(size, size, out);
}

for (const [name, size, margin] of [['icon-192', 192, 0], ['icon-512', 512, 0], ['icon-512-maskable', 512, 0.1]]) {
  writeFileSync(join(root, 'web/icons', `${name}.png`), icon(size, margin));
  console.log(`web/icons/${name}.png`);
}
