// Scans and quick entries at the counter in Chromium, on the demo store: a refused entry stays selected so the
// next scan replaces it, an entry that went in leaves an empty field and an unfiltered grid (also when the next
// scan arrives while the first is still looked up), and the sheets of choices ("Pilih Satuan", "Pilih opsi
// menu") open on their first choice, go by keys, and keep a scan that arrives meanwhile for after they close.
import { test as dasar, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { seedQiro, startQiro, stopQiro, type Qiro } from '../lib/qiro';
import { bukaHalaman, keranjang, masukApi, pasangSesi, tungguKatalog, tungguSyncAwal, type Sesi } from '../lib/jual';

const test = dasar.extend<{}, { demo: { q: Qiro; pemilik: Sesi; katalog: any[] } }>({
  demo: [
    async ({}, use) => {
      const q = await startQiro({ seedDemo: true });
      const pemilik = await masukApi(q, q.demo!.email, q.demo!.password);
      const r = await fetch(`${q.url}/api/mobile/pos/sync?qtyDesimal=1`, { headers: { authorization: `Bearer ${pemilik.token}`, 'x-store-id': pemilik.storeId } });
      await use({ q, pemilik, katalog: (await r.json()).products });
      await stopQiro(q);
    },
    { scope: 'worker' },
  ],
});

const produk = (katalog: any[], kode: string) => katalog.find((p) => p.kode === kode)!;
const toast = (page: Page) => page.getByTestId('toast-pesan');
const cari = (page: Page) => page.getByTestId('cari-kasir');
const qty = async (page: Page, kode: string) => (await keranjang(page)).filter((l) => l.kode === kode).reduce((a, l) => a + l.qty, 0);
const fokusDi = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('data-testid') ?? document.activeElement?.tagName ?? null);

async function bukaKasir(page: Page, q: Qiro, s: Sesi, produk = 300) {
  await page.setViewportSize({ width: 1280, height: 860 });
  await pasangSesi(page, s);
  await bukaHalaman(page, q, '/kasir');
  await tungguKatalog(page, produk);
  await expect(page.locator('[data-testid^="produk-"]').first()).toBeVisible({ timeout: 30_000 });
  await expect(cari(page)).toBeFocused();
}

/** A scanner's burst at whatever has the focus: its keys dispatched back to back, as a scanner's arrive. */
async function semburPindai(page: Page, kode: string) {
  await page.evaluate((k) => {
    for (const key of [...k, 'Enter']) (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  }, kode);
}

/** The grid shows the whole catalogue again (no search filters it). */
async function gridPenuh(page: Page) {
  await expect.poll(() => page.locator('[data-testid^="produk-"]').count(), { timeout: 10_000 }).toBeGreaterThan(4);
}

test('a refused entry stays selected and the next scan replaces it; an entry that went in leaves an empty field and the whole grid', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const roti = produk(katalog, 'BRG003');
  const polos = katalog.find((p) => p.kode > 'BRG010' && p.skalaQty === 1 && (!p.units || p.units.length === 0) && p.sisa >= 5 && p.barcode)!;
  await bukaKasir(page, q, pemilik);

  await page.keyboard.type('BRG0028', { delay: 4 });
  await page.keyboard.press('Enter');
  await expect(toast(page)).toHaveText('"BRG0028" tidak ditemukan di katalog');
  await expect(cari(page)).toHaveValue('BRG0028');
  await expect
    .poll(() => cari(page).evaluate((el: HTMLInputElement) => [el.selectionStart, el.selectionEnd, document.activeElement === el]))
    .toEqual([0, 7, true]);

  // The scanner's next code replaces the refused text instead of being appended to it.
  await page.keyboard.type(roti.barcode, { delay: 4 });
  await page.keyboard.press('Enter');
  await expect(toast(page)).toHaveText(`"${roti.nama}" masuk keranjang`);
  await expect(cari(page)).toHaveValue('');
  expect(await qty(page, 'BRG003')).toBe(1);
  await gridPenuh(page);

  // Two scans back to back, the second typed while the first is still being looked up: both go in, once each.
  await page.keyboard.type(roti.barcode);
  await page.keyboard.press('Enter');
  await page.keyboard.type(polos.barcode);
  await page.keyboard.press('Enter');
  await expect.poll(() => qty(page, 'BRG003')).toBe(2);
  await expect.poll(() => qty(page, polos.kode)).toBe(1);
  await expect(cari(page)).toHaveValue('');
  await gridPenuh(page);

  // A scan outside the field clears what the field held once it went in.
  await cari(page).fill(roti.nama);
  await expect.poll(() => page.locator('[data-testid^="produk-"]').count()).toBeLessThan(5);
  await page.getByText('Kasir', { exact: true }).first().click();
  await semburPindai(page, roti.barcode);
  await expect.poll(() => qty(page, 'BRG003')).toBe(3);
  await expect(cari(page)).toHaveValue('');
  await gridPenuh(page);
});

