// The store assistant in Chromium against the stand-in's rule-based responder: answers drawn from the store's
// own rows (table, chart, link), proposals saved only by their button and only once, the expense choice, an
// outage and a refusal, the pin across reloads, tasks from answers, and the "Asisten Toko" settings screen.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { addFault, clearFaults, requests, seedQiro, setRights, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, type Sesi } from '../lib/jual';
import { temaAwal } from '../lib/tema';

let nomor = 0;
async function toko(q: Qiro, opsi: { staf?: boolean; cabang?: boolean } = {}) {
  nomor++;
  const tag = `${process.pid}-${nomor}-${Date.now()}`;
  const email = `asisten-${tag}@uji.id`;
  const stafEmail = `staf-asisten-${tag}@uji.id`;
  const now = Date.now();
  const r = await seedQiro(q, {
    users: [
      { email, password: 'sandi-uji-123', name: 'Budi Santoso', username: `budi${nomor}` },
      ...(opsi.staf ? [{ email: stafEmail, password: 'sandi-uji-123', name: 'Sari', username: `sari${nomor}` }] : []),
    ],
    stores: [
      {
        name: 'Toko Maju Jaya',
        slug: `asisten-${tag}`,
        owner: email,
        settings: { layananMejaMode: 'COUNTER' },
        members: opsi.staf ? [{ email: stafEmail, role: 'ADMIN' }] : [],
        products: [{ kode: 'GULA', nama: 'Gula Pasir 1kg', kategori: 'Sembako', hargajual: 16000, sisa: 3, stokmin: 10 }],
        sales: [
          { total: 12500, createdAt: new Date(now - 60_000).toISOString() },
          { total: 30000, createdAt: new Date(now - 120_000).toISOString() },
          { total: 9000, createdAt: new Date(now - 400 * 86_400_000).toISOString() },
        ],
      },
      ...(opsi.cabang ? [{ name: 'Toko Cabang', slug: `cabang-${tag}`, owner: email }] : []),
    ],
  });
  const sesi = (i: number, nama: string): Sesi => ({ token: r.users[i].token, userId: r.users[i].id, nama, storeId: r.stores[0].id, storeName: 'Toko Maju Jaya' });
  return { pemilik: sesi(0, 'Budi Santoso'), staf: opsi.staf ? sesi(1, 'Sari') : null, stafEmail, cabang: opsi.cabang ? (r.stores[1].id as string) : null };
}

async function api(q: Qiro, s: Sesi, path: string, init: RequestInit = {}) {
  const r = await fetch(`${q.url}${path}`, { ...init, headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'content-type': 'application/json', ...(init.headers ?? {}) } });
  return r.json();
}

const panel = (page: Page) => page.locator('[data-testid="asisten-dok"]:visible, [data-testid="asisten-lembar"]:visible');
const toast = (page: Page) => page.getByTestId('toast-pesan');

async function buka(page: Page, q: Qiro, s: Sesi, o: { lebar?: number; path?: string; tema?: 'light' | 'dark' } = {}) {
  await page.setViewportSize({ width: o.lebar ?? 1280, height: 860 });
  if (o.tema) await temaAwal(page, o.tema);
  await pasangSesi(page, s);
  await bukaHalaman(page, q, o.path ?? '/');
}

async function bukaPanel(page: Page) {
  if ((page.viewportSize()?.width ?? 1280) >= 600) await page.getByTestId('rail-asisten').click();
  else await page.getByTestId('ubin-asisten').click();
  await expect(panel(page)).toBeVisible();
}

async function tanya(page: Page, teks: string) {
  const kotak = panel(page).getByLabel('Tulis pertanyaan');
  await kotak.fill(teks);
  await panel(page).getByRole('button', { name: 'Kirim' }).click();
}

const jawabanTerakhir = (page: Page) => panel(page).getByTestId('pesan-asisten').last();

