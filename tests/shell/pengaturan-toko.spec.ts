// The settings screens in the real shell (WebKitGTK) on the demo store: the hub's sections for the owner; a
// wrong backup password makes one request and keeps the password; a full backup with one failing table is saved
// by the shell's downloads into a folder of the run's own, read back by unzip and Python's zipfile with every CSV
// as qiro exports it; general settings saved and a logo from WebKit's synthetic camera; roles,
// users and assets open; screenshots of each screen at every width, light and dark. On stores of their own: the
// hub's sections for an admin and a cashier without levels, the sign-out question with two unsent sales, a logo
// from a file (cropped and encoded by WebKit's canvas) and the business type change with the retyped name; an
// asset created, edited (its decimal value read as rupiah), moved, disposed and deleted with the retyped code;
// a role created and deleted with the retype (a held role cannot go), an account created and deleted.
import { expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, test, type Shell } from '../lib/shell';
import { isiSesi, masukApi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { ukuranLogo } from '../lib/logo';
import { requests } from '../lib/qiro';
import { hakPersis, tokoBaru, type Anggota, type TokoUji } from '../pages/bingkai';
import { LEBAR_POTRET, TEMA_POTRET, folderPotret, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';
import { awasiTrekKamera, trekBerhentiSaatTampil } from '../lib/kamera';

const js = (shell: Shell, skrip: string) => shell.evaluate('main', skrip);
async function tunggu(shell: Shell, skrip: string, apa: string, ms = 30_000) {
  await shell.until(() => js(shell, skrip).catch(() => false), (v) => v === true, apa, ms);
}
const ada = (id: string) => `return !!document.querySelector('[data-testid="${id}"]')`;
const teks = (t: string) => `return document.body.innerText.includes(${JSON.stringify(t)})`;
const klik = (id: string) => `document.querySelector('[data-testid="${id}"]').click(); return true`;
const bingkai = 'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true';
// Types into a React Native Web field as a user's input event does.
const isi = (id: string, nilai: string) => `const el = document.querySelector('[data-testid="${id}"]');
  const set = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set; set.call(el, ${JSON.stringify(nilai)});
  el.dispatchEvent(new Event('input', { bubbles: true })); return true`;

async function keRute(shell: Shell, rute: string, siap: string) {
  await js(shell, `window.__kovraAkar.router.navigate(${JSON.stringify(rute)}); return true`);
  await tunggu(shell, ada(siap), rute);
}

async function potretSemua(shell: Shell, nama: string, siap: string) {
  for (const tema of TEMA_POTRET) {
    await js(shell, 'window.__lama = true; return true');
    await gantiTemaShell(shell, tema);
    await tunggu(shell, `return !window.__lama && !!document.querySelector('[data-testid="${siap}"]')`, `${nama} in ${tema}`);
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(shell, lebar);
      await js(shell, bingkai);
      await shell.evaluate('main', 'await new Promise((r) => setTimeout(r, 600)); return true');
      await potretShell(shell, `${nama}-${tema}-${lebar}`);
    }
  }
  await ukurShell(shell, 1280);
}

// The shell's download folder is one the run names (beside its screenshots), so the archive stays for review;
// each repeat of a test has its own (repeats run side by side, and each counts the archives it finds).
const folderUnduhan = () => {
  const ulang = test.info().repeatEachIndex;
  return join(folderPotret(), 'unduhan', ulang ? `webkitgtk-pengaturan-${ulang}` : 'webkitgtk-pengaturan');
};

async function bukaDemo(launch: (o: any) => Promise<Shell>) {
  const UNDUHAN = folderUnduhan();
  rmSync(UNDUHAN, { recursive: true, force: true });
  mkdirSync(UNDUHAN, { recursive: true });
  const home = makeHome();
  mkdirSync(join(home.home, '.config'), { recursive: true });
  writeFileSync(join(home.home, '.config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${UNDUHAN}"\n`);
  const shell = await launch({ reuse: home, env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1', KOVRA_TEST_MOCK_CAPTURE: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const password = m![1]!;
  const sesi = await masukApi(server, 'demo@kovra.local', password);
  await masukHalamanShell(shell, isiSesi(sesi));
  return { shell, server, password, sesi };
}

async function permintaan(server: { url: string }, path: string, method: string) {
  return ((await (await fetch(`${server.url}/api/_test/requests?path=${encodeURIComponent(path)}&method=${method}`)).json()).requests as any[]).length;
}

test('settings hub, backup, general settings with the synthetic camera, roles, users and assets in WebKitGTK', async ({ launch }) => {
  test.setTimeout(600_000);
  const { shell, server, password, sesi } = await bukaDemo(launch);
  await ukurShell(shell, 1280);

  await keRute(shell, '/(app)/settings', 'layar-pengaturan');
  await tunggu(shell, ada('bagian-Pemilik Toko'), 'owner section');
  const bagian = await js(shell, `return [...document.querySelectorAll('[data-testid^="bagian-"]')].map((e) => e.getAttribute('data-testid').slice(7))`);
  expect(bagian).toEqual(['Akun', 'Data & Pembaruan', 'Pengaturan Toko', 'Pemilik Toko', 'Manajemen User', 'Printer', 'Tampilan', 'Mode Aplikasi']);
  await potretSemua(shell, 'pengaturan-hub', 'layar-pengaturan');

  // Backup: a wrong password is one request and stays typed.
  await keRute(shell, '/(app)/settings-backup', 'backup-semua');
  await js(shell, isi('backup-password', 'salah-sekali'));
  const sebelum = await permintaan(server, '/api/mobile/settings/backup', 'POST');
  await js(shell, klik('backup-semua'));
  await tunggu(shell, teks('Password salah.'), 'password refusal');
  expect((await permintaan(server, '/api/mobile/settings/backup', 'POST')) - sebelum).toBe(1);
  expect(await js(shell, `return document.querySelector('[data-testid="backup-password"]').value`)).toBe('salah-sekali');
  // The right password with one table failing: the others are read and the archive is saved by the shell into the
  // run's download folder; only once it is written does the screen report it and clear the password.
  const kepala = { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId, 'content-type': 'application/json' };
  const daftar = (await (await fetch(`${server.url}/api/mobile/settings/backup`, { headers: kepala })).json()).tables as { kode: string; label: string }[];
  const gagal = await fetch(`${server.url}/api/_test/backup-fail`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ kode: 'sales', message: 'Timeout "db"' }) });
  expect(gagal.status).toBe(200);
  await js(shell, isi('backup-password', password));
  await js(shell, klik('backup-semua'));
  await tunggu(shell, teks(`${daftar.length - 1} dari ${daftar.length} tabel tersimpan`), 'backup saved', 60_000);
  const label = daftar.find((t) => t.kode === 'sales')!.label;
  expect(await js(shell, teks(`Gagal: ${label}.`))).toBe(true);
  const UNDUHAN = folderUnduhan();
  const arsip = readdirSync(UNDUHAN);
  expect(arsip).toHaveLength(1);
  expect(arsip[0]).toMatch(/^backup-[a-z0-9-]+-\d{4}-\d{2}-\d{2}\.zip$/);
  const berkas = join(UNDUHAN, arsip[0]!);
  const jurnal = (await shell.journal()).filter((e) => e.kind === 'download');
  expect(jurnal.map((e) => [e.ok, e.path])).toEqual([[true, berkas]]);
  expect(await js(shell, `return document.querySelector('[data-testid="backup-password"]').value`)).toBe('');
  // Real readers: Info-ZIP's test and listing, Python's zipfile; every CSV byte for byte as qiro exports it.
  expect(execFileSync('unzip', ['-t', berkas]).toString()).toContain('No errors detected');
  const harap = [...daftar.filter((t) => t.kode !== 'sales').map((t) => `${t.kode}.csv`), 'ringkasan.csv'];
  expect(execFileSync('zipinfo', ['-1', berkas]).toString().trim().split('\n')).toEqual(harap);
  const isiArsip = JSON.parse(execFileSync('python3', ['-c',
    'import sys,zipfile,json\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\nprint(json.dumps({i.filename:z.read(i).decode("utf-8") for i in z.infolist()}))',
    berkas], { maxBuffer: 256 * 1024 * 1024 }).toString()) as Record<string, string>;
  for (const t of daftar.filter((x) => x.kode !== 'sales')) {
    const e = await fetch(`${server.url}/api/mobile/settings/backup`, { method: 'POST', headers: kepala, body: JSON.stringify({ kode: t.kode, password }) });
    expect(e.status, t.kode).toBe(200);
    expect(isiArsip[`${t.kode}.csv`], t.kode).toBe(((await e.json()) as { csv: string }).csv);
  }
  expect(isiArsip['ringkasan.csv']!.split('\n')).toContain(`sales,${label},GAGAL,0,"Timeout 'db'"`);
  await potretSemua(shell, 'pengaturan-backup', 'backup-semua');

  // General settings: a saved address, then a logo from WebKit's synthetic camera.
  await keRute(shell, '/(app)/settings-general', 'umum-nama');
  await js(shell, isi('umum-alamat', 'Jl. Contoh No. 2, Bandung'));
  await js(shell, klik('umum-simpan'));
  await tunggu(shell, teks('Profil toko disimpan'), 'saved');
  // The camera's stream is let go by its video before its tracks stop (else WebKitGTK's player can lock the page up).
  await awasiTrekKamera(shell);
  await js(shell, klik('logo-kamera'));
  const izin = await shell.waitFor((e) => e.kind === 'permission', 'camera permission asked', 20_000).catch(() => null);
  if (izin) await shell.control('answer', { dialog: izin.dialog, response: 'ok' });
  await tunggu(shell, `const b = document.querySelector('[data-testid="ambil-foto-logo"]'); return !!b && b.getAttribute('aria-disabled') !== 'true'`, 'camera ready', 30_000);
  await tunggu(shell, `const v = document.querySelector('video'); return !!v && v.videoWidth > 0`, 'camera frames');
  await js(shell, klik('ambil-foto-logo'));
  await tunggu(shell, teks('Logo toko diperbarui'), 'logo from the camera', 30_000);
  await tunggu(shell, ada('logo-toko'), 'the logo shown');
  expect(await trekBerhentiSaatTampil(shell), 'camera tracks stopped while a video held them').toBe(0);
  await potretSemua(shell, 'pengaturan-umum', 'umum-nama');

  // An asset to show in its detail.
  const r = await fetch(`${server.url}/api/mobile/aset`, {
    method: 'POST',
    headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId, 'content-type': 'application/json' },
    body: JSON.stringify({ intent: 'create', nama: 'Etalase kaca 2 m', tanggalPerolehan: '2024-01-10', nilaiPerolehan: '1500000', umurManfaatBulan: 36, lokasi: 'Depan' }),
  });
  const { id } = (await r.json()) as { id: string };

  for (const [rute, siap, nama] of [
    ['/(app)/roles', 'layar-jabatan', 'tim-jabatan'],
    ['/(app)/role-form?kode=KASIR', 'level-POS', 'tim-level-jabatan'],
    ['/(app)/users', 'layar-pengguna', 'tim-pengguna'],
    ['/(app)/user-form', 'pengguna-nama', 'tim-form-pengguna'],
    ['/(app)/assets', 'layar-aset', 'aset-daftar'],
    ['/(app)/asset-categories', 'layar-kategori-aset', 'aset-kategori'],
    ['/(app)/asset-form', 'aset-nama', 'aset-form'],
    [`/(app)/asset-detail?id=${id}`, 'aset-nilai-buku', 'aset-detail'],
  ] as const) {
    await keRute(shell, rute, siap);
    await potretSemua(shell, nama, siap);
  }
});

const bagianHub = `return JSON.stringify([...document.querySelectorAll('[data-testid^="bagian-"]')].map((e) => e.getAttribute('data-testid').slice(7)))`;
// Presses the button with this text inside the open dialog.
const tombolDialog = (t: string) => `const b = [...document.querySelectorAll('[role="dialog"] [role="button"], [role="dialog"] button')]
  .find((e) => e.textContent.trim() === ${JSON.stringify(t)}); if (!b) return false; b.click(); return true`;

test('hub sections for an admin and a level-less cashier, sign-out with unsent sales, a logo from a file, the type change', async ({ launch }) => {
  test.setTimeout(300_000);
  const shell = await launch({ env: { QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  const tokoAdmin = await tokoBaru(server as any, { stafRole: 'ADMIN' });
  const tokoKasir = await tokoBaru(server as any, { stafRole: 'KASIR' });
  await hakPersis(server as any, tokoKasir, { levels: { POS: 3 } });

  const masuk = async (toko: TokoUji, a: Anggota) => {
    const isi = isiSesi({ token: a.token, userId: a.id, nama: a.nama, storeId: toko.storeId, storeName: toko.nama });
    await js(shell, `localStorage.clear(); for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v);
      window.__lama = true; location.reload(); return true`).catch(() => null);
    await tunggu(shell, `return !window.__lama && window.__kovraAkar?.useAuthStore.getState().isAuthenticated && window.__kovraAkar.useAuthStore.getState().user?.id === ${JSON.stringify(a.id)}`, `signed in as ${a.email}`);
  };
  const kasus = [
    { toko: tokoAdmin, a: tokoAdmin.staf, harap: ['Akun', 'Data & Pembaruan', 'Pengaturan Toko', 'Printer', 'Tampilan', 'Mode Aplikasi'] },
    { toko: tokoKasir, a: tokoKasir.staf, harap: ['Akun', 'Data & Pembaruan', 'Printer', 'Tampilan'] },
  ];
  for (const k of kasus) {
    await masuk(k.toko, k.a);
    await keRute(shell, '/(app)/settings', 'layar-pengaturan');
    await tunggu(shell, `${bagianHub.replace('return ', 'return (')}) === ${JSON.stringify(JSON.stringify(k.harap))}`, `sections for ${k.a.email}`);
    expect(await js(shell, teks(k.a.email))).toBe(true);
  }

  // The owner: two sales the server has not taken yet (not due for another try) make the sign-out ask.
  await masuk(tokoKasir, tokoKasir.pemilik);
  await keRute(shell, '/(app)/settings', 'layar-pengaturan');
  await js(shell, `await window.__kovraAkar.db.antre(async (d) => {
      const tunggu = new Date(Date.now() + 300000).toISOString();
      for (const id of ['uji-1', 'uji-2'])
        await d.sql("INSERT INTO pending_transactions (id, nota, data, status, created_at, next_attempt_at) VALUES (?, ?, '{}', 'FAILED', ?, ?)", [id, id, new Date().toISOString(), tunggu]);
    }); return true`);
  await js(shell, klik('pengaturan-keluar'));
  await tunggu(shell, teks('Keluar dari akun?'), 'the sign-out question');
  expect(await js(shell, teks('Ada 2 transaksi yang belum terkirim ke server. Semuanya tetap tersimpan di perangkat dan akan dikirim setelah Anda masuk lagi di toko yang sama.'))).toBe(true);
  await tunggu(shell, tombolDialog('Batal'), 'cancel pressed');
  await tunggu(shell, teks('2 transaksi'), 'the unsent count on the hub');
  expect(await js(shell, ada('layar-pengaturan'))).toBe(true);

  // A logo from a file: the picker's file input is answered as the chooser would, with a 2,400 x 1,300 PNG
  // drawn in the page; the stored logo is the centre square at 1,024 px as a JPEG.
  await keRute(shell, '/(app)/settings-general', 'umum-nama');
  await js(shell, `const k = document.createElement('canvas'); k.width = 2400; k.height = 1300;
    const g = k.getContext('2d'); g.fillStyle = 'rgb(220,30,30)'; g.fillRect(0, 0, 2400, 1300);
    const png = await new Promise((r) => k.toBlob(r, 'image/png'));
    const berkas = new File([png], 'logo.png', { type: 'image/png' });
    const kirim = HTMLInputElement.prototype.dispatchEvent;
    HTMLInputElement.prototype.dispatchEvent = function (e) {
      if (this.type !== 'file' || e.type !== 'click') return kirim.call(this, e);
      HTMLInputElement.prototype.dispatchEvent = kirim;
      const dt = new DataTransfer();
      dt.items.add(berkas);
      this.files = dt.files;
      return kirim.call(this, new Event('change', { bubbles: true }));
    };
    return true`);
  await js(shell, klik('logo-galeri'));
  await tunggu(shell, teks('Logo toko diperbarui'), 'logo from a file', 30_000);
  await tunggu(shell, ada('logo-toko'), 'the logo shown');
  expect(await ukuranLogo(server, tokoKasir)).toEqual({ jenis: 'image/jpeg', lebar: 1024, tinggi: 1024 });

  // The business type: another type asks for the store's name retyped, then the change is sent once.
  await js(shell, klik('jenis-FNB'));
  await tunggu(shell, `const b = document.querySelector('[data-testid="umum-ubah-jenis"]'); return !!b && b.getAttribute('aria-disabled') !== 'true'`, 'type change enabled');
  await js(shell, klik('umum-ubah-jenis'));
  await tunggu(shell, teks('Toko menjadi Makanan & Minuman. Level menu jabatan OWNER ditulis ulang dari template. Ketik ulang nama toko untuk melanjutkan.'), 'the retype');
  await js(shell, `const el = document.querySelector('[role="dialog"] input');
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, 'toko maju jaya');
    el.dispatchEvent(new Event('input', { bubbles: true })); return true`);
  await tunggu(shell, tombolDialog('Ubah'), 'change pressed');
  await tunggu(shell, teks('Jenis usaha diubah & menu bawaan diterapkan ulang'), 'type changed');
  const ubah = await requests(server, { path: '/api/mobile/settings/general', method: 'POST' });
  expect(ubah.map((r) => r.body)).toEqual([{ intent: 'change_type', storeType: 'FNB', applyMenu: true, confirm: 'toko maju jaya' }]);
  const g = await (await fetch(`${server.url}/api/mobile/settings/general`, { headers: { authorization: `Bearer ${tokoKasir.pemilik.token}`, 'x-store-id': tokoKasir.storeId } })).json();
  expect(g.storeType).toBe('FNB');
});

// Presses the visible button with this label or text, inside `dalam` (a selector) when given.
const tekan = (t: string, dalam = 'body') => `const b = [...document.querySelectorAll(${JSON.stringify(dalam)} + ' [role="button"], ' + ${JSON.stringify(dalam)} + ' button')]
  .find((e) => (e.getAttribute('aria-label') === ${JSON.stringify(t)} || e.textContent.trim() === ${JSON.stringify(t)}) && e.getClientRects().length > 0
    && e.getAttribute('aria-disabled') !== 'true');
  if (!b) return false; b.click(); return true`;

test('an asset created, edited, moved, disposed and deleted in WebKitGTK', async ({ launch }) => {
  test.setTimeout(240_000);
  const shell = await launch({ env: { QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  const toko = await tokoBaru(server as any);
  const sesiToko = isiSesi({ token: toko.pemilik.token, userId: toko.pemilik.id, nama: toko.pemilik.nama, storeId: toko.storeId, storeName: toko.nama });
  await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(sesiToko)})) localStorage.setItem(k, v); window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in');
  const terakhir = async () => (await requests(server, { path: '/api/mobile/aset', method: 'POST' })).at(-1)!.body;

  // From the list, as a user comes: the new asset's detail replaces the form, and going back ends on the list.
  await keRute(shell, '/(app)/assets', 'layar-aset');
  await tunggu(shell, teks('Belum ada aset'), 'the empty register');
  await tunggu(shell, tekan('Tambah aset'), 'add pressed');
  await tunggu(shell, ada('aset-nama'), 'the asset form');
  await js(shell, isi('aset-nama', 'Etalase kaca 2 m'));
  await js(shell, isi('aset-nilai', '1500000'));
  await tunggu(shell, `return document.querySelector('[data-testid="aset-nilai"]').value === '1.500.000'`, 'grouped digits');
  await js(shell, isi('aset-lokasi', 'Depan'));
  await tunggu(shell, tekan('Tambah Aset'), 'create pressed');
  await tunggu(shell, ada('aset-nilai-buku'), 'the new asset\'s detail');
  expect(await terakhir()).toMatchObject({ intent: 'create', nama: 'Etalase kaca 2 m', nilaiPerolehan: '1500000', nilaiResidu: '0', umurManfaatBulan: null, lokasi: 'Depan' });

  // Edit: the value arrives as "1500000.00" and shows, and is saved, as 1,500,000.
  await js(shell, klik('aset-ubah'));
  await tunggu(shell, `return document.querySelector('[data-testid="aset-nilai"]')?.value === '1.500.000'`, 'the value read as rupiah');
  await js(shell, isi('aset-pj', 'Sari'));
  await tunggu(shell, tekan('Simpan Perubahan'), 'save pressed');
  await tunggu(shell, teks('Aset diperbarui'), 'updated');
  expect(await terakhir()).toMatchObject({ intent: 'update', nilaiPerolehan: '1500000', penanggungJawab: 'Sari' });
  await tunggu(shell, ada('aset-nilai-buku'), 'back on the detail');

  // Move to another location.
  await tunggu(shell, `const b = document.querySelector('[data-testid="aset-mutasi"]'); if (!b) return false; b.click(); return true`, 'move opened');
  await tunggu(shell, ada('mutasi-ke'), 'the move sheet');
  await js(shell, isi('mutasi-ke', 'Gudang'));
  await js(shell, isi('mutasi-alasan', 'rapikan'));
  await tunggu(shell, tekan('Simpan', '[data-testid="lembar-mutasi"]'), 'move saved');
  await tunggu(shell, `return /Pindah lokasi · Depan → Gudang · rapikan/.test(document.body.innerText)`, 'the move in the history');

  // Dispose without a value: null is sent; a disposed asset is not changed any more.
  await js(shell, klik('aset-lepas'));
  await tunggu(shell, tekan('Lanjut'), 'dispose confirmed');
  await tunggu(shell, ada('lepas-alasan'), 'the disposal sheet');
  await js(shell, isi('lepas-alasan', 'rusak'));
  await tunggu(shell, tekan('Lepas Aset'), 'disposed');
  await tunggu(shell, ada('status-DILEPAS'), 'the disposed badge');
  expect(await terakhir()).toMatchObject({ intent: 'pelepasan', alasan: 'rusak', nilaiPelepasan: null });
  for (const t of ['aset-ubah', 'aset-mutasi', 'aset-lepas'])
    await tunggu(shell, `return document.querySelector('[data-testid="${t}"]').getAttribute('aria-disabled') === 'true'`, `${t} disabled`);

  // Delete with the retyped code (any case); the screen goes back to the list.
  await js(shell, klik('aset-hapus'));
  await tunggu(shell, tekan('Lanjut'), 'delete confirmed');
  await tunggu(shell, `return !!document.querySelector('[role="dialog"] input')`, 'the retype');
  await js(shell, `const el = document.querySelector('[role="dialog"] input');
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, 'ast0001');
    el.dispatchEvent(new Event('input', { bubbles: true })); return true`);
  await tunggu(shell, tekan('Hapus', '[role="dialog"]'), 'delete pressed');
  await tunggu(shell, `return location.pathname.endsWith('/assets')`, 'back on the list');
  await tunggu(shell, teks('Belum ada aset'), 'the register empty again');
  expect(await terakhir()).toMatchObject({ intent: 'delete', confirm: 'ast0001' });
  const daftar = await (await fetch(`${server.url}/api/mobile/aset`, { headers: { authorization: `Bearer ${toko.pemilik.token}`, 'x-store-id': toko.storeId } })).json();
  expect(daftar.totalCount).toBe(0);
});

test('a role and a team account created and deleted in WebKitGTK; a held role stays', async ({ launch }) => {
  test.setTimeout(240_000);
  const shell = await launch({ env: { QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  const toko = await tokoBaru(server as any);
  const sesiToko = isiSesi({ token: toko.pemilik.token, userId: toko.pemilik.id, nama: toko.pemilik.nama, storeId: toko.storeId, storeName: toko.nama });
  await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(sesiToko)})) localStorage.setItem(k, v); window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in');
  const terakhir = async (path: string, method = 'POST') => (await requests(server, { path, method })).at(-1)?.body;
  // A row shows its actions when pressed.
  const bukaBaris = (nama: string) => `const b = [...document.querySelectorAll('[role="button"]')].find((e) => e.getAttribute('aria-label') === ${JSON.stringify(nama)} && e.getClientRects().length > 0);
    if (!b) return false; if (b.getAttribute('aria-expanded') !== 'true') b.click(); return true`;
  const ketikDialog = (t: string) => `const el = document.querySelector('[role="dialog"] input'); if (!el) return false;
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, ${JSON.stringify(t)});
    el.dispatchEvent(new Event('input', { bubbles: true })); return true`;
  const hapusAktif = `const b = [...document.querySelectorAll('[role="button"]')].find((e) => e.textContent.trim() === 'Hapus' && e.getClientRects().length > 0);
    return b ? b.getAttribute('aria-disabled') !== 'true' : null`;

  await keRute(shell, '/(app)/roles', 'layar-jabatan');
  await tunggu(shell, `return document.querySelector('[data-testid="daftar-jabatan"]')?.innerText.includes('Pemilik')`, 'the roles');
  await tunggu(shell, tekan('Tambah jabatan'), 'add pressed');
  await tunggu(shell, ada('jabatan-kode'), 'the role sheet');
  await js(shell, isi('jabatan-kode', 'gudang'));
  await tunggu(shell, `return document.querySelector('[data-testid="jabatan-kode"]').value === 'GUDANG'`, 'the code upper-cased');
  await js(shell, isi('jabatan-nama', 'Staf Gudang'));
  await tunggu(shell, tekan('Simpan', '[data-testid="lembar-jabatan"]'), 'role saved');
  await tunggu(shell, `return document.querySelector('[data-testid="daftar-jabatan"]')?.innerText.includes('Staf Gudang')`, 'the new role listed');
  expect(await terakhir('/api/mobile/settings/roles')).toEqual({ intent: 'create', kode: 'GUDANG', nama: 'Staf Gudang' });
  // KASIR is held by the staff member: its delete is disabled with the reason.
  await tunggu(shell, bukaBaris('Kasir'), 'the cashier role opened');
  await tunggu(shell, teks('Masih dipegang 1 user — pindahkan dulu sebelum menghapus.'), 'the held reason');
  expect(await js(shell, hapusAktif)).toBe(false);
  await tunggu(shell, bukaBaris('Staf Gudang'), 'the new role opened');
  await tunggu(shell, `${hapusAktif.replace("return b ? b.getAttribute('aria-disabled') !== 'true' : null", "if (!b || b.getAttribute('aria-disabled') === 'true') return false; b.click(); return true")}`, 'delete pressed');
  await tunggu(shell, tekan('Lanjut'), 'delete confirmed');
  await tunggu(shell, ketikDialog('gudang'), 'the retype');
  await tunggu(shell, tekan('Hapus', '[role="dialog"]'), 'delete sent');
  await tunggu(shell, `return !document.querySelector('[data-testid="daftar-jabatan"]')?.innerText.includes('Staf Gudang')`, 'the role gone');
  expect(await terakhir('/api/mobile/settings/roles')).toEqual({ intent: 'delete', kode: 'GUDANG', confirm: 'gudang' });

  // An account: created with a role picked from the list (never OWNER), then deleted with the retyped username.
  await keRute(shell, '/(app)/users', 'layar-pengguna');
  await tunggu(shell, `return document.querySelector('[data-testid="daftar-pengguna"]')?.innerText.includes('Budi Santoso')`, 'the accounts');
  await tunggu(shell, tekan('Tambah pengguna'), 'add pressed');
  await tunggu(shell, ada('pengguna-username'), 'the account form');
  await js(shell, isi('pengguna-username', 'kasir2'));
  await js(shell, isi('pengguna-nama', 'Kasir Dua'));
  await js(shell, klik('pengguna-jabatan'));
  await tunggu(shell, `return !!document.querySelector('[role="dialog"]')`, 'the role picker');
  expect(await js(shell, `return [...document.querySelectorAll('[role="dialog"] *')].some((e) => e.childElementCount === 0 && e.textContent === 'Pemilik')`)).toBe(false);
  await tunggu(shell, `const e = [...document.querySelectorAll('[role="dialog"] *')].find((x) => x.childElementCount === 0 && x.textContent === 'Kasir'); if (!e) return false; e.click(); return true`, 'Kasir picked');
  await js(shell, isi('pengguna-password', 'rahasia1'));
  await tunggu(shell, tekan('Buat Akun'), 'create pressed');
  await tunggu(shell, teks('Pengguna ditambahkan'), 'account created');
  expect(await terakhir('/api/mobile/users')).toMatchObject({ username: 'kasir2', nama: 'Kasir Dua', jabatan: 'KASIR' });
  await tunggu(shell, `return document.querySelector('[data-testid="daftar-pengguna"]')?.innerText.includes('Kasir Dua')`, 'the account listed');
  await tunggu(shell, bukaBaris('Kasir Dua'), 'the account opened');
  await tunggu(shell, tekan('Hapus'), 'delete pressed');
  await tunggu(shell, ketikDialog('KASIR2'), 'the retype');
  await tunggu(shell, tekan('Hapus', '[role="dialog"]'), 'delete sent');
  await tunggu(shell, teks('Pengguna dihapus'), 'account deleted');
  const akun = await (await fetch(`${server.url}/api/mobile/users`, { headers: { authorization: `Bearer ${toko.pemilik.token}`, 'x-store-id': toko.storeId } })).json();
  expect(akun.users.map((u: { username: string }) => u.username)).not.toContain('kasir2');
});