test('"Pilih Satuan" opens on its first choice, goes by keys, and a scan while it is open is run after it closes', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const roti = produk(katalog, 'BRG003');
  const mi = produk(katalog, 'BRG006');
  await bukaKasir(page, q, pemilik);

  await page.keyboard.type(mi.barcode, { delay: 4 });
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('sheet-satuan')).toBeVisible();
  await expect.poll(() => fokusDi(page)).toBe(`satuan-${mi.satuan}`);
  await page.keyboard.press('ArrowDown');
  await expect.poll(() => fokusDi(page)).toBe('satuan-dus');
  await page.keyboard.press('ArrowDown');
  await expect.poll(() => fokusDi(page)).toBe(`satuan-${mi.satuan}`);
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('sheet-satuan')).toHaveCount(0);
  expect(await keranjang(page)).toEqual([]);

  // Open again: a scan arrives; the sheet keeps its choice, nothing is added yet.
  await cari(page).fill(mi.barcode);
  await cari(page).press('Enter');
  await expect(page.getByTestId('sheet-satuan')).toBeVisible();
  await expect.poll(() => fokusDi(page)).toBe(`satuan-${mi.satuan}`);
  await semburPindai(page, roti.barcode);
  await page.waitForTimeout(300);
  await expect(page.getByTestId('sheet-satuan')).toBeVisible();
  expect(await keranjang(page)).toEqual([]);
  // Space picks the focused unit; then the held scan goes in as its own entry.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press(' ');
  await expect(page.getByTestId('sheet-satuan')).toHaveCount(0);
  await expect.poll(async () => (await keranjang(page)).map((l) => [l.kode, l.unitName, l.qty])).toEqual([
    ['BRG006', 'dus', 1],
    ['BRG003', null, 1],
  ]);
  await expect(cari(page)).toHaveValue('');

  // Enter picks the highlighted unit (the base unit, where the sheet opens).
  await cari(page).fill(mi.barcode);
  await cari(page).press('Enter');
  await expect.poll(() => fokusDi(page)).toBe(`satuan-${mi.satuan}`);
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('sheet-satuan')).toHaveCount(0);
  await expect.poll(async () => (await keranjang(page)).filter((l) => l.kode === 'BRG006').map((l) => [l.unitName, l.qty])).toEqual([
    ['dus', 1],
    [null, 1],
  ]);
});

test('"Pilih opsi menu" opens on its first choice; arrows, Space and Enter on the button; a scan while it is open waits for it', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const roti = produk(katalog, 'BRG003');
  await bukaKasir(page, q, pemilik);
  // The option catalogue comes with the synchronisation, after the products: read at the screen's start.
  // Right after the first sign-in the store's settings can be dropped and fetched again by the next full pull
  // (the products stay): the page is reloaded once the synchronisation is idle with the catalogue in place.
  await expect
    .poll(
      () =>
        page.evaluate(async () => {
          const k = (window as any).__kovraAkar;
          await k.tungguSyncSelesai();
          return ((await k.db.getSyncMeta('opsi_katalog')) ?? '').length > 2 && ((await k.db.getSyncMeta('last_sync_time')) ?? '') !== '';
        }),
      { timeout: 30_000, intervals: [250] },
    )
    .toBe(true);
  await page.reload();
  await expect(cari(page)).toBeFocused({ timeout: 30_000 });

  await cari(page).fill('BRG001');
  await cari(page).press('Enter');
  await expect(page.getByTestId('sheet-opsi')).toBeVisible();
  const pertama = await page.getByTestId('sheet-opsi').locator('[role="radio"], [role="checkbox"]').first().getAttribute('data-testid');
  await expect.poll(() => fokusDi(page)).toBe(pertama);
  // A scan while the choices are open: kept, not typed into the sheet.
  await semburPindai(page, roti.barcode);
  await page.waitForTimeout(300);
  expect(await keranjang(page)).toEqual([]);
  await expect(page.getByTestId('sheet-opsi')).toBeVisible();

  // Arrows move over the choices; Space chooses the one with the focus.
  await page.keyboard.press('ArrowRight');
  const kedua = await fokusDi(page);
  expect(kedua).not.toBe(pertama);
  await page.keyboard.press('ArrowLeft');
  await expect.poll(() => fokusDi(page)).toBe(pertama);
  await page.keyboard.press(' ');
  await expect(page.getByTestId(pertama!)).toHaveAttribute('aria-checked', 'true');
  // Enter on the button adds.
  await page.getByTestId('opsi-tambah').focus();
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('sheet-opsi')).toHaveCount(0);
  await expect.poll(async () => (await keranjang(page)).map((l) => l.kode)).toEqual(['BRG001', 'BRG003']);
  expect((await keranjang(page))[0]!.opsiKey).toBeTruthy();
});