test('an answer from the store rows: table, chart and link; a proposal double-clicked records one customer', async ({ page, qiro, consoleErrors }) => {
  const { pemilik } = await toko(qiro);
  await buka(page, qiro, pemilik);
  await bukaPanel(page);
  await expect(panel(page).getByRole('button', { name: 'Bersihkan percakapan' })).toHaveCount(0);

  await panel(page).getByRole('switch', { name: 'Sertakan grafik di jawaban' }).click();
  await tanya(page, 'omzet hari ini');
  const j = jawabanTerakhir(page);
  await expect(j.getByText('Rp42.500 dari 2 transaksi', { exact: false })).toBeVisible();
  await expect(j.getByTestId('md-tabel')).toContainText('Rp42.500');
  const gambar = j.getByTestId('gambar-asisten').locator('img').first();
  await expect.poll(() => gambar.evaluate((i: HTMLImageElement) => i.complete && i.naturalWidth)).toBe(640);
  await expect(j.getByRole('link', { name: 'riwayat transaksi' })).toBeVisible();
  // The chart request went out with the question; the bubble shows only the user's words.
  const kirim = (await requests(qiro, { path: '/api/ai/chat', method: 'POST' })).at(-1)!;
  expect((kirim.body as any).message).toContain('panggil tool reports.generate_chart.');
  await expect(panel(page).getByTestId('pesan-pengguna').last()).toHaveText('omzet hari ini');
  await panel(page).getByRole('switch', { name: 'Berhenti menyertakan grafik' }).click();

  for (const lebar of [1280, 1440]) {
    await page.setViewportSize({ width: lebar, height: 860 });
    await potretChromium(page, `asisten-dok-jawaban-${lebar}-light`);
  }

  await tanya(page, 'daftarkan pelanggan Pak Tono 081299990000');
  const kartu = panel(page).getByTestId('kartu-usulan');
  await expect(kartu).toContainText('Daftarkan pelanggan baru');
  await expect(kartu).toContainText('Pak Tono');
  await expect(kartu).toContainText('Belum tersimpan sampai Anda menekan tombol di bawah.');
  await kartu.scrollIntoViewIfNeeded();
  await potretChromium(page, 'asisten-dok-usulan-1440-light');
  const sebelum = (await api(qiro, pemilik, '/api/mobile/customers?search=Tono')).customers.length;
  expect(sebelum).toBe(0);
  await kartu.getByRole('button', { name: 'Daftarkan pelanggan' }).dblclick();
  await expect(jawabanTerakhir(page)).toContainText('Sudah dicatat.');
  await expect(kartu).toHaveCount(0);
  expect((await api(qiro, pemilik, '/api/mobile/customers?search=Tono')).customers).toHaveLength(1);
  const konfirmasi = (await requests(qiro, { path: '/api/ai/chat', method: 'POST' })).filter((r) => (r.body as any)?.konfirmasi);
  expect(konfirmasi).toHaveLength(1);

  // "Jadikan tugas" keeps the answer as a task from this screen.
  await jawabanTerakhir(page).getByRole('button', { name: 'Jadikan tugas' }).click();
  await expect(toast(page).getByText('Tersimpan sebagai tugas')).toBeVisible();
  const tugas = (await api(qiro, pemilik, '/api/mobile/tasks')).tasks;
  expect(tugas[0]).toMatchObject({ title: 'Sudah dicatat.', source: 'ASISTEN' });
  expect(tugas[0].sourcePath).toMatch(/^\//);
  expect(consoleErrors).toEqual([]);
});

test('an expense waits for its type; an outage and a refused answer show their texts and no proposal', async ({ page, qiro }) => {
  const { pemilik } = await toko(qiro);
  for (const nama of ['Operasional', 'Gaji']) await api(qiro, pemilik, '/api/mobile/expense-types', { method: 'POST', body: JSON.stringify({ intent: 'create', nama }) });
  await buka(page, qiro, pemilik);
  await bukaPanel(page);
  await tanya(page, 'catat biaya listrik 250rb');
  const kartu = panel(page).getByTestId('kartu-usulan');
  await expect(kartu).toContainText('Rp250.000');
  await expect(kartu.getByRole('button', { name: 'Catat biaya' })).toBeDisabled();
  await kartu.getByRole('radio', { name: 'Tipe biaya: Operasional' }).click();
  await kartu.getByRole('button', { name: 'Catat biaya' }).click();
  await expect(jawabanTerakhir(page)).toContainText('Sudah dicatat.');
  const biaya = (await api(qiro, pemilik, '/api/mobile/admin/expenses')).expenses;
  expect(biaya).toHaveLength(1);
  expect(biaya[0]).toMatchObject({ nama: 'listrik', biaya: 250000, tipe: 'Operasional' });

  await addFault(qiro, { path: '/api/ai/chat', mode: 'cut', times: 1 });
  await tanya(page, 'stok gula');
  await expect(jawabanTerakhir(page)).toHaveText(/Asisten AI membutuhkan koneksi ke cloud\. Periksa internet lalu coba lagi\./);
  await clearFaults(qiro);

  await fetch(`${qiro.url}/api/_test/ai`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ jawaban: [{ available: false, message: 'Kuota asisten habis.', usulan: { tool: 'customers.create', args: { nama: 'X' } }, gambar: [{ url: '/resources/image?src=x' }] }] }),
  });
  await tanya(page, 'stok gula');
  await expect(jawabanTerakhir(page)).toContainText('Kuota asisten habis.');
  await expect(jawabanTerakhir(page).getByTestId('kartu-usulan')).toHaveCount(0);
  await expect(jawabanTerakhir(page).getByTestId('gambar-asisten')).toHaveCount(0);

  // An unsafe image address from an answer is never drawn.
  await fetch(`${qiro.url}/api/_test/ai`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ jawaban: [{ available: true, response: 'Lihat [ini](javascript:alert(1))', gambar: [{ url: 'javascript:alert(1)' }] }] }),
  });
  await tanya(page, 'apa saja');
  await expect(jawabanTerakhir(page)).toContainText('ini (javascript:alert(1))');
  await expect(jawabanTerakhir(page).getByTestId('gambar-asisten')).toHaveCount(0);

  // Links: a back-office path with no app screen stays text with its address, as does a link button to it;
  // a four-column table is a grid on a wide window; an app link opens its screen.
  await fetch(`${qiro.url}/api/_test/ai`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      jawaban: [
        {
          available: true,
          response: 'Cek [tempat lain](/store/tidak-ada) lalu [Barang](/store/products).\n\n| A | B | C | D |\n|---|---|---|---|\n| **1** | [stok](/store/products) | `3` | 4 |\n\n3. satu\n7. dua',
          aksi: { label: 'Buka laporan X', href: '/store/tidak-ada' },
        },
      ],
    }),
  });
  await tanya(page, 'tautan');
  const j = jawabanTerakhir(page);
  await expect(j).toContainText('tempat lain (/store/tidak-ada)');
  await expect(j.getByLabel('Buka laporan X — tersedia di dashboard')).toBeVisible();
  await expect(j.getByTestId('md-tabel')).toBeVisible();
  // Cells keep their inline marks: bold in the semi-bold face, code in monospace, an app link that is a link.
  const tabel = j.getByTestId('md-tabel');
  await expect(tabel.getByRole('link', { name: 'stok' })).toBeVisible();
  expect(await tabel.getByText('1', { exact: true }).evaluate((e) => getComputedStyle(e).fontFamily)).toMatch(/SemiBold/);
  expect(await tabel.getByText('3', { exact: true }).evaluate((e) => getComputedStyle(e).fontFamily)).toMatch(/Mono/);
  await expect(j).toContainText('1.satu');
  await expect(j).toContainText('2.dua');
  await j.getByRole('link', { name: 'Barang' }).click();
  await expect(page).toHaveURL(/\/products/);
});

