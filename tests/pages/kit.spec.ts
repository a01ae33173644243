// The UI kit's behaviour in a real browser (Chromium), driven through the kit gallery route.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { kontras } from '../lib/kontras';

async function galeri(page: Page, url: string, bagian: string, lebar = 1280, tinggi = 900) {
  await page.setViewportSize({ width: lebar, height: tinggi });
  await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
  await page.goto(`${url}/kasir/__kit?bagian=${bagian}`);
  await expect(page.locator('[data-testid^="galeri-"]').first()).toBeVisible();
}

const warna = (page: Page, sel: string, prop: string) =>
  page.locator(sel).first().evaluate((el, p) => getComputedStyle(el).getPropertyValue(p), prop);

test('the gallery stays behind the test flag', async ({ page, qiro }) => {
  // A device past the intro, so that home for a signed-out visitor is the sign-in page.
  await page.addInitScript(() => localStorage.setItem('qiro_onboarding_done', '1'));
  await page.goto(`${qiro.url}/kasir/__kit`);
  await expect(page.getByTestId('layar-login')).toBeVisible();
  await expect(page.getByTestId('galeri-kit')).toHaveCount(0);
});

test('toast: a new one replaces the current one and stays its own 2,800 ms, in its tone\'s colours', async ({ page, qiro, consoleErrors }) => {
  await page.clock.install();
  await galeri(page, qiro.url, 'dasar');
  await page.getByTestId('toast-sukses').click();
  await expect(page.getByTestId('toast-pesan')).toHaveText('Transaksi tersimpan');
  expect(await warna(page, '[data-testid="toast"]', 'background-color')).toBe('rgb(6, 78, 59)');
  expect(await warna(page, '[data-testid="toast"]', 'border-top-color')).toBe('rgb(16, 185, 129)');
  expect(await warna(page, '[data-testid="toast-pesan"]', 'color')).toBe('rgb(241, 245, 249)');
  await page.clock.runFor(1_500);
  await page.getByTestId('toast-galat').click();
  await expect(page.getByTestId('toast')).toHaveCount(1);
  await expect(page.getByTestId('toast-pesan')).toHaveText('Gagal menyimpan');
  expect(await warna(page, '[data-testid="toast"]', 'background-color')).toBe('rgb(127, 29, 29)');
  expect(await warna(page, '[data-testid="toast"]', 'border-top-color')).toBe('rgb(239, 68, 68)');
  // The first one's hide would have come 2,800 ms after it; the second stays until its own.
  await page.clock.runFor(2_000);
  await expect(page.getByTestId('toast-pesan')).toHaveText('Gagal menyimpan');
  await page.clock.runFor(1_200);
  await expect(page.getByTestId('toast')).toHaveCount(0);
  await page.getByTestId('toast-info').click();
  expect(await warna(page, '[data-testid="toast"]', 'background-color')).toBe('rgb(30, 58, 95)');
  expect(await warna(page, '[data-testid="toast"]', 'border-top-color')).toBe('rgb(59, 130, 246)');
  expect(consoleErrors).toEqual([]);
});

test('Uang texts keep the no-break space; Card classes replace the base ones of the same kind', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'dasar');
  await expect(page.getByTestId('uang-negatif')).toHaveText('-Rp\u00a01.500');
  await expect(page.getByTestId('uang-tanda')).toHaveText('+Rp\u00a00');
  await expect(page.getByTestId('uang-besar')).toHaveText('Rp\u00a012.750.000');
  const kelas = (id: string) => page.getByTestId(id).evaluate((el) => el.className.split(/\s+/));
  const biasa = await kelas('kartu-biasa');
  const ganti = await kelas('kartu-ganti');
  expect(await page.getByTestId('kartu-biasa').evaluate((el) => getComputedStyle(el).paddingTop)).toBe('16px');
  expect(await page.getByTestId('kartu-ganti').evaluate((el) => getComputedStyle(el).paddingTop)).toBe('0px');
  expect(await warna(page, '[data-testid="kartu-ganti"]', 'background-color')).toBe('rgb(209, 250, 229)');
  expect(await warna(page, '[data-testid="kartu-ganti"]', 'border-top-width')).toBe('1px');
  expect(await warna(page, '[data-testid="kartu-ganti"]', 'border-top-left-radius')).toBe('16px');
  expect(ganti.length).toBeGreaterThan(0);
  expect(biasa.length).toBeGreaterThan(0);
});

