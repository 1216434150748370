// A static file server for the built page, on 127.0.0.1 only, with the headers a host should send
// (docs/web.md): the right MIME types (application/wasm lets the browser compile while it
// downloads), gzip when the browser takes it, and no caching of the service worker itself.
//
//   node tests/web/server.mjs --root build/web/site [--port 8480]
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};
const Compressible = new Set(['.html', '.js', '.mjs', '.css', '.wasm', '.data', '.webmanifest', '.json', '.txt']);

/// Serves `root` on 127.0.0.1:`port` (0: any free port); resolves to the server, whose
/// `address().port` says where. `options.offline()` true answers every request with 503, as a
/// host with no network would look to the page.
export function serve(root, port = 0, options = {}) {
  const base = resolve(root);
  const cache = new Map(); // path -> { body, gzip } for the run's life: the files do not change under it
  const server = createServer(async (request, response) => {
    try {
      if (options.offline && options.offline()) {
        response.writeHead(503).end();
        return;
      }
      const url = new URL(request.url, 'http://127.0.0.1');
      let path = normalize(join(base, decodeURIComponent(url.pathname)));
      if (path !== base && !path.startsWith(base + sep)) {
        response.writeHead(403).end();
        return;
      }
      if ((await stat(path).catch(() => null))?.isDirectory()) path = join(path, 'index.html');
      let entry = cache.get(path);
      if (!entry) {
        const body = await readFile(path);
        entry = { body, gzip: Compressible.has(extname(path)) ? gzipSync(body, { level: 9 }) : null };
        cache.set(path, entry);
      }
      const headers = {
        'Content-Type': Types[extname(path)] || 'application/octet-stream',
        // The service worker and the page must be asked for again; the rest is named by version in
        // the worker's cache, and a revalidation is cheap.
        'Cache-Control': /(sw\.js|index\.html)$/.test(path) ? 'no-cache' : 'max-age=0, must-revalidate',
        'X-Content-Type-Options': 'nosniff',
      };
      let body = entry.body;
      if (entry.gzip && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        headers['Content-Encoding'] = 'gzip';
        headers['Vary'] = 'Accept-Encoding';
        body = entry.gzip;
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (e) {
      response.writeHead(404).end();
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const arg = (name, fallback) => {
    const i = process.argv.indexOf(name);
    return i > 0 ? process.argv[i + 1] : fallback;
  };
  const server = await serve(arg('--root', 'build/web/site'), Number(arg('--port', '8480')));
  console.log(`serving on http://127.0.0.1:${server.address().port}/`);
}
