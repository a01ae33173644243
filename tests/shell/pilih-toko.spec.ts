// The first run of a till in the real shell (WebKitGTK) on the demo store: a fresh profile signs in, picks the
// store, and the cashier screen lists the catalogue without any tap; a wedge scan (real X key events) adds at
// once; nothing that needs a store was sent before it was chosen. Then outages of 6 s, 60 s and 10 min (on the
// queues' clock) with 50 sales waiting (the stand-in cuts every API request without an answer): afterwards every
// sale is on the server once, none is given up, and no try came before its time.
import { expect } from '@playwright/test';
import { type Shell } from '../lib/shell';
import { fokusJendela, test, tombol, xdo } from '../lib/layar-uji';
import { addFault, clearFaults, requests } from '../lib/qiro';
import { ean13 } from '../lib/barcode';


const ROTI = ean13('899000000003');
const BUTUH_TOKO = /^\/api\/mobile\/pos\/(device\/heartbeat|device\/claim|sync|checkout)/;

const pindai = (kode: string) => {
  xdo('type', '--delay', '6', kode);
  xdo('key', 'Return');
};

const js = (shell: Shell, kode: string) => shell.evaluate('main', kode);
async function tunggu(shell: Shell, kode: string, apa: string, ms = 60_000) {
  try {
    return await shell.until(() => js(shell, kode).catch(() => null), (v) => Boolean(v), apa, ms);
  } catch (e) {
    const di = await js(shell, 'return location.href + "\\n" + document.body.innerText.slice(0, 500)').catch(() => '?');
    throw new Error(`${apa} did not come (${String(e).slice(0, 200)}); the page: ${di}`);
  }
}
// The visible one of a screen's elements (a stack keeps earlier screens in the page, hidden; the success dialog
// is built ahead, laid out but hidden).
const cari = (pilih: string) =>
  `const el = Array.from(document.querySelectorAll(${JSON.stringify(pilih)})).find((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility === 'visible') ?? null;`;
const ada = (pilih: string) => `${cari(pilih)} return el !== null;`;
const klik = (pilih: string) => `${cari(pilih)} el.click(); return true;`;
const isi = (testId: string, nilai: string) => `${cari(`[data-testid="${testId}"]`)}
  const input = el && (el.matches('input, textarea') ? el : el.querySelector('input, textarea'));
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value').set.call(input, ${JSON.stringify(nilai)});
  input.dispatchEvent(new Event('input', { bubbles: true }));
  return true;`;
const keranjang = `return window.__kovraAkar.useCartStore.getState().items.map((l) => [l.kode, l.qty])`;
const antrean = `return (await window.__kovraAkar.db.getAllTransactions({})).map((r) => ({ nota: r.nota, status: r.status, rinci: [r.retry_count, r.next_attempt_at, r.error].join(' ') }))`;