test('header action: a pill with its short text at 1280 px, a round icon at 500 px', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'dasar', 1280);
  const aksi = page.getByRole('button', { name: 'Pelanggan baru' });
  await expect(aksi).toHaveText('Pelanggan');
  const lebar = (await aksi.boundingBox())!;
  expect(lebar.height).toBe(36);
  expect(lebar.width).toBeGreaterThan(60);
  await page.setViewportSize({ width: 500, height: 900 });
  await expect(aksi).toHaveText('');
  const bulat = (await aksi.boundingBox())!;
  expect([bulat.width, bulat.height]).toEqual([36, 36]);
  // A disabled header action is shown at half opacity and does nothing.
  const mati = page.getByRole('button', { name: 'Saring' });
  await expect(mati).toHaveAttribute('aria-disabled', 'true');
});

test('sheet: a centred dialog from 600 px, a bottom sheet below; Escape and the backdrop close it', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'dasar', 1280);
  await page.getByTestId('buka-sheet').click();
  const dialog = page.getByRole('dialog', { name: 'Pilih pelanggan' });
  await expect(dialog).toBeVisible();
  await page.waitForTimeout(300);
  const d = (await dialog.boundingBox())!;
  expect(d.width).toBeLessThanOrEqual(520);
  expect(Math.abs(d.x + d.width / 2 - 640)).toBeLessThan(2);
  expect(Math.abs(d.y + d.height / 2 - 450)).toBeLessThan(2);
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);

  await page.setViewportSize({ width: 390, height: 800 });
  await page.getByTestId('buka-sheet').click();
  await expect(dialog).toBeVisible();
  await page.waitForTimeout(400);
  const b = (await dialog.boundingBox())!;
  expect(Math.round(b.y + b.height)).toBe(800);
  expect(b.width).toBe(390);
  await page.getByTestId('sheet-latar').click({ position: { x: 20, y: 20 } });
  await expect(dialog).toHaveCount(0);
});

for (const tema of ['light', 'dark'] as const)
  test(`dialogs, ${tema}: every button's label stands out from its fill`, async ({ page, qiro }) => {
    await page.addInitScript((t) => localStorage.setItem('qiro_theme_mode', t), tema);
    await galeri(page, qiro.url, 'dasar', 1280);
    await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(tema === 'dark');
    const kasus = [
      { buka: 'buka-form', judul: 'Ubah harga', tombol: ['Batal', 'Simpan'] },
      { buka: 'buka-konfirmasi', judul: 'Hapus barang?', tombol: ['Hapus', 'Batal'] },
      { buka: 'buka-pesan', judul: 'Printer belum diatur', tombol: ['Mengerti'] },
    ];
    for (const k of kasus) {
      await page.getByTestId(k.buka).click();
      const dialog = page.getByRole('dialog', { name: k.judul });
      await expect(dialog).toBeVisible();
      const latarDialog = await dialog.evaluate((el) => getComputedStyle(el).backgroundColor);
      for (const label of k.tombol) {
        const [latar, teks] = await dialog.getByRole('button', { name: label, exact: true }).evaluate((el, label) => {
          const t = [...el.querySelectorAll('*')].find((e) => e.children.length === 0 && e.textContent === label)!;
          return [getComputedStyle(el).backgroundColor, getComputedStyle(t).color];
        }, label);
        // A transparent (outline) button shows the dialog's own surface behind its label.
        const isi = /^rgba\(.*,\s*0\)$/.test(latar) || latar === 'transparent' ? latarDialog : latar;
        // The light scheme's brand fill under white text (3.8:1) is the floor for every filled button.
        expect(kontras(isi, teks), `${k.judul} / ${label}: ${teks} on ${isi}`).toBeGreaterThanOrEqual(3.7);
      }
      await page.keyboard.press('Escape');
      await expect(dialog).toHaveCount(0);
    }
  });

