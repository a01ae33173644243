// The pages' local database in the shell's web view (WebKitGTK): what a page writes is there after a restart.
import { expect, test } from '@playwright/test';
import { portBebas, Shell } from '../lib/shell';

let shells: Shell[] = [];
test.afterEach(async () => {
  for (const s of shells) await s.close();
  shells.at(-1)?.cleanup();
  shells = [];
});

// The database belongs to the page's origin, so both runs must serve the pages on the same port.
async function bukaUjiDb(shell: Shell) {
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  await shell.evaluate('main', "localStorage.setItem('kovra_uji', '1'); location.href = location.origin + '/kasir/__uji-db'; return true");
  await shell.until(() => shell.evaluate('main', 'return Boolean(window.__kovra && window.__kovra.db)').catch(() => false), (v) => v === true, 'harness');
}

test('rows written by a page survive a restart of the shell', async () => {
  const env = { QIRO_PORT: String(await portBebas()) };
  const first = await Shell.launch({ env });
  shells.push(first);
  await bukaUjiDb(first);
  const tulis = await first.evaluate(
    'main',
    `const k = window.__kovra;
     await k.db.upsertProducts([{ kode: 'A1', nama: 'Kopi Susu', barcode: '8991', hargajual: 12000 }]);
     for (let i = 0; i < 30; i++) await k.db.insertPendingTransaction('W' + i + '-1', 'W' + i, { i });
     await k.db.setSyncMeta('catalog_cursor', 'r1.x');
     const d = await k.db.getDatabase();
     return [await k.db.getUnsentQueueCount(), (await d.sql('PRAGMA journal_mode')).rows[0].journal_mode];`,
  );
  expect(tulis[0]).toBe(30);
  expect(tulis[1]).not.toBe('wal');
  first.proc.kill('SIGTERM');
  expect((await first.waitExit(30_000)).code).toBe(0);

  const second = await Shell.launch({ env, reuse: first.dir });
  shells.push(second);
  await bukaUjiDb(second);
  const baca = await second.evaluate(
    'main',
    `const k = window.__kovra;
     const p = await k.db.findProductByScan('8991');
     return [await k.db.getUnsentQueueCount(), p && p.nama, await k.db.getSyncMeta('catalog_cursor'),
             (await k.db.searchProducts('kpi')).map((r) => r.match_score)];`,
  );
  expect(baca).toEqual([30, 'Kopi Susu', 'r1.x', [30]]);
});

async function bukaUjiDbAset(shell: Shell) {
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  // The flag belongs to the asset origin: visit it once, set the flag there, then open the harness. The main
  // window holds its page's origin, so the first move to the asset origin is the shell's own navigation.
  const since = (await shell.journal()).at(-1)!.seq;
  await shell.control('window', { label: 'main', op: 'navigate', url: 'kovra://localhost/kasir/__uji-db' });
  await shell.waitFor((e) => e.seq > since && e.kind === 'page-loaded' && e.label === 'main' &&
    String(e.url).startsWith('kovra://localhost/'), 'asset page');
  await shell.evaluate('main', "localStorage.setItem('kovra_uji', '1'); location.href = 'kovra://localhost/kasir/__uji-db'; return true").catch(() => {});
  await shell.until(() => shell.evaluate('main', 'return Boolean(window.__kovra && window.__kovra.db)').catch(() => false), (v) => v === true, 'harness');
}

test('the compiled-in pages (asset scheme) keep their database across a restart as well', async () => {
  const first = await Shell.launch();
  shells.push(first);
  await bukaUjiDbAset(first);
  expect(
    await first.evaluate(
      'main',
      `const k = window.__kovra;
       await k.db.insertPendingTransaction('A1-1', 'A1', { a: 1 });
       await k.db.insertPendingTulis('tulis-1', 'BIAYA', { nama: 'Listrik', biaya: 5000 });
       return [location.protocol, await k.db.getUnsentQueueCount()];`,
    ),
  ).toEqual(['kovra:', 2]);
  first.proc.kill('SIGTERM');
  expect((await first.waitExit(30_000)).code).toBe(0);

  const second = await Shell.launch({ reuse: first.dir });
  shells.push(second);
  await bukaUjiDbAset(second);
  expect(await second.evaluate('main', `return (await window.__kovra.db.getAllTransactions()).map((r) => [r.id, r.status]);`)).toEqual([
    ['A1-1', 'PENDING'],
  ]);
});
