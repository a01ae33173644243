// The pages' website data (local storage, IndexedDB, caches) holds their sealed credentials and the key
// that opens them: only the user may read it.
import { expect } from '@playwright/test';
import { lstatSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from '../lib/shell';

// Every entry under a folder, with its permission bits.
function modes(root: string): { path: string; dir: boolean; mode: number }[] {
  const out: { path: string; dir: boolean; mode: number }[] = [];
  const walk = (p: string) => {
    const st = lstatSync(p);
    out.push({ path: p, dir: st.isDirectory(), mode: st.mode & 0o777 });
    if (st.isDirectory()) for (const name of readdirSync(p)) walk(join(p, name));
  };
  walk(root);
  return out;
}

test('website data folders and files are the user\'s alone', async ({ launch }) => {
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  // Local storage and IndexedDB both written by the page, and given time to reach the disk.
  await shell.evaluate('main', `
    localStorage.setItem('rahasia_uji', 'x'.repeat(1000));
    await new Promise((resolve, reject) => {
      const open = indexedDB.open('uji-privat', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('s');
      open.onsuccess = () => {
        const tx = open.result.transaction('s', 'readwrite');
        tx.objectStore('s').put('nilai', 'kunci');
        tx.oncomplete = resolve;
        tx.onerror = reject;
      };
      open.onerror = reject;
    });
    return true;`);
  const app = join(shell.dir.home, '.local/share/id.kovrapos.qiro.desktop');
  const webview = join(app, 'webview');
  await shell.until(async () => modes(webview).filter((e) => !e.dir).map((e) => e.path),
    (files) => files.some((f) => f.endsWith('.localstorage')) && files.some((f) => f.includes('IndexedDB')),
    'local storage and IndexedDB files');
  // Closing the shell writes the rest (window state, storage flushed).
  shell.proc.kill('SIGTERM');
  await shell.waitExit(30_000);

  const entries = [...modes(app)];
  expect(entries.length).toBeGreaterThan(3);
  const loose = entries.filter((e) => (e.dir ? e.mode !== 0o700 : (e.mode & 0o077) !== 0))
    .map((e) => `${e.path.slice(app.length)} ${e.mode.toString(8)}`);
  expect(loose).toEqual([]);
});
