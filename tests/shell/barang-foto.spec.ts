// "Dari foto" in the real shell's web view (WebKitGTK): the gallery's file chooser answered through the shell's
// own chooser hook with a photo file, the stand-in assistant's proposal completed in the sheet, "Simpan barang",
// and the product listed in Kelola Barang at once; the proposal shot at every width, light and dark.
import { expect } from '@playwright/test';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, type Shell } from '../lib/shell';
import { requests, seedQiro } from '../lib/qiro';
import { isiSesi } from '../lib/jual';
import { masukHalamanShell, serverShell } from '../lib/masuk-shell';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

const js = (s: Shell, kode: string) => s.evaluate('main', kode);
const tunggu = (s: Shell, kode: string, apa: string, ms = 30_000) => s.until(() => js(s, kode).catch(() => null), (v) => Boolean(v), apa, ms);
const sel = (id: string) => `[...document.querySelectorAll('[data-testid="${id}"]')].find((e) => e.getClientRects().length > 0)`;
const isi = (s: Shell, id: string, v: string) =>
  js(s, `const el = ${sel(id)}; const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    set.call(el, ${JSON.stringify(v)}); el.dispatchEvent(new Event('input', { bubbles: true })); return el.value;`);
const klik = (s: Shell, id: string) => js(s, `const el = ${sel(id)}; if (!el) return false; el.click(); return true;`);
const klikTeks = (s: Shell, teks: string) =>
  js(s, `const el = [...document.querySelectorAll('[role="button"]')].find((e) => e.getClientRects().length > 0 && e.textContent === ${JSON.stringify(teks)});
    if (!el) return false; el.click(); return true;`);
const nilai = (s: Shell, id: string) => js(s, `return ${sel(id)}?.value ?? null`);

async function buka(launch: (o?: any) => Promise<Shell>, tema: 'light' | 'dark') {
  const s = await launch({ env: { QIRO_TEST_CONTROL: '1' } });
  const server = await serverShell(s);
  const tag = `shell-foto-${tema}-${Date.now()}`;
  const r = await seedQiro(server, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [
      {
        name: 'Toko Foto',
        slug: tag,
        owner: `${tag}@uji.id`,
        products: [
          { kode: 'K1', nama: 'Kopi Bubuk', hargajual: 12000, sisa: 5, kategori: 'Minuman' },
          { kode: 'G1', nama: 'Gula Pasir', hargajual: 16000, sisa: 9, kategori: 'Sembako' },
        ],
      },
    ],
  });
  const sesi = { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Foto' };
  await masukHalamanShell(s, { ...isiSesi(sesi), qiro_theme_mode: tema });
  await tunggu(s, `return (await window.__kovraAkar.db.getProductCount()) >= 2`, 'catalogue');
  return { s, server, sesi };
}

