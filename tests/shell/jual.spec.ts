// Selling at the counter in the real shell (WebKitGTK) on the demo store, with a private CUPS: a keyboard-
// wedge scanner typing into the window (real X key events), a weighed product, F9 twice, and the receipt
// with its drawer pulse arriving byte for byte at the capture queue; a QRIS sale prints its method and no pulse;
// quick entry, menu options and a bill discount; a sale whose answer was lost, sent once; the history by the
// server's number; a refused sale retried and one discarded.
import { expect } from '@playwright/test';
import { type Shell } from '../lib/shell';
import { fokusJendela, test, tombol, xdo } from '../lib/layar-uji';
import { startCups, type PrivateCups } from '../cups/cups';
import { isiSesi, masukApi, type Sesi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { addFault, clearFaults } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { ean13, gambarJs } from '../lib/barcode';

// Real keys need the keyboard focus, which on the run's shared display a parallel test's window can take
// between the focus and the keys: each test's shell gets a display of its own. The display goes only after
// the shells (`layar` is set up before the shells' own fixture, so it is torn down after it).

let cupses: PrivateCups[] = [];
test.afterEach(() => {
  for (const c of cupses) c.stop();
  cupses = [];
});

// ---- the receipt as the layout rules write it, 32 columns (58 mm) ----
const W = 32;
const tengah = (t: string) => ' '.repeat(Math.max(0, Math.floor((W - t.length) / 2))) + t;
const dua = (a: string, b: string) => a + ' '.repeat(Math.max(1, W - a.length - b.length)) + b;
const rp = (n: number) => n.toLocaleString('id-ID');
function bungkus(t: string): string[] {
  const out: string[] = [];
  let baris = '';
  for (const k of t.split(/\s+/).filter(Boolean)) {
    if (!baris) baris = k;
    else if (baris.length + 1 + k.length <= W) baris += ' ' + k;
    else {
      out.push(baris);
      baris = k;
    }
  }
  if (baris) out.push(baris);
  return out;
}
const pad2 = (n: number) => String(n).padStart(2, '0');
const ROTI = ean13('899000000003');

interface Baris {
  nama: string;
  qty: string;
  harga: number;
  jumlah: number;
}
function strukHarapan(o: { nota: string; kasir: string; waktu: Date; baris: Baris[]; totalItem: string; total: number; bayar: number; metode?: string }): string {
  const t = o.waktu;
  const l = [
    tengah('TOKO DEMO'),
    tengah('Lengkap, dekat, hemat'),
    tengah('Jl. Contoh No. 1, Bandung'),
    tengah('022-000000'),
    '='.repeat(W),
    dua(o.nota, o.kasir),
    dua(`${pad2(t.getDate())}/${pad2(t.getMonth() + 1)}/${t.getFullYear()}`, `${pad2(t.getHours())}:${pad2(t.getMinutes())}:${pad2(t.getSeconds())}`),
    '-'.repeat(W),
  ];
  for (const b of o.baris) l.push(b.nama, dua(`${b.qty} x ${rp(b.harga)}`, rp(b.jumlah)));
  l.push('-'.repeat(W), dua('Total Item', o.totalItem), dua('Subtotal', rp(o.total)), '-'.repeat(W), dua('Grand Total', rp(o.total)));
  if (o.metode) l.push(dua('Metode', o.metode), dua('Bayar', rp(o.bayar)));
  else l.push(dua('Tunai', rp(o.bayar)));
  l.push(dua('Kembali', rp(o.bayar - o.total)), '='.repeat(W));
  for (const p of ['Terima kasih sudah berbelanja!', 'Barang yang sudah dibeli tidak dapat ditukar.']) for (const b of bungkus(p)) l.push(tengah(b));
  l.push('', '', '');
  return l.map((x) => x + '\n').join('');
}

/** The print job of a receipt text: initialise, code page 0, centred bold first line, then left, feed, cut. */
function jobHarapan(teks: string, laci: boolean): Buffer {
  const i = teks.indexOf('\n');
  const b = [0x1b, 0x40, 0x1b, 0x74, 0x00, 0x1b, 0x61, 0x01, 0x1b, 0x45, 0x01, ...Buffer.from(teks.slice(0, i), 'latin1'), 0x0a, 0x1b, 0x45, 0x00, 0x1b, 0x61, 0x00];
  // Each line of the text ends with its own line feed; the job adds only the feed and the cut.
  b.push(...Buffer.from(teks.slice(i + 1), 'latin1'), 0x0a, 0x0a, 0x0a, 0x0a, 0x1d, 0x56, 0x42, 0x00);
  if (laci) b.push(0x1b, 0x70, 0x00, 0x19, 0xfa);
  return Buffer.from(b);
}

// ---- driving the shell ----

/** A keyboard-wedge scanner: the code's keys a few milliseconds apart, then Return. */
const pindai = (kode: string) => {
  xdo('type', '--delay', '6', kode);
  xdo('key', 'Return');
};

const js = (shell: Shell, kode: string) => shell.evaluate('main', kode);
async function tunggu(shell: Shell, kode: string, apa: string, ms = 60_000) {
  try {
    return await shell.until(() => js(shell, kode).catch(() => null), (v) => Boolean(v), apa, ms);
  } catch (e) {
    // What the cashier would see: the focus, any dialog, the toast, the pay button, the cart's amounts.
    const di = await js(
      shell,
      'const a = document.activeElement; const c = window.__kovraAkar?.useCartStore.getState(); const teks = (id) => [...document.querySelectorAll(`[data-testid="${id}"]`)].map((e) => e.textContent).join(" | "); return location.href + " focus: " + (a?.getAttribute("aria-label") ?? a?.getAttribute("data-testid") ?? a?.tagName) + " dialogs: " + [...document.querySelectorAll("[aria-modal]")].map((d) => d.getAttribute("aria-label") + "/" + d.getAttribute("data-testid") + "/" + d.getBoundingClientRect().width).join(", ") + " toast: " + teks("toast-pesan") + " pay: " + teks("bayar-simpan") + " cart: " + JSON.stringify(c ? { n: c.items.length, total: c.totals().grandTotal, bayar: c.paymentAmount } : null) + "\\n" + document.body.innerText.slice(0, 600)',
    ).catch(() => '?');
    throw new Error(`${apa} did not come (${String(e).slice(0, 300)}); the page: ${di}`);
  }
}
const ada = (id: string) => `return !!document.querySelector('[data-testid="${id}"]')`;
// Drawn, not only in the page: the success dialog is built while its sale is written and shown after.
const terlihat = (id: string) =>
  `const el = document.querySelector('[data-testid="${id}"]'); return !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility === 'visible'`;
const klik = (id: string) => `document.querySelector('[data-testid="${id}"]').click(); return true`;
const keranjang = `return window.__kovraAkar.useCartStore.getState().items.map((l) => [l.kode, l.qty])`;

async function bukaDemo(launch: (o: any) => Promise<Shell>, cups: PrivateCups) {
  const shell = await launch({ env: { ...cups.env, QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const sesi: Sesi = await masukApi(server, 'demo@kovra.local', m![1]!);
  const isi = { ...isiSesi(sesi), paired_printer_mac: 'Kasir', paired_printer_name: 'Kasir', paired_printer_width: '58mm' };
  // The first page boots into its intro before the device is set up; only then is it changed and reloaded.
  await masukHalamanShell(shell, isi);
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/kasir'); return true`);
  await tunggu(shell, `return document.querySelectorAll('[data-testid^="produk-"]').length > 0`, 'product grid');
  await tunggu(shell, `return (await window.__kovraAkar.db.getProductCount()) >= 300`, 'demo catalogue');
  return { shell, server, sesi };
}

async function penjualan(server: { url: string }) {
  return (await (await fetch(`${server.url}/api/_test/sales?kind=POS`)).json()).sales as any[];
}

/** The time the page stamped on the slip (its second row). */
function waktuSlip(job: Buffer): Date {
  const m = /(\d\d)\/(\d\d)\/(\d{4}) +(\d\d):(\d\d):(\d\d)\n/.exec(job.toString('latin1'))!;
  return new Date(Number(m[3]), Number(m[2]) - 1, Number(m[1]), Number(m[4]), Number(m[5]), Number(m[6]));
}

test('a cash sale scanned by keyboard wedge: one sale for F9 twice; the receipt and drawer pulse byte for byte', async ({ launch }) => {
  test.setTimeout(180_000);
  const cups = startCups(['--default', 'Kasir', 'Kasir']);
  cupses.push(cups);
  const { shell, server } = await bukaDemo(launch, cups);

  fokusJendela(shell);
  await tunggu(shell, `return document.activeElement?.getAttribute('data-testid') === 'cari-kasir'`, 'search field focused');
  pindai(ROTI);
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.length === 1 && k[0][1] === 1`, 'first scan in the cart');
  // The focus elsewhere: the scanner's burst is still a scan.
  await js(shell, `document.activeElement.blur(); return true`);
  pindai(ROTI);
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.length === 1 && k[0][1] === 2`, 'second scan raises the line');

  // A weighed product: tapped, then 1,5 typed into its quantity field.
  await js(shell, `window.__kovraAkar.router.setParams({ cari: 'BRG005', t: '1' }); return true`);
  await tunggu(shell, ada('produk-BRG005'), 'weighed product found');
  await js(shell, klik('produk-BRG005'));
  await tunggu(shell, ada('qty-BRG005'), 'weighed line');
  await js(shell, `const el = document.querySelector('[data-testid="qty-BRG005"]'); el.focus(); el.select(); return true`);
  xdo('type', '--delay', '20', '1,5');
  tombol('Tab');
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.some((l) => l[0] === 'BRG005' && l[1] === 1500)`, 'weight of 1,5 kg');

  // F4, an amount typed, F9 twice: one sale.
  tombol('F4');
  await tunggu(shell, ada('layar-pembayaran'), 'payment screen');
  await tunggu(shell, `return document.activeElement?.getAttribute('aria-label') === 'Jumlah bayar'`, 'amount field focused');
  xdo('type', '--delay', '20', '60000');
  tombol('F9', 'F9');
  await tunggu(shell, terlihat('dialog-sukses'), 'success dialog');
  const nota: string = await js(shell, `return document.querySelector('[data-testid="sukses-nota"]').textContent`);
  expect(await js(shell, `return (await window.__kovraAkar.db.getAllTransactions({})).filter((r) => r.nota === ${JSON.stringify(nota)}).length`)).toBe(1);

  await js(shell, klik('cetak-nota'));
  const [job] = await cups.waitJobs('Kasir', 1);
  const harap = jobHarapan(
    strukHarapan({
      nota,
      kasir: 'PEMILIK DEMO',
      waktu: waktuSlip(job.data),
      baris: [
        { nama: 'Roti Bakar Cokelat', qty: '2', harga: 15000, jumlah: 30000 },
        { nama: 'Gula Pasir Curah', qty: '1,5', harga: 16000, jumlah: 24000 },
      ],
      totalItem: '3,5',
      total: 54000,
      bayar: 60000,
    }),
    true,
  );
  expect(job.data.toString('latin1')).toBe(harap.toString('latin1'));
  expect(job.data.equals(harap)).toBe(true);
  expect([...job.data.subarray(-9)]).toEqual([0x1d, 0x56, 0x42, 0x00, 0x1b, 0x70, 0x00, 0x19, 0xfa]);
  await tunggu(shell, `return document.body.innerText.includes('Struk terkirim ke printer')`, 'print toast');

  // The queue sends it once, with the client's number.
  await expect.poll(async () => (await penjualan(server)).filter((s) => s.clientNota === nota).length, { timeout: 30_000 }).toBe(1);
  expect((await penjualan(server)).length).toBe(1);
});

test('scans by keyboard wedge: a refused code is replaced by the next scan, a scan that went in leaves an empty field and the whole grid, a scan during "Pilih Satuan" waits for it', async ({ launch }) => {
  test.setTimeout(180_000);
  const cups = startCups(['--default', 'Kasir', 'Kasir']);
  cupses.push(cups);
  const { shell, server, sesi } = await bukaDemo(launch, cups);
  const r = await fetch(`${server.url}/api/mobile/pos/sync?qtyDesimal=1`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId } });
  const katalog: any[] = (await r.json()).products;
  const mi = katalog.find((p) => p.kode === 'BRG006');
  const polos = katalog.find((p) => p.kode > 'BRG010' && p.skalaQty === 1 && (!p.units || p.units.length === 0) && p.sisa >= 5 && p.barcode);
  const kolom = `document.querySelector('[data-testid="cari-kasir"]')`;
  const gridPenuh = `return document.querySelectorAll('[data-testid^="produk-"]').length > 4 && ${kolom}.value === ''`;

  fokusJendela(shell);
  await tunggu(shell, `return document.activeElement?.getAttribute('data-testid') === 'cari-kasir'`, 'search field focused');
  pindai('BRG0028');
  await tunggu(shell, `return document.body.innerText.includes('"BRG0028" tidak ditemukan di katalog')`, 'the refusal');
  await tunggu(shell, `const el = ${kolom}; return el.value === 'BRG0028' && el.selectionStart === 0 && el.selectionEnd === 7 && document.activeElement === el`, 'the refused code selected');
  pindai(ROTI);
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.some((l) => l[0] === 'BRG003' && l[1] === 1)`, 'the scan that replaced it');
  await tunggu(shell, gridPenuh, 'an empty field and the whole grid after the scan');

  // Two scans back to back, then one outside the field.
  pindai(ROTI);
  pindai(polos.barcode);
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.some((l) => l[0] === 'BRG003' && l[1] === 2) && k.some((l) => l[0] === ${JSON.stringify(polos.kode)} && l[1] === 1)`, 'both scans in the cart');
  await tunggu(shell, gridPenuh, 'an empty field and the whole grid after two scans');

  // "Pilih Satuan" opens on the base unit; a scan meanwhile is kept from it and run once a unit is picked.
  pindai(mi.barcode);
  await tunggu(shell, `return document.activeElement?.getAttribute('data-testid') === 'satuan-${mi.satuan}'`, 'the unit sheet focused on its first choice');
  pindai(ROTI);
  await new Promise((r) => setTimeout(r, 500));
  expect(await js(shell, `${keranjang.replace('return ', 'const k = ')}; return k.filter((l) => l[0] === 'BRG006').length`)).toBe(0);
  expect(await js(shell, ada('sheet-satuan'))).toBe(true);
  tombol('Down', 'space');
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.some((l) => l[0] === 'BRG006' && l[1] === 1) && k.some((l) => l[0] === 'BRG003' && l[1] === 3)`, 'the unit, then the held scan');
  await tunggu(shell, gridPenuh, 'an empty field and the whole grid after the sheet');

  // "Pilih opsi menu" likewise: its first choice has the focus, Space chooses it, Enter on the button adds; the
  // scan that came meanwhile goes in after.
  const kopi = katalog.find((p) => p.kode === 'BRG001');
  await tunggu(shell, `return document.activeElement?.getAttribute('data-testid') === 'cari-kasir'`, 'search field focused again');
  pindai(kopi.barcode);
  await tunggu(shell, `const a = document.activeElement; return !!a?.closest('[data-testid="sheet-opsi"]') && a.getAttribute('role') === 'radio'`, 'the options sheet focused on its first choice');
  pindai(ROTI);
  await new Promise((r) => setTimeout(r, 500));
  expect(await js(shell, ada('sheet-opsi'))).toBe(true);
  tombol('space');
  await tunggu(shell, `return document.activeElement?.getAttribute('aria-checked') === 'true'`, 'the first choice chosen');
  await js(shell, `document.querySelector('[data-testid="opsi-tambah"]').focus(); return true`);
  tombol('Return');
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.some((l) => l[0] === 'BRG001') && k.some((l) => l[0] === 'BRG003' && l[1] === 4)`, 'the drink, then the held scan');
});

test('a QRIS sale prints its method and no drawer pulse', async ({ launch }) => {
  test.setTimeout(180_000);
  const cups = startCups(['--default', 'Kasir', 'Kasir']);
  cupses.push(cups);
  const { shell, server } = await bukaDemo(launch, cups);
  await js(shell, `window.__kovraAkar.router.setParams({ cari: 'BRG003', t: '1' }); return true`);
  await tunggu(shell, ada('produk-BRG003'), 'roti found');
  await js(shell, klik('produk-BRG003'));
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.length === 1`, 'roti in the cart');
  await js(shell, klik('lanjut-bayar'));
  await tunggu(shell, ada('metode-QRIS'), 'payment methods');
  await js(shell, klik('metode-QRIS'));
  await tunggu(shell, ada('qris-toko'), 'the store QRIS picture');
  await js(shell, klik('bayar-simpan'));
  await tunggu(shell, terlihat('dialog-sukses'), 'success dialog');
  const nota: string = await js(shell, `return document.querySelector('[data-testid="sukses-nota"]').textContent`);
  await js(shell, klik('cetak-nota'));
  const [job] = await cups.waitJobs('Kasir', 1);
  const harap = jobHarapan(
    strukHarapan({
      nota,
      kasir: 'PEMILIK DEMO',
      waktu: waktuSlip(job.data),
      baris: [{ nama: 'Roti Bakar Cokelat', qty: '1', harga: 15000, jumlah: 15000 }],
      totalItem: '1',
      total: 15000,
      bayar: 15000,
      metode: 'QRIS',
    }),
    false,
  );
  expect(job.data.toString('latin1')).toBe(harap.toString('latin1'));
  expect(job.data.equals(harap)).toBe(true);
  expect([...job.data.subarray(-4)]).toEqual([0x1d, 0x56, 0x42, 0x00]);
  await expect.poll(async () => (await penjualan(server)).map((s) => [s.clientNota, s.payload.paymentMethod]), { timeout: 30_000 }).toEqual([[nota, 'QRIS']]);

  // WebKitGTK has no barcode detector of its own: the camera's decoder is the shipped zxing-wasm.
  await js(shell, `window.__lama = true; location.href = '/kasir/__uji-pindai'; return true`).catch(() => null);
  await tunggu(shell, `return !window.__lama && !!window.__kovra?.pindaiGambar`, 'scanner harness');
  expect(await js(shell, 'return window.__kovra.detektorZxing')).toBe(true);
  expect(await js(shell, `return await window.__kovra.pindaiGambar(${gambarJs(ROTI)})`)).toMatchObject([{ type: 'ean13', data: ROTI }]);
});