test('a proposal corrected in its card records the corrected values; a blank required value holds the button', async ({ page, qiro }) => {
  const { pemilik } = await toko(qiro);
  for (const nama of ['Operasional', 'Gaji']) await api(qiro, pemilik, '/api/mobile/expense-types', { method: 'POST', body: JSON.stringify({ intent: 'create', nama }) });
  await buka(page, qiro, pemilik);
  await bukaPanel(page);

  await tanya(page, 'daftarkan pelanggan Pak Tono 081299990000');
  const kartu = panel(page).getByTestId('kartu-usulan');
  await kartu.getByRole('button', { name: 'Ubah isian' }).click();
  const nama = kartu.getByLabel('Nama', { exact: true });
  await expect(nama).toHaveValue('Pak Tono');
  await nama.fill('  ');
  await expect(kartu.getByTestId('usulan-kesiapan')).toHaveText('Lengkapi dulu: nama.');
  await expect(kartu.getByRole('button', { name: 'Daftarkan pelanggan' })).toBeDisabled();
  await nama.fill('Bu Rina Wati');
  await kartu.getByLabel('Alamat', { exact: true }).fill('Jl. Melati 5');
  await expect(kartu.getByTestId('usulan-kesiapan')).toHaveCount(0);
  // Back to the summary: it shows what will be recorded.
  await kartu.getByRole('button', { name: 'Selesai ubah' }).click();
  await expect(kartu).toContainText('Bu Rina Wati');
  await expect(kartu).toContainText('Jl. Melati 5');
  await kartu.getByRole('button', { name: 'Daftarkan pelanggan' }).click();
  await expect(jawabanTerakhir(page)).toContainText('Sudah dicatat.');
  expect((await api(qiro, pemilik, '/api/mobile/customers?search=Tono')).customers).toHaveLength(0);
  const rina = (await api(qiro, pemilik, '/api/mobile/customers?search=Rina')).customers;
  expect(rina).toHaveLength(1);
  expect(rina[0]).toMatchObject({ nama: 'Bu Rina Wati', alamat: 'Jl. Melati 5' });
  // The proposal goes back as issued (its id) with only the user's edits.
  const usul = (await requests(qiro, { path: '/api/ai/chat', method: 'POST' })).map((r) => r.body as any);
  const diberikan = usul.length; // the confirmation is the last request
  expect(usul[diberikan - 1].konfirmasi.args).toMatchObject({ nama: 'Bu Rina Wati', nohp: '081299990000', alamat: 'Jl. Melati 5' });
  expect(usul[diberikan - 1].konfirmasi.id).toEqual(expect.any(String));

  // An expense: the nominal field takes digits with grouping; emptied, the button holds; the type is a choice.
  await tanya(page, 'catat biaya listrik 250rb');
  await kartu.getByRole('button', { name: 'Ubah isian' }).click();
  const nominal = kartu.getByLabel('Nominal', { exact: true });
  await expect(nominal).toHaveValue('250.000');
  await nominal.fill('');
  await expect(kartu.getByTestId('usulan-kesiapan')).toHaveText('Lengkapi dulu: nominal.');
  await nominal.fill('175500');
  await expect(nominal).toHaveValue('175.500');
  await kartu.getByLabel('Keterangan', { exact: true }).fill('Token bulan Mei');
  await kartu.getByRole('radio', { name: 'Tipe biaya: Operasional' }).click();
  await expect(kartu.getByRole('button', { name: 'Catat biaya' })).toBeEnabled();
  await kartu.getByRole('button', { name: 'Catat biaya' }).click();
  await expect(jawabanTerakhir(page)).toContainText('Sudah dicatat.');
  const biaya = (await api(qiro, pemilik, '/api/mobile/admin/expenses')).expenses;
  expect(biaya).toHaveLength(1);
  expect(biaya[0]).toMatchObject({ nama: 'listrik', biaya: 175500, tipe: 'Operasional', keterangan: 'Token bulan Mei' });
});

