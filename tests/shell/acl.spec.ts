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

  // The same window on another origin: the bridge is there, every call is refused.
  await shell.evaluate('main', `location.href = ${JSON.stringify(site + '/luar')}; return true`);
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main' && e.url.startsWith(site), 'foreign page');
  const foreign = await shell.evaluate('main', callAll(['list_printers', 'print_raw']));
  expect(foreign.list_printers).toEqual({ err: refusal('list_printers') });
  expect(foreign.print_raw).toEqual({ err: refusal('print_raw') });

  // A foreign page that sends a call and at once navigates to a granted page never borrows its rights.
  const granted = (await shell.journal()).find((e) => e.kind === 'window-built' && e.label === 'main')!.url;
  const since = (await shell.journal()).at(-1)!.seq;
  await shell.evaluate('main', `
    shellBridge.invoke('google_tersedia', {}).catch(() => {});
    location.href = ${JSON.stringify(granted)};
    return true;`);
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
