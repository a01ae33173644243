// The test control channel drives the windows and reads what the pages did: its socket and journal are the
// user's alone, and another user's process is turned away even where it can reach the socket.
import { expect } from '@playwright/test';
import { spawnSync } from 'node:child_process';
import { chmodSync, statSync } from 'node:fs';
import { test } from '../lib/shell';

const client = `
  const s = require('node:net').connect(process.argv[1], () => s.write(JSON.stringify({ id: 1, cmd: 'ping' }) + '\\n'));
  let got = '';
  s.on('data', (d) => (got += d));
  s.on('close', () => { console.log(got.includes('pong') ? 'pong' : 'closed'); process.exit(0); });
  s.on('error', (e) => { console.log('error ' + e.code); process.exit(0); });
  setTimeout(() => { console.log(got.includes('pong') ? 'pong' : 'silent'); process.exit(0); }, 3000);`;

test('the control socket and journal are private and answer only their own user', async ({ launch }) => {
  const shell = await launch();
  expect(statSync(shell.controlPath).mode & 0o777).toBe(0o600);
  expect(await shell.control('ping')).toBe('pong');

  if (process.getuid?.() === 0) {
    // Only root can open the socket to others; even then, another user's process gets no answer.
    chmodSync(shell.dir.root, 0o711);
    chmodSync(shell.controlPath, 0o666);
    const other = spawnSync('setpriv', ['--reuid=65534', '--regid=65534', '--clear-groups', process.execPath, '-e', client,
      shell.controlPath], { encoding: 'utf8', timeout: 15_000 });
    // Closed on it before anything was read: its request may even fail to go out.
    expect(other.stdout.trim()).toMatch(/^(closed|error EPIPE|error ECONNRESET)$/);
    const same = spawnSync(process.execPath, ['-e', client, shell.controlPath], { encoding: 'utf8', timeout: 15_000 });
    expect(same.stdout.trim()).toBe('pong');
  }

  shell.proc.kill('SIGTERM');
  await shell.waitExit(30_000);
  expect(statSync(shell.controlPath + '.journal.json').mode & 0o777).toBe(0o600);
  expect(shell.finalJournal().at(-1)!.kind).toBe('ended');
});
