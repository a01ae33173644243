// The shell under test on an X display of its own, so a parallel test's window cannot take the keyboard focus
// between the focus and the typed keys; real X key events through xdotool on that display.
import { execFileSync } from 'node:child_process';
import { test as shellTest, type Shell } from './shell';
import { layarSendiri, type Layar } from './layar';

let layarKini: Layar | null = null;

/** The shell test whose `launch` starts the shell on the test's own display. */
export const test = shellTest.extend<{ layar: Layar }>({
  layar: async ({}, use) => {
    const l = await layarSendiri();
    layarKini = l;
    try {
      await use(l);
    } finally {
      layarKini = null;
      l.stop();
    }
  },
  launch: async ({ layar, launch }, use) => {
    const padaLayar = (o: any = {}) => ({ ...o, env: { ...o.env, DISPLAY: layar.display } });
    await use(Object.assign((o?: any) => launch(padaLayar(o)), { start: (o?: any) => launch.start(padaLayar(o)) }));
  },
});

/** xdotool on the running test's display. */
export const xdo = (...a: string[]) =>
  execFileSync('xdotool', a, { encoding: 'utf8', env: { ...process.env, DISPLAY: layarKini?.display ?? process.env.DISPLAY } }).trim();

/** Keys typed as a person would, 30 ms apart. */
export const tombol = (...k: string[]) => xdo('key', '--delay', '30', ...k);

/**
 * Gives the main window the keyboard (no window manager under Xvfb: the test sets the focus itself). A
 * window of the shell that goes (the splash) while xdotool walks the tree fails the search with BadWindow,
 * so the search is tried again.
 */
export function fokusJendela(shell: Shell): void {
  for (let coba = 1; ; coba++) {
    try {
      const ids = xdo('search', '--onlyvisible', '--pid', String(shell.proc.pid)).split('\n').filter(Boolean);
      const luas = (id: string) => {
        const g = /Geometry: (\d+)x(\d+)/.exec(xdo('getwindowgeometry', id));
        return g ? Number(g[1]) * Number(g[2]) : 0;
      };
      xdo('windowfocus', '--sync', ids.sort((a, b) => luas(b) - luas(a))[0]!);
      return;
    } catch (e) {
      if (coba >= 5 || !/BadWindow/.test(String((e as { stderr?: unknown }).stderr ?? e))) throw e;
      execFileSync('sleep', ['0.2']);
    }
  }
}