test('the proposal card while correcting, at every width, light and dark', async ({ page, qiro }) => {
  const { pemilik } = await toko(qiro);
  for (const tema of TEMA_POTRET) {
    await page.context().clearCookies();
    await buka(page, qiro, pemilik, { lebar: 1440, tema });
    await bukaPanel(page);
    await tanya(page, 'tambah barang Teh Celup Sari Wangi harga 7500');
    const kartu = panel(page).getByTestId('kartu-usulan');
    await expect(kartu).toContainText('Tambah barang baru');
    for (const lebar of [...LEBAR_POTRET].reverse()) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : lebar < 1000 ? 1024 : 860 });
      await expect(panel(page)).toBeVisible();
      if (lebar < 1000 && (await page.getByRole('button', { name: 'Perbesar asisten jadi penuh' }).count())) {
        await page.getByRole('button', { name: 'Perbesar asisten jadi penuh' }).click();
      }
      // The dock and the sheet are different trees: the sheet's card starts in its summary again.
      const ubah = kartu.getByRole('button', { name: 'Ubah isian' });
      if (await ubah.count()) await ubah.click();
      // A number the reader cannot take keeps the old value and holds the button until it is mended.
      await kartu.getByLabel('Stok minimal', { exact: true }).fill('x');
      await expect(kartu.getByTestId('usulan-kesiapan')).toHaveText('Periksa dulu: stok minimal.');
      await expect(kartu.getByRole('button', { name: 'Tambah barang' })).toBeDisabled();
      await kartu.getByRole('button', { name: 'Tambah barang' }).scrollIntoViewIfNeeded();
      let lalu = -2;
      await expect.poll(async () => { const y = Math.round((await kartu.boundingBox())?.y ?? -1); const diam = y === lalu; lalu = y; return diam; }, { intervals: [250] }).toBe(true);
      await potretChromium(page, `asisten-usulan-ubah-${lebar}-${tema}`);
    }
  }
  // A proposed product counts whole units (it has no quantity scale): a fraction is refused before it is sent.
  const kartu = panel(page).getByTestId('kartu-usulan');
  await kartu.getByLabel('Stok minimal', { exact: true }).fill('2,5');
  await expect(kartu.getByTestId('usulan-kesiapan')).toHaveText('Periksa dulu: stok minimal.');
  await kartu.getByLabel('Stok minimal', { exact: true }).fill('5');
  await kartu.getByLabel('Harga beli', { exact: true }).fill('4200');
  await kartu.getByLabel('Kategori', { exact: true }).fill('Minuman');
  await kartu.getByRole('button', { name: 'Tambah barang' }).click();
  await expect(jawabanTerakhir(page)).toContainText('Sudah dicatat.');
  const barang = (await api(qiro, pemilik, `/api/mobile/products?search=${encodeURIComponent('Teh Celup')}`)).products;
  expect(barang).toHaveLength(1);
  expect(barang[0]).toMatchObject({ nama: 'Teh Celup Sari Wangi', hargajual: 7500, hargabeli: 4200, kategori: 'Minuman', stokmin: 5 });
});