test('a closing sheet hands the focus back to its opener only while nothing else has taken it', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'dasar', 1280);
  const dialog = page.getByRole('dialog', { name: 'Pilih pelanggan' });
  const kasus = [
    { sela: 'nothing', fokus: 'buka-sheet' },
    { sela: 'blur', fokus: 'buka-sheet' },
    // Another control takes the focus while the closed sheet is still in the page (F4's payment field, here a
    // button of the page).
    { sela: 'focus', fokus: 'toast-sukses' },
  ] as const;
  for (const k of kasus) {
    await page.getByTestId('buka-sheet').focus();
    await page.keyboard.press('Enter');
    await expect(dialog).toBeVisible();
    await expect.poll(() => page.evaluate(() => !!document.activeElement?.closest('[aria-modal]'))).toBe(true);
    // Closed by Escape, and in the same task, before the sheet leaves the page, the focus moves on (or not).
    await page.evaluate(async (sela) => {
      document.dispatchEvent(new KeyboardEvent('keyup', { key: 'Escape', bubbles: true }));
      await new Promise((r) => setTimeout(r, 0));
      if (!document.querySelector('[aria-modal]')) throw new Error('the sheet left before the focus moved');
      if (sela === 'blur') (document.activeElement as HTMLElement | null)?.blur();
      if (sela === 'focus') (document.querySelector('[data-testid="toast-sukses"]') as HTMLElement).focus();
    }, k.sela);
    await expect(dialog).toHaveCount(0);
    await page.waitForTimeout(150);
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-testid') ?? document.activeElement?.tagName), k.sela).toBe(k.fokus);
  }
});

test('bottom sheet drag: 60 px slowly springs back, 100 px closes', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'dasar', 390, 800);
  const dialog = page.getByRole('dialog', { name: 'Pilih pelanggan' });
  const seret = async (jarak: number) => {
    const pegangan = page.getByTestId('sheet-pegangan');
    let h = (await pegangan.boundingBox())!;
    const x = h.x + h.width / 2;
    // 10 px down the handle, near its top edge, where a sheet that jumps under the pointer loses it. The sheet may
    // still be swinging: the pointer is placed first and pressed only once the handle is found where it was aimed.
    let y = h.y + 10;
    for (let i = 0; i < 50; i++) {
      await page.mouse.move(x, y);
      const nun = (await pegangan.boundingBox())!;
      if (Math.abs(nun.y - h.y) < 2) break;
      h = nun;
      y = h.y + 10;
    }
    await page.mouse.down();
    for (let i = 1; i <= 20; i++) {
      await page.mouse.move(x, y + (jarak * i) / 20);
      await page.waitForTimeout(25);
    }
    await page.waitForTimeout(150);
    // The sheet moves with the finger: the pointer is still on the handle it took hold of.
    const nanti = (await page.getByTestId('sheet-pegangan').boundingBox())!;
    const pesan = `the pointer on the handle at the end of a ${jarak} px drag (taken at ${y - h.y} px down the handle)`;
    expect(y + jarak, pesan).toBeGreaterThanOrEqual(nanti.y);
    expect(y + jarak, pesan).toBeLessThanOrEqual(nanti.y + nanti.height);
    await page.mouse.up();
  };
  // Where the sheet rests once it has stopped moving: on a loaded machine its entry can outlast any fixed wait,
  // and a spring passes through its place before it settles there.
  const diam = async () => {
    let y = (await dialog.boundingBox())!.y;
    await expect
      .poll(async () => {
        const lalu = y;
        await page.waitForTimeout(100);
        y = (await dialog.boundingBox())!.y;
        return Math.abs(y - lalu);
      }, { timeout: 10_000 })
      .toBeLessThan(0.01);
    return y;
  };
  await page.getByTestId('buka-sheet').click();
  const awal = await diam();
  await seret(60);
  await expect(dialog).toBeVisible();
  expect(Math.abs((await diam()) - awal)).toBeLessThan(1);
  await seret(100);
  await expect(dialog).toHaveCount(0);
  // Opened again, it starts from its place, not where the drag left it.
  await page.getByTestId('buka-sheet').click();
  expect(Math.abs((await diam()) - awal)).toBeLessThan(1);
  // Caught again while it springs back from a short drag, 100 px still closes it: the spring's swing once moved
  // the sheet away from under the pointer and the drag came out short.
  for (const jeda of [100, 150, 200, 250, 300]) {
    await seret(60);
    await page.waitForTimeout(jeda);
    await seret(100);
    await expect(dialog, `caught ${jeda} ms after the short drag`).toHaveCount(0);
    await page.getByTestId('buka-sheet').click();
    await diam();
  }
});