test('quick entry, options and a discount; an answer lost on the way, sent once; history by the server number; a refused sale retried, another discarded', async ({ launch }) => {
  test.setTimeout(180_000);
  const cups = startCups(['--default', 'Kasir', 'Kasir']);
  cupses.push(cups);
  const { shell, server } = await bukaDemo(launch, cups);
  const status = (nota: string) => js(shell, `return (await window.__kovraAkar.db.getAllTransactions({})).find((r) => r.nota === ${JSON.stringify(nota)})?.status ?? null`);
  const bayarPas = async (apa: string) => {
    // A sheet closed just before gives the focus back to the field it was opened from when it leaves the page;
    // on a loaded machine that can come after the payment screen took the focus, so F4 waits for it to go.
    await tunggu(shell, `return !document.querySelector('[aria-modal]')`, `no sheet left (${apa})`);
    tombol('F4');
    await tunggu(shell, `return document.activeElement?.getAttribute('aria-label') === 'Jumlah bayar'`, `amount field focused (${apa})`);
    tombol('Return');
    tombol('F9');
    await tunggu(shell, terlihat('dialog-sukses'), 'success dialog');
    const nota: string = await js(shell, `return document.querySelector('[data-testid="sukses-nota"]').textContent`);
    tombol('Return');
    await tunggu(shell, `return ${ada('layar-kasir').replace('return ', '')} && !${ada('dialog-sukses').replace('return ', '')}`, 'back at the cashier');
    return nota;
  };
  fokusJendela(shell);
  await tunggu(shell, `return document.activeElement?.getAttribute('data-testid') === 'cari-kasir'`, 'search field focused');

  // Quick entry: a quantity before the code, typed into the search field.
  xdo('type', '--delay', '15', `3*${ROTI}`);
  tombol('Return');
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.some((l) => l[0] === 'BRG003' && l[1] === 3)`, 'three roti');
  // A drink with options: the required group, then a linked extra.
  await js(shell, `window.__kovraAkar.router.setParams({ cari: 'BRG001', t: '2' }); return true`);
  await tunggu(shell, ada('produk-BRG001'), 'the drink found');
  await js(shell, klik('produk-BRG001'));
  await tunggu(shell, ada('opsi-gula-kurang'), 'options sheet');
  await js(shell, klik('opsi-gula-kurang'));
  await js(shell, klik('opsi-shot'));
  await tunggu(shell, `return document.querySelector('[data-testid="opsi-tambah"]').textContent.includes('23.000')`, 'price with the extra');
  await js(shell, klik('opsi-tambah'));
  await tunggu(shell, `return window.__kovraAkar.useCartStore.getState().items.some((l) => l.opsiKey === 'gula-kurang,shot')`, 'the drink in the cart');
  // The owner may discount the bill: 10% of 45,000 + 23,000.
  await js(shell, `document.querySelector('[role="radio"][aria-label="Diskon nota 10 persen"]').click(); return true`);
  await tunggu(shell, `return window.__kovraAkar.useCartStore.getState().totals().grandTotal === 61200`, 'bill discount');

  // The stand-in takes the sale but its answer never arrives: the row waits as failed and, with nothing else
  // happening on the till, is sent again once its wait runs out; the stand-in recognises it and records it once.
  await addFault(server, { path: '/api/mobile/pos/checkout*', mode: 'drop', times: 1 });
  const a = await bayarPas('the first sale');
  await expect.poll(() => status(a), { timeout: 20_000 }).toBe('FAILED');
  expect((await penjualan(server)).filter((s) => s.clientNota === a)).toHaveLength(1);
  const tunda = await js(shell, `return Date.parse((await window.__kovraAkar.db.getAllTransactions({})).find((r) => r.nota === ${JSON.stringify(a)}).next_attempt_at) - Date.now()`);
  await expect.poll(() => status(a), { timeout: Math.max(0, tunda) + 10_000 }).toBe('SYNCED');
  await js(shell, `window.__kovraAkar.router.setParams({ cari: 'BRG003', t: '3' }); return true`);
  await tunggu(shell, ada('produk-BRG003'), 'roti found');
  await js(shell, klik('produk-BRG003'));
  // The line is in the cart before F4 (a synchronisation that has just run may still hold the database).
  await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.some((l) => l[0] === 'BRG003')`, 'roti in the cart');
  const a2 = await bayarPas('the next sale');
  await expect.poll(async () => [await status(a), await status(a2)], { timeout: 30_000 }).toEqual(['SYNCED', 'SYNCED']);
  const tercatat = (await penjualan(server)).filter((s) => s.clientNota === a);
  expect(tercatat).toHaveLength(1);
  expect((await penjualan(server)).filter((s) => s.clientNota === a2)).toHaveLength(1);
  expect(tercatat[0].total).toBe(61200);
  expect(tercatat[0].payload).toMatchObject({ discountPercent: 10, paymentAmount: 61200 });
  expect(tercatat[0].payload.items.map((i: any) => [i.kode, i.jumlah])).toEqual(expect.arrayContaining([['BRG003', 3], ['BRG001', 1], ['OPS001', 1]]));
  // The history lists it once, by the server's number.
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/history'); return true`);
  await tunggu(shell, ada('layar-riwayat'), 'history');
  const nomor = tercatat[0].nota as string;
  await tunggu(shell, `return document.body.innerText.includes(${JSON.stringify(nomor)})`, 'the sale by its server number');
  expect(await js(shell, `return document.body.innerText.split(${JSON.stringify(nomor)}).length - 1`)).toBe(1);

  // Refused by the stand-in: the explanation, a retry once the cause is gone.
  await addFault(server, { path: '/api/mobile/pos/checkout*', mode: 'status', status: 400, code: 'INVALID_PAYLOAD', message: 'Harga barang tidak cocok.' });
  try {
    const jualMati = async () => {
      await js(shell, `window.__kovraAkar.router.navigate('/(app)/kasir'); return true`);
      await tunggu(shell, ada('layar-kasir'), 'cashier');
      await js(shell, `window.__kovraAkar.router.setParams({ cari: 'BRG003', t: String(Date.now()) }); return true`);
      await tunggu(shell, ada('produk-BRG003'), 'roti found');
      await js(shell, klik('produk-BRG003'));
      // As for the next sale above: a tap adds its line once the product's units are read, and F4 before that
      // finds an empty cart and does nothing.
      await tunggu(shell, `${keranjang.replace('return ', 'const k = ')}; return k.some((l) => l[0] === 'BRG003')`, 'roti in the cart');
      const nota = await bayarPas('a refused sale');
      await expect.poll(() => status(nota), { timeout: 20_000 }).toBe('DEAD');
      const id = await js(shell, `return (await window.__kovraAkar.db.getAllTransactions({})).find((r) => r.nota === ${JSON.stringify(nota)}).id`);
      await js(shell, `window.__kovraAkar.router.navigate({ pathname: '/(app)/transaction-detail', params: { id: ${JSON.stringify(id)} } }); return true`);
      await tunggu(shell, ada('penjelasan-mati'), 'the explanation of a refused sale');
      return nota;
    };
    const b = await jualMati();
    expect(await js(shell, `return document.querySelector('[data-testid="detail-error"]').textContent`)).toBe('Error: Harga barang tidak cocok.');
    await clearFaults(server);
    await js(shell, klik('detail-ulang'));
    await tunggu(shell, `return document.body.innerText.includes(${JSON.stringify(`Transaksi ${b} berhasil disinkronkan`)})`, 'sent on the retry');
    expect(await status(b)).toBe('SYNCED');
    expect((await penjualan(server)).filter((s) => s.clientNota === b)).toHaveLength(1);

    // Another one refused, discarded by the owner after the confirmation.
    await addFault(server, { path: '/api/mobile/pos/checkout*', mode: 'status', status: 400, code: 'INVALID_PAYLOAD', message: 'Harga barang tidak cocok.' });
    const c = await jualMati();
    await js(shell, klik('buang-transaksi'));
    await tunggu(shell, `return document.body.innerText.includes('Buang transaksi ini?')`, 'the confirmation');
    await js(shell, `[...document.querySelectorAll('[role="button"]')].find((e) => e.textContent.trim() === 'Ya, buang').click(); return true`);
    await tunggu(shell, `return document.body.innerText.includes(${JSON.stringify(`Transaksi ${c} dibuang dari perangkat`)})`, 'discarded');
    expect(await status(c)).toBeNull();
    expect((await penjualan(server)).filter((s) => s.clientNota === c)).toHaveLength(0);
  } finally {
    await clearFaults(server);
  }
});

