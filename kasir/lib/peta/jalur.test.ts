import { describe, expect, it } from 'vitest';
import { SCREEN_REGISTRY } from '@/lib/akses/registri';
import { entriRegistriUntuk, hrefCloudMenu, hrefCloudUntuk, JALUR_TETAP, kunciVarian, LAYAR_INDUK, LAYAR_TANPA_PADANAN, layarUntukHref, namaLayar, routeIdUntuk, TIMPA_MENU } from './jalur';
import { KATALOG_ASISTEN, MAKS_CHIP, MODUL_SLUG } from './katalog';

describe('route names and registry entries', () => {
  it.each<[string, string]>([
    ['/(app)', 'index'],
    ['/(app)/', 'index'],
    ['/', 'index'],
    ['', 'index'],
    ['/(app)/kasir', 'kasir'],
    ['/(app)/product-refs?jenis=merek', 'product-refs'],
    ['/(app)/meja-bill/12/', 'meja-bill'],
    ['stock-admin', 'stock-admin'],
  ])('namaLayar(%s)', (p, want) => {
    expect(namaLayar(p)).toBe(want);
  });
  it.each<[string, Record<string, string | string[]>, string | null]>([
    ['/(app)/product-refs', { jenis: 'merek' }, 'product-merek'],
    ['/(app)/product-refs', { jenis: ['kategori', 'merek'] }, 'product-kategori'],
    ['/(app)/product-refs', {}, null],
    ['/(app)/stock-admin', { view: 'low' }, 'stock-low'],
    ['/(app)/stock-admin', {}, 'stock'],
    ['/(app)/stock-admin', { view: 'lain' }, 'stock'],
    ['/(app)/invoice-form', { mode: 'muat' }, 'muat-stok-salesman'],
    ['/(app)/invoice-form', {}, 'invoice-create'],
    ['/(app)/kasir', {}, 'kasir'],
    ['/(app)/cart', {}, null],
  ])('entriRegistriUntuk(%s, %j)', (p, q, want) => {
    expect(entriRegistriUntuk(p, q)?.key ?? null).toBe(want);
  });
  it('variant keys', () => {
    expect(kunciVarian('/(app)/report-view', { kind: 'pos' })).toEqual(['kind']);
    expect(kunciVarian('/(app)/kasir')).toEqual([]);
  });
});

describe('web paths and screen ids', () => {
  it.each<[string, Record<string, string>, string]>([
    ['/(app)/kasir', {}, 'store/pos/new'],
    ['/(app)/attendance', {}, 'mobile/attendance'],
    ['/(app)', {}, 'store'],
    ['/(app)/cart', {}, 'store/pos/new'],
    ['/(app)/settings-backup', {}, 'store/settings/backup'],
    ['/(app)/product-refs', { jenis: 'merek' }, 'store/products/brands'],
    ['/(app)/report-view', { kind: 'mutasi' }, 'store/stock/mutation'],
    ['/(app)/notifications', {}, 'mobile/notifications'],
    ['/(app)/module', { m: 'products' }, 'store/products'],
    ['/(app)/module', {}, 'mobile/module'],
    ['/(app)/aneh (1)', {}, 'mobile/aneh--1-'],
  ])('routeIdUntuk(%s, %j) = %s', (p, q, want) => {
    expect(routeIdUntuk(p, q)).toBe(want);
  });
  it('an id is at most 120 characters', () => {
    expect(routeIdUntuk(`/(app)/${'x'.repeat(200)}`)).toHaveLength(120);
  });
  it('mended: the delivery note of an invoice maps to the catalogue\'s delivery page', () => {
    expect(LAYAR_INDUK['invoice-surat']).toBe('surat_jalan');
    expect(hrefCloudUntuk('/(app)/invoice-surat')).toBe('/store/stock/delivery');
    expect(routeIdUntuk('/(app)/invoice-surat')).toBe('store/stock/delivery');
  });
  it('mended: the stock module screen reads the catalogue\'s inventory section', () => {
    expect(hrefCloudUntuk('/(app)/module', { m: 'stock' })).toBe('/store/stock');
    expect(routeIdUntuk('/(app)/module', { m: 'stock' })).toBe('store/stock');
  });
  it('overrides and unknown keys', () => {
    expect(hrefCloudMenu('stock.mutasi')).toBe('/store/stock/mutation');
    expect(hrefCloudMenu('products.categories')).toBe('/store/products/categories');
    expect(hrefCloudMenu('tidak.ada')).toBeNull();
    expect(hrefCloudMenu(undefined)).toBeNull();
  });
  it('every parent key, override key and registry submenu is known to the catalogue', () => {
    const kunci = new Set(KATALOG_ASISTEN.map((k) => k.key));
    for (const [nama, k] of Object.entries(LAYAR_INDUK)) expect(hrefCloudMenu(k), nama).not.toBeNull();
    for (const t of Object.values(TIMPA_MENU)) if (t.key) expect(kunci.has(t.key)).toBe(true);
    for (const e of SCREEN_REGISTRY) if (e.cloudMenu) expect(hrefCloudMenu(e.cloudMenu), e.key).not.toBeNull();
    for (const m of Object.values(MODUL_SLUG)) if (m !== 'announcements') expect(kunci.has(m), m).toBe(true);
    for (const h of Object.values(JALUR_TETAP)) expect(h.startsWith('/store/')).toBe(true);
    expect(LAYAR_TANPA_PADANAN).toContain('notifications');
  });
});

