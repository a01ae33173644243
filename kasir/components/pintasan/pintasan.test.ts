import { describe, expect, it, vi } from 'vitest';
import { cocokPintasan, ditahanSaatMengetik, labelPintasan, labelTombolDaftar } from './kunci';
import { skorTeks } from './saring';
import { daftarPerintah, saringPerintah } from './perintah';
import { DAFTAR_PINTASAN, PINTASAN_HUD } from './daftar';
import { buatTekanBicara, TAHAN_BICARA_MS, type PemicuSuara } from './suara';

const t = (key: string, m: { ctrl?: boolean; meta?: boolean; alt?: boolean; shift?: boolean } = {}) => ({
  key,
  ctrlKey: m.ctrl ?? false,
  metaKey: m.meta ?? false,
  altKey: m.alt ?? false,
  shiftKey: m.shift ?? false,
});

describe('cocokPintasan', () => {
  it.each<[string, ReturnType<typeof t>, string, boolean, boolean?]>([
    ['mod+k with Ctrl', t('k', { ctrl: true }), 'mod+k', true],
    ['mod+k with capital K (Caps Lock)', t('K', { ctrl: true }), 'mod+k', true],
    ['mod+k without Ctrl', t('k'), 'mod+k', false],
    ['a plain k is not mod+k', t('k', { ctrl: true }), 'k', false],
    ['mod+k with Shift too', t('k', { ctrl: true, shift: true }), 'mod+k', false],
    ['mod+k with Alt too', t('k', { ctrl: true, alt: true }), 'mod+k', false],
    ['alt+3', t('3', { alt: true }), 'alt+3', true],
    ['alt+3 with Shift', t('3', { alt: true, shift: true }), 'alt+3', false],
    ['mod+shift+enter', t('Enter', { ctrl: true, shift: true }), 'mod+shift+enter', true],
    ['mod+shift+enter without Shift', t('Enter', { ctrl: true }), 'mod+shift+enter', false],
    ['"?" with Shift', t('?', { shift: true }), '?', true],
    ['"?" without Shift (another layout)', t('?'), '?', true],
    ['"?" with Ctrl', t('?', { ctrl: true, shift: true }), '?', false],
    ['f1', t('F1'), 'f1', true],
    ['Shift+F1 is not f1', t('F1', { shift: true }), 'f1', false],
    ['esc matches Escape', t('Escape'), 'esc', true],
    ['escape matches Escape', t('Escape'), 'escape', true],
    ['Space', t(' ', { ctrl: true }), 'mod+ ', true],
    ['Apple: mod is Command', t('k', { meta: true }), 'mod+k', true, true],
    ['Apple: Ctrl is not mod', t('k', { ctrl: true }), 'mod+k', false, true],
    ['elsewhere: Command is not mod', t('k', { meta: true }), 'mod+k', false, false],
  ])('%s', (_n, e, k, want, apple = false) => {
    expect(cocokPintasan(e, k, apple)).toBe(want);
  });
});

describe('labels', () => {
  it.each<[string, string, string]>([
    ['mod+k', 'Ctrl+K', '⌘K'],
    ['mod+shift+enter', 'Ctrl+Shift+Enter', '⌘⇧Enter'],
    ['esc', 'Esc', 'Esc'],
    ['escape', 'Esc', 'Esc'],
    ['f1', 'f1', 'f1'],
    ['?', '?', '?'],
    ['mod+s', 'Ctrl+S', '⌘S'],
  ])('%s', (k, biasa, apple) => {
    expect(labelPintasan(k, false)).toBe(biasa);
    expect(labelPintasan(k, true)).toBe(apple);
  });
  it.each<[string, string]>([
    ['Ctrl+K', '⌘K'],
    ['F3 / Ctrl+F', 'F3 / ⌘F'],
    ['Ctrl+Spasi', 'Ctrl+Spasi'],
    ['Ctrl+Shift+Enter', '⌘Shift+Enter'],
  ])('help text %s', (teks, apple) => {
    expect(labelTombolDaftar(teks, true)).toBe(apple);
    expect(labelTombolDaftar(teks, false)).toBe(teks);
  });
});

const el = (tagName: string, extra: { type?: string; role?: string; editable?: boolean } = {}) =>
  ({
    tagName,
    type: extra.type,
    isContentEditable: extra.editable ?? false,
    getAttribute: (n: string) => (n === 'role' ? extra.role ?? null : null),
  }) as unknown as Element;

