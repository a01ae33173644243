// Products, stock in and import in the real shell's web view (WebKitGTK) against its own stand-in server:
// a product at scale 10 with "1,5", a stock in queued by a failing server and sent once under its row id, an
// XLSX imported and its products listed in Kelola Barang; screenshots of the list, the form, stock in with its card, and import.
import { expect } from '@playwright/test';
import { test, type Shell } from '../lib/shell';
import { addFault, clearFaults, seedQiro } from '../lib/qiro';
import { isiSesi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { buatXlsx } from '../lib/zip';

const js = (s: Shell, kode: string) => s.evaluate('main', kode);
const tunggu = (s: Shell, kode: string, apa: string, ms = 30_000) => s.until(() => js(s, kode).catch(() => null), (v) => Boolean(v), apa, ms);
const sel = (id: string) => `[...document.querySelectorAll('[data-testid="${id}"]')].find((e) => e.getClientRects().length > 0)`;
// React Native Web inputs follow the native value setter and an input event, as typing does.
const isi = (s: Shell, id: string, v: string) =>
  js(s, `const el = ${sel(id)}; const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    set.call(el, ${JSON.stringify(v)}); el.dispatchEvent(new Event('input', { bubbles: true })); return el.value;`);
const klikTeks = (s: Shell, role: string, teks: string) =>
  js(s, `const el = [...document.querySelectorAll('[role="${role}"]')].find((e) => e.getClientRects().length > 0 && e.textContent.includes(${JSON.stringify(teks)}));
    if (!el) return false; el.click(); return true;`);
const klik = (s: Shell, id: string) => js(s, `const el = ${sel(id)}; if (!el) return false; el.click(); return true;`);
const ke = (s: Shell, rute: string) => js(s, `window.__kovraAkar.router.navigate(${JSON.stringify(rute)}); return true;`);
const adaTeks = (teks: string) => `return document.body.innerText.includes(${JSON.stringify(teks)})`;

async function buka(launch: (o?: any) => Promise<Shell>, tema: 'light' | 'dark' = 'light') {
  const s = await launch({ env: { QIRO_TEST_CONTROL: '1' } });
  const w = await s.until(() => s.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const tag = `shell-barang-${Date.now()}`;
  const r = await seedQiro(server, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [
      {
        name: 'Toko Shell',
        slug: tag,
        owner: `${tag}@uji.id`,
        products: [
          { kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 50, kategori: 'Buah' },
          { kode: 'G1', nama: 'Gula Curah', hargajual: 16000, hargabeli: 14000, sisa: '2.5', skalaQty: 10, kategori: 'Sembako' },
        ],
      },
    ],
  });
  const sesi = { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Shell' };
  await masukHalamanShell(s, { ...isiSesi(sesi), qiro_theme_mode: tema });
  await tunggu(s, `return (await window.__kovraAkar.db.getProductCount()) >= 2`, 'catalogue');
  return { s, server, sesi };
}

// Notes sent from the stock screens (the opening stock of a new product is a note of the server's own).
const gerak = async (server: { url: string }, storeId: string) =>
  ((await (await fetch(`${server.url}/api/_test/writes`)).json()).stockMoves as any[]).filter((m) => m.storeId === storeId && m.idempotencyKey);

test('WebKitGTK: scale-10 product, a queued stock in sent once, an XLSX imported', async ({ launch }) => {
  test.setTimeout(180_000);
  const { s, server, sesi } = await buka(launch);
  await ukurShell(s, 1280, 900);

  // A product at scale 10 with opening stock "1,5".
  await ke(s, '/(app)/product-form');
  await tunggu(s, `return /BRG/.test(${sel('isian-kode')}?.value ?? '')`, 'proposed code');
  await isi(s, 'isian-nama', 'Minyak Curah');
  await klik(s, 'isian-skala');
  await tunggu(s, `return document.querySelectorAll('[role="option"]').length > 0`, 'scale options');
  expect(await klikTeks(s, 'option', '1 angka desimal')).toBe(true);
  expect(await isi(s, 'isian-stokawal', '1,5a')).toBe('1,5');
  await tunggu(s, `return ${sel('isian-stokawal')}.value === '1,5'`, 'opening stock kept as typed');
  await klik(s, 'simpan-barang');
  await tunggu(s, adaTeks('Barang ditambahkan dengan stok 1,5'), 'the save toast');
  const baru = (await (await fetch(`${server.url}/api/mobile/products?search=Minyak`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId } })).json()).products;
  expect(baru.map((p: any) => [p.nama, p.skalaQty, p.sisa])).toEqual([['Minyak Curah', 10, 15]]);

  // A stock in while the server fails: kept on the device, then sent once under its row id.
  await addFault(server, { path: '/api/mobile/stock/moves', method: 'POST', mode: 'status', status: 503, message: 'Sibuk' });
  try {
    await ke(s, '/(app)/stock-in-form?kode=A1&nama=Apel%20Fuji&sisa=50&skala=1&t=1');
    await tunggu(s, `return !!${sel('baris-stok-A1')}`, 'the seeded line');
    await isi(s, 'qty-A1', '3');
    await tunggu(s, `return !${sel('simpan-stok-masuk')}?.hasAttribute('aria-disabled') || ${sel('simpan-stok-masuk')}.getAttribute('aria-disabled') === 'false'`, 'save enabled');
    await klik(s, 'simpan-stok-masuk');
    await tunggu(s, adaTeks('Disimpan di perangkat — terkirim saat online'), 'the queued toast');
    expect(await gerak(server, sesi.storeId)).toHaveLength(0);
    // The card while the server still fails (a background send may try it meanwhile, and fail too).
    await ke(s, '/(app)/stock-in');
    await tunggu(s, `return !!${sel('antrean-tulis')}`, 'the waiting card');
  } finally {
    await clearFaults(server);
  }
  const [baris] = await js(s, `return await window.__kovraAkar.db.getTulisBelumBeres(['STOK_MASUK'])`);
  // A background round whose send began while the server still failed may hold the row at the press: the screen
  // then says it is being sent, the round ends with the failure and a later retry time, and the cashier presses again.
  const tekan = `[...document.querySelectorAll('[aria-label="Coba kirim lagi"]')].find((e) => e.getClientRects().length > 0)?.click(); return true`;
  await s.until(
    async () => {
      if ((await js(s, `return (await window.__kovraAkar.db.getTulisById(${JSON.stringify(baris.id)}))?.status`).catch(() => null)) === 'SYNCED') return true;
      await js(s, tekan).catch(() => null);
      await new Promise((r) => setTimeout(r, 2_000));
      return false;
    },
    Boolean,
    'the resend',
    30_000,
  );
  const moves = await gerak(server, sesi.storeId);
  expect(moves.map((m) => m.idempotencyKey)).toEqual([baris.id]);

  // An XLSX picked (the file input answered in the page) and applied.
  const xlsx = buatXlsx('Barang', [['Nama Barang', 'Harga Jual', 'Stok'], ['Kopi Robusta', 'Rp 32.000', 5], ['Teh Hijau', null, 2]]);
  await js(s, `const bytes = Uint8Array.from(atob(${JSON.stringify(xlsx.toString('base64'))}), (c) => c.charCodeAt(0));
    // The picker opens its file input with a synthetic click: answer it as the chooser would.
    const kirim = HTMLInputElement.prototype.dispatchEvent;
    HTMLInputElement.prototype.dispatchEvent = function (e) {
      if (this.type !== 'file' || e.type !== 'click') return kirim.call(this, e);
      const dt = new DataTransfer();
      dt.items.add(new File([bytes], 'barang.xlsx', { type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' }));
      this.files = dt.files;
      return kirim.call(this, new Event('change', { bubbles: true }));
    };
    return true;`);
  await ke(s, '/(app)/impor-barang');
  await tunggu(s, `return !!${sel('pilih-berkas')}`, 'import screen');
  await klik(s, 'pilih-berkas');
  await tunggu(s, adaTeks('2 barang siap diimpor'), 'the analysis');
  await klik(s, 'impor-terapkan');
  await tunggu(s, adaTeks('2 barang diimpor.'), 'the result');
  const nama = (await (await fetch(`${server.url}/api/mobile/products?search=Teh%20Hijau`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId } })).json()).products;
  expect(nama.map((p: any) => [p.nama, p.itemType])).toEqual([['Teh Hijau', 'RAW_MATERIAL']]);
  // The product form left right after its save (above) ends its catalogue pull late, here: it must not go back
  // from this screen then. The imported products are listed at once.
  await tunggu(s, `return !!${sel('hasil-impor')}`, 'the result card');
  await new Promise((r) => setTimeout(r, 1500));
  expect(await js(s, 'return location.pathname')).toMatch(/\/impor-barang$/);
  expect(await klikTeks(s, 'button', 'Lihat Kelola Barang')).toBe(true);
  await tunggu(s, `return ${sel('daftar-barang')}?.innerText.includes('Kopi Robusta')`, 'the imported product listed', 5_000);
  await tunggu(s, `return ${sel('daftar-barang')}?.innerText.includes('Teh Hijau')`, 'the priceless imported product listed', 5_000);
});

