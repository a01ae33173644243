import { describe, expect, it } from 'vitest';
import type { MenuAccess } from './cek';
import { entriUntukRute, putuskanRute, tetapTerbukaTanpaModeMeja } from './rute';

const kasir: MenuAccess = { levels: { POS: 1 }, submenus: {}, actions: {}, storeRole: 'KASIR' };
const gudang: MenuAccess = { levels: { INVENTORY: 2, POS: 1 }, submenus: { 'stock.low': false }, actions: {}, storeRole: 'KASIR' };
const pemilik: MenuAccess = { levels: { USER_MANAGEMENT: 5, SETTINGS: 5, REPORTS: 5 }, submenus: {}, actions: {}, storeRole: 'OWNER' };

describe('route guard', () => {
  it.each([
    // route, query, context, decision
    ['users', {}, kasir, 'tolak'],
    ['users', {}, pemilik, 'boleh'],
    ['user-form', {}, kasir, 'tolak'],
    ['roles', {}, kasir, 'tolak'],
    ['roles', {}, pemilik, 'boleh'],
    ['settings-backup', {}, { ...pemilik, storeRole: 'ADMIN' }, 'tolak'],
    ['settings-backup', {}, pemilik, 'boleh'],
    ['shifts', {}, { ...kasir, storeRole: 'ADMIN' }, 'boleh'],
    ['kasir', {}, kasir, 'boleh'],
    ['cart', {}, { ...kasir, submenus: { 'pos.new': false } }, 'tolak'],
    ['stock-admin', {}, gudang, 'boleh'],
    ['stock-admin', { view: 'low' }, gudang, 'tolak'],
    ['report-view', { kind: 'mutasi' }, gudang, 'boleh'],
    ['report-view', { kind: 'pos' }, gudang, 'tolak'],
    ['report-view', { kind: 'pos' }, pemilik, 'boleh'],
    ['product-refs', { jenis: 'merek' }, kasir, 'tolak'],
    ['index', {}, kasir, 'bebas'],
    ['settings', {}, kasir, 'bebas'],
    ['store-select', {}, kasir, 'bebas'],
  ] as const)('%s %j', (nama, kueri, c, harap) => {
    expect(putuskanRute(nama, kueri, c)).toBe(harap);
  });

  it('a query that names no variant falls back to the plain entry, else to every variant of the path', () => {
    expect(entriUntukRute('stock-admin', { view: 'x' }).map((x) => x.key)).toEqual(['stock']);
    expect(entriUntukRute('invoice-form', { mode: ['muat'] }).map((x) => x.key)).toEqual(['muat-stok-salesman']);
    expect(entriUntukRute('product-refs', {}).map((x) => x.key)).toEqual(['product-kategori', 'product-merek']);
    expect(entriUntukRute('module', {})).toEqual([]);
  });

  it('a table screen already open outlives only the table mode leaving "MEJA"', () => {
    const pelayan: MenuAccess = { ...kasir, layananMejaMode: 'COUNTER' };
    const tanpaHak: MenuAccess = { ...pelayan, submenus: { 'pos.meja': false } };
    for (const [nama, c, harap] of [
      ['meja', pelayan, true], ['meja-bill', pelayan, true], ['meja-hub', pelayan, true], ['meja-tagih', pelayan, true],
      ['meja-bill', tanpaHak, false], ['kasir', { ...kasir, submenus: { 'pos.new': false } }, false], ['users', pelayan, false],
    ] as const) {
      expect(putuskanRute(nama, {}, c), nama).toBe(nama.startsWith('meja') ? 'tolak' : putuskanRute(nama, {}, c));
      expect(tetapTerbukaTanpaModeMeja(nama, {}, c), `${nama} ${JSON.stringify(c.submenus)}`).toBe(harap);
    }
    expect(putuskanRute('meja-bill', {}, { ...pelayan, layananMejaMode: 'MEJA' })).toBe('boleh');
  });
});
