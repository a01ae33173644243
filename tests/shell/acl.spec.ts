// The capability lists seen from inside real pages of the shell: granted calls answer, the rest are refused
// with the framework's text, and a frame of another origin cannot reach the bridge at all.
import { expect } from '@playwright/test';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { test } from '../lib/shell';

let servers: Server[] = [];
test.afterEach(() => {
  for (const s of servers) s.close();
  servers = [];
});

const refusal = (cmd: string) => `Command ${cmd} not allowed by ACL`;

// Calls each command from the page and answers {cmd: {ok} | {err}}.
const callAll = (cmds: string[]) => `
  const out = {};
  for (const c of ${JSON.stringify(cmds)}) {
    try { out[c] = { ok: await shellBridge.invoke(c, {}) ?? null }; } catch (e) { out[c] = { err: String(e) }; }
  }
  try { await shellBridge.listen('boot-log', () => {}); out.listen = { ok: true }; } catch (e) { out.listen = { err: String(e) }; }
  return out;`;

// A page on another loopback origin (127.0.0.2) that tries every road to the shell and reports to its parent.
async function foreignSite(): Promise<string> {
  const frame = `<!doctype html><meta charset="utf-8"><script>
    const r = { bridge: typeof window.shellBridge, webkit: typeof window.webkit };
    try { r.parentBridge = typeof parent.shellBridge; } catch (e) { r.parentBridge = e.name; }
    try {
      top.dispatchEvent(new CustomEvent('kovra-bridge-call', { detail: JSON.stringify({ id: 99, cmd: 'print_raw', args: { data: [27, 64] } }) }));
      r.topDispatch = 'sent';
    } catch (e) { r.topDispatch = e.name; }
    try {
      window.dispatchEvent(new CustomEvent('kovra-bridge-call', { detail: JSON.stringify({ id: 98, cmd: 'list_printers', args: {} }) }));
      r.ownDispatch = 'sent';
    } catch (e) { r.ownDispatch = e.name; }
    setTimeout(() => parent.postMessage(JSON.stringify(r), '*'), 300);
  </script>`;
  const server = createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html; charset=utf-8');
    res.setHeader('Cross-Origin-Resource-Policy', 'cross-origin');
    res.setHeader('Cross-Origin-Embedder-Policy', 'require-corp');
    res.end(req.url?.startsWith('/frame') ? frame : '<!doctype html><title>luar</title><p>luar</p>');
  });
  servers.push(server);
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.2', resolve));
  return `http://127.0.0.2:${(server.address() as AddressInfo).port}`;
}