for (const tema of TEMA_POTRET)
  test(`WebKitGTK screenshots of products, stock in and import, ${tema}`, async ({ launch }) => {
    test.setTimeout(240_000);
    const { s } = await buka(launch, tema);
    await js(s, `const db = window.__kovraAkar.db;
      await db.insertPendingTulis('tulis-potret', 'STOK_MASUK', { supplier: null, cart: [{ kode: 'A1', nama: 'Apel Fuji', jumlah: 4, batchNo: null, expired: null }] });
      await db.updateTulisStatus('tulis-potret', 'DEAD', 'Isi tanggal kedaluwarsa untuk Apel Fuji.'); return true;`);
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(s, lebar, lebar < 600 ? 844 : 900);
      await ke(s, '/(app)/products');
      await tunggu(s, `return ${sel('daftar-barang')}?.innerText.includes('Apel Fuji')`, 'product list');
      await new Promise((r) => setTimeout(r, 800));
      await potretShell(s, `barang-daftar-${lebar}-${tema}`);
      await ke(s, '/(app)/product-form?kode=G1');
      await tunggu(s, `return ${sel('isian-nama')}?.value === 'Gula Curah'`, 'product form');
      await new Promise((r) => setTimeout(r, 800));
      await potretShell(s, `barang-form-${lebar}-${tema}`);
      await ke(s, '/(app)/stock-in');
      await tunggu(s, `return !!${sel('antrean-tulis')}`, 'stock in with its card');
      await new Promise((r) => setTimeout(r, 800));
      await potretShell(s, `stok-masuk-${lebar}-${tema}`);
      await ke(s, '/(app)/impor-barang');
      await tunggu(s, `return !!${sel('pilih-berkas')}`, 'import screen');
      await new Promise((r) => setTimeout(r, 600));
      await potretShell(s, `impor-${lebar}-${tema}`);
    }
  });