async function bukaSegar(launch: (o: any) => Promise<Shell>) {
  const shell = await launch({ env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  // A fresh profile opens on the intro; it is marked seen (and the test hook allowed) once, then reloaded.
  await tunggu(shell, `return location.pathname.endsWith('/onboarding')`, 'the intro of a new device');
  await js(shell, `localStorage.setItem('qiro_onboarding_done', '1'); localStorage.setItem('kovra_uji', '1');
    window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, `return !window.__lama && Boolean(window.__kovraAkar)`, 'the reloaded page');
  return { shell, server, sandi: m![1]! };
}

const seqTerakhir = async (server: { url: string }) => Math.max(0, ...(await requests(server, {})).map((r) => r.seq));
const permintaanToko = async (server: { url: string }, sejak: number) =>
  (await requests(server, { path: '/api/mobile/pos/*', since: sejak }))
    .filter((r) => BUTUH_TOKO.test(r.path))
    .map((r) => ({ path: r.path, toko: r.headers['x-store-id'] ?? null, status: r.status }));

async function masukDanPilih(shell: Shell, server: { url: string }, sandi: string) {
  const awal = await seqTerakhir(server);
  await tunggu(shell, ada('[data-testid="masuk-email"]'), 'the sign-in screen');
  await js(shell, isi('masuk-email', 'demo@kovra.local'));
  await js(shell, isi('masuk-password', sandi));
  await js(shell, klik('[data-testid="masuk-kirim"]'));
  await tunggu(shell, ada('[aria-label="Pilih toko Toko Demo"]'), 'the store selection');
  // Past the frame's first wait: nothing that needs a store has gone out.
  await new Promise((r) => setTimeout(r, 4_000));
  expect(await permintaanToko(server, awal)).toEqual([]);
  await js(shell, klik('[aria-label="Pilih toko Toko Demo"]'));
  // The choice synchronises at once.
  await tunggu(shell, `return (await window.__kovraAkar.db.getProductCount()) >= 300`, 'the demo catalogue after the choice', 30_000);
  await expect.poll(async () => (await permintaanToko(server, awal)).some((r) => r.path === '/api/mobile/pos/sync' && r.status === 200)).toBe(true);
  expect((await permintaanToko(server, awal)).every((r) => r.toko !== null && r.status !== null && r.status < 400)).toBe(true);
}

test('a fresh profile on the demo store: sign in, pick the store, the till lists the catalogue without a tap; a scan adds at once', async ({ launch }) => {
  test.setTimeout(180_000);
  const { shell, server, sandi } = await bukaSegar(launch);
  await masukDanPilih(shell, server, sandi);
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/kasir'); return true`);
  await tunggu(shell, `return document.querySelectorAll('[data-testid^="produk-"]').length > 0`, 'the product grid', 15_000);
  expect(await js(shell, `return document.body.innerText.includes('Belum ada barang')`)).toBe(false);
  fokusJendela(shell);
  await tunggu(shell, `return document.activeElement?.getAttribute('data-testid') === 'cari-kasir'`, 'search field focused');
  pindai(ROTI);
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.length === 1 && k[0][0] === 'BRG003' && k[0][1] === 1`, 'the scan in the cart', 10_000);
});

test('outages of 6 s, 60 s and 10 min with 50 sales waiting: afterwards every sale is on the server once, none DEAD', async ({ launch }) => {
  test.setTimeout(420_000);
  const { shell, server, sandi } = await bukaSegar(launch);
  await masukDanPilih(shell, server, sandi);
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/kasir'); return true`);
  await tunggu(shell, `return document.querySelectorAll('[data-testid^="produk-"]').length > 0`, 'the product grid', 15_000);
  fokusJendela(shell);

  // The ten minutes run on the queues' clock, moved on in steps of 10 s by the page root's test hook.
  for (const [nama, lama, jamUji] of [
    ['6s', 6_000, false],
    ['60s', 60_000, false],
    ['10min', 600_000, true],
  ] as const) {
    const sejak = await seqTerakhir(server);
    await addFault(server, { path: '/api/*', mode: 'cut' });
    const mulai = Date.now();
    let notas: string[];
    try {
      // One sale paid by keys at the counter, 49 more waiting in the queue as the payment screen writes them.
      await tunggu(shell, `return document.activeElement?.getAttribute('data-testid') === 'cari-kasir'`, 'search field focused');
      pindai(ROTI);
      await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.length === 1`, 'the scan in the cart');
      tombol('F4');
      await tunggu(shell, `return document.activeElement?.getAttribute('aria-label') === 'Jumlah bayar'`, 'amount field focused');
      tombol('Return', 'F9');
      await tunggu(shell, `${cari('[data-testid="sukses-nota"]')} return el && el.textContent`, 'the success dialog');
      const dibayar: string = await js(shell, `${cari('[data-testid="sukses-nota"]')} return el.textContent`);
      tombol('Return');
      await tunggu(shell, `return location.pathname.endsWith('/kasir') && document.activeElement?.getAttribute('data-testid') === 'cari-kasir'`, 'back at the till');
      const lain: string[] = await js(
        shell,
        `const { db } = window.__kovraAkar; const out = [];
         for (let i = 1; i <= 49; i++) {
           const nota = 'P${nama}' + String(i).padStart(5, '0'); const kini = Date.now(); const id = nota + '-' + kini;
           await db.insertPendingTransaction(id, nota, { nota, transactionId: id,
             items: [{ kode: 'BRG002', nama: 'Teh Manis', harga: 6000, hargabeli: 2500, jumlah: 1, diskon_persen: 0, diskon_harga: 0, harga_asli: 6000 }],
             paymentMethod: 'TUNAI', paymentAmount: 6000, discountPercent: 0, taxPercent: 0, discountNominal: 0, taxNominal: 0, note: '',
             pelangganKode: null, diskonSumber: null, createdAt: new Date(kini).toISOString(), sesiId: null }, new Date(kini).toISOString());
           out.push(nota);
         }
         return out`,
      );
      notas = [dibayar, ...lain];
      // A reload in the middle of it.
      await js(shell, `window.__lama = true; location.reload(); return true`).catch(() => null);
      await tunggu(shell, `return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().storeId)`, 'the reloaded till');
      if (jamUji) {
        for (let i = 1; i <= lama / 10_000; i++) {
          await js(shell, `window.__kovraAkar.majukanJam(10000); window.__kovraAkar.sinkronkanSekarang(); return true`);
          await new Promise((r) => setTimeout(r, 250));
          // Each step's run ends before the clock moves on, however slow the machine, so a step is one chance to try.
          await js(shell, `await window.__kovraAkar.tungguSyncSelesai(); return true`);
          if (i % 10 === 0) expect(((await js(shell, antrean)) as { status: string }[]).filter((r) => r.status === 'DEAD')).toEqual([]);
        }
      }
      while (!jamUji && Date.now() - mulai < lama) {
        const dead = ((await js(shell, antrean).catch(() => [])) as { status: string }[]).filter((r) => r.status === 'DEAD');
        expect(dead).toEqual([]);
        await new Promise((r) => setTimeout(r, Math.min(5_000, Math.max(0, lama - (Date.now() - mulai)))));
      }
    } finally {
      await clearFaults(server);
    }
    const selesai = Date.now();
    if (jamUji) await js(shell, `window.__kovraAkar.majukanJam(15000); window.__kovraAkar.sinkronkanSekarang(); return true`);
    await expect
      .poll(async () => ((await js(shell, antrean)) as { nota: string; status: string }[]).filter((r) => notas.includes(r.nota) && r.status !== 'SYNCED').map((r: any) => `${r.nota} ${r.status} ${r.rinci}`), {
        timeout: 60_000,
      })
      .toEqual([]);
    const tercatat = ((await (await fetch(`${server.url}/api/_test/sales?kind=POS`)).json()).sales as any[]).filter((s) => notas.includes(s.clientNota));
    expect(tercatat).toHaveLength(50);
    expect(new Set(tercatat.map((s) => s.clientNota)).size).toBe(50);
    // No try before its time: after one the server never answered, the next came no sooner than the shortest wait.
    const coba = new Map<string, { t: number; status: number | null }[]>();
    for (const r of await requests(server, { path: '/api/mobile/pos/checkout*', since: sejak })) {
      const b = r.body as any;
      const ids: string[] = Array.isArray(b?.transactions) ? b.transactions.map((x: any) => x.transactionId) : [b?.transactionId];
      for (const id of ids) coba.set(id, [...(coba.get(id) ?? []), { t: Date.parse((r as any).time), status: r.status }]);
    }
    expect(coba.size).toBe(50);
    for (const [, kali] of coba) {
      if (jamUji) {
        // Tried all through the ten minutes of the moved clock, never more often than its steps.
        expect(kali.length).toBeGreaterThanOrEqual(30);
        expect(kali.length).toBeLessThanOrEqual(62);
      } else for (let i = 1; i < kali.length; i++) expect(kali[i]!.t - kali[i - 1]!.t).toBeGreaterThanOrEqual(7_000);
      expect(kali.filter((k) => k.status === 200)).toHaveLength(1);
      expect(kali.at(-1)!.t).toBeLessThan(selesai + 20_000);
    }
    const belumNol = ((await js(shell, `return (await window.__kovraAkar.db.getAllTransactions({})).filter((r) => r.retry_count !== 0).map((r) => r.nota)`)) as string[]).filter((n) => notas.includes(n));
    expect(belumNol).toEqual([]);
  }
});