test('main window: cashier commands answer, the rest are refused, other origins get nothing', async ({ launch }) => {
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');

  const fromMain = await shell.evaluate('main', callAll(['list_printers', 'google_tersedia', 'quit_app', 'open_logs', 'tidak_ada']));
  for (const granted of ['list_printers', 'google_tersedia']) expect(fromMain[granted].err ?? '').not.toBe(refusal(granted));
  for (const refused of ['quit_app', 'open_logs', 'tidak_ada']) expect(fromMain[refused]).toEqual({ err: refusal(refused) });
  expect(fromMain.listen).toEqual({ err: refusal('plugin:event|listen') });

  // A cross-origin frame inside the granted page: no bridge, no handler, no way through its top page.
  const site = await foreignSite();
  const before = (await shell.journal()).filter((e) => e.kind === 'invoke').length;
  const frame = await shell.evaluate('main', `
    const got = new Promise((resolve) => addEventListener('message', (e) => resolve(JSON.parse(e.data)), { once: true }));
    const f = document.createElement('iframe');
    f.src = ${JSON.stringify(site + '/frame.html')};
    document.body.appendChild(f);
    return await got;`);
  expect(frame).toEqual({ bridge: 'undefined', webkit: 'undefined', parentBridge: 'SecurityError',
    topDispatch: 'SecurityError', ownDispatch: 'sent' });
  await new Promise((r) => setTimeout(r, 500));
  // Only the frame's attempts matter: the page itself may still be asking its own start-up questions.
  const nanti = (await shell.journal()).filter((e) => e.kind === 'invoke').slice(before);
  expect(nanti.filter((e) => e.cmd === 'print_raw' || e.cmd === 'list_printers')).toEqual([]);

  // The same window on another origin (put there as the shell's own navigation: the page itself cannot
  // leave its origin): the bridge is there, every call is refused.
  await shell.control('window', { label: 'main', op: 'navigate', url: site + '/luar' });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main' && e.url.startsWith(site), 'foreign page');
  const foreign = await shell.evaluate('main', callAll(['list_printers', 'print_raw']));
  expect(foreign.list_printers).toEqual({ err: refusal('list_printers') });
  expect(foreign.print_raw).toEqual({ err: refusal('print_raw') });

  // A foreign page that sends a call while the window goes back to a granted page never borrows its rights.
  const granted = (await shell.journal()).find((e) => e.kind === 'window-built' && e.label === 'main')!.url;
  const since = (await shell.journal()).at(-1)!.seq;
  await Promise.all([
    shell.evaluate('main', `shellBridge.invoke('google_tersedia', {}).catch(() => {}); return true;`),
    shell.control('window', { label: 'main', op: 'navigate', url: granted }),
  ]);
  await shell.waitFor((e) => e.seq > since && e.kind === 'page-loaded' && e.label === 'main' && e.url.startsWith(granted),
    'granted page again');
  // The granted page asks the same question itself when it loads; the foreign page's call must be the refused one.
  const calls = (await shell.journal()).filter((e) => e.seq > since && e.kind === 'invoke' && e.cmd === 'google_tersedia');
  expect(calls.filter((e) => e.refused === refusal('google_tersedia'))).toHaveLength(1);
});