test('a long table answer: every row drawn in blocks with the same columns, markup in a cell stays text, a link still works', async ({ page, qiro }) => {
  const { pemilik } = await toko(qiro);
  await buka(page, qiro, pemilik, { lebar: 1440 });
  await bukaPanel(page);
  const tabel = (n: number, sel0: string) =>
    `| Barang | Stok | Harga |\n|---|---|---|\n${Array.from({ length: n }, (_, i) => `| ${i ? `Barang ${i}` : sel0} | **${i}** | \`Rp${i}\` |`).join('\n')}`;
  await fetch(`${qiro.url}/api/_test/ai`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      jawaban: [
        { available: true, response: tabel(60, '<img src=x onerror="window.__xss=1">') },
        { available: true, response: tabel(60, '[Barang](/store/products)') },
      ],
    }),
  });
  await tanya(page, 'tabel panjang');
  const t = jawabanTerakhir(page).getByTestId('md-tabel');
  await expect(t.getByTestId('md-tabel-baris')).toHaveCount(61);
  await expect(t.getByRole('columnheader')).toHaveText(['Barang', 'Stok', 'Harga']);
  await expect(t.getByText('<img src=x onerror="window.__xss=1">', { exact: true })).toBeVisible();
  expect(await page.evaluate(() => (window as any).__xss)).toBeUndefined();
  expect(await t.getByText('7', { exact: true }).evaluate((e) => getComputedStyle(e).fontFamily)).toMatch(/SemiBold/);
  const akhir = t.getByText('Barang 59', { exact: true });
  await akhir.scrollIntoViewIfNeeded();
  await expect(akhir).toBeVisible();
  // The blocks are tables of their own: their columns must line up with the head's.
  const x = async (teks: string) => (await t.getByText(teks, { exact: true }).boundingBox())!.x;
  expect(Math.abs((await x('Rp59')) - (await x('Rp1')))).toBeLessThan(1);
  expect(Math.abs((await x('Rp59')) - (await t.getByRole('columnheader', { name: 'Harga' }).boundingBox())!.x)).toBeLessThan(8);
  await potretChromium(page, 'asisten-tabel-panjang-1440-light');

  await tanya(page, 'tabel panjang dengan tautan');
  const t2 = jawabanTerakhir(page).getByTestId('md-tabel');
  await expect(t2.getByTestId('md-tabel-baris')).toHaveCount(61);
  await t2.getByRole('link', { name: 'Barang' }).click();
  await expect(page).toHaveURL(/\/products/);
});

test('the pin survives a reload; unpinned, a screen change closes the panel', async ({ page, qiro }) => {
  const { pemilik } = await toko(qiro);
  await buka(page, qiro, pemilik);
  await bukaPanel(page);
  await panel(page).getByRole('button', { name: 'Lepas sematan asisten' }).click();
  await page.reload();
  await expect(page.getByTestId('splash-boot')).toHaveCount(0, { timeout: 30_000 });
  await bukaPanel(page);
  await expect(panel(page).getByRole('button', { name: 'Sematkan asisten' })).toBeVisible();
  await page.getByTestId('rail-pengaturan').click();
  await expect(panel(page)).toHaveCount(0);
  // Pinned again, it stays open across screens; the toggle closes it.
  await bukaPanel(page);
  await panel(page).getByRole('button', { name: 'Sematkan asisten' }).click();
  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/notifications'));
  await expect(page).toHaveURL(/notifications/);
  await expect(panel(page)).toBeVisible();
  await page.getByRole('button', { name: 'Tutup asisten' }).first().click();
  await expect(panel(page)).toHaveCount(0);
});

test('the sheet on narrow windows at half and full height', async ({ page, qiro }) => {
  const { pemilik } = await toko(qiro);
  for (const tema of TEMA_POTRET) {
    for (const lebar of [390, 768]) {
      await page.context().clearCookies();
      await buka(page, qiro, pemilik, { lebar, tema });
      await page.setViewportSize({ width: lebar, height: lebar === 390 ? 844 : 1024 });
      await bukaPanel(page);
      await expect(page.getByTestId('asisten-lembar')).toBeVisible();
      await tanya(page, 'stok menipis');
      await expect(jawabanTerakhir(page)).toContainText('Gula Pasir 1kg');
      if (lebar === 390 && tema === 'light') {
        // Four columns do not fit a narrow window: one card per row, head cells as labels.
        await fetch(`${qiro.url}/api/_test/ai`, {
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify({ jawaban: [{ available: true, response: '| Barang | Stok | Min | Harga |\n|---|---|---|---|\n| Gula | 3 | 10 | Rp16.000 |' }] }),
        });
        await tanya(page, 'tabel lebar');
        await expect(jawabanTerakhir(page).getByTestId('md-tabel-kartu')).toContainText('Harga');
        await expect(jawabanTerakhir(page).getByTestId('md-tabel')).toHaveCount(0);
      }
      // The sheet slides in, then settles at half height; the shots wait for it to stop moving.
      const tinggi = async () => Math.round((await page.getByTestId('asisten-lembar').boundingBox())?.height ?? 0);
      const atas = async () => Math.round((await page.getByTestId('asisten-lembar').boundingBox())?.y ?? -1);
      let lalu = -2;
      await expect.poll(async () => { const y = await atas(); const diam = y === lalu; lalu = y; return diam; }, { intervals: [250] }).toBe(true);
      const setengah = await tinggi();
      await potretChromium(page, `asisten-lembar-setengah-${lebar}-${tema}`);
      await page.getByRole('button', { name: 'Perbesar asisten jadi penuh' }).click();
      await expect(page.getByRole('button', { name: 'Perkecil asisten jadi setengah layar' })).toBeVisible();
      let akhir = -1;
      await expect.poll(async () => { const t = await tinggi(); const diam = t === akhir && t > setengah; akhir = t; return diam; }, { intervals: [250] }).toBe(true);
      await potretChromium(page, `asisten-lembar-penuh-${lebar}-${tema}`);
    }
  }
});

test('Asisten Toko: saved and read back, a configuration added, edited and deleted by retyping; read-only without the right', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const { pemilik, staf, stafEmail } = await toko(qiro, { staf: true });
  await buka(page, qiro, pemilik, { path: '/settings-assistant' });
  await expect(page.getByTestId('layar-asisten-toko')).toBeVisible();
  await page.getByTestId('ai-jam').fill('07:30');
  await page.getByRole('switch', { name: 'Analisis toko mingguan' }).click();
  await page.getByTestId('ai-simpan').click();
  await expect(toast(page).getByText('Pengaturan asisten disimpan')).toBeVisible();
  const put = (await requests(qiro, { path: '/api/mobile/settings/ai', method: 'PUT' })).at(-1)!;
  expect(Object.keys(put.body as object)).toHaveLength(12);
  const baca = await api(qiro, pemilik, '/api/mobile/settings/ai');
  expect(baca).toMatchObject({ reportTime: '07:30', weeklyAnalysis: true });
  await page.reload();
  await expect(page.getByTestId('ai-jam')).toHaveValue('07:30');

  await expect(page.getByText('Belum ada konfigurasi — optimasi memakai bawaan.')).toBeVisible();
  await page.getByRole('button', { name: 'Tambah konfigurasi' }).click();
  await page.getByTestId('konfig-nama').fill('Barang Murah');
  await page.getByTestId('konfig-maks').fill('20abc000');
  await expect(page.getByTestId('konfig-maks')).toHaveValue('20.000');
  await page.getByTestId('konfig-buffer').fill('1.2.3');
  await expect(page.getByTestId('konfig-buffer')).toHaveValue('1.23');
  await page.getByTestId('lembar-konfig').getByRole('button', { name: 'Simpan' }).click();
  await expect(toast(page).getByText('Konfigurasi optimasi disimpan')).toBeVisible();
  await expect(page.getByTestId('konfig-kartu')).toContainText('Harga 0 – 20.000 · buffer ×1.23 · prioritas 0');

  await page.getByTestId('konfig-kartu').getByRole('button', { name: 'Ubah' }).click();
  await page.getByTestId('konfig-maks').fill('');
  await page.getByTestId('lembar-konfig').getByRole('button', { name: 'Simpan' }).click();
  await expect(page.getByTestId('konfig-kartu')).toContainText('Harga 0 – ∞');
  const edit = (await requests(qiro, { path: '/api/mobile/settings/ai', method: 'POST' })).at(-1)!;
  expect((edit.body as any).maxPrice).toBeNull();

  for (const tema of TEMA_POTRET)
    for (const lebar of LEBAR_POTRET) {
      await page.emulateMedia({ colorScheme: tema });
      await page.evaluate((t) => localStorage.setItem('qiro_theme_mode', t), tema);
      await page.setViewportSize({ width: lebar, height: 900 });
      await page.reload();
      await expect(page.getByTestId('konfig-kartu')).toBeVisible({ timeout: 30_000 });
      await potretChromium(page, `asisten-pengaturan-${lebar}-${tema}`);
    }

  await page.getByTestId('konfig-kartu').getByRole('button', { name: 'Hapus' }).click();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  await page.getByLabel('Nama konfigurasi').fill('  barang murah ');
  await page.getByRole('button', { name: 'Hapus', exact: true }).last().click();
  await expect(page.getByText('Belum ada konfigurasi — optimasi memakai bawaan.')).toBeVisible();

  // An admin with the settings module at level 1 sees the values but no way to change them.
  await setRights(qiro, { storeId: staf!.storeId, email: stafEmail, levels: { SETTINGS: 1 } });
  const lain = await page.context().browser()!.newPage();
  await lain.setViewportSize({ width: 1280, height: 860 });
  await pasangSesi(lain, staf!);
  await bukaHalaman(lain, qiro, '/settings-assistant');
  await expect(lain.getByTestId('ai-jam')).toHaveValue('07:30');
  await expect(lain.getByTestId('ai-simpan')).toHaveCount(0);
  await expect(lain.getByRole('button', { name: 'Tambah konfigurasi' })).toHaveCount(0);
  await lain.close();
});

test('a filled cart closes the panel and refuses to open it; an answer that arrives after a store switch is dropped', async ({ page, qiro }) => {
  const { pemilik, cabang } = await toko(qiro, { cabang: true });
  await buka(page, qiro, pemilik, { path: '/kasir' });
  await bukaPanel(page);
  await page.evaluate(() =>
    (window as any).__kovraAkar.useCartStore.getState().addItem({ kode: 'GULA', nama: 'Gula Pasir 1kg', harga: 16000, hargabeli: 0, sisa: 3, skalaQty: 1 }),
  );
  await expect(panel(page)).toHaveCount(0);
  // Busy: the rail's toggle is gone until the cart is empty again.
  await expect(page.getByTestId('rail-asisten')).toHaveCount(0);
  // The help sheet's "Tanya Kovra" is refused too, with the help's own toast.
  const tanyaKovra = async () => {
    await page.locator('[data-testid="tombol-info"]:visible').first().click();
    await page.getByRole('button', { name: 'Tanya Kovra' }).click();
  };
  await tanyaKovra();
  await expect(toast(page).getByText('Asisten disembunyikan selama ada keranjang aktif di kasir.')).toBeVisible();
  await expect(panel(page)).toHaveCount(0);
  await page.evaluate(() => (window as any).__kovraAkar.useCartStore.setState({ items: [] }));
  await expect(page.getByTestId('rail-asisten')).toBeVisible();
  await tanyaKovra();
  await expect(panel(page)).toBeVisible();
  await panel(page).getByRole('button', { name: 'Tutup asisten' }).click();
  await expect(panel(page)).toHaveCount(0);

  // A slow answer, then the store changes under it: the conversation stays the greeting alone.
  await bukaPanel(page);
  await addFault(qiro, { path: '/api/ai/chat', mode: 'delay', delayMs: 2_500, times: 1 });
  const jawab = page.waitForResponse((r) => r.url().endsWith('/api/ai/chat'));
  await tanya(page, 'omzet bulan ini');
  await expect(panel(page).getByText('Membaca panduan halaman ini…')).toBeVisible();
  await page.evaluate(([id, nama]) => (window as any).__kovraAkar.useAuthStore.getState().selectStore(id, nama), [cabang!, 'Toko Cabang'] as const);
  expect((await jawab).status()).toBe(200);
  await (await jawab).finished();
  // The page has read the late answer by the next frames.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  if ((await panel(page).count()) === 0) await bukaPanel(page);
  await expect(panel(page).getByTestId('pesan-asisten')).toHaveCount(1);
  await expect(panel(page).getByTestId('pesan-pengguna')).toHaveCount(0);
});

test('an image from the gallery goes with the question and its preview; a non-image is refused', async ({ page, qiro }) => {
  const { pemilik } = await toko(qiro);
  await buka(page, qiro, pemilik);
  await bukaPanel(page);
  // A real 1×1 PNG.
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');
  const pilih = async (nama: string, mimeType: string, buffer: Buffer) => {
    await panel(page).getByRole('button', { name: 'Lampirkan gambar' }).click();
    const pemilih = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Pilih dari galeri' }).click();
    await (await pemilih).setFiles({ name: nama, mimeType, buffer });
  };
  await pilih('catatan.txt', 'text/plain', Buffer.from('bukan gambar'));
  await expect(toast(page).getByText('Hanya gambar (PNG, JPG, WEBP, GIF) yang bisa dilampirkan.')).toBeVisible();
  await page.keyboard.press('Escape');
  await pilih('rak.png', 'image/png', png);
  await expect(panel(page).getByText('rak.png')).toBeVisible();
  await panel(page).getByRole('button', { name: 'Kirim' }).click();
  await expect(jawabanTerakhir(page)).toContainText(`Gambar diterima (image/png, ${png.length} byte)`);
  await expect(panel(page).getByTestId('pesan-pengguna').last()).toContainText('Tolong lihat gambar ini.');
  await expect(panel(page).getByLabel('Gambar terlampir')).toBeVisible();
  const kirim = (await requests(qiro, { path: '/api/ai/chat', method: 'POST' })).at(-1)!;
  expect((kirim.body as any).lampiran).toEqual({ mimetype: 'image/png', base64: png.toString('base64'), fileName: 'rak.png' });
});