for (const tema of TEMA_POTRET)
  test(`WebKitGTK: a gallery photo becomes a product through the sheet, ${tema}`, async ({ launch }) => {
    test.setTimeout(180_000);
    const { s, server, sesi } = await buka(launch, tema);
    await ukurShell(s, 1280, 900);
    await js(s, `window.__kovraAkar.router.navigate('/(app)/products'); return true`);
    await tunggu(s, `return ${sel('daftar-barang')}?.innerText.includes('Kopi Bubuk')`, 'product list');

    expect(await klik(s, 'aksi-dari-foto')).toBe(true);
    await tunggu(s, `return ${sel('sheet-intake-foto')}?.innerText.includes('Kovra membaca nama, kategori, dan merek dari fotonya')`, 'the photo sheet');
    // The web view's own file chooser: closed without a choice first, which leaves the sheet at its choice.
    let sejak = (await s.journal()).at(-1)?.seq ?? 0;
    expect(await klikTeks(s, 'Pilih dari galeri')).toBe(true);
    const batal = await s.waitFor((e) => e.kind === 'file-chooser' && e.seq > sejak, 'the file chooser', 15_000);
    await s.control('choose-files', { request: batal.request });
    await expect(s.control('choose-files', { request: batal.request, files: ['/tmp/x.png'] })).rejects.toThrow('no such file chooser');
    await tunggu(s, `return ${sel('sheet-intake-foto')}?.innerText.includes('Pilih dari galeri')`, 'the choice after a cancelled chooser');
    expect(await js(s, `return !!${sel('intake-kirim')}`)).toBe(false);
    // Then a photo picked from the disk.
    sejak = (await s.journal()).at(-1)?.seq ?? 0;
    expect(await klikTeks(s, 'Pilih dari galeri')).toBe(true);
    const pemilih = await s.waitFor((e) => e.kind === 'file-chooser' && e.seq > sejak, 'the file chooser', 15_000);
    expect(pemilih).toMatchObject({ window: 'main', multiple: false });
    expect(pemilih.mimeTypes).toContain('image/*');
    const foto = join(s.dir.root, 'teh-botol_350ml.png');
    writeFileSync(foto, PNG);
    await s.control('choose-files', { request: pemilih.request, files: [foto] });

    await tunggu(s, `return ${sel('intake-nama')}?.value === 'Teh Botol 350ml'`, 'the proposal');
    // The assistant got the file's own bytes and name.
    const [tanya] = await requests(server, { path: '/api/ai/chat' });
    expect(tanya!.body).toMatchObject({ lampiran: { mimetype: 'image/png', base64: PNG.toString('base64'), fileName: 'teh-botol_350ml.png' } });
    expect(await js(s, `return ${sel('sheet-intake-foto')}.innerText.includes('Periksa & lengkapi sebelum disimpan')`)).toBe(true);
    await tunggu(s, `return ${sel('intake-kesiapan')}?.textContent === 'Lengkapi dulu: harga jual.'`, 'the readiness message');
    await isi(s, 'intake-hargajual', '5rb');
    await isi(s, 'intake-stokAwal', '24');
    await tunggu(s, `return !${sel('intake-kesiapan')}`, 'ready to save');
    expect(await nilai(s, 'intake-hargajual')).toBe('5rb');

    for (const lebar of LEBAR_POTRET) {
      await ukurShell(s, lebar, lebar < 600 ? 844 : 900);
      await tunggu(s, `const el = ${sel('intake-nama')}; if (!el) return false; const r = el.getBoundingClientRect();
        return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth`, `the proposal in view at ${lebar}`);
      // The sheet slides in from the bottom on a narrow window: shot once its box holds still.
      await s.until(
        async () => {
          const a = await js(s, `return ${sel('sheet-intake-foto')}.getBoundingClientRect().top`);
          await new Promise((r) => setTimeout(r, 250));
          return a === (await js(s, `return ${sel('sheet-intake-foto')}.getBoundingClientRect().top`));
        },
        (v) => v === true,
        'the sheet settled',
        10_000,
      );
      await potretShell(s, `barang-foto-usulan-${lebar}-${tema}`);
    }
    await ukurShell(s, 1280, 900);

    expect(await klik(s, 'intake-simpan')).toBe(true);
    await tunggu(s, `return document.body.innerText.includes('Barang tersimpan.')`, 'the saved toast');
    await tunggu(s, `return !${sel('sheet-intake-foto')}`, 'the sheet closed');
    await tunggu(s, `return ${sel('daftar-barang')}?.innerText.includes('Teh Botol 350ml')`, 'the new product listed', 5_000);
    const list = await (await fetch(`${server.url}/api/mobile/products?search=Teh%20Botol`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId } })).json();
    expect(list.products.map((p: any) => [p.nama, p.hargajual, p.sisa])).toEqual([['Teh Botol 350ml', 5000, 24]]);
    if (tema === 'light') await potretShell(s, `barang-foto-tersimpan-1280-${tema}`);
  });
