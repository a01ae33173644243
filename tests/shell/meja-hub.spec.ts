// The kitchen print hub in the real shell (WebKitGTK) against a private CUPS: the hub chosen for "Dapur"
// prints that station's ticket at its capture queue and leaves the "Bar" ticket to another hub; a ticket
// printed whose mark failed is marked when the hub screen opens again and is never printed a second time.
// The station ticket, the waiter's own ticket and the pre-bill reach the queue as the golden files hold them.
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { expect } from '@playwright/test';
import { test, type Launcher, type Shell } from '../lib/shell';
import { startCups, type PrivateCups } from '../cups/cups';
import { isiSesi, masukApi, type Sesi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { addFault, clearFaults } from '../lib/qiro';

const EMAS = resolve(import.meta.dirname, '../../kasir/features/cetak/golden');

/**
 * A captured job against a golden file of the page's print builders: the job's clock fields (the date in the
 * order code and the month in a charge's nota, the receipt's date and time, the time and the date at a
 * line's end, all fixed width) are set to the golden fixture's first, every other byte must be the same.
 */
function cocokEmas(nama: string, data: Buffer) {
  const emas = readFileSync(join(EMAS, nama));
  const jam = Buffer.from(
    data
      .toString('latin1')
      .replace(/\bB\d{6}-(\d{4})\b/g, 'B261219-$1')
      .replace(/\bM\d{4}(\d{5})\b/g, 'M2612$1')
      .replace(/\d\d\/\d\d\/\d{4}( +)\d\d:\d\d:\d\d\n/g, (_, gap: string) => `19/12/2026${gap}10:05:00\n`)
      .replace(/ \d\d:\d\d\n/g, ' 10:05\n')
      .replace(/ \d\d\/\d\d\/\d\d\n/g, ' 19/12/26\n'),
    'latin1',
  );
  expect(data.length, `${nama}: length`).toBe(emas.length);
  expect(jam.toString('latin1'), nama).toBe(emas.toString('latin1'));
  expect(jam.equals(emas), nama).toBe(true);
}

let cupses: PrivateCups[] = [];
test.afterEach(() => {
  for (const c of cupses) c.stop();
  cupses = [];
});

const M = '/api/mobile/pos/meja';
const js = (shell: Shell, kode: string) => shell.evaluate('main', kode);
const tunggu = (shell: Shell, kode: string, apa: string, ms = 60_000) =>
  shell.until(() => js(shell, kode).catch(() => null), (v) => Boolean(v), apa, ms);
const klik = (id: string) => `const el = document.querySelector('[data-testid="${id}"]'); if (!el) return false; el.click(); return true`;

async function api(server: { url: string }, s: Sesi, method: string, path: string, body?: unknown, device = 'uji-api') {
  const r = await fetch(`${server.url}${path}`, {
    method,
    headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'x-device-id': device, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: r.status, body: await r.json() };
}

/** The shell on the demo restaurants: its server, and a session of their owner at the store `toko`. */
async function bukaDemo(launch: Launcher, cups: PrivateCups, toko: string) {
  const shell = await launch({ env: { ...cups.env, QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /resto@kovra\.local — kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'restaurant demo password on the console');
  const awal = await masukApi(server, 'resto@kovra.local', m![1]!);
  const semua = (await (await fetch(`${server.url}/api/store`, { headers: { authorization: `Bearer ${awal.token}` } })).json()) as any[];
  const t = semua.find((x) => x.name === toko);
  const sesi: Sesi = { ...awal, storeId: t.id, storeName: t.name };
  return { shell, server, sesi };
}

/** The page signed in with the session and this device's stored values (its printer, the hub's stations). */
async function masukHalaman(shell: Shell, sesi: Sesi, isi: Record<string, string>) {
  await masukHalamanShell(shell, { ...isiSesi(sesi), ...isi });
}

test('a hub on "Dapur" prints its tickets at its queue once; a failed mark is marked on reopening, never reprinted', async ({ launch }) => {
  test.setTimeout(240_000);
  const cups = startCups(['--default', 'Dapur', 'Dapur']);
  cupses.push(cups);
  const { shell, server, sesi } = await bukaDemo(launch, cups, 'Demo Resto');
  const stasiun = (await api(server, sesi, 'GET', `${M}/cetak/stasiun`)).body.stasiun as any[];
  const dapur = stasiun.find((s) => s.nama === 'Dapur');
  const bar = stasiun.find((s) => s.nama === 'Bar');

  await masukHalaman(shell, sesi, {
    paired_printer_mac: 'Dapur',
    paired_printer_name: 'Dapur',
    paired_printer_width: '58mm',
    meja_hub_stasiun: JSON.stringify([dapur.id]),
  });

  // A waiter's round with food and a drink: one ticket for each station.
  const papan = (await api(server, sesi, 'GET', `${M}/papan`)).body.papan;
  const meja = papan.meja.find((t: any) => t.kode === 'A1');
  const id = (await api(server, sesi, 'POST', `${M}/buka`, { id: 'buka-1', jenis: 'DINE_IN', mejaId: meja.id, label: null, pax: 2 })).body.pesanan.id;
  await api(server, sesi, 'POST', `${M}/${id}/item`, { id: 'l-1', kode: 'MKN-NASGOR', qty: 1, catatan: 'Tidak pedas' });
  await api(server, sesi, 'POST', `${M}/${id}/item`, { id: 'l-2', kode: 'MNM-TEH', qty: 2 });
  const drafts = (await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.items.map((i: any) => i.id);
  const kirim = await api(server, sesi, 'POST', `${M}/${id}/kirim`, { id: 'k-1', itemIds: drafts });
  expect(kirim.body.antreCetak).toBe(true);

  await js(shell, `window.__kovraAkar.router.navigate('/(app)/meja-hub'); return true`);
  await tunggu(shell, klik('saklar-hub'), 'hub switch');
  // While the hub is on the shell holds the session's idle inhibition (no session manager under Xvfb: the
  // hold is journalled, the inhibit itself cannot be seen).
  await shell.waitFor((e) => e.kind === 'display' && e.keepAwake === true, 'display kept awake');
  const [tiket] = await cups.waitJobs('Dapur', 1, 30_000);
  expect(tiket, 'the Dapur ticket').toBeTruthy();
  cocokEmas('meja-hub-dapur-58mm.bin', tiket!.data);
  const teks = tiket!.data.toString('latin1');
  expect(teks).toContain('DAPUR\n');
  expect(teks).toContain('MAKAN DI TEMPAT - A1');
  expect(teks).toContain('1 x NASI GORENG SPESIAL\n');
  expect(teks).toContain('    * Tidak pedas\n');
  expect(teks).not.toContain('ES TEH');
  expect(tiket!.data.subarray(0, 2)).toEqual(Buffer.from([0x1b, 0x40]));
  await tunggu(shell, `return document.querySelector('[data-testid="jumlah-hub"]')?.textContent === 'Tercetak sesi ini: 1'`, 'counted');
  // The Bar ticket waits for a hub of its own.
  const barHub = await api(server, sesi, 'POST', `${M}/cetak/klaim`, { stasiunIds: [bar.id], batas: 10 }, 'hub-bar');
  expect(barHub.body.tiket.map((t: any) => [t.stasiunNama, t.items.map((i: any) => i.nama)])).toEqual([['Bar', ['Es Teh Manis']]]);
  await api(server, sesi, 'POST', `${M}/cetak/tandai`, { ids: [barHub.body.tiket[0].id] }, 'hub-bar');
  expect((await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.ronde[0].dicetakPada).toBeTruthy();

  // The next round prints, but its mark fails; the hub screen closes and opens again.
  await addFault(server, { method: 'POST', path: `${M}/cetak/tandai`, mode: 'status', status: 500, times: 50 });
  await api(server, sesi, 'POST', `${M}/${id}/item`, { id: 'l-3', kode: 'MKN-SATE', qty: 1 });
  const d2 = (await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.items.filter((i: any) => i.status === 'DRAFT').map((i: any) => i.id);
  await api(server, sesi, 'POST', `${M}/${id}/kirim`, { id: 'k-2', itemIds: d2 });
  expect((await cups.waitJobs('Dapur', 2, 30_000)).length).toBe(2);
  await tunggu(shell, `return !!document.querySelector('[data-testid="galat-hub"]')`, 'the failed mark shown');
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/meja'); return true`);
  await tunggu(shell, `return !!document.querySelector('[data-testid="layar-meja"]')`, 'board');
  await clearFaults(server);
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/meja-hub'); return true`);
  // The screen may come back as it was left (on) or fresh (off).
  await tunggu(
    shell,
    `const s = document.querySelector('[data-testid="status-hub"]'); if (!s) return false; if (s.textContent === 'Mati') document.querySelector('[data-testid="saklar-hub"]').click(); return true`,
    'hub on again',
  );
  await shell.until(
    async () => (await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.ronde[1]?.dicetakPada ?? null,
    (v) => Boolean(v),
    'the second round marked printed',
    30_000,
  );
  // Several passes later, still two jobs.
  await new Promise((r) => setTimeout(r, 7_000));
  expect(cups.jobs('Dapur').length).toBe(2);
  // Switched off: released.
  await tunggu(shell, klik('saklar-hub'), 'hub switched off');
  await shell.waitFor((e) => e.kind === 'display' && e.keepAwake === false, 'display released');
});

test('a second ticket that fails to print: the first is marked, the second waits with its log line, nothing printed twice', async ({ launch }) => {
  test.setTimeout(240_000);
  const cups = startCups(['--default', 'Dapur', 'Dapur']);
  cupses.push(cups);
  const { shell, server, sesi } = await bukaDemo(launch, cups, 'Demo Resto');
  const dapur = ((await api(server, sesi, 'GET', `${M}/cetak/stasiun`)).body.stasiun as any[]).find((s) => s.nama === 'Dapur');
  await masukHalaman(shell, sesi, { paired_printer_mac: 'Dapur', paired_printer_name: 'Dapur', paired_printer_width: '58mm', meja_hub_stasiun: JSON.stringify([dapur.id]) });

  // Two rounds wait for the hub; they come in one claim, oldest first.
  const meja = (await api(server, sesi, 'GET', `${M}/papan`)).body.papan.meja.find((t: any) => t.kode === 'A2');
  const id = (await api(server, sesi, 'POST', `${M}/buka`, { id: 'buka-g', jenis: 'DINE_IN', mejaId: meja.id, label: null, pax: 2 })).body.pesanan.id;
  for (const [n, kode] of [['1', 'MKN-NASGOR'], ['2', 'MKN-SATE']] as const) {
    await api(server, sesi, 'POST', `${M}/${id}/item`, { id: `lg-${n}`, kode, qty: 1 });
    const d = (await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.items.filter((i: any) => i.status === 'DRAFT').map((i: any) => i.id);
    expect((await api(server, sesi, 'POST', `${M}/${id}/kirim`, { id: `kg-${n}`, itemIds: d })).status).toBe(200);
  }
  // The first mark is held back while the queue is turned to refuse jobs, so the second print fails.
  await addFault(server, { method: 'POST', path: `${M}/cetak/tandai`, mode: 'delay', delayMs: 10_000, times: 1 });
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/meja-hub'); return true`);
  await tunggu(shell, klik('saklar-hub'), 'hub switch');
  const [pertama] = await cups.waitJobs('Dapur', 1, 30_000);
  expect(pertama!.data.toString('latin1')).toContain('1 x NASI GORENG SPESIAL\n');
  cups.restart(['--default', 'Dapur', '--reject', 'Dapur', 'Dapur']);
  const baris = await tunggu(
    shell,
    `return [...document.querySelectorAll('[data-testid="log-hub"]')].map((e) => e.textContent).find((t) => t.includes('Gagal cetak')) ?? null`,
    'the failed print in the log',
  );
  expect(String(baris)).toMatch(/^\d\d:\d\d:\d\d · Gagal cetak Dapur · A2 · ronde 2 — \S.*$/);
  expect(await js(shell, `return document.querySelector('[data-testid="galat-hub"]')?.textContent`)).toMatch(/^Cetak gagal: \S/);
  const ronde = (await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.ronde;
  expect(ronde.map((r: any) => [r.nomor, Boolean(r.dicetakPada)])).toEqual([[1, true], [2, false]]);
  expect(cups.jobs('Dapur').length).toBe(1);
  // The queue accepts again (its job numbers start anew): the second ticket prints once and is marked.
  cups.restart(['--default', 'Dapur', 'Dapur']);
  await shell.until(async () => cups.jobs('Dapur').find((j) => j.data.includes('SATE')) ?? null, (j) => j !== null, 'the second ticket printed', 30_000);
  await shell.until(
    async () => (await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.ronde[1]?.dicetakPada ?? null,
    (v) => Boolean(v),
    'the second round marked printed',
    30_000,
  );
  // Several passes later, still that one job since the queue came back.
  await new Promise((r) => setTimeout(r, 7_000));
  expect(cups.jobs('Dapur').map((j) => j.data.toString('latin1').includes('1 x SATE AYAM'))).toEqual([true]);
  await tunggu(shell, klik('saklar-hub'), 'hub switched off');
});

// A second device on the same stand-in: a shell whose server program only announces the first shell's
// server as ready, so its main window loads the pages from that server and every request goes there.
const SERVER_BERSAMA = `#!/bin/sh
echo "[boot] Siap. $KOVRA_UJI_SERVER"
while read -r line; do [ "$line" = shutdown ] && exit 0; done
`;

async function perangkatKedua(launch: Launcher, cups: PrivateCups, server: { url: string }) {
  const shell = await launch({ serverScript: SERVER_BERSAMA, env: { ...cups.env, KOVRA_UJI_SERVER: server.url } });
  await shell.until(() => shell.window('main'), (w) => !!w && w.visible && w.url.startsWith(`${server.url}/`), 'main window on the shared server');
  return shell;
}

const nyalakanHub = (shell: Shell) =>
  tunggu(
    shell,
    `const s = document.querySelector('[data-testid="status-hub"]'); if (!s) return false; if (s.textContent === 'Mati') document.querySelector('[data-testid="saklar-hub"]').click(); return s.textContent !== 'Mati'`,
    'hub on',
  );

test('two hubs on one server: "Bar" prints at its own queue; two hubs on "Dapur" print each ticket once', async ({ launch }) => {
  test.setTimeout(300_000);
  const cups = startCups(['--default', 'Dapur', 'Dapur', 'Bar']);
  cupses.push(cups);
  const { shell: dapurHub, server, sesi } = await bukaDemo(launch, cups, 'Demo Resto');
  const barHub = await perangkatKedua(launch, cups, server);
  const stasiun = (await api(server, sesi, 'GET', `${M}/cetak/stasiun`)).body.stasiun as any[];
  const dapur = stasiun.find((s) => s.nama === 'Dapur');
  const bar = stasiun.find((s) => s.nama === 'Bar');
  await masukHalaman(dapurHub, sesi, { paired_printer_mac: 'Dapur', paired_printer_name: 'Dapur', paired_printer_width: '58mm', meja_hub_stasiun: JSON.stringify([dapur.id]) });
  await masukHalaman(barHub, sesi, { paired_printer_mac: 'Bar', paired_printer_name: 'Bar', paired_printer_width: '58mm', meja_hub_stasiun: JSON.stringify([bar.id]) });
  for (const sh of [dapurHub, barHub]) {
    await js(sh, `window.__kovraAkar.router.navigate('/(app)/meja-hub'); return true`);
    await nyalakanHub(sh);
  }

  // One round with food and a drink: each station's ticket at its own hub's queue, as the golden files hold them.
  const meja = (await api(server, sesi, 'GET', `${M}/papan`)).body.papan.meja.find((t: any) => t.kode === 'A1');
  const id = (await api(server, sesi, 'POST', `${M}/buka`, { id: 'buka-2h', jenis: 'DINE_IN', mejaId: meja.id, label: null, pax: 2 })).body.pesanan.id;
  await api(server, sesi, 'POST', `${M}/${id}/item`, { id: 'l2h-1', kode: 'MKN-NASGOR', qty: 1, catatan: 'Tidak pedas' });
  await api(server, sesi, 'POST', `${M}/${id}/item`, { id: 'l2h-2', kode: 'MNM-TEH', qty: 2 });
  const drafts = (await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.items.map((i: any) => i.id);
  expect((await api(server, sesi, 'POST', `${M}/${id}/kirim`, { id: 'k2h-1', itemIds: drafts })).body.antreCetak).toBe(true);
  const [tiketBar] = await cups.waitJobs('Bar', 1, 30_000);
  const [tiketDapur] = await cups.waitJobs('Dapur', 1, 30_000);
  expect(tiketBar, 'the Bar ticket').toBeTruthy();
  expect(tiketDapur, 'the Dapur ticket').toBeTruthy();
  cocokEmas('meja-hub-bar-58mm.bin', tiketBar!.data);
  cocokEmas('meja-hub-dapur-58mm.bin', tiketDapur!.data);
  await tunggu(barHub, `return document.querySelector('[data-testid="jumlah-hub"]')?.textContent === 'Tercetak sesi ini: 1'`, 'the Bar hub counted');
  await tungguTertanda(server, sesi, id, 1);

  // The Bar hub takes "Dapur" too (all stations now). With the Dapur hub off, a food round prints at the Bar
  // queue; with both on, four more food rounds print each exactly once over the two queues.
  await tunggu(barHub, klik('stasiun-Dapur'), 'the Bar hub also chooses Dapur');
  await tunggu(dapurHub, klik('saklar-hub'), 'the Dapur hub switched off');
  await tunggu(dapurHub, `return document.querySelector('[data-testid="status-hub"]')?.textContent === 'Mati'`, 'the Dapur hub off');
  const kirimSate = async (n: number) => {
    await api(server, sesi, 'POST', `${M}/${id}/item`, { id: `l2h-r${n}`, kode: 'MKN-SATE', qty: n });
    const d = (await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.items.filter((i: any) => i.status === 'DRAFT').map((i: any) => i.id);
    expect((await api(server, sesi, 'POST', `${M}/${id}/kirim`, { id: `k2h-${n}`, itemIds: d })).status).toBe(200);
  };
  await kirimSate(2);
  const barJobs = await cups.waitJobs('Bar', 2, 30_000);
  expect(barJobs[1]!.data.toString('latin1')).toMatch(/\x1ba\x00 +DAPUR\n[^]*Ronde 2\n[^]*2 x SATE AYAM \(10 TUSUK\)\n/);
  await nyalakanHub(dapurHub);
  for (let n = 3; n <= 6; n++) await kirimSate(n);
  await tungguTertanda(server, sesi, id, 6);
  // A few passes of both hubs later: every food round printed exactly once over the two queues.
  await new Promise((r) => setTimeout(r, 7_000));
  const ronde = (j: { data: Buffer }) => /Ronde (\d+)\n/.exec(j.data.toString('latin1'))?.[1];
  const dicetak = [...cups.jobs('Dapur'), ...cups.jobs('Bar')].filter((j) => j.data.includes('SATE AYAM')).map(ronde).sort();
  expect(dicetak).toEqual(['2', '3', '4', '5', '6']);
  expect(cups.jobs('Dapur').length + cups.jobs('Bar').length).toBe(2 + 5);
  for (const sh of [dapurHub, barHub]) await tunggu(sh, klik('saklar-hub'), 'hub switched off');
});

/** Waits until the bill's first n rounds are all marked printed. */
async function tungguTertanda(server: { url: string }, sesi: Sesi, id: string, n: number) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const r = (await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.ronde as any[];
    if (r.length >= n && r.slice(0, n).every((x) => x.dicetakPada)) return;
    if (Date.now() > deadline) throw new Error(`rounds not marked printed: ${JSON.stringify(r.map((x) => [x.nomor, x.dicetakPada]))}`);
    await new Promise((res) => setTimeout(res, 200));
  }
}

const tekanTeks = (teks: string) =>
  `const b = [...document.querySelectorAll('[role="button"]')].find((x) => x.textContent === ${JSON.stringify(teks)} && x.getAttribute('aria-disabled') !== 'true'); if (!b) return false; b.click(); return true`;

test("without stations the waiter's own ticket prints folded like the hub's, the pre-bill prints; a cash charge's receipt carries the drawer pulse", async ({ launch }) => {
  test.setTimeout(240_000);
  const cups = startCups(['--default', 'Kasir', 'Kasir']);
  cupses.push(cups);
  const { shell, server, sesi } = await bukaDemo(launch, cups, 'Demo Warung Meja');
  expect((await api(server, sesi, 'GET', `${M}/cetak/stasiun`)).body.stasiun).toEqual([]);
  await masukHalaman(shell, sesi, { paired_printer_mac: 'Kasir', paired_printer_name: 'Kasir', paired_printer_width: '58mm' });

  const meja = (await api(server, sesi, 'GET', `${M}/papan`)).body.papan.meja.find((t: any) => t.kode === '1');
  const id = (await api(server, sesi, 'POST', `${M}/buka`, { id: 'buka-w', jenis: 'DINE_IN', mejaId: meja.id, label: null, pax: 2 })).body.pesanan.id;
  await api(server, sesi, 'POST', `${M}/${id}/item`, { id: 'l-w', kode: 'MNM-KOPI', qty: 2, catatan: 'café latte, gula ×2' });
  await js(shell, `window.__kovraAkar.router.navigate({ pathname: '/(app)/meja-bill', params: { id: ${JSON.stringify(id)} } }); return true`);
  await tunggu(shell, klik('kirim-dapur'), 'send to the kitchen');
  const [tiket] = await cups.waitJobs('Kasir', 1, 30_000);
  const teks = tiket!.data.toString('latin1');
  expect(teks).toContain('TIKET DAPUR\n');
  expect(teks).toContain('2 x Kopi Susu\n');
  expect(teks).toContain('    * cafe latte, gula x2\n');
  expect(teks).not.toContain('caf?');
  cocokEmas('meja-pelayan-58mm.bin', tiket!.data);

  // The pre-bill marks the bill charged on the board and prints the server's figures.
  await tunggu(shell, `const b = document.querySelector('[data-testid="pre-bill"]'); if (!b || b.getAttribute('aria-disabled') === 'true') return false; b.click(); return true`, 'pre-bill sheet');
  await tunggu(shell, `const b = document.querySelector('[data-testid="cetak-pre-bill"]'); if (!b || b.getAttribute('aria-disabled') === 'true') return false; b.click(); return true`, 'print the pre-bill');
  const pb = await cups.waitJobs('Kasir', 2, 30_000);
  cocokEmas('meja-prebill-warung-58mm.bin', pb[1]!.data);
  expect((await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.pesanan.status).toBe('DITAGIH');
  await tunggu(shell, `return !document.querySelector('[data-testid="sheet-prebill"]')`, 'pre-bill sheet closed');

  await tunggu(shell, `const b = document.querySelector('[data-testid="tagih"]'); if (!b || b.getAttribute('aria-disabled') === 'true') return false; b.click(); return true`, 'charge');
  await tunggu(shell, tekanTeks('Uang pas'), 'exact cash');
  await tunggu(shell, klik('tagih-terbitkan'), 'charge pressed');
  await tunggu(shell, tekanTeks('Cetak Nota'), 'print the receipt');
  const jobs = await cups.waitJobs('Kasir', 3, 30_000);
  const struk = jobs[2]!.data;
  cocokEmas('meja-struk-tunai-58mm.bin', struk);
  expect(struk.toString('latin1')).toMatch(/M\d{9}/);
  expect(struk.toString('latin1')).toContain('Service');
  expect(struk.includes(Buffer.from([0x1b, 0x70, 0x00, 0x19, 0xfa])), 'the drawer pulse').toBe(true);
  const hist = (await api(server, sesi, 'GET', '/api/mobile/pos/history')).body.items;
  expect(hist.length).toBe(1);
});
