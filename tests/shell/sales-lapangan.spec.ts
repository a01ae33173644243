// A salesman's road in the real shell (WebKitGTK) with a private CUPS: a due-later sale from his consigned stock,
// its receipt with "Sisa Hutang" at the capture queue, the sale recorded once, and its reprint with the server's
// number from the history.
import { expect } from '@playwright/test';
import { type Shell } from '../lib/shell';
import { test } from '../lib/layar-uji';
import { startCups, type PrivateCups } from '../cups/cups';
import { isiSesi, masukApi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { addFault, clearFaults, seedQiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';

let cupses: PrivateCups[] = [];
test.afterEach(() => {
  for (const c of cupses) c.stop();
  cupses = [];
});

const js = (shell: Shell, kode: string) => shell.evaluate('main', kode);
const tunggu = (shell: Shell, kode: string, apa: string, ms = 60_000) =>
  shell.until(() => js(shell, kode).catch(() => null), (v) => Boolean(v), apa, ms);
const ada = (id: string) => `return !!document.querySelector('[data-testid="${id}"]')`;
const terlihat = (id: string) =>
  `const el = document.querySelector('[data-testid="${id}"]'); return !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility === 'visible'`;
const klik = (id: string) => `document.querySelector('[data-testid="${id}"]').click(); return true`;
const teksIsian = (id: string, nilai: string) =>
  `const el = document.querySelector('[data-testid="${id}"]'); const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set; set.call(el, ${JSON.stringify(nilai)}); el.dispatchEvent(new Event('input', { bubbles: true })); return true`;

test("a salesman's due-later sale prints its debt, is recorded once and reprints with the server's number", async ({ launch }) => {
  test.setTimeout(180_000);
  const cups = startCups(['--default', 'Kasir', 'Kasir']);
  cupses.push(cups);
  const shell = await launch({ env: { ...cups.env, QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const tag = `${process.pid}-${Date.now()}`;
  const r = await seedQiro(server, {
    users: [
      { email: `pemilik-${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' },
      { email: `sales-${tag}@uji.id`, password: 'sandi-uji-123', name: 'Andi Lapangan' },
    ],
    stores: [
      {
        name: 'Toko Maju Jaya',
        slug: `toko-${tag}`,
        storeType: 'GROSIR',
        owner: `pemilik-${tag}@uji.id`,
        members: [{ email: `sales-${tag}@uji.id`, role: 'SALES', jabatan: 'Sales' }],
        products: [{ kode: 'B1', nama: 'Gula Pasir 1 kg', hargajual: 18000, sisa: 50, kategori: 'Sembako' }],
      },
    ],
  });
  const storeId = r.stores[0].id as string;
  const muat = await fetch(`${server.url}/api/_test/consigned-stock`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId, email: `sales-${tag}@uji.id`, items: [{ kode: 'B1', qty: 5, harga: 15000 }] }),
  });
  expect(muat.status).toBe(200);
  const sesi = await masukApi(server, `sales-${tag}@uji.id`, 'sandi-uji-123');
  const isi = { ...isiSesi(sesi), paired_printer_mac: 'Kasir', paired_printer_name: 'Kasir', paired_printer_width: '58mm' };

  await masukHalamanShell(shell, isi);
  await tunggu(shell, ada('layar-sales-beranda'), 'the field-sales home');

  await js(shell, klik('tab-sales-sell'));
  await tunggu(shell, ada('produk-sales-B1'), 'his consigned goods');
  await js(shell, klik('produk-sales-B1'));
  await js(shell, klik('produk-sales-B1'));
  await js(shell, klik('tab-keranjang'));
  await tunggu(shell, ada('qty-B1'), 'the cart line');
  await tunggu(shell, `return document.querySelector('[data-testid="qty-B1"]').textContent === '2'`, 'two units');
  await js(shell, teksIsian('harga-B1', '17.000'));
  await tunggu(shell, `return document.querySelector('[data-testid="komisi-anda"]').textContent.replace(/\\s/g, ' ') === 'Rp 4.000'`, 'his commission');
  await js(shell, klik('lanjut-bayar'));
  await tunggu(shell, ada('layar-sales-bayar'), 'payment screen');
  await js(shell, klik('metode-TEMPO'));
  await tunggu(shell, ada('isian-jatuh-tempo'), 'due date field');
  await js(shell, teksIsian('isian-jatuh-tempo', '2099-01-31'));
  await js(shell, klik('proses-transaksi'));
  await tunggu(shell, terlihat('dialog-sukses'), 'success dialog');
  const nota: string = await js(shell, `return document.querySelector('[data-testid="sukses-nota"]').textContent`);
  // Online, the sale went at once and the receipt carries the server's number.
  const jual = async () => ((await (await fetch(`${server.url}/api/_test/sales?kind=SALES`)).json()).sales as any[]).filter((s) => s.storeId === storeId);
  await expect.poll(async () => (await jual()).map((s) => s.nota), { timeout: 30_000 }).toEqual([nota]);

  await js(shell, klik('cetak-nota'));
  const [job] = await cups.waitJobs('Kasir', 1);
  const teks = job.data.toString('latin1');
  expect(teks).toContain(nota);
  expect(teks).toContain('ANDI LAPANGAN');
  expect(teks).toMatch(/Sisa Hutang +34\.000\n/);
  expect(teks).toMatch(/Jatuh Tempo +31\/01\/2099\n/);
  expect(teks).toMatch(/2 x 17\.000 +34\.000\n/);
  await tunggu(shell, `return document.body.innerText.includes('Struk terkirim ke printer')`, 'print toast');
  await js(shell, klik('sukses-selesai'));

  // From the history: the detail, and a reprint of the server's print data.
  await tunggu(shell, ada(`nota-${nota}`), 'the recorded sale in the history');
  await js(shell, klik(`nota-${nota}`));
  await tunggu(shell, ada('cetak-ulang'), 'the detail');
  await js(shell, klik('cetak-ulang'));
  const jobs = await cups.waitJobs('Kasir', 2);
  const ulang = jobs[1]!.data.toString('latin1');
  expect(ulang).toContain('** CETAK ULANG **');
  expect(ulang).toContain(nota);
  expect(ulang).toMatch(/Sisa Hutang +34\.000\n/);
  expect((await jual()).length).toBe(1);

  // The road's screens in this engine, at every width and theme.
  const layar: [string, string, string][] = [
    ['beranda', '/(sales)/', 'layar-sales-beranda'],
    ['jual', '/(sales)/sell', 'produk-sales-B1'],
    ['riwayat', '/(sales)/transactions', `nota-${nota}`],
    ['detail', `/(sales)/transaction-detail?nota=${nota}`, 'cetak-ulang'],
  ];
  for (const tema of TEMA_POTRET) {
    // The reload's new page, not the old one still showing its home.
    await js(shell, 'window.__lama = true; return true');
    await gantiTemaShell(shell, tema).catch(() => null);
    await tunggu(shell, `return !window.__lama && !!window.__kovraAkar?.router && !!document.querySelector('[data-testid="layar-sales-beranda"]')`, `home in the ${tema} theme`);
    for (const [nama, rute, id] of layar) {
      await js(shell, `window.__kovraAkar.router.navigate(${JSON.stringify(rute)}); return true`);
      await tunggu(shell, terlihat(id), nama);
      for (const lebar of LEBAR_POTRET) {
        await ukurShell(shell, lebar);
        await tunggu(shell, terlihat(id), `${nama} at ${lebar}`);
        await potretShell(shell, `sales-${nama}-${lebar}-${tema}`);
      }
    }
  }
});

test('two sales during an outage: the second unnumbered, the stock lowered by the first, each recorded once when the server is back', async ({ launch }) => {
  test.setTimeout(180_000);
  const shell = await launch({ env: { QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const tag = `${process.pid}-${Date.now()}-b`;
  const r = await seedQiro(server, {
    users: [
      { email: `pemilik-${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' },
      { email: `sales-${tag}@uji.id`, password: 'sandi-uji-123', name: 'Andi Lapangan' },
    ],
    stores: [
      {
        name: 'Toko Maju Jaya',
        slug: `toko-${tag}`,
        storeType: 'GROSIR',
        owner: `pemilik-${tag}@uji.id`,
        members: [{ email: `sales-${tag}@uji.id`, role: 'SALES', jabatan: 'Sales' }],
        products: [{ kode: 'A1', nama: 'Kopi Bubuk 250 g', hargajual: 30000, sisa: 50, kategori: 'Minuman' }],
      },
    ],
  });
  const storeId = r.stores[0].id as string;
  await fetch(`${server.url}/api/_test/consigned-stock`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId, email: `sales-${tag}@uji.id`, items: [{ kode: 'A1', qty: 2, harga: 25000 }] }),
  });
  const sesi = await masukApi(server, `sales-${tag}@uji.id`, 'sandi-uji-123');
  await masukHalamanShell(shell, isiSesi(sesi));
  await tunggu(shell, ada('layar-sales-beranda'), 'the field-sales home');
  await js(shell, klik('tab-sales-sell'));
  await tunggu(shell, ada('produk-sales-A1'), 'his consigned goods');
  const usul: string = (await (await fetch(`${server.url}/api/mobile/sales/catalog`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': storeId } })).json()).nextNota;

  // The server out of reach for every API call: both sales stay on the device.
  await addFault(server, { path: '/api/mobile/*', mode: 'cut' });
  const jualSatu = async () => {
    await js(shell, klik('tab-produk'));
    await tunggu(shell, ada('produk-sales-A1'), 'the grid');
    await js(shell, klik('produk-sales-A1'));
    await js(shell, klik('tab-keranjang'));
    await tunggu(shell, ada('lanjut-bayar'), 'the cart');
    await js(shell, klik('lanjut-bayar'));
    await tunggu(shell, ada('proses-transaksi'), 'payment screen');
    await js(shell, klik('proses-transaksi'));
    await tunggu(shell, terlihat('dialog-sukses'), 'success dialog');
    const nota: string = await js(shell, `return document.querySelector('[data-testid="sukses-nota"]').textContent`);
    await js(shell, klik('sukses-selesai'));
    await tunggu(shell, ada('layar-sales-riwayat'), 'history');
    return nota;
  };
  expect(await jualSatu()).toBe(usul);
  await js(shell, klik('tab-sales-sell'));
  await js(shell, klik('tab-produk'));
  await tunggu(shell, `return document.querySelector('[data-testid="sisa-A1"]')?.textContent === 'Sisa 1 pcs'`, 'his stock lowered by the unsent sale');
  expect(await jualSatu()).toBe('Belum bernomor');
  const antrean = `return (await window.__kovraAkar.db.getAllSalesTx(100)).map((r) => r.status)`;
  expect((await js(shell, antrean)).every((s: string) => s !== 'SYNCED')).toBe(true);
  const jual = async () => ((await (await fetch(`${server.url}/api/_test/sales?kind=SALES`)).json()).sales as any[]).filter((s) => s.storeId === storeId);
  expect(await jual()).toEqual([]);

  // Back: each sale is sent from the history once.
  await clearFaults(server);
  for (let i = 0; i < 2; i++) {
    await tunggu(shell, `return [...document.querySelectorAll('[aria-label^="Coba sinkronkan ulang"]')].length > 0 || (await window.__kovraAkar.db.getAllSalesTx(100)).every((r) => r.status === 'SYNCED')`, 'a retry button');
    await js(shell, `const b = document.querySelector('[aria-label^="Coba sinkronkan ulang"]'); if (b) b.click(); return true`);
    await tunggu(shell, `return (await window.__kovraAkar.db.getAllSalesTx(100)).filter((r) => r.status === 'SYNCED').length >= ${i + 1}`, `sale ${i + 1} sent`);
  }
  await tunggu(shell, `return (await window.__kovraAkar.db.getAllSalesTx(100)).every((r) => r.status === 'SYNCED')`, 'both sent');
  const server2 = await jual();
  expect(server2).toHaveLength(2);
  expect(server2.map((s) => s.nota)).toContain(usul);
  const stok = await (await fetch(`${server.url}/api/mobile/sales/stock`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': storeId } })).json();
  expect(stok.stocks).toEqual([]);
});
