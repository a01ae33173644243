// Screenshots for review: every test run writes them under one folder that the run names
// (KOVRA_SHOTS_DIR, set by scripts/test.sh or, for a run by hand, by playwright.config.ts), one subfolder per
// engine: chromium/ (Playwright pages) and webkitgtk/ (the real shell's web view).
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import type { Page } from '@playwright/test';
import type { Shell } from './shell';

/** Widths every screen is reviewed at: phone, tablet, desktop, wide desktop. */
export const LEBAR_POTRET = [390, 768, 1280, 1440] as const;
export const TEMA_POTRET = ['light', 'dark'] as const;
export type TemaPotret = (typeof TEMA_POTRET)[number];

export function folderPotret(): string {
  return process.env.KOVRA_SHOTS_DIR ?? resolve(import.meta.dirname, '..', '..', '.state', 'shots', 'manual');
}

function berkas(mesin: 'chromium' | 'webkitgtk', nama: string): string {
  const p = join(folderPotret(), mesin, `${nama.replace(/[^A-Za-z0-9._-]+/g, '-')}.png`);
  mkdirSync(dirname(p), { recursive: true });
  return p;
}

/**
 * A screenshot of the visible part of a Chromium page; answers the file written. `hurufDitahan`: the page's
 * fonts are deliberately held back, so the shot is taken straight from the browser instead of waiting for them.
 */
export async function potretChromium(page: Page, nama: string, o: { hurufDitahan?: boolean } = {}): Promise<string> {
  const path = berkas('chromium', nama);
  if (o.hurufDitahan) {
    const cdp = await page.context().newCDPSession(page);
    const { data } = await cdp.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(path, Buffer.from(data, 'base64'));
    await cdp.detach();
    return path;
  }
  await page.screenshot({ path, fullPage: false, animations: 'disabled' });
  return path;
}

/** The visible part of a shell window's web view (WebKitGTK); answers the file written. */
export async function potretShell(shell: Shell, nama: string, window = 'main'): Promise<string> {
  const path = berkas('webkitgtk', nama);
  // WebKitGTK now and then fails to make the bitmap of a frame ("There was an error creating the snapshot",
  // seen once in a loaded run, the page itself fine): a picture for review is taken again a moment later.
  for (let kali = 1; ; kali++) {
    try {
      await shell.control('snapshot', { window, path });
      return path;
    } catch (e) {
      if (kali >= 3 || !/error creating the snapshot/i.test(String((e as Error)?.message ?? e))) throw e;
      await new Promise((r) => setTimeout(r, 250));
    }
  }
}

/** Resizes a shell window and waits until its page has seen the new width. */
export async function ukurShell(shell: Shell, lebar: number, tinggi = 900, window = 'main'): Promise<void> {
  await shell.control('window', { label: window, op: 'unmaximize' });
  await shell.control('window', { label: window, op: 'resize', width: lebar, height: tinggi, force: true });
  const batas = Date.now() + 5_000;
  while (Date.now() < batas) {
    const w = await shell.evaluate(window, 'return window.innerWidth').catch(() => 0);
    if (w === lebar) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`window ${window} did not reach ${lebar} px`);
}
