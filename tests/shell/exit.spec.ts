// Exit: the server is asked to stop and given 15 s, and the exit always wins over a failure screen.
import { expect } from '@playwright/test';
import { test, serverPids, isAlive } from '../lib/shell';

test('exit with the main window open: the server stops on "shutdown", no failure splash appears', async ({ launch }) => {
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  const [server] = serverPids(shell.dir);
  expect(server).toBeGreaterThan(0);
  shell.proc.kill('SIGTERM');
  const exit = await shell.waitExit(30_000);
  expect(exit.code).toBe(0);
  expect(shell.stderr).toContain('[qiro] sidecar berhenti: exit code: 0');
  expect(isAlive(server)).toBe(false);

  const journal = shell.finalJournal();
  const requested = journal.find((e) => e.kind === 'exit-requested')!;
  expect(requested).toBeDefined();
  const after = journal.filter((e) => e.seq > requested.seq);
  expect(after.filter((e) => e.kind === 'window-built')).toEqual([]);
  expect(after.filter((e) => e.kind === 'event')).toEqual([]);
  expect(journal.at(-1)!.kind).toBe('ended');
});

test('exit with a server that ignores "shutdown": killed after 15 s', async ({ launch }) => {
  const shell = await launch({ env: { QIRO_IGNORE_SHUTDOWN: '1' } });
  await shell.waitFor((e) => e.kind === 'window-built' && e.label === 'main', 'main window');
  const [server] = serverPids(shell.dir);
  const started = Date.now();
  shell.proc.kill('SIGTERM');
  const exit = await shell.waitExit(45_000);
  const waited = Date.now() - started;
  expect(exit.code).toBe(0);
  expect(waited).toBeGreaterThanOrEqual(14_500);
  expect(isAlive(server)).toBe(false);
  const journal = shell.finalJournal();
  const requested = journal.find((e) => e.kind === 'exit-requested')!;
  expect(journal.filter((e) => e.seq > requested.seq && e.kind === 'window-built')).toEqual([]);
});

// The stand-in reads its standard input only once it is ready, so while it boots the stop ends in the kill.
test('closing the splash while the server starts ends the application and stops the server', async ({ launch }) => {
  const shell = await launch({ env: { QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page');
  const [server] = serverPids(shell.dir);
  await shell.control('window', { label: 'splash', op: 'close' }).catch(() => {});
  const exit = await shell.waitExit(30_000);
  expect(exit.code).toBe(0);
  expect(isAlive(server)).toBe(false);
  const journal = shell.finalJournal();
  expect(journal.filter((e) => e.kind === 'window-built')).toHaveLength(1);
  expect(journal.find((e) => e.kind === 'exit-requested')).toBeDefined();
});
