// Buying in the real shell's web view (WebKitGTK) against its own stand-in: a note made on the form, received 3
// then the rest with a batch expiry, marked received, booked as a dated debt and paid by two clicks in one go,
// which record one payment; the device's catalogue ends with the stand-in's stock. Screenshots of every screen.
import { expect } from '@playwright/test';
import { test, type Shell } from '../lib/shell';
import { seedQiro } from '../lib/qiro';
import { isiSesi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';

const js = (s: Shell, kode: string) => s.evaluate('main', kode);
const tunggu = (s: Shell, kode: string, apa: string, ms = 30_000) => s.until(() => js(s, kode).catch(() => null), (v) => Boolean(v), apa, ms);
const sel = (id: string) => `[...document.querySelectorAll('[data-testid="${id}"]')].find((e) => e.getClientRects().length > 0)`;
const isi = (s: Shell, id: string, v: string) =>
  js(s, `const el = ${sel(id)}; const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    set.call(el, ${JSON.stringify(v)}); el.dispatchEvent(new Event('input', { bubbles: true })); return el.value;`);
const tanggal = (s: Shell, v: string) =>
  js(s, `const el = document.querySelector('[data-testid="pemilih-tanggal"]'); if (!el) return false;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, ${JSON.stringify(v)});
    el.dispatchEvent(new Event('input', { bubbles: true })); el.dispatchEvent(new Event('change', { bubbles: true })); return true;`);
const klikLabel = (s: Shell, label: string, kali = 1) =>
  js(s, `const el = [...document.querySelectorAll('[aria-label=${JSON.stringify(label)}]')].filter((e) => e.getClientRects().length > 0).pop();
    if (!el) return false; for (let i = 0; i < ${kali}; i++) el.click(); return true;`);
const klikTeks = (s: Shell, role: string, teks: string) =>
  js(s, `const el = [...document.querySelectorAll('[role="${role}"]')].find((e) => e.getClientRects().length > 0 && e.textContent.includes(${JSON.stringify(teks)}));
    if (!el) return false; el.click(); return true;`);
const klik = (s: Shell, id: string) => js(s, `const el = ${sel(id)}; if (!el) return false; el.click(); return true;`);
const ke = (s: Shell, rute: string) => js(s, `window.__kovraAkar.router.navigate(${JSON.stringify(rute)}); return true;`);
const adaTeks = (teks: string) => `return document.body.innerText.includes(${JSON.stringify(teks)})`;
const nyala = (id: string) => `return ${sel(id)}?.getAttribute('aria-disabled') !== 'true'`;
const stokLokal = (kode: string) =>
  `return (await (await window.__kovraAkar.db.getDatabase()).sql("SELECT sisa FROM products WHERE kode = '${kode}'")).rows[0]?.sisa`;
const hariLagi = (n: number) => {
  const d = new Date(Date.now() + n * 86_400_000);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};

async function buka(launch: (o?: any) => Promise<Shell>, tema: 'light' | 'dark') {
  const s = await launch({ env: { QIRO_TEST_CONTROL: '1' } });
  const w = await s.until(() => s.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const tag = `shell-beli-${Date.now()}`;
  const r = await seedQiro(server, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [
      {
        name: 'Toko Shell',
        slug: tag,
        owner: `${tag}@uji.id`,
        suppliers: [{ kode: 'SUP001', nama: 'CV Sumber Pangan', nohp: '081234567890', alamat: 'Jl. Pasar Baru 12, Bandung' }],
        banks: [{ kode: 'BCA01', nama: 'BCA 123-456-7890' }],
        products: [
          { kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 5 },
          { kode: 'OBT', nama: 'Obat Batuk', hargajual: 12000, hargabeli: 8000, sisa: 0, batchTracked: true },
        ],
      },
    ],
  });
  const sesi = { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Shell' };
  await masukHalamanShell(s, { ...isiSesi(sesi), qiro_theme_mode: tema });
  await tunggu(s, `return (await window.__kovraAkar.db.getProductCount()) >= 2`, 'catalogue');
  const api = async (path: string, body?: unknown) =>
    (await fetch(`${server.url}${path}`, body === undefined
      ? { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId } }
      : { method: 'POST', headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId, 'content-type': 'application/json' }, body: JSON.stringify(body) })).json();
  return { s, api };
}

