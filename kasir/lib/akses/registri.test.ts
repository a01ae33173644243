import { describe, expect, it } from 'vitest';
import { canDoAdminAction, canDoPosAction, modeTersedia, type MenuAccess } from './cek';
import { layarPerKelompok, layarPerModul, layarSeModul, layarTerlihat, modulDari, SCREEN_REGISTRY } from './registri';

const kosong: MenuAccess = { levels: null, submenus: null, actions: null };
const semuaNol: MenuAccess = {
  levels: { POS: 0, PRODUCTS: 0, INVENTORY: 0, EXPENSES: 0, CUSTOMERS: 0, PURCHASES: 0, REPORTS: 0, SALES: 0, TOOLS: 0, USER_MANAGEMENT: 0 },
  submenus: {},
  actions: {},
};
const pemilik: MenuAccess = {
  levels: Object.fromEntries(['POS', 'PRODUCTS', 'INVENTORY', 'EXPENSES', 'CUSTOMERS', 'PURCHASES', 'REPORTS', 'SALES', 'TOOLS', 'USER_MANAGEMENT', 'SETTINGS'].map((k) => [k, 5])),
  submenus: {},
  actions: { 'products.list:create': true, 'products.list:edit': true, 'reports.profit_loss:view': true, 'sales.load:submit': true },
  storeRole: 'OWNER',
};
const kunci = (c: MenuAccess) => layarTerlihat(c).map((x) => x.key);

describe('screen registry', () => {
  it('holds 60 entries with unique keys, each module-less entry being one of the three personal or tool screens', () => {
    expect(SCREEN_REGISTRY).toHaveLength(60);
    expect(new Set(SCREEN_REGISTRY.map((x) => x.key)).size).toBe(60);
    expect(SCREEN_REGISTRY.filter((x) => modulDari(x) === null).map((x) => x.key)).toEqual(['attendance', 'talent-orders', 'printer']);
    expect(modulDari(SCREEN_REGISTRY.find((x) => x.key === 'stock-mutasi')!)).toBe('stock');
    expect(modulDari(SCREEN_REGISTRY.find((x) => x.key === 'komisi')!)).toBe('sales');
  });

  it.each([
    ['all levels 0', semuaNol, ['history', 'attendance', 'talent-orders', 'printer']],
    ['rights unknown', kosong, ['kasir', 'layanan', 'kas', 'history', 'attendance', 'talent-orders', 'printer']],
  ])('%s sees only the screens that need no level', (_n, c, harap) => {
    expect(kunci(c)).toEqual(harap);
  });

  it('a switched-off submenu hides its entry even for the owner', () => {
    const c = { ...pemilik, submenus: { 'pos.new': false } };
    expect(kunci(c)).not.toContain('kasir');
    expect(kunci(pemilik)).toContain('kasir');
  });

  it('the table mode decides between the table screen and the table report', () => {
    const laporan: MenuAccess = { levels: { REPORTS: 1, POS: 1 }, submenus: {}, actions: {} };
    expect(kunci({ ...laporan, layananMejaMode: 'COUNTER' })).toEqual(expect.arrayContaining(['report-meja']));
    expect(kunci({ ...laporan, layananMejaMode: 'COUNTER' })).not.toContain('meja');
    expect(kunci({ ...laporan, layananMejaMode: 'MEJA' })).toEqual(expect.arrayContaining(['meja', 'report-meja']));
    expect(kunci({ ...laporan, layananMejaMode: 'OFF' })).not.toContain('report-meja');
  });

  it('store analysis and ABC need the owner role as well as a tools level', () => {
    const admin: MenuAccess = { levels: { TOOLS: 5 }, submenus: {}, actions: {}, storeRole: 'ADMIN' };
    expect(kunci(admin)).toEqual(expect.arrayContaining(['tasks', 'shopping']));
    expect(kunci(admin)).not.toContain('store-analysis');
    expect(kunci({ ...admin, storeRole: 'OWNER' })).toEqual(expect.arrayContaining(['store-analysis', 'abc']));
    expect(kunci({ ...admin, storeRole: 'OWNER', levels: { TOOLS: 0 } })).not.toContain('abc');
  });

  it('the CS inbox needs the active flag and, for a non-owner, the customers level and the open action', () => {
    const staf: MenuAccess = { levels: { CUSTOMERS: 1 }, submenus: {}, actions: { 'customers.cs_inbox:open': true } };
    expect(kunci({ ...staf, csAktif: true })).toContain('cs-inbox');
    expect(kunci(staf)).not.toContain('cs-inbox');
    expect(kunci({ ...staf, csAktif: true, actions: {} })).not.toContain('cs-inbox');
    expect(kunci({ ...pemilik, csAktif: true })).toContain('cs-inbox');
  });

  it('action gates deny by default, POS actions allow by default', () => {
    expect(canDoPosAction({ ...kosong, actions: {} }, 'pos.new:void')).toBe(true);
    expect(canDoPosAction({ ...kosong, actions: { 'pos.new:void': false } }, 'pos.new:void')).toBe(false);
    expect(canDoPosAction({ ...kosong, actions: { 'pos.new:void': 'no' as never } }, 'pos.new:void')).toBe(true);
    expect(canDoAdminAction({ ...kosong, actions: {} }, 'products.list:create')).toBe(false);
    const barang: MenuAccess = { levels: { PRODUCTS: 3 }, submenus: {}, actions: {} };
    expect(kunci(barang)).not.toContain('product-impor');
    expect(kunci({ ...barang, actions: { 'products.list:create': true } })).toEqual(expect.arrayContaining(['product-impor', 'variasi']));
  });

  it('home modules drop the entries without a home tile; the rail keeps them; some are on neither', () => {
    const rail = layarPerModul(pemilik).flatMap((m) => m.layar.map((x) => x.key));
    const beranda = layarPerModul(pemilik, { untukBeranda: true }).flatMap((m) => m.layar.map((x) => x.key));
    for (const k of ['stock-in', 'stock-out', 'preset-barang', 'stock-mutasi', 'invoice-create']) {
      expect(rail).toContain(k);
      expect(beranda).not.toContain(k);
    }
    for (const k of ['customer-loyalty', 'users-admin', 'printer', 'attendance']) {
      expect(rail).not.toContain(k);
      expect(beranda).not.toContain(k);
    }
    expect(layarPerModul(pemilik).map((m) => m.modul.key)).toEqual(['products', 'pos', 'purchases', 'sales', 'customers', 'expenses', 'tools', 'stock', 'reports']);
  });

  it('groups keep their fixed order and drop empty ones; same-module lists leave out the entry itself', () => {
    expect(layarPerKelompok(semuaNol).map((g) => g.group)).toEqual(['operasional', 'personal', 'alat']);
    expect(layarSeModul('stock-in', pemilik).map((x) => x.key)).toEqual(
      ['stock', 'stock-low', 'stock-out', 'stock-adjustment', 'stock-mutasi', 'stock-valuasi', 'stock-surat-jalan', 'stock-retur', 'stock-expiring'],
    );
    expect(layarSeModul('printer', pemilik)).toEqual([]);
    expect(layarSeModul('tidak-ada', pemilik)).toEqual([]);
  });
});

