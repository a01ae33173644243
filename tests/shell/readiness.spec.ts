// The output pump's rules, driven by a scripted server: which lines count as ready, which port is kept,
// how undecodable bytes are shown, and a later readiness line re-showing the same window.
import { expect } from '@playwright/test';
import { existsSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from '../lib/shell';

const script = `#!/bin/sh
printf '[boot] mulai \\377 akhir\\n'
echo '[boot] Siap. http://127.0.0.1:4999' >&2
sleep 0.5
echo '[boot] Siap. http://127.0.0.1:70000'
while [ ! -e "$KOVRA_UJI_LANJUT" ]; do sleep 0.05; done
echo 'log 2026-01-01 [boot] Siap. http://127.0.0.1:5173/kasir'
while read -r line; do [ "$line" = shutdown ] && exit 0; done
`;

test('readiness lines: stderr never counts, a bad port keeps 3000, a later line re-shows the same window', async ({ launch }) => {
  const go = join(process.env.TMPDIR ?? '/tmp', `kovra-lanjut-${process.pid}-${Date.now()}`);
  const shell = await launch({ serverScript: script, env: { KOVRA_UJI_LANJUT: go } });
  const main = await shell.waitFor((e) => e.kind === 'window-built' && e.label === 'main', 'main window');
  expect(main.url).toBe('http://127.0.0.1:3000/kasir/');
  const journal = await shell.journal();
  const lines = journal.filter((e) => e.kind === 'event' && e.event === 'boot-log').map((e) => e.payload);
  expect(lines).toEqual(['[boot] mulai \uFFFD akhir', '[stderr] [boot] Siap. http://127.0.0.1:4999',
    '[boot] Siap. http://127.0.0.1:70000']);
  expect(shell.stderr).toContain('[qiro:stderr] [boot] Siap. http://127.0.0.1:4999');
  const stdoutReady = journal.find((e) => e.kind === 'event' && e.payload === '[boot] Siap. http://127.0.0.1:70000')!;
  expect(main.seq).toBeGreaterThan(stdoutReady.seq);

  await shell.control('window', { label: 'main', op: 'close' });
  await shell.until(() => shell.window('main'), (w) => !w.visible, 'main hidden');
  writeFileSync(go, '');
  try {
    await shell.until(() => shell.window('main'), (w) => w.visible, 'main shown by the second readiness line');
  } finally {
    if (existsSync(go)) rmSync(go);
  }
  const after = await shell.journal();
  expect(after.filter((e) => e.kind === 'window-built' && e.label === 'main')).toHaveLength(1);
  expect((await shell.window('main')).url).toMatch(/^http:\/\/127\.0\.0\.1:3000\//);

  // The scripted server answers "shutdown": the exit is orderly and quick.
  shell.proc.kill('SIGTERM');
  expect((await shell.waitExit(30_000)).code).toBe(0);
  expect(shell.stderr).toContain('[qiro] sidecar berhenti: exit code: 0');
});
