// The settings screens in the real shell (WebKitGTK) on the demo store: the hub's sections for the owner; a
// wrong backup password makes one request and keeps the password; a backup is saved by the shell into the
// download folder as a real ZIP; general settings saved and a logo from WebKit's synthetic camera; roles,
// users and assets open; screenshots of each screen at every width, light and dark.
import { expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test, type Shell } from '../lib/shell';
import { isiSesi, masukApi } from '../lib/jual';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';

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

async function bukaDemo(launch: (o: any) => Promise<Shell>) {
  const shell = await launch({ env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1', KOVRA_TEST_MOCK_CAPTURE: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const password = m![1]!;
  const sesi = await masukApi(server, 'demo@kovra.local', password);
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await tunggu(shell, `return location.pathname.endsWith('/onboarding')`, 'the intro of a new device');
  await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(sesi))})) localStorage.setItem(k, v);
    window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in');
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
  // The right password: every table is read and the archive is saved by the shell into the download folder; only
  // once it is written does the screen report it and clear the password. The archive is a real ZIP.
  await js(shell, isi('backup-password', password));
  await js(shell, klik('backup-semua'));
  await tunggu(shell, teks('tabel tersimpan'), 'backup saved', 60_000);
  const unduhan = join(shell.dir.home, 'Downloads');
  const arsip = readdirSync(unduhan).filter((n) => /^backup-.*\.zip$/.test(n));
  expect(arsip).toHaveLength(1);
  execFileSync('unzip', ['-tq', join(unduhan, arsip[0]!)]);
  expect(execFileSync('unzip', ['-Z1', join(unduhan, arsip[0]!)]).toString()).toContain('ringkasan.csv');
  expect(await js(shell, `return document.querySelector('[data-testid="backup-password"]').value`)).toBe('');
  await potretSemua(shell, 'pengaturan-backup', 'backup-semua');

  // General settings: a saved address, then a logo from WebKit's synthetic camera.
  await keRute(shell, '/(app)/settings-general', 'umum-nama');
  await js(shell, isi('umum-alamat', 'Jl. Contoh No. 2, Bandung'));
  await js(shell, klik('umum-simpan'));
  await tunggu(shell, teks('Profil toko disimpan'), 'saved');
  await js(shell, klik('logo-kamera'));
  const izin = await shell.waitFor((e) => e.kind === 'permission', 'camera permission asked', 20_000).catch(() => null);
  if (izin) await shell.control('answer', { dialog: izin.dialog, response: 'ok' });
  await tunggu(shell, `const b = document.querySelector('[data-testid="ambil-foto-logo"]'); return !!b && b.getAttribute('aria-disabled') !== 'true'`, 'camera ready', 30_000);
  await tunggu(shell, `const v = document.querySelector('video'); return !!v && v.videoWidth > 0`, 'camera frames');
  await js(shell, klik('ambil-foto-logo'));
  await tunggu(shell, teks('Logo toko diperbarui'), 'logo from the camera', 30_000);
  await tunggu(shell, ada('logo-toko'), 'the logo shown');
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