test('splash window: its two commands and the events answer, nothing else; not from another origin', async ({ launch }) => {
  const shell = await launch({ env: { QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page');
  const fromSplash = await shell.evaluate('splash', callAll(['open_logs', 'print_raw', 'list_printers', 'google_mulai']));
  expect(fromSplash.open_logs.err ?? '').not.toBe(refusal('open_logs'));
  for (const refused of ['print_raw', 'list_printers', 'google_mulai']) expect(fromSplash[refused]).toEqual({ err: refusal(refused) });
  expect(fromSplash.listen).toEqual({ ok: true });

  const site = await foreignSite();
  await shell.evaluate('splash', `location.href = ${JSON.stringify(site + '/luar')}; return true`);
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash' && e.url.startsWith(site), 'foreign page');
  const foreign = await shell.evaluate('splash', callAll(['quit_app', 'open_logs']));
  expect(foreign).toEqual({ quit_app: { err: refusal('quit_app') }, open_logs: { err: refusal('open_logs') },
    listen: { err: refusal('plugin:event|listen') } });
  expect(shell.exit).toBeNull();
});

const MAIN_COMMANDS = ['cs_gateway_keadaan', 'cs_gateway_lepas', 'cs_gateway_pasang', 'google_hasil', 'google_mulai',
  'google_tersedia', 'list_printers', 'print_raw', 'plugin:window|close', 'plugin:window|minimize',
  'plugin:window|start_dragging', 'plugin:window|toggle_maximize'];

// A page of some other program on this machine: another loopback port, reachable as 127.0.0.1 and localhost.
async function loopbackSite(pages: (port: number) => Record<string, string> = () => ({})): Promise<number> {
  const server = createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html; charset=utf-8');
    // The cashier pages are cross-origin isolated: a frame must say it may be embedded.
    res.setHeader('Cross-Origin-Resource-Policy', 'cross-origin');
    res.setHeader('Cross-Origin-Embedder-Policy', 'require-corp');
    const port = (server.address() as AddressInfo).port;
    res.end(pages(port)[req.url ?? ''] ?? '<!doctype html><title>lain</title><p>program lain</p>');
  });
  servers.push(server);
  await new Promise<void>((resolve) => server.listen(0, resolve));
  return (server.address() as AddressInfo).port;
}

test('a page on another loopback port gets none of the cashier commands, by either name', async ({ launch }) => {
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  const port = await loopbackSite();
  for (const host of ['127.0.0.1', 'localhost']) {
    const url = `http://${host}:${port}/lain`;
    await shell.control('window', { label: 'main', op: 'navigate', url });
    await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main' && e.url === url, url);
    const got = await shell.evaluate('main', `
      const out = {};
      for (const c of ${JSON.stringify([...MAIN_COMMANDS, 'plugin:opener|open_url'])}) {
        try { out[c] = { ok: await shellBridge.invoke(c, { data: [27, 112, 0, 25, 250], url: 'https://accounts.google.com/' }) ?? null }; }
        catch (e) { out[c] = { err: String(e) }; }
      }
      return out;`);
    for (const c of [...MAIN_COMMANDS, 'plugin:opener|open_url']) expect(got[c], `${host} ${c}`).toEqual({ err: refusal(c) });
  }
  expect((await shell.window('main')).visible).toBe(true);
});

test('a frame inside the cashier page cannot move the window to another address', async ({ launch }) => {
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  const home = new URL((await shell.window('main')).url).origin;
  // A port nobody listens on: the move fails before any answer, and must not leave an error page either.
  const closed = await loopbackSite();
  await new Promise<void>((resolve) => servers.pop()!.close(() => resolve()));
  // No click anywhere: the frame's script moves the top frame as soon as it runs.
  const mover = (target: string) => `<!doctype html><script>top.location = ${JSON.stringify(target)};</script>`;
  const port = await loopbackSite((p) => ({
    '/ke-program-lain': mover(`http://127.0.0.1:${p}/lain`),
    '/ke-port-tutup': mover(`http://127.0.0.1:${closed}/`),
  }));
  await shell.evaluate('main', 'window.__penanda = 7; return true');
  for (const [path, target] of [['/ke-program-lain', `:${port}/lain`], ['/ke-port-tutup', `:${closed}/`]]) {
    const since = (await shell.journal()).at(-1)!.seq;
    await shell.evaluate('main', `
      const f = document.createElement('iframe');
      f.src = ${JSON.stringify(`http://127.0.0.1:${port}${path}`)};
      document.body.appendChild(f);
      return true;`);
    const refused = await shell.waitFor((e) => e.seq > since && e.kind === 'navigation-refused' && e.label === 'main', path);
    expect(refused.url).toContain(target);
    expect(refused.clicked).toBe(false);
    await new Promise((r) => setTimeout(r, 500));
    const committed = (await shell.journal()).filter((e) => e.seq > since && e.label === 'main' && e.kind === 'page-committed');
    expect(committed).toEqual([]);
    expect(new URL((await shell.window('main')).url).origin).toBe(home);
  }
  expect(await shell.evaluate('main', 'return window.__penanda')).toBe(7);
});

test('a page call over the size cap is refused in the page, and the window keeps answering', async ({ launch }) => {
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  const since = (await shell.journal()).at(-1)!.seq;
  // About 48 MB once written as JSON: far over the cap of 8 Mi characters.
  const pending = shell.evaluate('main', `
    const data = new Array(12_000_000).fill(255);
    setTimeout(() => { window.__dikirim = true; });
    try { await shellBridge.invoke('print_raw', { printer: 'Kasir', data }); return 'terkirim'; }
    catch (e) { return String(e); }`);
  // The page builds and sends the call itself; from then on the shell must keep answering.
  await shell.until(() => shell.evaluate('main', 'return window.__dikirim === true'), (v) => v, 'call made');
  const latencies: number[] = [];
  for (let i = 0; i < 10; i++) {
    const t = Date.now();
    await shell.control('ping', {}, 30_000);
    latencies.push(Date.now() - t);
    await new Promise((r) => setTimeout(r, 100));
  }
  expect(await pending).toBe('invalid call: larger than 8388608 characters');
  expect(Math.max(...latencies), JSON.stringify(latencies)).toBeLessThan(100);
  // It never reached the shell's handler at all.
  expect((await shell.journal()).filter((e) => e.seq > since && e.kind === 'invoke' && e.cmd === 'print_raw')).toEqual([]);
  // A call under the cap still goes through.
  expect(await shell.evaluate('main', `return await shellBridge.invoke('google_tersedia', {})`)).toBe(false);
});
