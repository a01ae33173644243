// "Backup sekarang" end to end: the real shell runs the stand-in server with --backup; QIRO_BACKUP_MODE
// scripts how that run ends, and the message box that follows is read from the shell's journal.
import { expect } from '@playwright/test';
import { existsSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { test, Shell, type Launcher, type ShellOptions } from '../lib/shell';

async function launchWithTray(launch: Launcher, opts: ShellOptions) {
  const shell = await launch(opts);
  await shell.until(() => shell.control('tray_menu').catch(() => null), (m) => Array.isArray(m) && m.length > 0,
    'tray built');
  return shell;
}

async function messages(shell: Shell, n: number) {
  const entries = await shell.until(
    async () => (await shell.journal()).filter((e) => e.kind === 'message'),
    (m) => m.length >= n,
    `${n} message box(es)`,
    30_000,
  );
  return entries.map((e) => ({ title: e.title, text: e.text }));
}

test('a real backup reports the file it wrote', async ({ launch }) => {
  const shell = await launchWithTray(launch, { env: { QIRO_BACKUP_MODE: undefined } });
  await shell.control('tray', { item: 'backup' });
  const [m] = await messages(shell, 1);
  expect(m.title).toBe('Backup');
  const match = /^Backup selesai:\n(.+)$/.exec(m.text);
  expect(match, m.text).not.toBeNull();
  expect(existsSync(match![1])).toBe(true);
});

for (const [mode, title, text] of [
  ['ok-no-path', 'Backup', 'Backup selesai.'],
  ['fail-stdout', 'Backup gagal', '[backup] Gagal: simulasi kegagalan backup (stdout)'],
  ['fail-stderr', 'Backup gagal', '[backup] Gagal: simulasi kegagalan backup (stderr)'],
  ['fail-silent', 'Backup gagal', 'Tidak ada keterangan.'],
  ['signal', 'Backup gagal', '[backup] Memulai backup...'],
] as const) {
  test(`backup run "${mode}": ${title} / ${JSON.stringify(text)}`, async ({ launch }) => {
    const shell = await launchWithTray(launch, { env: { QIRO_BACKUP_MODE: mode } });
    await shell.control('tray', { item: 'backup' });
    expect(await messages(shell, 1)).toEqual([{ title, text }]);
  });
}

test('two clicks run two backups side by side, each with its own box', async ({ launch }) => {
  const shell = await launchWithTray(launch, { env: { QIRO_BACKUP_MODE: 'ok-no-path' } });
  await shell.control('tray', { item: 'backup' });
  await shell.control('tray', { item: 'backup' });
  expect(await messages(shell, 2)).toEqual([
    { title: 'Backup', text: 'Backup selesai.' },
    { title: 'Backup', text: 'Backup selesai.' },
  ]);
});

test('a server program that cannot be started: "Backup gagal" with the start failure', async ({ launch }) => {
  const shell = await launchWithTray(launch, {});
  // The running server keeps going; only the backup run has nothing to start.
  renameSync(join(shell.dir.app, 'qiro'), join(shell.dir.app, 'qiro.moved'));
  await shell.control('tray', { item: 'backup' });
  const [m] = await messages(shell, 1);
  expect(m.title).toBe('Backup gagal');
  expect(m.text).toMatch(/No such file or directory/);
});

test('online edition: the main window and the cloud explanation; no program is started', async ({ launch }) => {
  const shell = await launchWithTray(launch, { env: { QIRO_SKU: 'online' }, withServer: false });
  await shell.control('window', { label: 'main', op: 'hide' }).catch(() => {});
  await shell.control('tray', { item: 'backup' });
  expect(await messages(shell, 1)).toEqual([{
    title: 'Backup',
    text: 'Edisi ini menyimpan data di cloud, jadi tidak ada database di PC ini yang bisa disalin.\n\n' +
      'Buka Pengaturan \u2192 Backup Data di aplikasi untuk menyimpan seluruh tabel sebagai satu berkas .zip, ' +
      'lalu salin berkas itu ke flashdisk atau penyimpanan awan Anda sendiri.',
  }]);
  await shell.until(() => shell.window('main'), (w) => !!w && w.visible, 'main window shown');
  // A started run would have failed here (there is no server program) and said so in a second box.
  await new Promise((r) => setTimeout(r, 1000));
  expect((await shell.journal()).filter((e) => e.kind === 'message')).toHaveLength(1);
});
