// A small driver for headless Chromium over its DevTools protocol, on a pipe (no port, no
// WebSocket library): Debian's chromium, found on PATH or in $CHROMIUM, with a fresh profile.
//
//   const browser = await Chromium.launch();
//   const page = await browser.newPage(1080 / 2, 1920 / 2, { deviceScaleFactor: 2, mobile: true });
//   await page.goto(url); await page.evaluate('1 + 1'); await page.screenshot('a.png');
//   await browser.close();
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (scripts/setup --web installs it), nor $CHROMIUM');
}

class Connection {
  constructor(input, output) {
    this.input = input;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    output.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end; (end = buffer.indexOf(0)) >= 0;) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
  }
  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (!waiter) return;
      if (message.error) waiter.fail(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.done(message.result);
      return;
    }
    for (const l of [...this.listeners]) l(message);
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((done, fail) => {
      this.waiting.set(id, { done, fail, method });
      this.input.write(JSON.stringify(message) + '\0');
    });
  }
  on(listener) {
    this.listeners.push(listener);
    return () => (this.listeners = this.listeners.filter((l) => l !== listener));
  }
}

export class Page {
  constructor(connection, targetId, sessionId) {
    this.connection = connection;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    connection.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled')
        this.console.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
      if (m.method === 'Runtime.exceptionThrown')
        this.console.push('exception: ' + (m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text));
    });
  }
  send(method, params) {
    return this.connection.send(method, params, this.sessionId);
  }
  waitFor(method, timeoutMs = 30000) {
    return new Promise((done, fail) => {
      const timer = setTimeout(() => { off(); fail(new Error(`no ${method} within ${timeoutMs} ms`)); }, timeoutMs);
      const off = this.connection.on((m) => {
        if (m.sessionId === this.sessionId && m.method === method) {
          clearTimeout(timer);
          off();
          done(m.params);
        }
      });
    });
  }
  async goto(url) {
    const loaded = this.waitFor('Page.loadEventFired');
    await this.send('Page.navigate', { url });
    await loaded;
  }
  async reload() {
    const loaded = this.waitFor('Page.loadEventFired');
    await this.send('Page.reload', { ignoreCache: false });
    await loaded;
  }
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }
  /// Polls `expression` until it is truthy; its value.
  async until(expression, timeoutMs = 30000, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.evaluate(expression).catch(() => undefined);
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  async screenshot(path) {
    const r = await this.send('Page.captureScreenshot', { format: 'png' });
    const bytes = Buffer.from(r.data, 'base64');
    if (path) writeFileSync(path, bytes);
    return bytes;
  }
  /// One touch point at CSS pixel (x, y): 'touchStart', 'touchMove' or 'touchEnd'.
  touch(type, x, y) {
    return this.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  }
  async close() {
    await this.connection.send('Target.closeTarget', { targetId: this.targetId });
  }
}

export class Chromium {
  static async launch(extraArgs = []) {
    const profile = mkdtempSync(join(tmpdir(), 'tidewood-chromium-'));
    const args = ['--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
      '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic', '--disable-extensions',
      '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows', ...extraArgs, 'about:blank'];
    // Chromium's sandbox will not start as root; users run the checks as themselves and keep it.
    if (process.getuid?.() === 0) args.unshift('--no-sandbox');
    const child = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => (stderr = (stderr + d).slice(-4000)));
    const browser = new Chromium(child, new Connection(child.stdio[3], child.stdio[4]), profile);
    browser.stderr = () => stderr;
    await browser.connection.send('Target.setDiscoverTargets', { discover: true });
    return browser;
  }
  constructor(child, connection, profile) {
    this.child = child;
    this.connection = connection;
    this.profile = profile;
  }
  /// A new tab of `width` x `height` CSS pixels; `options.deviceScaleFactor`, `options.mobile`
  /// (touch, a phone's viewport), `options.init` (a script run before the page's own).
  /// Each page has a browser context of its own (its own storage, as a new profile has) unless
  /// `options.context` names one to share: `page.context` of an earlier page.
  async newPage(width, height, options = {}) {
    const context = options.context ?? (await this.connection.send('Target.createBrowserContext')).browserContextId;
    const { targetId } = await this.connection.send('Target.createTarget', { url: 'about:blank', browserContextId: context });
    const { sessionId } = await this.connection.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this.connection, targetId, sessionId);
    page.context = context;
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor: options.deviceScaleFactor ?? 1, mobile: options.mobile ?? false,
    });
    if (options.mobile) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    if (options.init) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: options.init });
    return page;
  }
  async close() {
    try {
      await Promise.race([this.connection.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) { /* gone already */ }
    if (this.child.exitCode === null && this.child.signalCode === null) {
      const exited = new Promise((r) => this.child.once('exit', r));
      this.child.kill();
      await Promise.race([exited, new Promise((r) => setTimeout(r, 3000))]);
    }
    // Its helper processes may still be writing the profile for a moment.
    for (let attempt = 0; ; attempt++) {
      try {
        rmSync(this.profile, { recursive: true, force: true });
        return;
      } catch (e) {
        if (attempt === 20) throw e;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  }
}