test('a scan into the category list’s own search field is taken back out and run once the list is closed', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const roti = produk(katalog, 'BRG003');
  await bukaKasir(page, q, pemilik);
  await page.getByTestId('tombol-kategori').click();
  await expect(page.getByTestId('sheet-kategori')).toBeVisible();
  const kolom = page.getByPlaceholder('Cari kategori…');
  await expect(kolom).toBeFocused();
  // A scanner types into the field as a keyboard does, each key a moment after the last: dispatched in the page,
  // so a busy machine does not stretch the gaps past a person's pace.
  await page.evaluate((k) => {
    const el = document.activeElement as HTMLInputElement;
    const setel = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    for (const key of [...k, 'Enter']) {
      const ok = el.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
      if (ok && key !== 'Enter') {
        setel.call(el, el.value + key);
        el.dispatchEvent(new Event('input', { bubbles: true }));
      }
    }
  }, roti.barcode);
  // The list stays open with its search empty, and no category was picked by the scanner's Enter.
  await expect(kolom).toHaveValue('');
  await expect(page.getByTestId('sheet-kategori')).toBeVisible();
  expect(await keranjang(page)).toEqual([]);
  // A person's typing there is still a search, and Escape closes; then the held scan goes in.
  await page.keyboard.type('mak', { delay: 120 });
  await expect(kolom).toHaveValue('mak');
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('sheet-kategori')).toHaveCount(0);
  await expect(page.getByTestId('tombol-kategori')).toContainText('Semua Kategori');
  await expect.poll(async () => (await keranjang(page)).map((l) => [l.kode, l.qty])).toEqual([['BRG003', 1]]);
});

test('a scan leaves the grid as it was: the field coming back empty reads no products again', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const roti = produk(katalog, 'BRG003');
  // Every product read the page asks of the database worker: the grid's searches (a word, or the name order).
  await page.addInitScript(() => {
    const w = window as any;
    w.__bacaProduk = [];
    const kirim = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (this: Worker, m: any, ...r: any[]) {
      if (m?.op === 'cari' || (m?.op === 'sql' && /FROM products\s+(WHERE [^]*)?ORDER BY nama/.test(String(m.sql)))) w.__bacaProduk.push(m.op === 'cari' ? `cari ${m.w}` : 'urut');
      return kirim.call(this, m, ...r);
    } as typeof Worker.prototype.postMessage;
  });
  await bukaKasir(page, q, pemilik);
  // A catalogue pull reads the grid again by its own right, and the grid reads its first rows, then the rest:
  // the first sync after opening must be over and the grid's reads done before the scan.
  await tungguSyncAwal(page);
  await gridPenuh(page);
  let lalu = -1;
  await expect
    .poll(async () => {
      const n = await page.evaluate(() => (window as any).__bacaProduk.length as number);
      const diam = n === lalu;
      lalu = n;
      return diam;
    }, { intervals: [750], timeout: 20_000 })
    .toBe(true);
  const sebelum = await page.evaluate(() => (window as any).__bacaProduk.length);
  await page.keyboard.type(roti.barcode);
  await page.keyboard.press('Enter');
  await expect(toast(page)).toHaveText(`"${roti.nama}" masuk keranjang`);
  await expect(cari(page)).toHaveValue('');
  // Three times the search's wait after the field emptied: a search of the empty text would have gone out.
  await page.waitForTimeout(900);
  expect(await page.evaluate((n) => (window as any).__bacaProduk.slice(n), sebelum)).toEqual([]);
  await gridPenuh(page);

  // A word and back to the empty field: both are searched, the grid comes back whole.
  await cari(page).fill('roti');
  const baca = () => page.evaluate((n) => (window as any).__bacaProduk.slice(n) as string[], sebelum);
  await expect.poll(async () => (await baca()).includes('cari roti')).toBe(true);
  await cari(page).fill('');
  await expect.poll(async () => (await baca()).includes('urut')).toBe(true);
  expect((await baca()).every((x) => x === 'cari roti' || x === 'urut')).toBe(true);
  await gridPenuh(page);
});