test('a disabled button is inert and announced as disabled', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'dasar');
  const b = page.getByTestId('tombol-mati');
  await expect(b).toHaveAttribute('aria-disabled', 'true');
  expect(await b.evaluate((el) => getComputedStyle(el).opacity)).toBe('0.5');
  await b.click({ force: true });
  await b.focus();
  await page.keyboard.press('Enter');
  await page.waitForTimeout(300);
  await expect(page.getByTestId('toast')).toHaveCount(0);
  // The screen map knows it, as not enabled.
  const peta = await page.evaluate(() => (window as any).__kovraPeta?.());
  expect(peta.semua.find((e: any) => e.label === 'Nonaktif')).toMatchObject({ peran: 'tombol', aktif: false });
  expect(peta.potret.find((e: any) => e.label === 'Nonaktif')).toBeUndefined();
  expect(peta.potret.find((e: any) => e.label === 'Hapus')).toMatchObject({ aktif: true, kelas: 'bahaya' });
});

test('a kit pressable obeys the state the page shows: a press in the turn it turns disabled is refused, one in the turn it turns enabled is taken', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'dasar');
  // Each round starts with the pressable turned disabled and a new press handler; a timer enables it a moment
  // later. A press comes from the first mutation that shows it disabled and from the first that shows it
  // enabled again, before anything else runs: only the second may count, with its own round's handler.
  let ronde = 0;
  for (const jenis of ['skala', 'kartu', 'kop', 'chip', 'konfirmasi'] as const) {
    const dicatat: number[] = [];
    for (let n = 0; n < 2; n++) {
      await page.evaluate((j) => {
        (window as any).__ditekan = new Promise<string>((selesai) => {
          const cari = () =>
            j === 'konfirmasi'
              ? [...document.querySelectorAll<HTMLElement>('[role="button"]')].find((b) => b.textContent === 'Lanjutkan')
              : document.querySelector<HTMLElement>(`[data-testid="menyala-${j}"]`);
          let sempatMati = false;
          const mo = new MutationObserver(() => {
            const b = cari();
            if (!b) return;
            if (b.getAttribute('aria-disabled') === 'true') {
              if (!sempatMati) b.click();
              sempatMati = true;
            } else if (sempatMati) {
              mo.disconnect();
              b.click();
              selesai('ditekan');
            }
          });
          mo.observe(document.body, { subtree: true, attributes: true, childList: true, characterData: true });
        });
      }, jenis);
      await page.getByTestId(jenis === 'konfirmasi' ? 'menyala-lembar' : 'menyala-mulai').click();
      ronde++;
      expect(await page.evaluate(() => Promise.race([(window as any).__ditekan, new Promise((ok) => setTimeout(() => ok('tidak pernah menyala'), 5_000))])), `${jenis}, round ${n + 1}`).toBe('ditekan');
      dicatat.push(ronde);
      await expect(page.getByTestId(`menyala-hasil-${jenis}`), `${jenis}, round ${n + 1}`).toHaveText(`${jenis}: ${dicatat.join(',')}`);
    }
    await expect(page.getByRole('button', { name: 'Lanjutkan' })).toHaveCount(0);
  }
});

test('an amount wider than its box is drawn shrunk to fit from its first painted frame', async ({ page, qiro }) => {
  // Read in the task after the first frame that holds the amount has been drawn.
  await page.addInitScript(() => {
    const mo = new MutationObserver(() => {
      const el = document.querySelector<HTMLElement>('[data-testid="uang-sempit"]');
      if (!el) return;
      mo.disconnect();
      requestAnimationFrame(() =>
        setTimeout(() => {
          (window as any).__uangPertama = { ukuran: parseFloat(getComputedStyle(el).fontSize), lebar: el.scrollWidth, ruang: el.clientWidth };
        }, 0),
      );
    });
    mo.observe(document, { subtree: true, childList: true });
  });
  await galeri(page, qiro.url, 'dasar');
  await expect.poll(() => page.evaluate(() => (window as any).__uangPertama ?? null)).not.toBeNull();
  const pertama = await page.evaluate(() => (window as any).__uangPertama);
  expect(pertama.ukuran).toBeLessThan(14);
  expect(pertama.ukuran).toBeGreaterThanOrEqual(14 * 0.6);
  expect(pertama.lebar).toBeLessThanOrEqual(pertama.ruang + 0.5);
  await expect(page.getByTestId('uang-sempit')).toHaveText('Rp\u00a0987.654.321');
});

