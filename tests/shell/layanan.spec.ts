// Services in the real shell (WebKitGTK). On the demo store, with a private CUPS: a cash service sale of phone
// credit and a general service pulses the drawer at the capture queue, byte for byte, and its reprint masks the
// destination number and closes with the service receipt's lines. On a store that verifies the talent's
// position: a check-in at the position the shell feeds the page, refused away from the address and recorded
// with the position at it; the service screens shot at every width, light and dark.
import { expect } from '@playwright/test';
import { portBebas, type Shell } from '../lib/shell';
import { test } from '../lib/layar-uji';
import { startCups, type PrivateCups } from '../cups/cups';
import { isiSesi, masukApi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { requests, seedQiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';

let cupses: PrivateCups[] = [];
test.afterEach(() => {
  for (const c of cupses) c.stop();
  cupses = [];
});

const js = (shell: Shell, kode: string) => shell.evaluate('main', kode);
const tunggu = (shell: Shell, kode: string, apa: string, ms = 60_000) =>
  shell.until(() => js(shell, kode).catch(() => null), (v) => Boolean(v), apa, ms);
const ada = (id: string) => `return !!document.querySelector('[data-testid="${id}"]')`;

async function bukaDemo(launch: (o: any) => Promise<Shell>, cups: PrivateCups) {
  const shell = await launch({ env: { ...cups.env, QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const sesi = await masukApi(server, 'demo@kovra.local', m![1]!);
  const isi = { ...isiSesi(sesi), paired_printer_mac: 'Kasir', paired_printer_name: 'Kasir', paired_printer_width: '58mm' };
  await masukHalamanShell(shell, isi);
  return { shell, server };
}

test('a cash service sale pulses the drawer; its reprint masks the number and closes with the service lines', async ({ launch }) => {
  test.setTimeout(180_000);
  const cups = startCups(['--default', 'Kasir', 'Kasir']);
  cupses.push(cups);
  const { shell, server } = await bukaDemo(launch, cups);
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/layanan-cart'); return true`);
  await tunggu(shell, ada('layar-keranjang-layanan'), 'service cart');
  await js(
    shell,
    `const s = window.__kovraAkar.useServiceCartStore.getState();
     s.addPulsa({ produkId: null, nama: 'Pulsa 10.000', nominal: 10000, modal: 10500, hargajual: 12000, nomor: '081234567890', provider: 'TELKOMSEL' });
     s.addManual({ jenis: 'JASA', produkId: null, nama: 'Laminating KTP', qty: 1, skalaQty: 1, nominalPokok: 0, modal: 1000, hargajual: 5000, fee: 0, feeMode: null, perluJadwal: false, order: null, tujuan: null, provider: null });
     return true`,
  );
  await tunggu(shell, `return document.querySelector('[data-testid="cart-total"]')?.textContent?.includes('17.000')`, 'cart total 17.000');
  await js(shell, `document.querySelector('[data-testid="catat-layanan"]').click(); return true`);

  // Cash with margin lines: the drawer opens, and only the pulse goes to the printer.
  const [laci] = await cups.waitJobs('Kasir', 1);
  expect([...laci!.data]).toEqual([0x1b, 0x70, 0x00, 0x19, 0xfa]);
  await tunggu(shell, ada('layar-detail-layanan'), 'the sale detail');
  await expect
    .poll(async () => ((await (await fetch(`${server.url}/api/_test/sales?kind=LAYANAN`)).json()).sales as any[]).map((s) => s.total), { timeout: 30_000 })
    .toEqual([17000]);

  await tunggu(shell, `return [...document.querySelectorAll('[role="button"]')].some((b) => b.textContent.trim() === 'Cetak Struk')`, 'reprint button');
  await js(shell, `[...document.querySelectorAll('[role="button"]')].find((b) => b.textContent.trim() === 'Cetak Struk').click(); return true`);
  const jobs = await cups.waitJobs('Kasir', 2);
  const struk = jobs[1]!.data.toString('latin1');
  expect(struk).toContain('0812****7890');
  expect(struk).not.toContain('081234567890');
  expect(struk).toContain('Laminating KTP');
  const baris = struk.split('\n').map((b) => b.trim());
  const i = baris.indexOf('Terima Kasih');
  expect(i).toBeGreaterThan(0);
  // The closing lines of a service receipt, wrapped at the 58 mm paper's 32 columns.
  expect(baris.slice(i + 1, i + 3)).toEqual(['Simpan struk ini sebagai bukti', 'transaksi']);
  // A reprint does not open the drawer again.
  expect(jobs[1]!.data.subarray(-5).equals(Buffer.from([0x1b, 0x70, 0x00, 0x19, 0xfa]))).toBe(false);
});

// The first drawn element of a selector (screens left in the stack stay in the document, hidden).
const cari = (pilih: string) => `const el = [...document.querySelectorAll(${JSON.stringify(pilih)})].find((e) => e.getClientRects().length > 0) ?? null;`;
const tampak = (id: string) => `${cari(`[data-testid="${id}"]`)} return el !== null;`;
const klikId = async (shell: Shell, id: string) => {
  await tunggu(shell, tampak(id), id, 30_000);
  await js(shell, `${cari(`[data-testid="${id}"]`)} el.click(); return true;`);
};
const teksHalaman = (shell: Shell) => js(shell, 'return document.body.innerText;').then(String);
const tungguTeks = (shell: Shell, isi: string, ms = 30_000) =>
  shell.until(() => teksHalaman(shell).catch(() => ''), (t) => t.includes(isi), JSON.stringify(isi), ms).catch(async () => {
    throw new Error(`${JSON.stringify(isi)} did not show; the page: ${(await teksHalaman(shell).catch(() => '?')).replace(/\s+/g, ' ').slice(0, 500)}`);
  });
const bukaRute = (shell: Shell, isi: Record<string, string>, path: string) =>
  js(
    shell,
    `window.__halamanLama = true; localStorage.clear(); for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v);
     history.replaceState(null, '', '/kasir${path}'); location.reload(); return null;`,
  ).catch(() => null);
const halamanBaru = (shell: Shell) => tunggu(shell, 'return !window.__halamanLama && !!window.__kovraAkar', 'the reloaded page');
const reda = () => new Promise((r) => setTimeout(r, 900));

// Answers every question box the shell shows (the location question) with OK until stopped.
function izinkanTerus(shell: Shell) {
  let jalan = true;
  const putaran = (async () => {
    while (jalan) {
      const kotak: { id: number }[] = await shell.control('dialogs').catch(() => []);
      for (const k of kotak) await shell.control('answer', { dialog: k.id, response: 'ok' }).catch(() => null);
      await new Promise((r) => setTimeout(r, 200));
    }
  })();
  return async () => {
    jalan = false;
    await putaran;
  };
}

test('a talent checks in at the position the shell feeds: refused away from the address, recorded at it; the service screens shot', async ({ launch }) => {
  test.setTimeout(420_000);
  const port = await portBebas();
  const server = { url: `http://127.0.0.1:${port}` };
  const shell = await launch({ env: { QIRO_PORT: String(port), QIRO_TEST_CONTROL: '1' } });
  await shell.until(() => shell.window('main'), (w) => !!w && w.visible && w.url.startsWith(server.url), 'main window on the server pages');
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await seedQiro(server, {
    users: [
      { email: 'o@talent-shell.id', password: 'pemilik-123', name: 'Pemilik' },
      { email: 'rina@talent-shell.id', password: 'talent-123', name: 'Rina' },
    ],
    stores: [
      {
        name: 'Toko Talent',
        owner: 'o@talent-shell.id',
        settings: { lokasiMode: 'ENFORCE', radiusM: 100 },
        members: [{ email: 'rina@talent-shell.id', role: 'KASIR' }],
        layananPreset: [
          { id: 'ac', jenis: 'JASA', nama: 'Servis AC', hargajual: 150000, perluJadwal: true },
          { id: 'freon', jenis: 'JASA', nama: 'Isi Freon', hargajual: 50000 },
          { id: 'fotokopi', jenis: 'JASA', nama: 'Fotokopi A4', modal: 150, hargajual: 500 },
          { id: 'p10', jenis: 'PULSA', nama: 'Pulsa 10.000', nominalPokok: 10000, modal: 10300, hargajual: 12000 },
          { id: 'tf', jenis: 'TRANSFER', nama: 'Transfer Antar Bank', fee: 6500, feeMode: 'SEPARATE' },
        ],
      },
    ],
  });
  const pemilik = await masukApi(server, 'o@talent-shell.id', 'pemilik-123');
  const rina = await masukApi(server, 'rina@talent-shell.id', 'talent-123');
  const r = await fetch(`${server.url}/api/mobile/layanan/order`, {
    method: 'POST',
    headers: { authorization: `Bearer ${pemilik.token}`, 'x-store-id': pemilik.storeId, 'x-device-id': 'uji-o', 'content-type': 'application/json' },
    body: JSON.stringify({
      action: 'create-order',
      order: { produkId: 'ac', namaLayanan: 'Servis AC', jadwal: new Date().toISOString(), pelanggan: 'Bu Sari', alamat: 'Jl. Merdeka 1', talentId: rina.userId, latitude: -7.0212, longitude: 107.8601 },
    }),
  });
  const order = (await r.json()).order;
  const checkIns = async () =>
    (await requests(server, { path: '/api/mobile/layanan/order', method: 'POST' })).map((x: any) => x.body).filter((b: any) => b?.action === 'check-in');

  const berhenti = izinkanTerus(shell);
  try {
    // A kilometre from the address: the fed position goes with the check-in and the stand-in refuses it.
    await shell.control('position', { latitude: -7.0112, longitude: 107.8601 });
    await bukaRute(shell, isiSesi(rina), '/talent-orders');
    await halamanBaru(shell);
    await tungguTeks(shell, 'Verifikasi lokasi aktif');
    await klikId(shell, `checkin-${order.kode}`);
    await tungguTeks(shell, 'Lokasi Anda 1112 m dari alamat order (batas 100 m).');
    // At the address (a new page: the page keeps its last position for a while).
    await shell.control('position', { latitude: -7.0213, longitude: 107.8601 });
    await bukaRute(shell, isiSesi(rina), '/talent-orders');
    await halamanBaru(shell);
    await klikId(shell, `checkin-${order.kode}`);
    await tungguTeks(shell, 'Check-in tercatat.');
    await tunggu(shell, tampak('sedang-mengerjakan'), 'the running job');
    expect(await checkIns()).toEqual([
      { action: 'check-in', orderId: order.id, latitude: -7.0112, longitude: 107.8601 },
      { action: 'check-in', orderId: order.id, latitude: -7.0213, longitude: 107.8601 },
    ]);
    const jalan = (await (await fetch(`${server.url}/api/mobile/layanan/order`, { headers: { authorization: `Bearer ${rina.token}`, 'x-store-id': rina.storeId } })).json()) as any;
    expect(jalan.active?.orderId).toBe(order.id);
  } finally {
    await berhenti();
  }

  // Every width, light and dark: the talent's list with the running job, the owner's catalogue and its
  // dialogs, the cart, the preset form and the order list; the finish screen after the check-out.
  const setiapLebar = async (nama: string, tema: string) => {
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(shell, lebar);
      await reda();
      await potretShell(shell, `layanan-${nama}-${lebar}-${tema}`);
    }
  };
  for (const tema of TEMA_POTRET) {
    const gaya = { qiro_theme_mode: tema };
    await ukurShell(shell, 1280);
    await bukaRute(shell, { ...isiSesi(rina), ...gaya }, '/talent-orders');
    await halamanBaru(shell);
    await tunggu(shell, tampak('sedang-mengerjakan'), 'the running job');
    await setiapLebar('order-saya', tema);

    await ukurShell(shell, 1280);
    await bukaRute(shell, { ...isiSesi(pemilik), ...gaya }, '/layanan');
    await halamanBaru(shell);
    await tunggu(shell, tampak('kartu-layanan-fotokopi'), 'the catalogue');
    await klikId(shell, 'kartu-layanan-fotokopi');
    await klikId(shell, 'kartu-layanan-tf');
    await setiapLebar('katalog', tema);
    await klikId(shell, 'kartu-layanan-p10');
    await tunggu(shell, tampak('isi-pulsa'), 'the top-up dialog');
    await setiapLebar('isi-pulsa', tema);
    await js(shell, `[...document.querySelectorAll('[aria-label="Tutup Isi Pulsa"]')].find((e) => e.getClientRects().length > 0)?.click(); return true`);
    await shell.until(() => js(shell, tampak('isi-pulsa')), (v) => v === false, 'the top-up dialog closed');
    await klikId(shell, 'jadwal-ac');
    await tungguTeks(shell, 'Penagihan');
    await setiapLebar('jadwal', tema);

    await ukurShell(shell, 390);
    await bukaRute(shell, { ...isiSesi(pemilik), ...gaya }, '/layanan-cart');
    await halamanBaru(shell);
    await tunggu(shell, tampak('layar-keranjang-layanan'), 'the service cart');
    await js(
      shell,
      `const s = window.__kovraAkar.useServiceCartStore.getState();
       s.clearCart();
       s.addPulsa({ produkId: 'p10', nama: 'Pulsa 10.000', nominal: 10000, modal: 10300, hargajual: 12000, nomor: '081234567890', provider: 'TELKOMSEL' });
       s.addManual({ jenis: 'JASA', produkId: 'fotokopi', nama: 'Fotokopi A4', qty: 20, skalaQty: 1, nominalPokok: 0, modal: 150, hargajual: 500, fee: 0, feeMode: null, perluJadwal: false, order: null, tujuan: null, provider: null });
       return true`,
    );
    await tungguTeks(shell, 'Fotokopi A4');
    await setiapLebar('keranjang', tema);

    await bukaRute(shell, { ...isiSesi(pemilik), ...gaya }, '/layanan-preset');
    await halamanBaru(shell);
    await klikId(shell, 'tambah-preset');
    await setiapLebar('preset-form', tema);

    await bukaRute(shell, { ...isiSesi(pemilik), ...gaya }, '/order-manage');
    await halamanBaru(shell);
    await tunggu(shell, tampak(`order-${order.kode}`), 'the order list');
    await setiapLebar('order-list', tema);
  }

  // Checked out at the address: the finish screen with the order's charge.
  await ukurShell(shell, 1280);
  for (const tema of TEMA_POTRET) {
    await bukaRute(shell, { ...isiSesi(rina), qiro_theme_mode: tema }, tema === 'light' ? '/talent-orders' : `/order-selesai?orderId=${order.id}`);
    await halamanBaru(shell);
    const henti = tema === 'light' ? izinkanTerus(shell) : null;
    try {
      if (henti) await klikId(shell, `checkout-${order.kode}`);
      await tunggu(shell, tampak('terima-pembayaran'), 'the finish screen');
    } finally {
      await henti?.();
    }
    await tungguTeks(shell, 'Terima Pembayaran 150.000');
    await setiapLebar('selesai', tema);
    await ukurShell(shell, 1280);
  }
  // Left uncharged: the history leads to charging it.
  await bukaRute(shell, isiSesi(rina), '/talent-orders');
  await halamanBaru(shell);
  await klikId(shell, 'tab-riwayat');
  await tungguTeks(shell, 'Belum ditagih — terima pembayaran (');
  await klikId(shell, `riwayat-bayar-${order.kode}`);
  await tunggu(shell, tampak('terima-pembayaran'), 'the finish screen from the history');
});
