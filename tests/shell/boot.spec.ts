// The boot road end to end: the real shell with the stand-in server, from the splash to the main window.
import { accessSync, constants, readdirSync, readFileSync } from 'node:fs';
import { expect } from '@playwright/test';
import { test, Shell, serverPids } from '../lib/shell';

// The web processes the shell itself started (its direct children named so), as seen right now.
const webProcesses = (shellPid: number) =>
  readdirSync('/proc').filter((n) => /^\d+$/.test(n)).map(Number).filter((pid) => {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      return stat.slice(stat.indexOf('(') + 1, close) === 'WebKitWebProces' && Number(stat.slice(close + 2).split(' ')[1]) === shellPid;
    } catch {
      return false;
    }
  });

const readyPort = (entries: any[]) => {
  const line = entries.find((e) => e.kind === 'event' && e.event === 'boot-log' && /\[boot\] Siap\./.test(e.payload));
  return Number(/http:\/\/127\.0\.0\.1:(\d+)/.exec(line.payload)![1]);
};

test('boot road: splash, relayed lines, main window on the server pages, splash closed', async ({ launch }) => {
  // Standard output and standard error are two pipes with no order between them: a pause before the
  // ready line keeps a busy machine from reading the stderr notes only after the splash has closed.
  const shell = await launch({ env: { QIRO_BOOT_STDERR: 'peringatan uji', QIRO_BOOT_DELAY_MS: '400' } });
  const main = await shell.waitFor((e) => e.kind === 'window-built' && e.label === 'main', 'main window');
  await shell.waitFor((e) => e.kind === 'window-destroyed' && e.label === 'splash', 'splash closed');
  const journal = await shell.journal();

  const splash = journal.find((e) => e.kind === 'window-built' && e.label === 'splash')!;
  expect(splash).toMatchObject({ url: 'kovra://localhost/splash.html', title: 'Kovra PoS', width: 420, height: 260,
    resizable: false, decorations: false, centered: true });
  expect(splash.seq).toBeLessThan(main.seq);

  const port = readyPort(journal);
  expect(main).toMatchObject({ url: `http://127.0.0.1:${port}/kasir/`, title: 'Kovra PoS 0.14.0', width: 1280,
    height: 800, minWidth: 1024, minHeight: 640, maximized: true, decorations: false });

  const lines = journal.filter((e) => e.kind === 'event' && e.event === 'boot-log').map((e) => e.payload);
  expect(lines).toContain('[stderr] peringatan uji');
  expect(lines.at(-1)).toBe(`[boot] Siap. http://127.0.0.1:${port}`);
  expect(lines.every((l) => l.startsWith('[boot] ') || l.startsWith('[stderr] '))).toBe(true);
  expect(shell.stderr).toContain('[qiro:stderr] peringatan uji');

  const windows = await shell.windows();
  expect(windows.map((w) => w.label)).toEqual(['main']);
  await shell.until(() => shell.window('main'), (w) => /\/kasir\//.test(w.url) && w.visible, 'main page loaded');
});

test('the server starts with the toolkit, before the splash; what it wrote meanwhile reaches the splash in order', async ({ launch }) => {
  // No pause: the server's first lines, and often its readiness, come before the splash window exists.
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  const journal = await shell.journal();
  const seq = (kind: string, label?: string) => journal.find((e) => e.kind === kind && (!label || e.label === label))!.seq;
  const started = journal.filter((e) => e.kind === 'server-started');
  expect(started).toMatchObject([{ held: true, pid: serverPids(shell.dir)[0] }]);
  expect(started[0].seq).toBeLessThan(seq('window-built', 'splash'));
  // Every standard output line in its order, none dropped for want of a splash, each relayed after the
  // splash was built, readiness last. (Standard error comes through a pipe of its own, in no fixed order:
  // a note read after readiness may find the splash closed.)
  const lines = journal.filter((e) => e.kind === 'event' && e.event === 'boot-log' && !e.payload.startsWith('[stderr] '));
  expect(lines.map((e) => e.payload.replace(/(Folder data|Siap\. http:\/\/127\.0\.0\.1):.*$/, '$1'))).toEqual([
    '[boot] Kovra PoS server (qiro, stand-in) dimulai.', '[boot] Folder data', '[boot] Database siap.',
    '[boot] Siap. http://127.0.0.1']);
  for (const line of lines) expect(line.seq).toBeGreaterThan(seq('window-built', 'splash'));
  expect(seq('window-built', 'splash')).toBeLessThan(seq('window-built', 'main'));
  expect(lines.at(-1)!.seq).toBeLessThan(seq('window-built', 'main'));
});

test('the cashier pages load in the web process the splash started, which outlives the splash', async ({ launch }) => {
  // The pause keeps the splash's process running for a while before readiness: a main window that launched a
  // process of its own would show as a second one.
  const shell = await launch({ env: { QIRO_BOOT_DELAY_MS: '400' } });
  const seen = new Set<number>();
  const watch = setInterval(() => webProcesses(shell.proc.pid!).forEach((pid) => seen.add(pid)), 5);
  try {
    await shell.waitFor((e) => e.kind === 'window-built' && e.label === 'splash', 'splash');
    await shell.waitFor((e) => e.kind === 'window-destroyed' && e.label === 'splash', 'splash closed');
    await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  } finally {
    clearInterval(watch);
  }
  webProcesses(shell.proc.pid!).forEach((pid) => seen.add(pid));
  expect([...seen]).toHaveLength(1);
  expect(webProcesses(shell.proc.pid!)).toEqual([...seen]);
  expect(await shell.evaluate('main', 'return location.pathname.startsWith("/kasir/")')).toBe(true);
});

// A DRM render node this user may open: without one Mesa can only composite on the CPU.
const renderNode = () => {
  try {
    return readdirSync('/dev/dri').some((n) => {
      if (!n.startsWith('renderD')) return false;
      try {
        accessSync(`/dev/dri/${n}`, constants.R_OK | constants.W_OK);
        return true;
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
};

// Mesa forced to software draws without WebKit's GL compositing whatever the machine has; left alone, the
// views keep WebKit's own policy exactly where a render node is there.
for (const [forced, expected] of [
  ['1', 'never'],
  [undefined, renderNode() ? 'default' : 'never'],
] as const) {
  test(`web views' rendering with LIBGL_ALWAYS_SOFTWARE ${forced ?? 'unset'}: ${expected}`, async ({ launch }) => {
    const shell = await launch({ env: { LIBGL_ALWAYS_SOFTWARE: forced } });
    await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
    const journal = await shell.journal();
    const chosen = journal.filter((e) => e.kind === 'rendering');
    expect(chosen).toHaveLength(1);
    expect(chosen[0]).toMatchObject({ acceleration: expected, libglAlwaysSoftware: forced ?? null });
    const built = journal.filter((e) => e.kind === 'window-built');
    expect(built.map((e) => e.label)).toEqual(['splash', 'main']);
    expect(chosen[0].seq).toBeLessThan(built[0].seq);
    // The policy as WebKit reports it back for each view: set, and taken.
    for (const view of built) {
      if (expected === 'never') expect(view.acceleration).toBe('never');
      else expect(view.acceleration).not.toBe('never');
    }
    // Without GL GDK opens none: the web process starts with the setting, the server (a program the shell
    // starts itself) without it; WebKit's DMA-BUF renderer is left as it comes.
    const toolkit = expected === 'never' ? { GDK_GL: 'disable' } : {};
    expect(chosen[0].toolkit).toEqual(toolkit);
    const [web] = webProcesses(shell.proc.pid!);
    const server = serverPids(shell.dir);
    expect(server).toHaveLength(1);
    expect(environ(web).GDK_GL).toBe(expected === 'never' ? 'disable' : undefined);
    expect(environ(server[0]).GDK_GL).toBeUndefined();
    expect(environ(web).WEBKIT_DISABLE_DMABUF_RENDERER).toBeUndefined();
  });
}

// A process's environment as it started.
const environ = (pid: number): Record<string, string> =>
  Object.fromEntries(readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').filter(Boolean)
    .map((e) => [e.slice(0, e.indexOf('=')), e.slice(e.indexOf('=') + 1)]));

test('the splash page shows each boot line without its tag while the server starts', async ({ launch }) => {
  const shell = await launch({ env: { QIRO_BOOT_DELAY_MS: '20000', QIRO_BOOT_STDERR: 'catatan dari stderr' } });
  await shell.waitFor((e) => e.kind === 'event' && /Menyiapkan layanan/.test(e.payload), 'a progress line');
  const status = await shell.until(
    () => shell.evaluate('splash', "return document.getElementById('status').textContent"),
    (t) => /^Menyiapkan layanan\.\.\. \(\d\/4\)$/.test(t),
    'status line',
  );
  expect(status).not.toContain('[boot]');
  const journal = await shell.journal();
  expect(journal.some((e) => e.kind === 'window-built' && e.label === 'main')).toBe(false);
});

test('without build/kasir/index.html the main window opens on /store/login', async ({ launch }) => {
  const shell = await launch({ withKasir: false });
  const main = await shell.waitFor((e) => e.kind === 'window-built' && e.label === 'main', 'main window');
  const port = readyPort(await shell.journal());
  expect(main.url).toBe(`http://127.0.0.1:${port}/store/login`);
});

for (const [sku, title] of [
  [{ sku: 'gold', build: 'K47' }, 'Kovra PoS 0.14.0 · gold · K47'],
  [{ sku: 'gold' }, 'Kovra PoS 0.14.0 · gold'],
  [{ build: 'K47' }, 'Kovra PoS 0.14.0'],
  [{ sku: '', build: 'K47' }, 'Kovra PoS 0.14.0'],
] as const) {
  test(`main window title for sku.json ${JSON.stringify(sku)}`, async ({ launch }) => {
    const shell = await launch({ sku });
    const main = await shell.waitFor((e) => e.kind === 'window-built' && e.label === 'main', 'main window');
    expect(main.title).toBe(title);
    expect((await shell.window('main')).title).toBe(title);
  });
}

test('server ending before readiness: the splash turns into its failure screen, no main window', async ({ launch }) => {
  const shell = await launch({ env: { QIRO_EXIT_BEFORE_READY: '3' } });
  await shell.waitFor((e) => e.kind === 'event' && e.event === 'boot-failed', 'boot-failed');
  const page = await shell.until(
    () => shell.evaluate('splash', 'return { failed: document.body.classList.contains("failed"), title: document.title }'),
    (p) => p.failed,
    'failure screen',
  );
  expect(page.title).toBe('Kovra PoS — berhenti');
  expect(shell.stderr).toContain('[qiro] sidecar berhenti: exit code: 3');
  // The server died before the page subscribed; the event waited for the page.
  const entries = await shell.journal();
  const failed = entries.find((e) => e.kind === 'event' && e.event === 'boot-failed')!;
  const listened = entries.find((e) => e.kind === 'invoke' && e.cmd === 'plugin:event|listen' && e.window === 'splash')!;
  expect(failed.seq).toBeLessThan(listened.seq);
  const journal = await shell.journal();
  expect(journal.some((e) => e.kind === 'window-built' && e.label === 'main')).toBe(false);
  expect((await shell.window('splash')).visible).toBe(true);
});

test('server ending after readiness: main hidden with its page kept, a failure splash opens; a second launch and the tray show main again', async ({ launch }) => {
  const shell = await launch({ env: { QIRO_EXIT_AFTER_READY: '4', QIRO_EXIT_AFTER_READY_MS: '4000' } });
  await shell.waitFor((e) => e.kind === 'window-built' && e.label === 'main', 'main window');
  const loaded = await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await shell.evaluate('main', 'window.__penanda = 4242; return true');

  const failSplash = await shell.waitFor(
    (e) => e.kind === 'window-built' && e.label === 'splash' && e.url.endsWith('?failed=1'), 'failure splash');
  expect(failSplash).toMatchObject({ url: 'kovra://localhost/splash.html?failed=1', title: 'Kovra PoS', width: 420,
    height: 260, resizable: false, decorations: false, centered: true });
  expect(shell.stderr).toContain('[qiro] sidecar berhenti: exit code: 4');
  await shell.until(() => shell.window('main'), (w) => !!w && !w.visible, 'main hidden');
  const page = await shell.until(
    () => shell.evaluate('splash', 'return { failed: document.body.classList.contains("failed"), title: document.title }'),
    (p) => p.failed, 'failure screen');
  expect(page.title).toBe('Kovra PoS — berhenti');
  // Hidden, not destroyed, and its page as it was: never reloaded or blanked.
  const journal = await shell.journal();
  expect(journal.filter((e) => e.kind === 'window-built' && e.label === 'main')).toHaveLength(1);
  expect(journal.filter((e) => e.seq > loaded.seq && e.label === 'main' && ['window-load', 'page-committed'].includes(e.kind))).toEqual([]);

  // A second launch shows the same window again, with the state of its page.
  const second = Shell.start({ reuse: shell.dir });
  expect((await second.waitExit(30_000)).code).toBe(0);
  await shell.until(() => shell.window('main'), (w) => w.visible, 'main shown again');
  expect(await shell.evaluate('main', 'return [location.origin, window.__penanda]')).toEqual([new URL(loaded.url).origin, 4242]);

  // Closed again it hides; the tray's "Buka aplikasi" brings it back the same way.
  await shell.control('window', { label: 'main', op: 'close' });
  await shell.until(() => shell.window('main'), (w) => !w.visible, 'main hidden again');
  await shell.control('tray', { item: 'buka' });
  await shell.until(() => shell.window('main'), (w) => w.visible, 'main shown by the tray');
  expect(await shell.evaluate('main', 'return window.__penanda')).toBe(4242);
});

test('closing the main window hides it; a second launch shows it again', async ({ launch }) => {
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await shell.evaluate('main', 'window.__penanda = "tetap"; return true');
  await shell.control('window', { label: 'main', op: 'close' });
  const refused = await shell.waitFor((e) => e.kind === 'close-requested' && e.label === 'main', 'close request');
  expect(refused.refused).toBe(true);
  await shell.until(() => shell.window('main'), (w) => w && !w.visible, 'main hidden');
  expect(shell.exit).toBeNull();

  const second = Shell.start({ reuse: shell.dir });
  expect((await second.waitExit(30_000)).code).toBe(0);
  await shell.until(() => shell.window('main'), (w) => w.visible, 'main shown again');
  expect(await shell.evaluate('main', 'return window.__penanda')).toBe('tetap');
  expect((await shell.journal()).filter((e) => e.kind === 'window-built' && e.label === 'main')).toHaveLength(1);
});

test('a second launch while only the splash exists shows the splash and ends', async ({ launch }) => {
  const shell = await launch({ env: { QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'window-built' && e.label === 'splash', 'splash');
  await shell.control('window', { label: 'splash', op: 'hide' });
  await shell.until(() => shell.window('splash'), (w) => !w.visible, 'splash hidden');
  const second = Shell.start({ reuse: shell.dir, env: { QIRO_BOOT_DELAY_MS: '60000' } });
  expect((await second.waitExit(30_000)).code).toBe(0);
  await shell.waitFor((e) => e.kind === 'second-instance', 'forwarded launch');
  await shell.until(() => shell.window('splash'), (w) => w.visible, 'splash shown');
  expect(serverPids(shell.dir)).toHaveLength(1);
});

test('a local edition without the server program ends start-up', async ({ launch }) => {
  const shell = launch.start({ withServer: false });
  const exit = await shell.waitExit(30_000);
  expect(exit.code).not.toBe(0);
  expect(shell.stderr).toContain('gagal menjalankan qiro');
});