test('AmountInput and PercentField typing', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'isian');
  const harga = page.getByTestId('isian-harga');
  await expect(harga).toHaveValue('');
  await expect(harga).toHaveAttribute('placeholder', '0');
  await harga.pressSequentially('1.500000');
  await expect(harga).toHaveValue('1.500.000');
  const ribuan = page.getByTestId('isian-ribuan');
  await expect(ribuan).toHaveValue('2.500.000');
  await ribuan.fill('0012a34');
  await expect(ribuan).toHaveValue('1.234');

  const diskon = page.getByRole('textbox', { name: 'Diskon', exact: true });
  await diskon.pressSequentially('12.345');
  await expect(diskon).toHaveValue('12,34');
  await diskon.fill('99,5');
  const tambah = page.getByRole('button', { name: 'Tambah Diskon' });
  await tambah.click();
  await expect(diskon).toHaveValue('100');
  await expect(tambah).toHaveAttribute('aria-disabled', 'true');
  const pajak = page.getByRole('textbox', { name: 'Pajak', exact: true });
  await expect(pajak).toHaveValue('11');
  await expect(page.getByRole('radio', { name: 'Pajak 11 persen' })).toHaveAttribute('aria-checked', 'true');
  await page.getByRole('radio', { name: 'Pajak 0 persen' }).click();
  await expect(pajak).toHaveValue('');
  await pajak.pressSequentially('1500');
  await expect(pajak).toHaveValue('150');
  await expect(page.getByRole('button', { name: 'Kurangi Pajak' })).not.toHaveAttribute('aria-disabled', 'true');
});

test('SelectField: a searchable dialog; a keyboard pick moves focus to the next field', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'isian');
  const kotak = page.getByTestId('pilih-kategori');
  await expect(kotak).toHaveAccessibleName('Kategori, Minuman');
  await kotak.focus();
  await page.keyboard.press('Enter');
  const cari = page.getByRole('combobox', { name: 'Cari Kategori' });
  await expect(cari).toBeFocused();
  await expect(page.getByRole('option')).toHaveCount(4);
  await page.keyboard.type('an');
  await expect(page.getByRole('option')).toHaveCount(2);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await expect(cari).toHaveCount(0);
  await expect(kotak).toHaveAccessibleName('Kategori, Minuman');
  await kotak.focus();
  await page.keyboard.press('Enter');
  await page.keyboard.type('sembako');
  await page.keyboard.press('Enter');
  await expect(kotak).toHaveAccessibleName('Kategori, Sembako');
  await expect(page.getByTestId('isian-setelah-pilih')).toBeFocused();
  // No match, and Escape closes without changing anything.
  await kotak.click();
  await page.keyboard.type('zzz');
  await expect(page.getByText('Tidak ada yang cocok.')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.getByRole('dialog', { name: 'Kategori' })).toHaveCount(0);
  await expect(kotak).toHaveAccessibleName('Kategori, Sembako');
});

test('PilihKetik: the create row, Enter takes it, and a blur takes an exact match after 200 ms', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'isian');
  const merek = page.getByTestId('pilih-merek');
  await merek.click();
  await expect(page.getByRole('option', { name: 'Tanpa pilihan' })).toBeVisible();
  await page.keyboard.type('wings');
  await expect(page.getByRole('option', { name: 'WINGS' })).toBeVisible();
  await expect(page.getByRole('option', { name: /Buat/ })).toHaveCount(0);
  await merek.fill('roti');
  await expect(page.getByRole('option', { name: '+ Buat “ROTI”' })).toBeVisible();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await expect(merek).toHaveValue('ROTI');
  await expect(page.getByTestId('isian-setelah-merek')).toBeFocused();
  // A blur with a query equal to an option (any case) takes it; a mere prefix keeps the value.
  await merek.click();
  await page.keyboard.type('mayora');
  await page.getByTestId('isian-setelah-merek').click();
  await expect(merek).toHaveValue('MAYORA');
  await expect(merek).toHaveAccessibleName('Merek, MAYORA');
  await merek.click();
  await page.keyboard.type('ind');
  await page.getByTestId('isian-setelah-merek').click();
  await page.waitForTimeout(300);
  await expect(merek).toHaveValue('MAYORA');
  await expect(page.getByRole('listbox', { name: 'Merek' })).toHaveCount(0);
});