test('the search field keeps its own text: the clear button comes with the first key, goes with the last, and takes the text and the filter away', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const roti = produk(katalog, 'BRG003');
  await bukaKasir(page, q, pemilik);
  const hapus = page.getByRole('button', { name: 'Hapus kata kunci pencarian' });
  await expect(hapus).toHaveCount(0);
  await page.keyboard.type(roti.nama[0]);
  await expect(hapus).toBeVisible();
  await page.keyboard.type(roti.nama.slice(1));
  await expect(cari(page)).toHaveValue(roti.nama);
  await expect.poll(() => page.locator('[data-testid^="produk-"]').count()).toBeLessThan(5);
  for (let i = 0; i < roti.nama.length; i++) await page.keyboard.press('Backspace');
  await expect(cari(page)).toHaveValue('');
  await expect(hapus).toHaveCount(0);
  await gridPenuh(page);

  await page.keyboard.type(roti.nama);
  await expect.poll(() => page.locator('[data-testid^="produk-"]').count()).toBeLessThan(5);
  await hapus.click();
  await expect(cari(page)).toHaveValue('');
  await expect(hapus).toHaveCount(0);
  await gridPenuh(page);
  // What the field shows is what an entry takes: typed after the clearing, the code goes in.
  await cari(page).focus();
  await page.keyboard.type(roti.barcode);
  await page.keyboard.press('Enter');
  await expect(toast(page)).toHaveText(`"${roti.nama}" masuk keranjang`);
  await expect(cari(page)).toHaveValue('');
  await expect(hapus).toHaveCount(0);
});

test('the quantity field shows a repeated scan’s quantity at once, and leaves the cashier’s typing alone while it has the focus', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const roti = produk(katalog, 'BRG003');
  await bukaKasir(page, q, pemilik);
  const kolom = page.getByTestId('qty-BRG003');
  for (const n of ['1', '2', '3']) {
    await page.keyboard.type(roti.barcode);
    await page.keyboard.press('Enter');
    await expect(kolom).toHaveValue(n);
  }
  await kolom.fill('7');
  // The cart changes while the cashier types: the field keeps what was typed until it is left.
  await page.evaluate(() => {
    const s = (window as any).__kovraAkar.useCartStore.getState();
    s.updateQty(s.items[0], 2);
  });
  await expect.poll(() => qty(page, 'BRG003')).toBe(2);
  await expect(kolom).toHaveValue('7');
  await kolom.press('Tab');
  await expect.poll(() => qty(page, 'BRG003')).toBe(7);
  await expect(kolom).toHaveValue('7');
  // Out of focus again, the next scan's quantity shows.
  await cari(page).focus();
  await page.keyboard.type(roti.barcode);
  await page.keyboard.press('Enter');
  await expect(kolom).toHaveValue('8');
});

test('a new search redraws every tile the grid keeps drawn, the rows below the view too, in the answer’s order', async ({ page, demo }) => {
  const { q, pemilik } = demo;
  await bukaKasir(page, q, pemilik);
  // The drawn tiles in reading order (the list places its recycled rows by position, not in document order).
  const ubin = () =>
    page.evaluate(() =>
      [...document.querySelectorAll('[data-testid^="produk-"]')]
        .map((e) => ({ kode: e.getAttribute('data-testid')!.slice('produk-'.length), r: e.getBoundingClientRect() }))
        .sort((a, b) => a.r.top - b.r.top || a.r.left - b.r.left)
        .map((x) => ({ kode: x.kode, bawah: x.r.top >= innerHeight })),
    );
  for (const kata of ['Plastik', 'Jaya', 'Baterai']) {
    const harapan: string[] = await page.evaluate(
      async (k) => ((await (window as any).__kovraAkar.db.searchProducts(k, 'all', 1500, 0)) as { kode: string }[]).map((p) => p.kode),
      kata,
    );
    expect(harapan.length, kata).toBeGreaterThan(16);
    await cari(page).fill(kata);
    await expect
      .poll(async () => {
        const u = await ubin();
        // Rows past the bottom of the window are drawn too, and they hold this answer as well.
        return u.some((x) => x.bawah) && u.every((x, i) => x.kode === harapan[i]);
      }, { timeout: 10_000, message: kata })
      .toBe(true);
  }
});

