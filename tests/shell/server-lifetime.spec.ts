// The server lives no longer than the shell that started it, however the shell ends.
import { expect } from '@playwright/test';
import { test, serverPids, isAlive, portBebas } from '../lib/shell';

test('a shell killed outright leaves no server behind, and the next start opens the main window', async ({ launch }) => {
  // A fixed port, as the real server has: a server left behind would hold it against the next start.
  const port = await portBebas();
  const env = { QIRO_PORT: String(port) };
  const first = await launch({ env });
  await first.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  const [server] = serverPids(first.dir);
  expect(server).toBeGreaterThan(0);

  first.proc.kill('SIGKILL');
  await first.exited;
  for (const deadline = Date.now() + 10_000; isAlive(server) && Date.now() < deadline;) await new Promise((r) => setTimeout(r, 50));
  expect(isAlive(server)).toBe(false);

  const second = await launch({ reuse: first.dir, env });
  const main = await second.waitFor((e) => e.kind === 'window-built' && e.label === 'main', 'main window');
  expect(main.url).toBe(`http://127.0.0.1:${port}/kasir/`);
  expect(second.stderr).not.toContain('sudah dipakai');
  expect(serverPids(second.dir)).toHaveLength(1);
});
