// The pages' website data (local storage, IndexedDB, caches) holds their sealed credentials and the key
// that opens them: only the user may read it.
import { expect } from '@playwright/test';
import { chmodSync, existsSync, lstatSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, test } from '../lib/shell';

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

// The store's data: the server's database with its WAL and SHM, its log, the gateway's configuration, log and
// database. Made by the shell and by the programs it starts, and left looser by an earlier version.
test('the data folder and everything in it are the user\'s alone, after a real start with the gateway paired', async ({ launch }) => {
  const home = makeHome({ withGateway: true });
  const data = join(home.home, '.local/share/QIRO');
  // What an earlier version left: open folders and readable files, also below the gateway's folder.
  for (const dir of [data, join(data, 'logs'), join(data, 'cs-gateway'), join(data, 'lama')]) {
    mkdirSync(dir, { recursive: true });
    chmodSync(dir, 0o755);
  }
  for (const file of ['lama/catatan.txt', 'cs-gateway/gateway.log', 'logs/qiro-lama.log']) {
    writeFileSync(join(data, file), 'lama\n');
    chmodSync(join(data, file), 0o644);
  }
  const shell = await launch({ reuse: home });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  const paired = await shell.evaluate('main', `
    try { return { ok: (await shellBridge.invoke('cs_gateway_pasang', { storeId: 'toko-privat',
      token: 'token-awan-UJI-0123456789', webhookSecret: 'rahasia-webhook-UJI-0123456789' })) ?? null }; }
    catch (e) { return { err: String(e) }; }`);
  expect(paired).toEqual({ ok: null });
  const gw = join(data, 'cs-gateway');
  await shell.until(async () => existsSync(join(gw, 'wa-gateway.db-shm')) && readFileSync(join(gw, 'gateway.log'), 'utf8').includes('"mulai"'),
    (done) => done, 'the gateway started and wrote its files');
  await shell.until(async () => ['qiro.db', 'qiro.db-wal', 'qiro.db-shm', 'logs/qiro.log'].every((f) => existsSync(join(data, f))),
    (done) => done, "the server's database and log");

  const entries = modes(data);
  const names = entries.map((e) => e.path.slice(data.length + 1));
  for (const want of ['qiro.db', 'qiro.db-wal', 'qiro.db-shm', 'logs', 'logs/qiro.log', 'cs-gateway', 'cs-gateway/config.json',
    'cs-gateway/gateway.log', 'cs-gateway/wa-gateway.db', 'cs-gateway/wa-gateway.db-wal', 'cs-gateway/wa-gateway.db-shm', 'lama/catatan.txt'])
    expect(names).toContain(want);
  const loose = entries.filter((e) => e.mode !== (e.dir ? 0o700 : 0o600)).map((e) => `${e.path.slice(data.length) || '/'} ${e.mode.toString(8)}`);
  expect(loose).toEqual([]);
});