test('a tile handed from product to product by new answers shows its own product’s initials, cart badge, name, price and stock', async ({ page, demo }) => {
  const { q, pemilik } = demo;
  await bukaKasir(page, q, pemilik);
  const rupiah = (n: number) => `Rp\u00a0${String(Math.trunc(n)).replace(/\B(?=(\d{3})+(?!\d))/g, '.')}`;
  const inisial = (nama: string) => {
    const k = nama.trim().split(/\s+/);
    return (k.length >= 2 ? [...k[0]][0] + [...k[1]][0] : [...k[0]].slice(0, 2).join('')).toUpperCase();
  };
  // Every drawn tile as the cashier sees it against its product: the tiles that do not show what they should
  // (the stock and the cart's quantity as the tile's own label words them).
  const periksa = async (kata: string) => {
    const baris: Record<string, { nama: string; kode: string; hargajual: number }> = Object.fromEntries(
      (await page.evaluate(async (k) => (await (window as any).__kovraAkar.db.searchProducts(k, 'all', 1500, 0)) as any[], kata)).map((p) => [p.kode, p]),
    );
    await expect(page.getByTestId(`produk-${Object.keys(baris)[0]}`)).toBeAttached({ timeout: 10_000 });
    const salah = async () => {
      const ubin = await page.evaluate(() =>
        [...document.querySelectorAll('[data-testid^="produk-"]')].map((e) => ({ kode: e.getAttribute('data-testid')!.slice('produk-'.length), label: e.getAttribute('aria-label')!, teks: e.textContent })),
      );
      if (ubin.length <= 8) return [`${ubin.length} tiles`];
      return ubin.flatMap(({ kode, label, teks }) => {
        const p = baris[kode];
        if (!p) return [`${kode}: not in the answer`];
        const m = /^(.*), (?:stok (.+?)|habis)(?:, (.+) di keranjang)?$/.exec(label);
        const nama = p.nama || p.kode;
        if (!m || m[1] !== nama) return [`${kode}: label ${label}`];
        const mau = `${inisial(nama)}${m[3] ?? ''}${nama}Harga${rupiah(Number(p.hargajual))}Stok${m[2] ?? 'Habis'}`;
        return teks === mau ? [] : [`${kode}: ${teks} ≠ ${mau}`];
      });
    };
    // The rows below the view take the answer once its first frame is painted.
    await expect.poll(salah, { timeout: 10_000, message: kata }).toEqual([]);
    return Object.keys(baris);
  };
  for (const [i, kata] of ['Plastik', 'Jaya', 'Baterai', 'Plastik'].entries()) {
    await cari(page).fill(kata);
    const kode = await periksa(kata);
    if (i === 0) {
      // One of this answer's products goes into the cart: its tile shows the badge and one less in stock.
      await page.getByTestId(`produk-${kode[1]}`).click();
      await expect(page.getByTestId(`lencana-${kode[1]}`)).toHaveText('1');
      await periksa(kata);
    }
  }
  // Only the product in the cart wears a badge, whatever tiles the answers passed through.
  await expect(page.locator('[data-testid^="lencana-"]')).toHaveCount(1);
});

test('a search with no result keeps the grid’s tiles under the empty state, unreachable, and the next answer fills those very tiles', async ({ page, demo }) => {
  const { q, pemilik } = demo;
  await bukaKasir(page, q, pemilik);
  const pertama = (k: string) =>
    page.evaluate(async (k) => ((await (window as any).__kovraAkar.db.searchProducts(k, 'all', 1500, 0)) as { kode: string }[])[0]?.kode ?? null, k);
  const ubin = page.locator('[data-testid^="produk-"]');
  // The tiles the screen map offers a voice command (every registered one, whatever screen it is on).
  const diPeta = () => page.evaluate(() => (window as any).__kovraAkar.petaLayar.bacaSemua().filter((e: any) => e.peran === 'produk').length as number);
  const kataAda = ['Plastik', 'Jaya'];
  expect(await pertama(kataAda[0])).not.toBeNull();
  await cari(page).fill(kataAda[0]);
  await expect(ubin.first()).toHaveAttribute('data-testid', `produk-${await pertama(kataAda[0])}`, { timeout: 10_000 });
  await page.evaluate(() => ((window as any).__ubinLama = new Set(document.querySelectorAll('[data-testid^="produk-"]'))));
  const drawn = await ubin.count();
  expect(drawn).toBeGreaterThan(4);
  await expect.poll(diPeta).toBe(drawn);

  expect(await pertama('zzqx tiada')).toBeNull();
  await cari(page).fill('zzqx tiada');
  await expect(page.getByText('Produk tidak ditemukan')).toBeVisible({ timeout: 10_000 });
  // Nothing of the kept tiles is found, pressed, read out or reached: no test ids, no buttons, no map entries,
  // out of the tab order; the empty state's own button works.
  await expect(ubin).toHaveCount(0);
  await expect(page.locator('[data-testid^="lencana-"]')).toHaveCount(0);
  await expect(page.getByRole('button', { name: /, stok |, habis/ })).toHaveCount(0);
  await expect.poll(diPeta).toBe(0);
  expect(await page.evaluate(() => [...(window as any).__ubinLama].every((e: HTMLElement) => e.isConnected && e.tabIndex < 0 && !!e.closest('[aria-hidden="true"]')))).toBe(true);
  // Nor pointed at: what lies at the middle of each kept tile in the window's view is none of the grid's tiles.
  const tunjuk = await page.evaluate(() => {
    const lama = [...(window as any).__ubinLama] as HTMLElement[];
    const tampak = lama.filter((e) => {
      const r = e.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      return r.width > 0 && x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
    });
    const kena = tampak.filter((e) => {
      const r = e.getBoundingClientRect();
      const atas = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return !!atas && lama.some((u) => u.contains(atas));
    });
    return { tampak: tampak.length, kena: kena.length };
  });
  expect(tunjuk.tampak).toBeGreaterThan(4);
  expect(tunjuk.kena).toBe(0);
  await page.getByRole('button', { name: 'Hapus pencarian' }).click();
  await expect(cari(page)).toHaveValue('');
  await gridPenuh(page);
  await expect.poll(diPeta).toBeGreaterThan(4);

  // Empty again, then an answer: drawn in the tiles kept, in its order, reachable again.
  await cari(page).fill('zzqx tiada');
  await expect(ubin).toHaveCount(0, { timeout: 10_000 });
  await page.evaluate(() => ((window as any).__ubinLama = new Set([...(window as any).__ubinLama].filter((e: Element) => e.isConnected))));
  // From the empty state straight to the answer: at no change of the page in between is the loading skeleton
  // shown, nor the grid left with neither the empty state nor a tile.
  await page.evaluate(() => {
    const jejak: string[] = ((window as any).__antara = []);
    const lihat = () => {
      if (document.querySelector('[role="progressbar"][aria-label="Memuat"]')) jejak.push('kerangka');
      const kosong = document.body.textContent?.includes('Produk tidak ditemukan');
      if (!kosong && !document.querySelector('[data-testid^="produk-"]')) jejak.push('hampa');
    };
    new MutationObserver(lihat).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  });
  await cari(page).fill(kataAda[1]);
  await expect(ubin.first()).toHaveAttribute('data-testid', `produk-${await pertama(kataAda[1])}`, { timeout: 10_000 });
  expect(await page.evaluate(() => [...new Set((window as any).__antara as string[])])).toEqual([]);
  expect(await page.evaluate(() => [...document.querySelectorAll('[data-testid^="produk-"]')].every((e) => (window as any).__ubinLama.has(e)))).toBe(true);
  await expect(page.getByText('Produk tidak ditemukan')).toHaveCount(0);
  await expect.poll(diPeta).toBe(await ubin.count());
  expect(await page.evaluate(() => [...document.querySelectorAll('[data-testid^="produk-"]')].every((e) => ((e as HTMLElement).tabIndex >= 0 || e.getAttribute('aria-disabled') === 'true') && !e.closest('[aria-hidden="true"]')))).toBe(true);
});

