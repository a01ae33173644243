// Window-state persistence across restarts: position, size, full screen; decorations never.
import { expect } from '@playwright/test';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, makeHome } from '../lib/shell';

test('a moved splash window comes back where it was left', async ({ launch }) => {
  const env = { QIRO_BOOT_DELAY_MS: '60000' };
  const first = await launch({ env });
  await first.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page');
  await first.control('window', { label: 'splash', op: 'move', x: 111, y: 133 });
  await first.until(() => first.window('splash'), (w) => w.x === 111 && w.y === 133, 'splash moved');
  first.proc.kill('SIGTERM');
  expect((await first.waitExit(30_000)).code).toBe(0);
  expect(first.windowState().splash).toMatchObject({ x: 111, y: 133, width: 420, height: 260, fullscreen: false });
  expect(first.windowState().splash).not.toHaveProperty('decorated');

  const second = await launch({ env, reuse: first.dir });
  await second.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page');
  const w = await second.until(() => second.window('splash'), (w) => w.x === 111 && w.y === 133, 'splash restored');
  expect(w).toMatchObject({ width: 420, height: 260, decorated: false, resizable: false });
});

test('saved state never brings decorations back and restores size and position of the main window', async ({ launch }) => {
  const dir = makeHome();
  const folder = join(dir.home, '.local/share/id.kovrapos.qiro.desktop');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, '.window-state.json'), JSON.stringify({
    main: { width: 1100, height: 700, x: 40, y: 50, maximized: false, visible: true, fullscreen: false, decorated: true },
  }));
  const shell = await launch({ reuse: dir });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  // Xvfb runs no window manager: a maximized window keeps its own size there.
  const main = await shell.until(() => shell.window('main'), (w) => w.x === 40 && w.y === 50, 'main placed');
  expect(main).toMatchObject({ decorated: false, width: 1100, height: 700, x: 40, y: 50 });
});

// Xvfb runs no window manager, so a window cannot be switched to full screen or maximized while it is shown;
// the saved flags are applied when the window is built, which is what a restart exercises.
test('saved maximized and full-screen flags come back at the next start', async ({ launch }) => {
  const dir = makeHome();
  const folder = join(dir.home, '.local/share/id.kovrapos.qiro.desktop');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, '.window-state.json'), JSON.stringify({
    splash: { width: 420, height: 260, x: 5, y: 6, maximized: true, visible: true, fullscreen: true },
  }));
  const shell = await launch({ reuse: dir, env: { QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page');
  const w = await shell.until(() => shell.window('splash'), (w) => w.fullscreen && w.maximized, 'flags restored');
  expect(w).toMatchObject({ decorated: false, resizable: false });
});