test('DatePickerModal: no date after today by default, a chosen date comes back', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'isian');
  await page.getByTestId('buka-tanggal').click();
  const input = page.getByTestId('pemilih-tanggal');
  const hariIni = await page.evaluate(() => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  });
  await expect(input).toHaveAttribute('max', hariIni);
  await expect(input).toHaveValue('2025-03-07');
  await input.fill('2025-03-12');
  await expect(page.getByTestId('buka-tanggal')).toHaveText('Tanggal: 2025-03-12');
  await expect(input).toHaveCount(0);
});

test('list: a debounced search sends one request, clearing sends at once; a minimum price alone sends minHarga', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'daftar');
  await expect(page.getByTestId('ringkasan-jumlah')).toHaveText('Menampilkan 20 dari 57 barang');
  const permintaan = () => page.evaluate(() => (window as any).__kitPermintaan as Array<{ page: number; search: string; params: Record<string, string> }>);
  await page.evaluate(() => ((window as any).__kitPermintaan = []));
  await page.getByTestId('cari-barang').pressSequentially('teh', { delay: 60 });
  await page.waitForTimeout(700);
  expect((await permintaan()).map((p) => p.search)).toEqual(['teh']);
  await expect(page.getByTestId('ringkasan-jumlah')).toHaveText(/^\d+ barang$/);
  // Clearing applies at once: the unfiltered list is back well before the search pause would end.
  await page.getByRole('button', { name: 'Hapus kata kunci pencarian' }).click();
  await expect(page.getByTestId('ringkasan-jumlah')).toHaveText('Menampilkan 20 dari 57 barang', { timeout: 250 });
  expect((await permintaan()).map((p) => p.search)).toEqual(['teh']);

  await page.getByRole('button', { name: 'Filter, 0 filter aktif' }).click();
  await page.getByRole('textbox', { name: 'Minimal' }).fill('20000');
  await page.getByRole('button', { name: 'Selesai' }).click();
  await expect(page.getByRole('button', { name: 'Filter, 1 filter aktif' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Hapus filter Harga ≥ 20.000' })).toBeVisible();
  await page.waitForTimeout(300);
  const akhir = (await permintaan()).at(-1)!;
  expect(akhir.params).toEqual({ minHarga: '20000' });
  // Choosing the active option again clears it.
  await page.getByRole('button', { name: 'Filter, 1 filter aktif' }).click();
  await page.getByRole('radio', { name: 'Minuman' }).click();
  await expect(page.getByRole('radio', { name: 'Minuman' })).toHaveAttribute('aria-checked', 'true');
  await page.getByRole('radio', { name: 'Minuman' }).click();
  await expect(page.getByRole('radio', { name: 'Semua kategori' })).toHaveAttribute('aria-checked', 'true');
});

test('list: a row repeated on the next page is listed once; dense rows walk with the arrow keys', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'daftar');
  await expect(page.getByTestId('ringkasan-jumlah')).toHaveText('Menampilkan 20 dari 57 barang');
  // Page 2 repeats the last row of page 1: 20 + 21 rows from the source, 40 listed.
  await page.mouse.move(640, 600);
  const ringkas = page.getByTestId('ringkasan-jumlah');
  for (let i = 0; i < 30 && (await ringkas.textContent().catch(() => '')) !== 'Menampilkan 40 dari 57 barang'; i++) {
    await page.mouse.wheel(0, 400);
    await page.waitForTimeout(150);
  }
  await expect(ringkas).toHaveText('Menampilkan 40 dari 57 barang');
  await page.mouse.wheel(0, -20000);
  await page.locator('body').click({ position: { x: 5, y: 880 } });
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('button', { name: 'Ubah' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Kopi susu 1' })).toHaveAttribute('aria-expanded', 'true');
  // A danger action asks first.
  await page.getByRole('button', { name: 'Hapus', exact: true }).click();
  await expect(page.getByRole('dialog', { name: 'Hapus?' })).toBeVisible();
  await expect(page.getByText('Tindakan ini tidak bisa dibatalkan.')).toBeVisible();
});

test('form: untouched fields stay quiet until the first submit; an equal new initial keeps what was typed', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'formulir');
  await expect(page.getByText('Wajib diisi')).toHaveCount(0);
  const nama = page.getByTestId('form-nama');
  await nama.fill('Teh');
  // The screen passes a new but equal initial object four times a second.
  await page.waitForTimeout(800);
  await expect(nama).toHaveValue('Teh');
  await expect(page.getByTestId('form-berubah')).toHaveText('Ada perubahan');
  await nama.fill('');
  await expect(page.getByText('Wajib diisi')).toHaveCount(1);
  await page.getByRole('button', { name: 'Simpan barang' }).click();
  await expect(page.getByText('Wajib diisi')).toHaveCount(3);
  await expect(page.getByTestId('toast-pesan')).toHaveText('Periksa kembali isian yang ditandai');
  await nama.fill('gagal');
  await page.getByTestId('form-harga').fill('5000');
  await page.getByRole('button', { name: 'Kategori, Pilih…' }).click();
  await page.keyboard.type('minum');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Simpan barang' }).click();
  await expect(page.getByTestId('toast-pesan')).toHaveText('Kode barang sudah dipakai');
  await expect(nama).toHaveValue('gagal');
  await nama.fill('Teh botol');
  await page.getByRole('button', { name: 'Simpan barang' }).click();
  await expect(page.getByTestId('toast-pesan')).toHaveText('Tersimpan');
});