test('the cart panel shows its editor with the first line and hides it again when the cart empties, its choices starting afresh', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const roti = produk(katalog, 'BRG003');
  await bukaKasir(page, q, pemilik);
  const panel = page.getByTestId('panel-keranjang');
  const rupiah = panel.getByRole('radio', { name: 'Diskon dalam rupiah' });
  for (let putaran = 0; putaran < 2; putaran++) {
    // Empty: the hint only; the editor, its summary and the pay button are not shown (nor reachable).
    await expect(panel.getByText('Keranjang kosong')).toBeVisible();
    await expect(page.getByTestId('lanjut-bayar')).toBeHidden();
    await expect(page.getByTestId('cart-pane')).toBeHidden();

    await cari(page).focus();
    await page.keyboard.type(roti.barcode);
    await page.keyboard.press('Enter');
    await expect(panel.getByTestId(`baris-${roti.kode}`)).toBeVisible();
    await expect(page.getByTestId('lanjut-bayar')).toBeVisible();
    await expect(panel.getByText('Keranjang kosong')).toHaveCount(0);
    await expect(page.getByTestId('cart-total')).toHaveText(/15\.000/);
    // The discount's unit as a new cart has it, whatever the last cart chose.
    await expect(rupiah).toHaveAttribute('aria-checked', 'false');
    await rupiah.click();
    await expect(rupiah).toHaveAttribute('aria-checked', 'true');

    await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().clearCart());
  }
  await expect(panel.getByText('Keranjang kosong')).toBeVisible();
  await expect(page.getByTestId('lanjut-bayar')).toBeHidden();
});

