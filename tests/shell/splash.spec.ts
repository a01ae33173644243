// The splash page inside the shell: its status line, its failure screen and its two buttons.
import { expect } from '@playwright/test';
import { test } from '../lib/shell';

const pageState = `return { failed: document.body.classList.contains('failed'), title: document.title,
  status: document.getElementById('status').textContent }`;

test('failure screen buttons: "Buka folder log" asks for the logs, "Tutup" ends the application', async ({ launch }) => {
  const shell = await launch({ env: { QIRO_EXIT_BEFORE_READY: '3' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page');
  await shell.until(() => shell.evaluate('splash', pageState), (p) => p.failed, 'failure screen');
  await shell.evaluate('splash', "document.getElementById('open-logs').click(); return true");
  const logs = await shell.waitFor((e) => e.kind === 'invoke' && e.cmd === 'open_logs', 'open_logs');
  expect(logs).toMatchObject({ window: 'splash', refused: null });
  expect(shell.exit).toBeNull();
  await shell.evaluate('splash', "document.getElementById('quit').click(); return true").catch(() => {});
  expect((await shell.waitExit(30_000)).code).toBe(0);
  const journal = shell.finalJournal();
  expect(journal.find((e) => e.kind === 'invoke' && e.cmd === 'quit_app')).toMatchObject({ refused: null });
});

test('"?failed=1" opens on the failure screen; another value does not', async ({ launch }) => {
  const shell = await launch({ env: { QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page');
  expect(await shell.evaluate('splash', pageState)).toEqual({ failed: false, title: 'Kovra PoS', status: expect.any(String) });
  for (const [query, failed] of [['?failed=true', false], ['?failed=0', false], ['?failed=1', true]] as const) {
    const since = (await shell.journal()).at(-1)!.seq;
    await shell.evaluate('splash', `location.href = 'kovra://localhost/splash.html${query}'; return true`);
    await shell.waitFor((e) => e.seq > since && e.kind === 'page-loaded' && e.label === 'splash', `splash ${query}`);
    const state = await shell.evaluate('splash', pageState);
    expect(state.failed).toBe(failed);
    expect(state.title).toBe(failed ? 'Kovra PoS — berhenti' : 'Kovra PoS');
  }
});

test('a very long boot line is cut on one line; the window keeps its size', async ({ launch }) => {
  const long = 'x'.repeat(400);
  const shell = await launch({ env: { QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page');
  await shell.waitFor((e) => e.kind === 'invoke' && e.cmd === 'plugin:event|listen' && e.window === 'splash', 'listener');
  // The splash page may send events itself; one goes round through the shell to its own listener.
  await shell.evaluate('splash', `await shellBridge.invoke('plugin:event|emit', { event: 'boot-log', payload: '[boot] ${long}' }); return true`);
  const status = await shell.until(
    () => shell.evaluate('splash', `const s = document.getElementById('status');
      return { text: s.textContent, scroll: s.scrollWidth, width: s.clientWidth, height: s.clientHeight }`),
    (s) => s.text === long, 'the long line');
  expect(status.scroll).toBeGreaterThan(status.width);
  expect(status.height).toBe(16);
  expect(await shell.window('splash')).toMatchObject({ width: 420, height: 260 });
});
