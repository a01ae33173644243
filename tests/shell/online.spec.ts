// The online edition: no server, the compiled-in pages through the asset protocol, storage that lasts.
import { expect } from '@playwright/test';
import { readdirSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { test, serverPids } from '../lib/shell';

// A WebAssembly file of the compiled-in pages, as an asset path ("/kasir/assets/.../x.wasm").
function wasmPath(): string | null {
  const root = resolve(import.meta.dirname, '..', '..', 'splash');
  const walk = (dir: string): string | null => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = join(dir, entry.name);
      if (entry.isDirectory()) {
        const hit = walk(full);
        if (hit) return hit;
      } else if (entry.name.endsWith('.wasm')) return '/' + relative(root, full);
    }
    return null;
  };
  return walk(join(root, 'kasir'));
}

test('online edition: opening text, compiled-in pages with a title bar, no server started', async ({ launch }) => {
  // No server program in the folder at all: the online edition must not need one.
  const shell = await launch({ withServer: false, env: { QIRO_SKU: ' Online\n' } });
  const main = await shell.waitFor((e) => e.kind === 'window-built' && e.label === 'main', 'main window');
  expect(main).toMatchObject({ url: 'kovra://localhost/kasir/', title: 'Kovra PoS 0.14.0', width: 1280, height: 800,
    minWidth: 1024, minHeight: 640, maximized: true, decorations: true });
  await shell.waitFor((e) => e.kind === 'window-destroyed' && e.label === 'splash', 'splash closed');
  const journal = await shell.journal();
  const lines = journal.filter((e) => e.kind === 'event' && e.event === 'boot-log').map((e) => e.payload);
  expect(lines).toEqual(['Membuka aplikasi…']);
  expect(serverPids(shell.dir)).toEqual([]);

  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  const page = await shell.evaluate('main', `
    const wasmUrl = ${JSON.stringify(wasmPath())};
    const r = await fetch('/kasir/metadata.json');
    const deep = await fetch('/kasir/tidak/ada');
    return { ok: r.ok, type: r.headers.get('content-type'), deep: deep.ok, deepType: deep.headers.get('content-type'),
             csp: (await fetch('/kasir/index.html')).headers.get('content-security-policy'), title: document.title,
             wasm: wasmUrl && (await fetch(wasmUrl)).headers.get('content-type') };`);
  expect(page).toMatchObject({ ok: true, deep: true, title: 'Kovra PoS' });
  expect(page.type).toMatch(/^application\/json/);
  expect(page.deepType).toMatch(/^text\/html/);
  expect(page.csp).toContain("default-src 'self'");
  // The pages' SQLite module comes as WebAssembly.
  expect(page.wasm).toBe('application/wasm');
});

test('online edition: localStorage and IndexedDB survive a restart', async ({ launch }) => {
  const first = await launch({ withServer: false, env: { QIRO_SKU: 'online' } });
  await first.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  await first.evaluate('main', `
    localStorage.setItem('uji_kunci', 'nilai-tetap');
    await new Promise((resolve, reject) => {
      const open = indexedDB.open('uji-db', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('s');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction('s', 'readwrite');
        tx.objectStore('s').put('isi', 'k');
        tx.oncomplete = () => { open.result.close(); resolve(true); };
        tx.onerror = () => reject(tx.error);
      };
    });
    return true;`);
  first.proc.kill('SIGTERM');
  expect((await first.waitExit(30_000)).code).toBe(0);

  const second = await launch({ withServer: false, reuse: first.dir, env: { QIRO_SKU: 'online' } });
  await second.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  const stored = await second.evaluate('main', `
    const idb = await new Promise((resolve, reject) => {
      const open = indexedDB.open('uji-db', 1);
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const get = open.result.transaction('s').objectStore('s').get('k');
        get.onsuccess = () => resolve(get.result ?? null);
        get.onerror = () => reject(get.error);
      };
    });
    return { ls: localStorage.getItem('uji_kunci'), idb };`);
  expect(stored).toEqual({ ls: 'nilai-tetap', idb: 'isi' });
});