describe('layarUntukHref', () => {
  it.each<[string, string | null]>([
    ['/store/reports/pos', 'report-pos'],
    ['/store/reports/pos?from=2026-01-01#x', 'report-pos'],
    ['/store/reports/pos/', 'report-pos'],
    ['/store/products', 'products'],
    ['/store/products/categories', 'product-kategori'],
    ['/store/products/barcode', 'products'],
    ['/store/stock', 'stock'],
    ['/store/stock/delivery', 'stock-surat-jalan'],
    ['/store/settings/backup', 'settings-backup'],
    ['/store/settings/devices/cash-drawer', 'settings-laci'],
    ['/store', null],
    ['/toko/products', null],
    ['/storefront', null],
    ['https://contoh.id/store/products', null],
  ])('%s', (h, want) => {
    expect(layarUntukHref(h)?.key ?? null).toBe(want);
  });
  it('a fixed path answers its route', () => {
    expect(layarUntukHref('/store/settings/payment')).toEqual({ key: 'settings-payment', route: '/(app)/settings-payment', label: 'settings-payment' });
  });
});

describe('the page catalogue', () => {
  it('67 entries; heads without texts, pages with a summary and one or two questions', () => {
    expect(KATALOG_ASISTEN).toHaveLength(67);
    expect(new Set(KATALOG_ASISTEN.map((k) => k.key)).size).toBe(67);
    for (const k of KATALOG_ASISTEN) {
      expect(k.href.startsWith('/store'), k.key).toBe(true);
      if (!k.anak) {
        expect(k.ringkas, k.key).toBe('');
        expect(k.contoh, k.key).toEqual([]);
        continue;
      }
      expect(k.ringkas.length, k.key).toBeGreaterThan(10);
      expect(k.ringkas.length, k.key).toBeLessThanOrEqual(140);
      expect(k.contoh.length, k.key).toBeGreaterThanOrEqual(1);
      expect(k.contoh.length, k.key).toBeLessThanOrEqual(2);
    }
    expect(KATALOG_ASISTEN.find((k) => k.key === 'pos.new')).toMatchObject({ label: 'Point Of Sales', ringkas: 'Layar kasir untuk melayani penjualan.', contoh: ['Cara memberi diskon per item', 'Cara menahan transaksi sementara'] });
    expect(KATALOG_ASISTEN.filter((k) => !k.anak)).toHaveLength(12);
    expect(MAKS_CHIP).toBe(5);
  });
});