test('the selling screens in WebKitGTK at every width, light and dark', async ({ launch }) => {
  test.setTimeout(420_000);
  const cups = startCups(['--default', 'Kasir', 'Kasir']);
  cupses.push(cups);
  const { shell } = await bukaDemo(launch, cups);
  const isi = `const s = window.__kovraAkar.useCartStore.getState(); s.clearCart();
    s.addItem({ kode: 'BRG001', nama: 'Kopi Susu Gula Aren', harga: 18000, hargabeli: 9000, sisa: 100, skalaQty: 1, satuan: 'gelas',
      opsi: [{ itemId: 'gula-kurang', grupId: 'gula', grupNama: 'Level Gula', nama: 'Kurang manis', qty: 1, kodeBarang: null, namaBarang: null, harga: 0, hargabeli: 0 },
             { itemId: 'shot', grupId: 'tambahan', grupNama: 'Tambahan', nama: 'Extra shot', qty: 1, kodeBarang: 'OPS001', namaBarang: 'Extra Shot Espresso', harga: 5000, hargabeli: 2000 }] });
    s.addItem({ kode: 'BRG005', nama: 'Gula Pasir Curah', harga: 16000, hargabeli: 14000, sisa: 25500, skalaQty: 1000, satuan: 'kg' });
    s.updateQty({ kode: 'BRG005' }, 1500);
    s.addItem({ kode: 'BRG003', nama: 'Roti Bakar Cokelat', harga: 15000, hargabeli: 7000, sisa: 40, skalaQty: 1, satuan: 'porsi' });
    s.setCustomer('PLG00001', 'Bu Ani Lestari'); return true`;
  const jeda = (ms: number) => new Promise((r) => setTimeout(r, ms));
  // Screens of the tab navigator stay mounted out of sight: only the one shown is pressed.
  const tampak = (sel: string) => `[...document.querySelectorAll('${sel}')].find((e) => e.getClientRects().length > 0 && !e.closest('[aria-hidden="true"]'))`;
  const klikTampak = (sel: string) => `const e = ${tampak(sel)}; if (!e) return false; e.click(); return true`;
  const adaTampak = (sel: string) => `return !!${tampak(sel)}`;
  const tutup = async (judul: string) => {
    await tunggu(shell, klikTampak(`[role="button"][aria-label="Tutup ${judul}"]`), `close ${judul}`);
    await tunggu(shell, `return !document.querySelector('[aria-modal]')`, `${judul} closed`);
  };
  const ke = async (rute: string, id: string) => {
    await js(shell, `window.__kovraAkar.router.navigate('${rute}'); return true`);
    await tunggu(shell, adaTampak(`[data-testid="${id}"]`), id);
  };
  for (const tema of TEMA_POTRET) {
    // The old page is marked before it goes, so the wait never answers from the page being left.
    await js(shell, `window.__lama = true; localStorage.setItem('qiro_theme_mode', '${tema}'); location.reload(); return true`).catch(() => null);
    await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in again');
    for (const lebar of LEBAR_POTRET) {
      const nama = (layar: string) => `jual-${layar}-${lebar}-${tema}`;
      await ukurShell(shell, lebar);
      await js(shell, `window.__kovraAkar.useCartStore.getState().clearCart(); return true`);
      await ke('/(app)/kasir', 'layar-kasir');
      await tunggu(shell, adaTampak('[data-testid^="produk-"]'), 'product grid');
      await jeda(1_300);
      await potretShell(shell, nama('kasir-kosong'));

      await js(shell, isi);
      await jeda(700);
      await potretShell(shell, nama('kasir-isi'));

      await js(shell, `window.__kovraAkar.router.setParams({ cari: 'kopi susu gula', t: '${tema}${lebar}' }); return true`);
      await tunggu(shell, klikTampak('[data-testid="produk-BRG001"]'), 'the drink');
      await tunggu(shell, adaTampak('[data-testid="opsi-gula-normal"]'), 'options sheet');
      await js(shell, klikTampak('[data-testid="opsi-gula-normal"]'));
      await jeda(700);
      await potretShell(shell, nama('sheet-opsi'));
      await tutup('Kopi Susu Gula Aren');

      await js(shell, `window.__kovraAkar.router.setParams({ cari: 'mi goreng instan', t: 'm${tema}${lebar}' }); return true`);
      await tunggu(shell, klikTampak('[data-testid="produk-BRG006"]'), 'the noodles');
      await tunggu(shell, adaTampak('[data-testid="sheet-satuan"]'), 'units sheet');
      await jeda(700);
      await potretShell(shell, nama('sheet-satuan'));
      await tutup('Pilih Satuan');

      if (lebar < 840) {
        await tunggu(shell, klikTampak('[data-testid="cart-bar"]'), 'cart bar');
        await tunggu(shell, adaTampak('[data-testid="layar-keranjang"]'), 'cart screen');
        await jeda(1_000);
        await potretShell(shell, nama('keranjang'));
      }
      // A message of this screen under the dim of a sheet opened after it.
      if (lebar >= 840) {
        await js(shell, `window.__kovraAkar.router.setParams({ cari: 'BRG003', t: 'r${tema}${lebar}' }); return true`);
        await tunggu(shell, klikTampak('[data-testid="produk-BRG003"]'), 'the bread');
        await tunggu(shell, `return !!document.querySelector('[data-testid="toast"]')`, 'the toast');
      }
      await tunggu(shell, klikTampak('[data-testid="pilih-pelanggan"]'), 'customer picker');
      await tunggu(shell, adaTampak('[data-testid="sheet-pelanggan"]'), 'customer sheet');
      await jeda(700);
      await potretShell(shell, nama('sheet-pelanggan'));
      await tutup('Pilih Pelanggan');
      if (lebar >= 600) {
        // The rail's label of the button under the pointer (real pointer events on the window).
        const r = await js(shell, `const b = document.querySelector('[data-testid="rail-pengaturan"]').getBoundingClientRect(); return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)]`);
        const id = xdo('search', '--onlyvisible', '--pid', String(shell.proc.pid)).split('\n').filter(Boolean).pop()!;
        xdo('mousemove', '--window', id, String(r[0]), String(r[1]));
        await tunggu(shell, `return document.querySelector('[data-testid="rail-pengaturan-label"]')?.textContent === 'Pengaturan'`, 'the rail label');
        await jeda(300);
        await potretShell(shell, nama('rail-label'));
        xdo('mousemove', '--window', id, String(lebar - 40), '500');
      }

      await ke('/(app)/payment', 'layar-pembayaran');
      await tunggu(shell, klikTampak('[role="radio"][aria-label^="Uang pas"]'), 'exact amount');
      await jeda(1_000);
      await potretShell(shell, nama('pembayaran'));
      await tunggu(shell, klikTampak('[data-testid="bayar-simpan"]'), 'pay');
      await tunggu(shell, terlihat('dialog-sukses'), 'success dialog');
      await jeda(700);
      await potretShell(shell, nama('sukses'));
      await js(shell, klik('sukses-selesai'));
      await tunggu(shell, `return !document.querySelector('[data-testid="dialog-sukses"]')`, 'success dialog closed');

      await ke('/(app)/history', 'layar-riwayat');
      await jeda(1_300);
      await potretShell(shell, nama('riwayat'));
    }
  }
});