describe('typing wins', () => {
  it.each<[string, string, Element | null, boolean, boolean]>([
    ['"?" in a text input types', '?', el('INPUT', { type: 'text' }), false, true],
    ['"?" in a text area types', '?', el('TEXTAREA'), false, true],
    ['"?" in an editable element types', '?', el('DIV', { editable: true }), false, true],
    ['"?" on the page opens the help', '?', el('DIV'), false, false],
    ['"?" on a checkbox is no typing', '?', el('INPUT', { type: 'checkbox' }), false, false],
    ['F1 in a field still works', 'f1', el('INPUT', { type: 'text' }), false, false],
    ['Escape in a field still works', 'esc', el('INPUT', { type: 'text' }), false, false],
    ['Arrow keys in a field still work', 'arrowdown', el('TEXTAREA'), false, false],
    ['mod+k in a field still works', 'mod+k', el('INPUT'), true, false],
    ['alt+1 in a field still works', 'alt+1', el('INPUT'), true, false],
    ['bukanSaatMengetik: arrows yield in a field', 'arrowdown', el('INPUT'), true, true],
    ['bukanSaatMengetik: Enter yields on a button', 'enter', el('DIV', { role: 'button' }), true, true],
    ['bukanSaatMengetik: Space yields on a link', ' ', el('A'), true, true],
    ['bukanSaatMengetik: Enter on a <button>', 'enter', el('BUTTON'), true, true],
    ['bukanSaatMengetik: arrows on a button still work', 'arrowdown', el('BUTTON'), true, false],
    ['without bukanSaatMengetik Enter on a button runs', 'enter', el('BUTTON'), false, false],
    ['nothing focused', '?', null, true, false],
  ])('%s', (_n, k, sasaran, bukan, want) => {
    expect(ditahanSaatMengetik(k, sasaran, bukan)).toBe(want);
  });
});

describe('skorTeks', () => {
  it.each<[string, number]>([
    ['kel', 2],
    ['stok keluar', 4],
    ['  STOK KELUAR ', 4],
    ['tok', 1],
    ['sto', 3],
    ['', 0],
    ['   ', 0],
    ['xyz', 0],
  ])('"Stok Keluar" for "%s"', (q, want) => {
    expect(skorTeks('Stok Keluar', q)).toBe(want);
  });
  it('words split at "-" and "/"', () => {
    expect(skorTeks('Barang/Retur', 'ret')).toBe(2);
    expect(skorTeks('Pre-Bill', 'bil')).toBe(2);
  });
});

describe('saringPerintah', () => {
  const fixture = [
    { label: 'Laci Kasir' },
    { label: 'Pembayaran', kataKunci: ['kasir bayar'] },
    { label: 'Riwayat' },
    { label: 'Kasir' },
  ];
  it('"kas": a label prefix above a keyword prefix above a word prefix', () => {
    expect(saringPerintah(fixture, 'kas').map((p) => p.label)).toEqual(['Kasir', 'Pembayaran', 'Laci Kasir']);
  });
  it('blank query: the first `limit` in list order', () => {
    const banyak = Array.from({ length: 20 }, (_, i) => ({ label: `P${i}` }));
    expect(saringPerintah(banyak, '  ')).toHaveLength(12);
    expect(saringPerintah(banyak, '', 3).map((p) => p.label)).toEqual(['P0', 'P1', 'P2']);
  });
  it('ties keep list order; the limit cuts', () => {
    const a = [{ label: 'Stok A' }, { label: 'Stok B' }, { label: 'Stok C' }];
    expect(saringPerintah(a, 'stok', 2).map((p) => p.label)).toEqual(['Stok A', 'Stok B']);
  });
});

describe('command list', () => {
  const konteks = (produk: number) => ({
    levels: { POS: 5, PRODUCTS: produk, INVENTORY: 1 },
    submenus: {},
    actions: {},
    storeRole: 'STAFF',
    layananMejaMode: 'COUNTER',
  });
  it('Beranda first, menus in registry order, Pengaturan last', () => {
    const p = daftarPerintah(konteks(2));
    expect(p[0]).toEqual({ kunci: 'beranda', label: 'Beranda', kelompok: 'Menu', kataKunci: ['home', 'dashboard'], rute: '/(app)' });
    expect(p[1]).toMatchObject({ kunci: 'kasir', label: 'Kasir', kataKunci: ['pos', 'jual', 'transaksi'], rute: '/(app)/kasir' });
    expect(p.at(-1)).toMatchObject({ kunci: 'aksi:pengaturan', kelompok: 'Aksi', rute: '/(app)/settings' });
    expect(p.map((x) => x.kunci)).toContain('stock');
    expect(p.map((x) => x.kunci)).not.toContain('meja');
  });
  it('no two rows read the same: a label two visible entries share carries its module', () => {
    const semua = { ...konteks(2), levels: { POS: 5, PRODUCTS: 2, INVENTORY: 1, REPORTS: 1, PURCHASES: 1 }, storeRole: 'OWNER' };
    const p = daftarPerintah(semua);
    const baris = p.map((x) => `${x.label} · ${x.petunjuk ?? ''}`);
    expect(baris.filter((b, i) => baris.indexOf(b) !== i)).toEqual([]);
    expect(p.filter((x) => x.label === 'Kasir').map((x) => [x.kunci, x.petunjuk])).toEqual([
      ['kasir', 'Transaksi'],
      ['report-pos', 'Laporan'],
    ]);
    expect(p.find((x) => x.kunci === 'report-debts')?.petunjuk).toBe('Laporan');
    // A label shown once stays a single line, and so does the till while the report is not visible.
    expect(p.find((x) => x.kunci === 'stock')?.petunjuk).toBeUndefined();
    expect(daftarPerintah(konteks(2)).find((x) => x.kunci === 'kasir')?.petunjuk).toBeUndefined();
  });
  it('"Tambah Barang" only from products level 2', () => {
    expect(daftarPerintah(konteks(2)).find((x) => x.kunci === 'aksi:tambah-barang')).toMatchObject({ rute: '/(app)/product-form', kelompok: 'Aksi' });
    expect(daftarPerintah(konteks(1)).find((x) => x.kunci === 'aksi:tambah-barang')).toBeUndefined();
    expect(daftarPerintah(konteks(1)).find((x) => x.kunci === 'products')).toBeDefined();
  });
  it('the help list and the HUD list', () => {
    expect(DAFTAR_PINTASAN.map((b) => b.judul)).toEqual(['Di mana saja', 'Kasir', 'Pembayaran', 'Tambah / Edit Barang']);
    expect(DAFTAR_PINTASAN[0]!.baris.find((b) => b.tombol === 'Esc (saat mendengar)')?.arti).toBe('Batalkan perintah suara — tidak ada yang dikirim');
    expect(PINTASAN_HUD.map((h) => h.kombinasi)).toEqual(['mod+k', 'f1', 'f2', 'mod+f', 'mod+b', 'mod+d', 'mod+s', 'mod+shift+enter']);
  });
});

