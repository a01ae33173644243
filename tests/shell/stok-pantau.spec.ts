// Stock count, stock watch, variants, option presets and price history in the real shell's web view (WebKitGTK)
// against its own stand-in server: a count keeps a sale made while counting, a parent's combinations are made at
// once, and every screen is shot at each width in both themes.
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
  js(s, `const el = ${sel(id)}; const set = Object.getOwnPropertyDescriptor(el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype, 'value').set;
    set.call(el, ${JSON.stringify(v)}); el.dispatchEvent(new Event('input', { bubbles: true })); return el.value;`);
const klik = (s: Shell, id: string) => js(s, `const el = ${sel(id)}; if (!el) return false; el.click(); return true;`);
const klikLabel = (s: Shell, label: string) =>
  js(s, `const el = [...document.querySelectorAll('[aria-label]')].filter((e) => e.getClientRects().length > 0 && e.getAttribute('aria-label') === ${JSON.stringify(label)}).pop();
    if (!el) return false; el.click(); return true;`);
const ke = (s: Shell, rute: string) => js(s, `window.__kovraAkar.router.navigate(${JSON.stringify(rute)}); return true;`);
const adaTeks = (teks: string) => `return document.body.innerText.includes(${JSON.stringify(teks)})`;

type Server = { url: string };
interface Sesi {
  token: string;
  userId: string;
  nama: string;
  storeId: string;
  storeName: string;
}

