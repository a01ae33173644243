// The cashier pages of the server this shell started, reached by the host name localhost: every bridge call
// from them settles, the granted commands answer and the rest are refused. Once with this machine's own
// resolution and once with localhost resolving to ::1 first (the server itself listens on 127.0.0.1).
import { expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { canResolveOwnHosts, test, type ShellOptions } from '../lib/shell';

const refusal = (cmd: string) => `Command ${cmd} not allowed by ACL`;

const resolutions: [string, ShellOptions][] = [
  ['as this machine resolves it', {}],
  ['resolving to ::1 first', { hosts: '::1 localhost ip6-localhost ip6-loopback\n127.0.0.1 localhost\n' }],
];

for (const [name, opts] of resolutions) {
  test(`the server pages at http://localhost:<port>/kasir/ (${name}): bridge calls settle, answered or refused`, async ({ launch }) => {
    test.skip(opts.hosts !== undefined && !canResolveOwnHosts(), 'no mount namespace for a hosts file of its own');
    const shell = await launch(opts);
    await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
    // The shell sees the hosts it was given.
    if (opts.hosts) expect(readFileSync(`/proc/${shell.proc.pid}/root/etc/hosts`, 'utf8')).toBe(opts.hosts);
    const port = new URL((await shell.window('main')).url).port;
    const url = `http://localhost:${port}/kasir/`;
    await shell.control('window', { label: 'main', op: 'navigate', url });
    await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main' && e.url === url, url);
    // The pages' own bridge functions (their test harness) and the bare bridge, each given 5 s to settle.
    await shell.evaluate('main', `localStorage.setItem('kovra_uji', '1'); location.assign('/kasir/__uji'); return null;`).catch(() => {});
    await shell.until(
      () => shell.evaluate('main', `return !!window.__kovra && typeof window.__kovra.daftarPrinterDesktop === 'function';`).catch(() => false),
      (v) => v === true, 'the harness on window.__kovra');
    const got = await shell.evaluate('main', `
      const settle = (p) => Promise.race([
        Promise.resolve(p).then((v) => ({ ok: v ?? null }), (e) => ({ err: String(e) })),
        new Promise((r) => setTimeout(() => r({ pending: true }), 5000)),
      ]);
      return {
        href: location.href,
        desktop: window.__kovra.adaShellDesktop(),
        printers: await settle(window.__kovra.daftarPrinterDesktop()),
        print: await settle(window.__kovra.cetakMentahDesktop([27, 64], 'Tidak-Ada')),
        google: await settle(shellBridge.invoke('google_tersedia', {})),
        keadaan: await settle(shellBridge.invoke('cs_gateway_keadaan', {})),
        quit: await settle(shellBridge.invoke('quit_app', {})),
        listen: await settle(shellBridge.listen('boot-log', () => {})),
      };`);
    expect(got.href).toBe(`http://localhost:${port}/kasir/__uji`);
    expect(got.desktop).toBe(true);
    expect(got.printers.pending).toBeUndefined();
    expect(Array.isArray(got.printers.ok)).toBe(true);
    expect(got.print.ok).toMatchObject({ ok: false });
    expect(got.google).toEqual({ ok: false });
    expect(got.keadaan).toEqual({ ok: { tersedia: false, terpasang: false, berjalan: false, store_id: null } });
    expect(got.quit).toEqual({ err: refusal('quit_app') });
    expect(got.listen).toEqual({ err: refusal('plugin:event|listen') });
    // Every call reached the capability check from the localhost page.
    const invokes = (await shell.journal()).filter((e) => e.kind === 'invoke' && String(e.url).startsWith(`http://localhost:${port}/`));
    expect(invokes.map((e) => [e.cmd, e.refused === null])).toEqual(expect.arrayContaining([
      ['list_printers', true], ['print_raw', true], ['google_tersedia', true], ['cs_gateway_keadaan', true], ['quit_app', false],
      ['plugin:event|listen', false]]));
  });
}