async function potretSemua(s: Shell, nota: string, tema: string) {
  // A note made behind the screens' backs: read every list afresh.
  await js(s, `await window.__kovraAkar.queryClient.invalidateQueries(); return true`);
  for (const lebar of LEBAR_POTRET) {
    await ukurShell(s, lebar, lebar < 600 ? 844 : 900);
    const potret = async (nama: string, siap: string) => {
      await tunggu(s, siap, nama);
      await new Promise((r) => setTimeout(r, 300));
      await potretShell(s, `pembelian-${nama}-${lebar}-${tema}`);
    };
    await ke(s, '/(app)/purchases');
    await potret('daftar', adaTeks(nota));
    await ke(s, '/(app)/purchase-form');
    await potret('form', adaTeks('Simpan Pembelian (0 barang)'));
    await ke(s, `/(app)/purchase-receive?nota=${encodeURIComponent(nota)}`);
    await potret('terima', `return !!${sel('baris-terima-1')}`);
    await klik(s, 'catat-terima-1');
    await potret('terima-editor', `return !!${sel('terima-jumlah')}`);
    await klikLabel(s, 'Batal');
    await tunggu(s, `return !${sel('terima-jumlah')}`, 'the editor closed');
    await ke(s, '/(app)/debts');
    await potret('hutang', adaTeks(nota));
    await klikTeks(s, 'button', nota);
    await tunggu(s, `return !!document.querySelector('[aria-label="Bayar"]')`, 'the row actions');
    await klikLabel(s, 'Bayar');
    await potret('hutang-bayar', `return !!${sel('bayar-jumlah')}`);
    await klikLabel(s, 'Batal');
    await tunggu(s, `return !${sel('bayar-jumlah')}`, 'the sheet closed');
    await klikTeks(s, 'button', nota);
    await ke(s, '/(app)/suppliers');
    await potret('supplier', adaTeks('CV Sumber Pangan'));
    await ke(s, '/(app)/supplier-form?kode=SUP001');
    await potret('supplier-form', `return ${sel('supplier-nama')}?.value === 'CV Sumber Pangan'`);
  }
}