describe('modeTersedia', () => {
  const cap = (o: Partial<{ isSalesman: boolean; availableModes: ('KASIR' | 'SALES')[] }> = {}) => ({
    mode: 'KASIR' as const,
    availableModes: o.availableModes ?? ['KASIR', 'SALES'],
    salesDimatikan: false,
    isSalesman: o.isSalesman ?? false,
  });
  it.each([
    ['a salesman keeps SALES even at level 0', { ...semuaNol }, cap({ isSalesman: true }), ['KASIR', 'SALES']],
    ['no SALES level drops SALES', { ...semuaNol, levels: { SALES: 0, PRODUCTS: 1 } }, cap(), ['KASIR']],
    ['no PRODUCTS level drops SALES', { ...semuaNol, levels: { SALES: 1, PRODUCTS: 0 } }, cap(), ['KASIR']],
    ['sales_force switched off drops SALES', { levels: { SALES: 1, PRODUCTS: 1 }, submenus: { sales_force: false }, actions: {} }, cap(), ['KASIR']],
    ['both levels keep SALES', { levels: { SALES: 1, PRODUCTS: 1 }, submenus: {}, actions: {} }, cap(), ['KASIR', 'SALES']],
    ['unknown rights keep the list', kosong, cap(), ['KASIR', 'SALES']],
    ['no capabilities: nothing', kosong, null, []],
  ])('%s', (_n, c, k, harap) => {
    expect(modeTersedia(c as MenuAccess, k)).toEqual(harap);
  });
});