async function api(server: Server, sesi: Sesi, method: string, path: string, body?: unknown, extra: Record<string, string> = {}) {
  const r = await fetch(`${server.url}${path}`, {
    method,
    headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId, 'content-type': 'application/json', ...extra },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const j = await r.json().catch(() => null);
  if (!r.ok) throw new Error(`${method} ${path}: ${r.status} ${JSON.stringify(j)}`);
  return j;
}

async function jual(server: Server, sesi: Sesi, key: string, lines: [string, number, number][], hariLalu = 0) {
  const dev = { 'x-device-id': 'dev-shell-uji', 'x-device-secret': 'rahasia-uji-1' };
  await api(server, sesi, 'POST', '/api/mobile/pos/device/claim', { deviceId: 'dev-shell-uji' }, dev);
  await api(server, sesi, 'POST', '/api/mobile/pos/checkout', {
    nota: `T${key}`, transactionId: `shell-${key}`, jenisOrder: 'DINE_IN', paymentMethod: 'TUNAI', paymentAmount: 100_000_000,
    discountPercent: 0, taxPercent: 0, discountNominal: 0, taxNominal: 0, createdAt: new Date(Date.now() - hariLalu * 86_400_000).toISOString(),
    items: lines.map(([kode, jumlah, harga]) => ({ kode, nama: kode, harga, jumlah, diskon_persen: 0, diskon_harga: 0, harga_asli: harga })),
  }, dev);
}

async function buka(launch: (o?: any) => Promise<Shell>, tema: 'light' | 'dark' = 'light') {
  const s = await launch({ env: { QIRO_TEST_CONTROL: '1' } });
  const w = await s.until(() => s.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const tag = `shell-pantau-${Date.now()}`;
  const r = await seedQiro(server, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [
      {
        name: 'Toko Shell',
        slug: tag,
        owner: `${tag}@uji.id`,
        suppliers: [{ kode: 'SUP1', nama: 'CV Segar' }],
        products: [
          { kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 10, stokmin: 12, kategori: 'Buah' },
          { kode: 'G1', nama: 'Gula Curah', hargajual: 16000, hargabeli: 14000, sisa: '2.5', skalaQty: 1000, kategori: 'Sembako' },
          { kode: 'BOB', nama: 'Topping Boba', hargajual: 4000, hargabeli: 1500, sisa: 40, kategori: 'Minuman' },
        ],
        lots: [
          { kode: 'A1', batch: 'A-LAMA', expiredInDays: -2, qty: 2, supplier: 'SUP1', nota: 'PB0001' },
          { kode: 'A1', batch: 'A-KINI', expiredInDays: 0, qty: 3 },
        ],
      },
    ],
  });
  const sesi: Sesi = { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Shell' };
  await masukHalamanShell(s, { ...isiSesi(sesi), qiro_theme_mode: tema });
  await tunggu(s, `return (await window.__kovraAkar.db.getProductCount()) >= 3`, 'catalogue');
  return { s, server, sesi };
}

const stok = async (server: Server, sesi: Sesi) =>
  Object.fromEntries(((await api(server, sesi, 'GET', '/api/mobile/admin/stock?page=1')).items as any[]).map((p) => [p.kode, p.sisa]));

test('WebKitGTK: a count keeps a sale made while counting; a parent gets its six combinations at once', async ({ launch }) => {
  test.setTimeout(180_000);
  const { s, server, sesi } = await buka(launch);
  await ukurShell(s, 1280, 900);

  // The count's line seeded from the route (recorded 10), then counted at 8.
  await ke(s, '/(app)/stock-adjustment-form?kode=A1&nama=Apel%20Fuji&sisa=10&skala=1&t=1');
  await tunggu(s, `return Boolean(${sel('qty-A1')})`, 'the seeded line');
  await isi(s, 'qty-A1', '8');
  await tunggu(s, `return /Simpan Penyesuaian \\(1 barang\\)/.test(${sel('simpan-penyesuaian')}?.textContent ?? '')`, 'the save button');
  await klik(s, 'simpan-penyesuaian');
  await tunggu(s, adaTeks('1 barang (1 berubah) akan ditetapkan ke stok fisik'), 'the question');
  await jual(server, sesi, 'S1', [['A1', 2, 5000]]);
  expect(await klikLabel(s, 'Ya, simpan')).toBe(true);
  await tunggu(s, `return /Penyesuaian PS\\d+ disimpan/.test(document.body.innerText)`, 'the saved toast');
  expect((await stok(server, sesi)).A1).toBe(6);

  // A parent with Ukuran and Warna gets S, M, L × Merah, Biru in one step.
  await ke(s, '/(app)/variasi');
  await tunggu(s, adaTeks('Belum ada variasi'), 'the empty variants list');
  expect(await klikLabel(s, 'Tambah induk')).toBe(true);
  await tunggu(s, `return Boolean(${sel('induk-nama')})`, 'the new-parent sheet');
  await isi(s, 'induk-nama', 'Kaos Polos');
  expect(await klikLabel(s, 'Simpan')).toBe(true);
  await tunggu(s, adaTeks('Belum ada variasi. Buat dari kombinasi di bawah.'), 'the parent made');
  await klik(s, 'tambah-kombinasi');
  await tunggu(s, `return Boolean(${sel('nilai-1')})`, 'the combination sheet');
  await isi(s, 'nilai-0', 'S, M, L');
  await isi(s, 'nilai-1', 'Merah, Biru');
  await isi(s, 'harga-jual', '50000');
  await tunggu(s, adaTeks('6 variasi akan dibuat (yang sudah ada dilewati)'), 'the count line');
  expect(await klikLabel(s, 'Buat variasi')).toBe(true);
  await tunggu(s, adaTeks('L / Biru'), 'the variants listed');
  const semua = (await api(server, sesi, 'GET', '/api/mobile/products?page=1&search=Kaos')).products as any[];
  expect(semua).toHaveLength(6);
});

for (const tema of TEMA_POTRET)
  test(`WebKitGTK: stock watch, variants, presets and price history at every width, ${tema}`, async ({ launch }) => {
    test.setTimeout(240_000);
    const { s, server, sesi } = await buka(launch, tema);
    await jual(server, sesi, 'P1', [['A1', 3, 5000], ['G1', 1, 16000]], 2);
    await api(server, sesi, 'POST', '/api/mobile/stock/adjustment', { keterangan: 'opname rak A', items: [{ kode: 'A1', sesudah: 6, sebelum: 7, catatan: null }] });
    for (const nama of ['Kabel NYA 1,5mm', 'Lem tembak']) await api(server, sesi, 'POST', '/api/mobile/shopping', { intent: 'tambah', nama, qty: 2 });
    const induk = (await api(server, sesi, 'POST', '/api/mobile/variasi', { op: 'induk', nama: 'Kaos Polos', atribut: ['Ukuran', 'Warna'] })).kode;
    await api(server, sesi, 'POST', '/api/mobile/variasi', { op: 'kombinasi', induk, nilai: [['S', 'M'], ['Merah', 'Biru']], hargabeli: 30000, hargajual: 50000 });
    await api(server, sesi, 'POST', '/api/mobile/opsi-menu', {
      op: 'simpan', nama: 'Topping', tipe: 'BANYAK', wajib: false, maks: 2, aktif: true,
      items: [{ nama: 'Boba', kodeBarang: 'BOB', aktif: true }, { nama: 'Es sedikit', kodeBarang: null, aktif: true }], menu: ['A1'],
    });
    for (const harga of [5500, 6000, 5800]) await api(server, sesi, 'PUT', '/api/mobile/products/A1', { hargajual: harga });
    const layar: [string, string, string][] = [
      ['/(app)/stock-adjustment', 'opname rak A', 'penyesuaian-daftar'],
      ['/(app)/stock-admin', 'Apel Fuji', 'stok-ringkas'],
      ['/(app)/stock-admin?view=low', 'Apel Fuji', 'stok-rendah'],
      ['/(app)/stock-expiring', 'Lewat 2 hari', 'stok-kedaluwarsa'],
      ['/(app)/abc', 'Gula Curah', 'analisis-abc'],
      ['/(app)/shopping-list', 'Kabel NYA', 'daftar-belanja'],
      ['/(app)/variasi', 'Kaos Polos', 'variasi-daftar'],
      ['/(app)/preset-barang', 'Boba, Es sedikit', 'preset-daftar'],
    ];
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(s, lebar, lebar < 600 ? 844 : 900);
      for (const [rute, teks, nama] of layar) {
        await ke(s, rute);
        await tunggu(s, adaTeks(teks), `${nama} at ${lebar}`);
        await new Promise((r) => setTimeout(r, 300));
        await potretShell(s, `${nama}-${lebar}-${tema}`);
      }
      await ke(s, '/(app)/price-history');
      const cari = `[...document.querySelectorAll('input[placeholder="Cari produk…"]')].find((e) => e.getClientRects().length > 0)`;
      await tunggu(s, `return Boolean(${cari}) || document.body.innerText.includes('Apel Fuji (A1)')`, 'price history');
      if (await js(s, `return Boolean(${cari})`)) {
        await js(s, `const el = ${cari}; const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
          set.call(el, 'apel'); el.dispatchEvent(new Event('input', { bubbles: true })); return true;`);
        await tunggu(s, `return [...document.querySelectorAll('[aria-label="Pilih Apel Fuji"]')].some((e) => e.getClientRects().length > 0)`, 'the product found');
        expect(await klikLabel(s, 'Pilih Apel Fuji')).toBe(true);
      }
      await tunggu(s, adaTeks('Harga jual dari waktu ke waktu'), 'the chart');
      await new Promise((r) => setTimeout(r, 300));
      await potretShell(s, `riwayat-harga-${lebar}-${tema}`);
    }
  });
