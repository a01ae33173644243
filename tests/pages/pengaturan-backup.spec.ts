// The owner's data backup in Chromium: every table in one ZIP whose CSVs are byte-identical to the server's
// exports, a failing table recorded in the summary, checked by unzip and Python's zipfile; a wrong password
// makes one request, saves nothing and keeps the password; screenshots at every width, light and dark.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { clearRequests, requests, resetQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { buka, selesaiMasuk, simpanSesi, tokoBaru } from './bingkai';

async function kontrol(qiro: Qiro, path: string, body: unknown) {
  const r = await fetch(`${qiro.url}/api/_test/${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  expect(r.status, path).toBe(200);
}

async function eksporLangsung(qiro: Qiro, token: string, storeId: string, kode: string) {
  const r = await fetch(`${qiro.url}/api/mobile/settings/backup`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'x-store-id': storeId, 'content-type': 'application/json' },
    body: JSON.stringify({ kode, password: 'sandi-uji-123' }),
  });
  return { status: r.status, body: (await r.json()) as { csv: string; rowCount: number } };
}

async function tabel(qiro: Qiro, token: string, storeId: string): Promise<{ kode: string; label: string }[]> {
  const r = await fetch(`${qiro.url}/api/mobile/settings/backup`, { headers: { authorization: `Bearer ${token}`, 'x-store-id': storeId } });
  return (await r.json()).tables;
}

async function potret(page: Page, nama: string) {
  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => localStorage.setItem('qiro_theme_mode', t), tema);
    await page.reload();
    await expect(page.getByTestId('backup-semua')).toBeVisible({ timeout: 20_000 });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await selesaiMasuk(page);
      await potretChromium(page, `${nama}-${tema}-${lebar}`);
    }
  }
  await page.evaluate(() => localStorage.setItem('qiro_theme_mode', 'light'));
  await page.setViewportSize({ width: 1280, height: 900 });
}

test.afterEach(async ({ qiro }) => {
  await resetQiro(qiro);
});

test('full backup with one failing table: a ZIP that unzip and zipfile accept, CSVs as the server gave them', async ({ page, qiro }, info) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro, { produk: 25 });
  await kontrol(qiro, 'backup-fail', { kode: 'sales', message: 'Timeout "db"' });
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/settings-backup');
  await expect(page.getByTestId('backup-semua')).toBeVisible();
  const daftar = await tabel(qiro, toko.pemilik.token, toko.storeId);
  await expect(page.getByText(`${daftar.length} tabel menjadi satu berkas .zip`, { exact: false })).toBeVisible();

  await page.getByTestId('backup-password').fill('sandi-uji-123');
  const unduhan = page.waitForEvent('download');
  await page.getByTestId('backup-semua').click();
  const d = await unduhan;
  const tanggal = new Date();
  const hari = `${tanggal.getFullYear()}-${String(tanggal.getMonth() + 1).padStart(2, '0')}-${String(tanggal.getDate()).padStart(2, '0')}`;
  expect(d.suggestedFilename()).toBe(`backup-toko-maju-jaya-${hari}.zip`);
  const berkas = info.outputPath(d.suggestedFilename());
  await d.saveAs(berkas);
  const label = daftar.find((t) => t.kode === 'sales')!.label;
  await expect(page.getByText(`${daftar.length - 1} dari ${daftar.length} tabel tersimpan`, { exact: false })).toBeVisible();
  await expect(page.getByText(`Gagal: ${label}.`, { exact: false })).toBeVisible();
  await expect(page.getByTestId('backup-password')).toHaveValue('');

  // Real readers: Info-ZIP's test and listing, Python's zipfile.
  expect(execFileSync('unzip', ['-t', berkas]).toString()).toContain('No errors detected');
  const nama = execFileSync('zipinfo', ['-1', berkas]).toString().trim().split('\n');
  const harap = [...daftar.filter((t) => t.kode !== 'sales').map((t) => `${t.kode}.csv`), 'ringkasan.csv'];
  expect(nama).toEqual(harap);
  const py = execFileSync('python3', [
    '-c',
    'import sys,zipfile,json\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\nprint(json.dumps({i.filename:[i.compress_type,z.read(i).decode("utf-8")] for i in z.infolist()}))',
    berkas,
  ]).toString();
  const isi = JSON.parse(py) as Record<string, [number, string]>;
  for (const t of daftar.filter((x) => x.kode !== 'sales')) {
    const e = await eksporLangsung(qiro, toko.pemilik.token, toko.storeId, t.kode);
    expect(isi[`${t.kode}.csv`]![0]).toBe(0);
    expect(isi[`${t.kode}.csv`]![1], t.kode).toBe(e.body.csv);
  }
  const ringkas = isi['ringkasan.csv']![1].split('\n');
  expect(ringkas.slice(0, 2)).toEqual(['# Backup Kovra PoS', '# Toko: Toko Maju Jaya']);
  expect(ringkas).toContain(`sales,${label},GAGAL,0,"Timeout 'db'"`);
  expect(ringkas).toContain('products,Barang,OK,25,""');
  expect(readFileSync(berkas).subarray(0, 4).toString('hex')).toBe('504b0304');
});

test('a wrong password makes one request, saves nothing and keeps the password; screenshots', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/settings-backup');
  await expect(page.getByTestId('backup-semua')).toBeVisible();
  await expect(page.getByTestId('backup-semua')).toBeDisabled();
  await page.getByTestId('backup-password').fill('salah-sekali');
  let unduh = 0;
  page.on('download', () => unduh++);
  await clearRequests(qiro);
  await page.getByTestId('backup-semua').click();
  await expect(page.getByText('Password salah.', { exact: true })).toBeVisible();
  const kirim = (await requests(qiro, { path: '/api/mobile/settings/backup', method: 'POST' })).length;
  expect(kirim).toBe(1);
  expect(unduh).toBe(0);
  await expect(page.getByTestId('backup-password')).toHaveValue('salah-sekali');
  // Still signed in: the refusal is 403, not an ended session.
  await expect(page.getByTestId('layar-backup')).toBeVisible();

  // One table as CSV.
  await page.getByTestId('backup-password').fill('sandi-uji-123');
  await page.getByTestId('backup-tabel').click();
  await page.getByRole('dialog').getByText('Pengguna', { exact: true }).click();
  const unduhan = page.waitForEvent('download');
  await page.getByTestId('backup-satu').click();
  const d = await unduhan;
  expect(d.suggestedFilename()).toMatch(/^users-\d{4}-\d{2}-\d{2}\.csv$/);
  await expect(page.getByText('2 baris diekspor', { exact: true })).toBeVisible();
  await potret(page, 'pengaturan-backup');
});