test('a scan renders its own line only: a new line leaves the other lines and the pay button alone, a repeat renders the quantity and amount, not the name or price', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const [a, b] = katalog.filter((p) => p.kode > 'BRG010' && p.skalaQty === 1 && (!p.units || p.units.length === 0) && p.sisa >= 5 && p.barcode).slice(0, 2);
  await bukaKasir(page, q, pemilik);
  const pindai = async (p: any) => {
    await page.keyboard.type(p.barcode);
    await page.keyboard.press('Enter');
  };
  await pindai(a);
  await expect(page.getByTestId(`qty-${a.kode}`)).toHaveValue('1');
  // The toast, the tile and the search that the scan starts have settled before the counting starts.
  await page.waitForTimeout(600);

  await page.evaluate(() => ((window as any).__kovraRender = {}));
  await pindai(b);
  await expect(page.getByTestId(`qty-${b.kode}`)).toHaveValue('1');
  await page.waitForTimeout(400);
  const baru = await page.evaluate(() => (window as any).__kovraRender);
  expect(baru[`keranjang-baris:${b.kode}`]).toBeGreaterThanOrEqual(1);
  expect(baru[`keranjang-baris:${a.kode}`] ?? 0).toBe(0);
  expect(baru['keranjang-ringkasan']).toBeGreaterThanOrEqual(1);
  expect(baru['keranjang-aksi'] ?? 0).toBe(0);

  await page.evaluate(() => ((window as any).__kovraRender = {}));
  await pindai(b);
  await expect(page.getByTestId(`qty-${b.kode}`)).toHaveValue('2');
  await page.waitForTimeout(400);
  const ulang = await page.evaluate(() => (window as any).__kovraRender);
  expect(ulang[`keranjang-baris:${b.kode}`]).toBeGreaterThanOrEqual(1);
  expect(ulang[`keranjang-kepala:${b.kode}`] ?? 0).toBe(0);
  expect(ulang[`keranjang-harga:${b.kode}`] ?? 0).toBe(0);
  expect(ulang[`keranjang-baris:${a.kode}`] ?? 0).toBe(0);
  expect(ulang['keranjang-aksi'] ?? 0).toBe(0);
  const harga = (await keranjang(page)).find((l) => l.kode === b.kode)!.harga;
  await expect(page.getByTestId(`jumlah-${b.kode}`)).toContainText((2 * harga).toLocaleString('id-ID'));
  await page.evaluate(() => ((window as any).__kovraRender = undefined));

  // The line's buttons act on the quantity it has now, however many renders its parts skipped.
  const panel = page.getByTestId('panel-keranjang');
  await panel.getByRole('button', { name: `Tambah ${b.nama}`, exact: true }).click();
  await expect.poll(() => qty(page, b.kode)).toBe(3);
  await panel.getByRole('button', { name: `Kurangi ${b.nama}`, exact: true }).click();
  await panel.getByRole('button', { name: `Kurangi ${b.nama}`, exact: true }).click();
  await expect.poll(() => qty(page, b.kode)).toBe(1);
  await expect(page.getByTestId(`qty-${b.kode}`)).toHaveValue('1');
  await page.getByTestId(`harga-${b.kode}`).fill('7000');
  await expect.poll(async () => (await keranjang(page)).find((l) => l.kode === b.kode)?.harga).toBe(7000);
  await panel.getByRole('button', { name: `Hapus ${b.nama} dari keranjang`, exact: true }).click();
  await expect(panel.getByTestId(`baris-${b.kode}`)).toHaveCount(0);
  expect((await keranjang(page)).map((l) => l.kode)).toEqual([a.kode]);
});

test('the cart panel’s controls join the screen map with its first line and leave it as the cart empties', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const roti = produk(katalog, 'BRG003');
  await bukaKasir(page, q, pemilik);
  const bayarDiPeta = () =>
    page.evaluate(() => (window as any).__kovraAkar.petaLayar.bacaSemua().filter((e: any) => e.label === 'Lanjut ke Pembayaran').length as number);
  for (let putaran = 0; putaran < 2; putaran++) {
    // Built ahead and hidden: not offered to a voice command.
    await page.waitForTimeout(300);
    expect(await bayarDiPeta()).toBe(0);
    await cari(page).focus();
    await page.keyboard.type(roti.barcode);
    await page.keyboard.press('Enter');
    await expect(page.getByTestId('lanjut-bayar')).toBeVisible();
    await expect.poll(bayarDiPeta).toBe(1);
    await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().clearCart());
    await expect.poll(bayarDiPeta).toBe(0);
  }
});

