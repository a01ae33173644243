// Light or dark theme for screenshot tests: the pages' theme store reads the mode from the key-value store
// (local storage key "qiro_theme_mode"), so a test writes it there before the page loads or reloads.
import type { Page } from '@playwright/test';
import type { Shell } from './shell';
import type { TemaPotret } from './shots';

export const KUNCI_TEMA = 'qiro_theme_mode';

/** Every page this Chromium page opens from now on starts in the theme. */
export async function temaAwal(page: Page, tema: TemaPotret): Promise<void> {
  await page.addInitScript(([k, v]) => localStorage.setItem(k, v), [KUNCI_TEMA, tema] as const);
}

/** Switches the page that is open to the theme (it reloads). */
export async function gantiTema(page: Page, tema: TemaPotret): Promise<void> {
  await page.evaluate(([k, v]) => localStorage.setItem(k, v), [KUNCI_TEMA, tema] as const);
  await page.reload();
}

/**
 * Switches the shell window's page to the theme and waits for the reload to have replaced the page; the caller
 * waits for its content. Without the wait, the caller's next script could still meet the page being left, and a
 * navigation it starts there be dropped for the reload. The page being left is marked: only an unmarked one counts.
 */
export async function gantiTemaShell(shell: Shell, tema: TemaPotret, window = 'main'): Promise<void> {
  await shell.evaluate(window, `window.__sebelumTema = true; localStorage.setItem(${JSON.stringify(KUNCI_TEMA)}, ${JSON.stringify(tema)}); location.reload(); return true`);
  await shell.until(
    () => shell.evaluate(window, `return !window.__sebelumTema && document.readyState !== 'loading'`).catch(() => false),
    (v) => v === true,
    `the ${window} page reloaded in ${tema}`,
  );
}
