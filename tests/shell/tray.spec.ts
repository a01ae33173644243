// The tray end to end (pressed through the test control channel: Xvfb has no tray host), and the splash
// page's own commands, open_logs and quit_app. Folders open with a stub default handler that records them.
import { expect } from '@playwright/test';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, Shell, makeHome, serverPids, type Launcher, type ShellOptions } from '../lib/shell';

// A private XDG data and config home whose default handler for folders appends each opened one to a file.
function folderOpener(root: string) {
  const data = join(root, 'xdg-data');
  const config = join(root, 'xdg-config');
  const log = join(root, 'opened.txt');
  mkdirSync(join(data, 'applications'), { recursive: true });
  mkdirSync(config, { recursive: true });
  const script = join(root, 'open-folder.sh');
  writeFileSync(script, `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a" >> '${log}'; done\n`);
  chmodSync(script, 0o755);
  writeFileSync(join(data, 'applications', 'kovra-test-folders.desktop'),
    `[Desktop Entry]\nType=Application\nName=Test folders\nExec=${script} %u\nMimeType=inode/directory;\nNoDisplay=true\n`);
  writeFileSync(join(config, 'mimeapps.list'), '[Default Applications]\ninode/directory=kovra-test-folders.desktop\n');
  return {
    env: { XDG_DATA_HOME: data, XDG_CONFIG_HOME: config },
    // The data folder stands in for %APPDATA%\QIRO: $XDG_DATA_HOME/QIRO here.
    dataDir: join(data, 'QIRO'),
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean)
      .map((l) => decodeURIComponent(l.replace(/^file:\/\//, ''))) : []),
  };
}

async function launchWithOpener(launch: Launcher, opts: ShellOptions = {}) {
  const home = makeHome(opts);
  const opener = folderOpener(home.root);
  const shell = await launch({ ...opts, reuse: home, env: { ...opener.env, ...opts.env } });
  return { shell, opener };
}

// The tray is built during start-up, after the control channel opens.
async function trayMenu(shell: Shell) {
  return shell.until(() => shell.control('tray_menu').catch(() => null), (m) => Array.isArray(m) && m.length > 0,
    'tray built');
}

async function mainShown(shell: Shell) {
  return shell.until(() => shell.window('main'), (w) => !!w && w.visible, 'main window shown');
}

const FULL_MENU = [
  { id: 'buka', text: 'Buka aplikasi', enabled: true },
  { id: 'folder', text: 'Buka folder data', enabled: true },
  { id: 'backup', text: 'Backup sekarang', enabled: true },
  { id: 'periksa-pembaruan', text: 'Periksa pembaruan', enabled: true },
  { id: 'devtools', text: 'Alat pengembang', enabled: true },
  { id: 'keluar', text: 'Keluar', enabled: true },
];

for (const [name, opts, menu] of [
  ['local edition', {}, FULL_MENU],
  ['edition "offline"', { sku: { sku: 'offline' } }, FULL_MENU.filter((i) => i.id !== 'periksa-pembaruan')],
  ['edition " Offline" (not exactly "offline")', { sku: { sku: ' Offline' } }, FULL_MENU],
  ['online edition', { env: { QIRO_SKU: 'online' } }, FULL_MENU],
] as [string, ShellOptions, typeof FULL_MENU][]) {
  test(`tray menu: ${name}`, async ({ launch }) => {
    const { shell } = await launchWithOpener(launch, opts);
    expect(await trayMenu(shell)).toEqual(menu);
  });
}

test('tray items: Buka aplikasi, Buka folder data, Alat pengembang, then Keluar stops the server and exits 0', async ({ launch }) => {
  const { shell, opener } = await launchWithOpener(launch);
  await mainShown(shell);
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');

  await shell.control('window', { label: 'main', op: 'hide' });
  await shell.until(() => shell.window('main'), (w) => !w.visible, 'main hidden');
  await shell.control('tray', { item: 'buka' });
  await mainShown(shell);

  await shell.control('tray', { item: 'folder' });
  await expect.poll(() => opener.opened()).toEqual([opener.dataDir]);

  // The inspector may open docked inside the window, so the test looks for the call, not for a new window.
  await shell.control('tray', { item: 'devtools' });
  await shell.waitFor((e) => e.kind === 'devtools' && e.opened === true, 'developer tools');

  // An id that is not on the menu does nothing.
  await expect(shell.control('tray', { item: 'Keluar' })).rejects.toThrow('no such item');

  const servers = serverPids(shell.dir);
  expect(servers).toHaveLength(1);
  await shell.control('tray', { item: 'keluar' }).catch(() => {});
  expect(await shell.waitExit(30_000)).toEqual({ code: 0, signal: null });
  expect(serverPids(shell.dir)).toEqual([]);
});

test('tray: Alat pengembang before the main window exists does nothing; Buka aplikasi builds it', async ({ launch }) => {
  const { shell } = await launchWithOpener(launch, { env: { QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page loaded');
  await trayMenu(shell);
  await shell.control('tray', { item: 'devtools' });
  await shell.control('tray', { item: 'folder' }); // a later item, to know the first one has been handled
  const journal = await shell.journal();
  expect(journal.filter((e) => e.kind === 'tray').map((e) => e.item)).toEqual(['devtools', 'folder']);
  expect(journal.some((e) => e.kind === 'devtools')).toBe(false);

  await shell.control('tray', { item: 'buka' });
  await mainShown(shell);
});

// The splash page's commands.
function callFrom(shell: Shell, window: string, cmd: string) {
  return shell.evaluate(window, `
    try { return { ok: await window.shellBridge.invoke(${JSON.stringify(cmd)}, {}) }; }
    catch (e) { return { err: e }; }`);
}

test('open_logs from the splash opens the data folder\'s logs; without it, the system\'s not-found text', async ({ launch }) => {
  const { shell, opener } = await launchWithOpener(launch, { env: { QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page loaded');
  const logs = join(opener.dataDir, 'logs');
  await expect.poll(() => existsSync(logs)).toBe(true);

  expect(await callFrom(shell, 'splash', 'open_logs')).toEqual({ ok: null });
  await expect.poll(() => opener.opened()).toEqual([logs]);

  rmSync(logs, { recursive: true, force: true });
  expect(await callFrom(shell, 'splash', 'open_logs')).toEqual({ err: 'No such file or directory (os error 2)' });
  expect(existsSync(logs)).toBe(false); // not created by the shell
  expect(opener.opened()).toEqual([logs]);
});

test('quit_app from the splash ends the application with code 0 and stops the server', async ({ launch }) => {
  const { shell } = await launchWithOpener(launch, { env: { QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page loaded');
  expect(serverPids(shell.dir)).toHaveLength(1);
  await callFrom(shell, 'splash', 'quit_app').catch(() => {});
  expect(await shell.waitExit(30_000)).toEqual({ code: 0, signal: null });
  expect(serverPids(shell.dir)).toEqual([]);
});