test('WebKitGTK: purchase → receive 3 and the rest with an expiry → received → dated debt → paid once; catalogue stock matches', async ({ launch }) => {
  test.setTimeout(240_000);
  const { s, api } = await buka(launch, 'light');
  await ukurShell(s, 1280, 900);

  await ke(s, '/(app)/purchase-form');
  await tunggu(s, adaTeks('PO/'), 'the proposed numbers');
  await klik(s, 'beli-supplier');
  await tunggu(s, `return document.querySelectorAll('[role="option"]').length > 0`, 'supplier options');
  expect(await klikTeks(s, 'option', 'CV Sumber Pangan')).toBe(true);
  for (const [cari, nama] of [['apel', 'Apel Fuji'], ['obat', 'Obat Batuk']]) {
    await isi(s, 'cari-barang-stok', cari);
    await tunggu(s, `return !!document.querySelector('[aria-label="Tambah ${nama}"]')`, `search ${cari}`);
    await klikLabel(s, `Tambah ${nama}`);
  }
  await isi(s, 'qty-A1', '10');
  await isi(s, 'qty-OBT', '3');
  await tunggu(s, nyala('simpan-pembelian'), 'save enabled');
  await klik(s, 'simpan-pembelian');
  await tunggu(s, `return /Pembelian PB\\/\\d{4}\\/0001 disimpan/.test(document.body.innerText)`, 'the save toast');
  const nota: string = (await api('/api/mobile/purchases')).purchases[0].nota;

  await ke(s, `/(app)/purchase-receive?nota=${encodeURIComponent(nota)}`);
  const terima = async (no: number, nilai: string, siapkan?: () => Promise<unknown>) => {
    await tunggu(s, `return !!${sel(`catat-terima-${no}`)}`, `line ${no}`);
    await klik(s, `catat-terima-${no}`);
    await tunggu(s, `return !!${sel('terima-jumlah')}`, 'the line editor');
    await isi(s, 'terima-jumlah', nilai);
    await siapkan?.();
    await tunggu(s, `return [...document.querySelectorAll('[aria-label="Konfirmasi"]')].some((e) => e.getClientRects().length > 0 && e.getAttribute('aria-disabled') !== 'true')`, 'confirm enabled');
    await klikLabel(s, 'Konfirmasi');
    await tunggu(s, `return !${sel('terima-jumlah')}`, 'the editor closed');
  };
  await terima(1, '3');
  await tunggu(s, `return ${sel('baris-terima-1')}?.innerText.includes('3 / 10')`, '3 of 10');
  await terima(1, '10');
  await terima(2, '3', async () => {
    await klik(s, 'terima-kedaluwarsa');
    await tunggu(s, `return !!document.querySelector('[data-testid="pemilih-tanggal"]')`, 'the date picker');
    await tanggal(s, '2027-06-30');
  });
  await tunggu(s, `return ${sel('baris-terima-2')}?.innerText.includes('penuh')`, 'the batch line full');
  await tunggu(s, `return (${stokLokal('A1').slice(7)}) === 15`, 'the catalogue has the received stock');
  // Each line's receipt starts a pull of its own: A1's may land before the batch line's has.
  await tunggu(s, `return (${stokLokal('OBT').slice(7)}) === 3`, 'the catalogue has the batch line');
  expect(await js(s, stokLokal('OBT'))).toBe(3);

  await klik(s, 'tandai-selesai');
  await tunggu(s, adaTeks('Tandai nota selesai diterima?'), 'the question');
  await klikLabel(s, 'Tandai selesai');
  await tunggu(s, adaTeks('Nota ditandai selesai diterima'), 'marked received');

  await ke(s, `/(app)/purchase-receive?nota=${encodeURIComponent(nota)}`);
  await tunggu(s, adaTeks('Sudah ditandai selesai diterima oleh Budi Santoso'), 'received by');
  await klik(s, 'buka-hutang');
  await tunggu(s, `return !!${sel('hutang-jatuh-tempo')}`, 'the debt sheet');
  await klik(s, 'hutang-jatuh-tempo');
  await tunggu(s, `return !!document.querySelector('[data-testid="pemilih-tanggal"]')`, 'the due date picker');
  await tanggal(s, hariLagi(14));
  await tunggu(s, nyala('sheet-hutang-pembelian') + ` && [...document.querySelectorAll('[aria-label="Catat hutang"]')].some((e) => e.getClientRects().length > 0 && e.getAttribute('aria-disabled') !== 'true')`, 'debt enabled');
  await klikLabel(s, 'Catat hutang');
  await tunggu(s, adaTeks('Hutang jatuh tempo dicatat'), 'the debt toast');

  await ke(s, '/(app)/debts');
  await tunggu(s, adaTeks(nota), 'the debt row');
  await klikTeks(s, 'button', nota);
  await tunggu(s, `return !!document.querySelector('[aria-label="Bayar"]')`, 'the row actions');
  await klikLabel(s, 'Bayar');
  await tunggu(s, `return ${sel('bayar-jumlah')}?.value === '54.000'`, 'the amount set to what is left');
  // Two clicks in one go, as a double click delivers them: one payment.
  await klikLabel(s, 'Simpan pembayaran', 2);
  await tunggu(s, adaTeks('Tidak ada hutang'), 'debts empty');
  const d = await api(`/api/mobile/purchases/${encodeURIComponent(nota)}`);
  expect([d.purchase.status, d.purchase.sudahbayar]).toEqual(['LUNAS', 54000]);
  for (const kode of ['A1', 'OBT']) expect(await js(s, stokLokal(kode))).toBe((await api(`/api/mobile/products/${kode}`)).product.sisa);

  // The screens with a note still open: nothing received, nothing paid.
  const terbuka = await api('/api/mobile/purchases', { supplier: 'SUP001', items: [{ kode: 'A1', nama: 'Apel Fuji', jumlahBeli: 6, hargaSatuan: 3000, totalBayar: 18000 }] });
  await potretSemua(s, terbuka.nota, 'light');
});

test('WebKitGTK: purchase screens in the dark theme', async ({ launch }) => {
  test.setTimeout(180_000);
  const { s, api } = await buka(launch, TEMA_POTRET[1]);
  await ke(s, '/(app)/purchase-form');
  await tunggu(s, adaTeks('PO/'), 'the proposed numbers');
  await klik(s, 'beli-supplier');
  await tunggu(s, `return document.querySelectorAll('[role="option"]').length > 0`, 'supplier options');
  await klikTeks(s, 'option', 'CV Sumber Pangan');
  await isi(s, 'cari-barang-stok', 'apel');
  await tunggu(s, `return !!document.querySelector('[aria-label="Tambah Apel Fuji"]')`, 'search');
  await klikLabel(s, 'Tambah Apel Fuji');
  await tunggu(s, nyala('simpan-pembelian'), 'save enabled');
  await klik(s, 'simpan-pembelian');
  await tunggu(s, `return /Pembelian PB\\/\\d{4}\\/0001 disimpan/.test(document.body.innerText)`, 'the save toast');
  await potretSemua(s, (await api('/api/mobile/purchases')).purchases[0].nota, 'dark');
});