test('the grid reads a page past its first screenful in slices, one after another, stops while another screen is shown, and still loads the next page at the end', async ({ page, demo }) => {
  test.setTimeout(180_000);
  const { q } = demo;
  const tag = `iris-${process.pid}-${Date.now()}`;
  await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Kasir Irisan' }],
    stores: [{ name: 'Toko Irisan', slug: tag, owner: `${tag}@uji.id`, generateProducts: 1_700 }],
  });
  const sesi = await masukApi(q, `${tag}@uji.id`, 'sandi-uji-123');
  // The grid's reads in name order as the worker is sent them: [limit, offset], when sent, when answered. The
  // read at the offset `window.__tahan` names is held back until `window.__lepas()` sends it.
  await page.addInitScript(() => {
    const w = window as any;
    w.__baca = [];
    w.__tahan = -1;
    const kirim = Worker.prototype.postMessage;
    const didengar = new WeakSet<Worker>();
    Worker.prototype.postMessage = function (this: Worker, m: any, ...rest: any[]) {
      if (!didengar.has(this)) {
        didengar.add(this);
        this.addEventListener('message', (e: MessageEvent) => {
          const b = w.__baca.find((x: any) => x.id === e.data?.id && x.jawab === undefined);
          // The event's own time: the page's listener runs first, and the next slice may be sent before this one.
          if (b) b.jawab = e.timeStamp;
        });
      }
      if (m?.op !== 'sql' || !/FROM products\s+(WHERE [^]*)?ORDER BY nama/.test(String(m.sql))) return kirim.call(this, m, ...rest);
      const [limit, offset] = (m.params ?? []).slice(-2);
      const pergi = () => {
        w.__baca.push({ id: m.id, limit, offset, kirim: performance.now() });
        kirim.call(this, m, ...rest);
      };
      if (offset === w.__tahan) w.__lepas = pergi;
      else pergi();
    } as typeof Worker.prototype.postMessage;
  });
  await bukaKasir(page, q, sesi, 1_700);
  await tungguSyncAwal(page);
  type Baca = { limit: number; offset: number; kirim: number; jawab?: number };
  const baca = () => page.evaluate(() => (window as any).__baca as Baca[]);
  const diam = async () => {
    let lalu = -1;
    await expect
      .poll(async () => {
        const b = await baca();
        const tenang = b.length === lalu && b.every((x) => x.jawab !== undefined);
        lalu = b.length;
        return tenang;
      }, { intervals: [750], timeout: 30_000 })
      .toBe(true);
  };
  await diam();
  // The last search from the top: its first screenful, then the rest of the 1,500-row page in slices.
  const dariAtas = (b: Baca[]) => b.slice(b.map((x) => x.offset).lastIndexOf(0));
  let b = dariAtas(await baca());
  // The first read holds the rows the grid draws at the top of an answer (those in view and the list's reach
  // below them) and at most a row or two more, whole rows.
  const { digambar, kolom } = await page.evaluate(() => {
    const t = [...document.querySelectorAll('[data-testid^="produk-"]')];
    const atas = t[0]!.getBoundingClientRect().top;
    return { digambar: t.length, kolom: t.filter((e) => Math.abs(e.getBoundingClientRect().top - atas) < 1).length };
  });
  const n = b[0]!.limit;
  expect(kolom).toBeGreaterThan(1);
  expect(n % kolom).toBe(0);
  expect(n).toBeGreaterThanOrEqual(digambar);
  expect(n).toBeLessThanOrEqual(digambar + 2 * kolom);
  const HALAMAN = [[n, 0]];
  for (let dari = n; dari < 1_500; dari += 250) HALAMAN.push([Math.min(250, 1_500 - dari), dari]);
  expect(b.map((x) => [x.limit, x.offset])).toEqual(HALAMAN);
  // Each slice goes once the one before has answered: a write sent meanwhile waits for one slice.
  for (let i = 1; i < b.length; i++) expect(b[i]!.kirim).toBeGreaterThanOrEqual(b[i - 1]!.jawab!);

  // Another screen opened while a slice is on its way: the grid reads no further while it is hidden.
  const tahan = HALAMAN[3]![1]!;
  await page.evaluate((t) => ((window as any).__tahan = t), tahan);
  const pergiKe = (rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);
  await pergiKe('/(app)/history');
  await expect(page.getByTestId('layar-kasir')).toBeHidden();
  await pergiKe('/(app)/kasir');
  await expect.poll(() => page.evaluate(() => typeof (window as any).__lepas)).toBe('function');
  const sebelum = (await baca()).length;
  await pergiKe('/(app)/history');
  await expect(page.getByTestId('layar-kasir')).toBeHidden();
  await page.evaluate(() => {
    const w = window as any;
    w.__tahan = -1;
    w.__lepas();
  });
  await page.waitForTimeout(1_500);
  expect((await baca()).slice(sebelum).map((x) => [x.limit, x.offset])).toEqual([[250, tahan]]);
  // Shown again, it searches from the top and reads the whole page.
  await pergiKe('/(app)/kasir');
  await diam();
  b = dariAtas(await baca());
  expect(b.map((x) => [x.limit, x.offset])).toEqual(HALAMAN);

  // The end of the list still asks for the next page.
  const sebelumAkhir = (await baca()).length;
  const keNextPage = async () => (await baca()).slice(sebelumAkhir).some((x) => x.offset === 1_500);
  for (let i = 0; i < 80 && !(await keNextPage()); i++) {
    await page.evaluate(() => {
      let e: Element | null = document.querySelector('[data-testid^="produk-"]');
      while (e && !(e.scrollHeight > e.clientHeight + 10 && /auto|scroll/.test(getComputedStyle(e).overflowY))) e = e.parentElement;
      if (e) e.scrollTop = e.scrollHeight;
    });
    await page.waitForTimeout(250);
  }
  expect((await baca()).slice(sebelumAkhir).map((x) => [x.limit, x.offset])).toContainEqual([1_500, 1_500]);
});