test('DeleteConfirmation: enabled only for the retyped text, in any case and with blanks', async ({ page, qiro }) => {
  await galeri(page, qiro.url, 'formulir');
  await page.getByTestId('buka-hapus').click();
  const hapus = page.getByRole('button', { name: 'Hapus', exact: true });
  const ketik = page.getByRole('textbox', { name: 'Ketik ulang untuk mengonfirmasi' });
  await expect(ketik).toBeFocused();
  await expect(hapus).toHaveAttribute('aria-disabled', 'true');
  await ketik.fill('BRG-000');
  await expect(hapus).toHaveAttribute('aria-disabled', 'true');
  await ketik.fill('  brg-0007 ');
  await expect(hapus).not.toHaveAttribute('aria-disabled', 'true');
  await page.getByRole('button', { name: 'Batal' }).click();
  await page.getByTestId('buka-hapus').click();
  await expect(ketik).toHaveValue('');
});

test('every interactive element has an accessibility label and is reachable by keyboard', async ({ page, qiro }) => {
  for (const bagian of ['dasar', 'isian', 'umpan', 'daftar', 'formulir', 'detail']) {
    await galeri(page, qiro.url, bagian);
    await page.waitForTimeout(400);
    const tanpa = await page.evaluate(() => {
      const sel = 'button, a, input, textarea, select, [role="button"], [role="radio"], [role="link"], [role="switch"], [role="combobox"], [role="searchbox"], [role="option"], [tabindex]';
      return Array.from(document.querySelectorAll<HTMLElement>(sel))
        .filter((el) => el.getClientRects().length > 0 && el.getAttribute('aria-hidden') !== 'true' && el.getAttribute('role') !== 'none')
        // A disabled control is rightly out of the tab order.
        .filter((el) => el.getAttribute('aria-disabled') !== 'true' && !(el as HTMLButtonElement).disabled)
        .filter((el) => el.tabIndex >= 0 || el.getAttribute('role'))
        .filter((el) => {
          const nama = (el.getAttribute('aria-label') ?? '').trim() || (el.textContent ?? '').trim();
          const terjangkau = el.tabIndex >= 0 || el.getAttribute('role') === 'option';
          return !nama || !terjangkau;
        })
        .map((el) => el.outerHTML.slice(0, 160));
    });
    expect(tanpa, bagian).toEqual([]);
  }
});