describe('push-to-talk', () => {
  function suara() {
    let dengar = false;
    const p: PemicuSuara = {
      picu: vi.fn(() => {
        dengar = !dengar;
      }),
      batal: vi.fn(() => {
        dengar = false;
      }),
      mendengar: () => dengar,
    };
    return p;
  }
  const spasi = (extra: { repeat?: boolean; shift?: boolean } = {}) => ({ key: ' ', ctrlKey: true, repeat: extra.repeat, shiftKey: extra.shift });

  it('a tap starts; a second tap sends', () => {
    const p = suara();
    const b = buatTekanBicara(() => p);
    expect(b.turun(spasi(), 0)).toBe(true);
    b.naik({ key: ' ' }, 100);
    expect(p.picu).toHaveBeenCalledTimes(1);
    b.turun(spasi(), 1000);
    b.naik({ key: ' ' }, 1100);
    expect(p.picu).toHaveBeenCalledTimes(2);
    expect(p.mendengar()).toBe(false);
  });
  it.each<[number, number]>([
    [300, 1],
    [TAHAN_BICARA_MS - 1, 1],
    [TAHAN_BICARA_MS, 2],
    [500, 2],
  ])('held %i ms: %i trigger calls', (ms, n) => {
    const p = suara();
    const b = buatTekanBicara(() => p);
    b.turun(spasi(), 0);
    for (let i = 30; i < ms; i += 30) b.turun(spasi({ repeat: true }), i);
    b.naik({ key: ' ' }, ms);
    expect(p.picu).toHaveBeenCalledTimes(n);
  });
  it('a Space typed long after a tap does not count as held (its release ended the press)', () => {
    const p = suara();
    const b = buatTekanBicara(() => p);
    b.turun(spasi(), 0);
    b.naik({ key: ' ' }, 80);
    expect(b.turun({ key: ' ' }, 2000)).toBe(false);
    expect(b.naik({ key: ' ' }, 2050)).toBe(false);
    expect(p.picu).toHaveBeenCalledTimes(1);
  });
  it('a blur ends a press whose release went elsewhere', () => {
    const p = suara();
    const b = buatTekanBicara(() => p);
    b.turun(spasi(), 0);
    b.lepas();
    expect(b.naik({ key: ' ' }, 2000)).toBe(false);
    expect(p.picu).toHaveBeenCalledTimes(1);
  });
  it('Escape while listening aborts; otherwise Escape is not its own', () => {
    const p = suara();
    const b = buatTekanBicara(() => p);
    expect(b.turun({ key: 'Escape' }, 0)).toBe(false);
    b.turun(spasi(), 0);
    expect(b.turun({ key: 'Escape' }, 10)).toBe(true);
    expect(p.batal).toHaveBeenCalledTimes(1);
  });
  it('Shift or Alt with Ctrl+Space, or no trigger registered', () => {
    const p = suara();
    const b = buatTekanBicara(() => p);
    expect(b.turun(spasi({ shift: true }), 0)).toBe(false);
    const tanpa = buatTekanBicara(() => null);
    expect(tanpa.turun(spasi(), 0)).toBe(true);
    expect(tanpa.naik({ key: ' ' }, 600)).toBe(true);
  });
});
