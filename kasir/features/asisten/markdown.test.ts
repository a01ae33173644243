import { describe, expect, it } from 'vitest';
import { belahBlok, inline, selTabel, tabelJadiKartu, tandaButir, tautanAman, teksPolos, type Blok } from './markdown';

describe('tautanAman', () => {
  it.each([
    ['https://kovra.id/a', 'https://kovra.id/a'],
    ['  HTTP://x.id  ', 'HTTP://x.id'],
    ['mailto:a@b.id', 'mailto:a@b.id'],
    ['tel:0812', 'tel:0812'],
    ['/store/products', '/store/products'],
    ['javascript:alert(1)', null],
    ['JavaScript:alert(1)', null],
    ['//x', null],
    ['/\\x', null],
    ['file:///etc/passwd', null],
    ['data:text/html,x', null],
    ['', null],
  ])('%s → %s', (a, b) => expect(tautanAman(a)).toBe(b));
});

describe('inline', () => {
  it('reads bold, text and code in order', () => {
    expect(inline('**tebal** `kode`')).toEqual([
      { jenis: 'tebal', anak: [{ jenis: 'teks', teks: 'tebal' }] },
      { jenis: 'teks', teks: ' ' },
      { jenis: 'kode', teks: 'kode' },
    ]);
  });
  it('keeps safe links and turns others into text with the address', () => {
    expect(inline('[Barang](/store/products)')).toEqual([{ jenis: 'tautan', href: '/store/products', anak: [{ jenis: 'teks', teks: 'Barang' }] }]);
    expect(inline('[klik](javascript:alert)')).toEqual([{ jenis: 'teks', teks: 'klik (javascript:alert)' }]);
    expect(inline('[x](//x)')).toEqual([{ jenis: 'teks', teks: 'x (//x)' }]);
  });
  it.each([
    ['~coret~', 'coret'],
    ['~~coret~~', 'coret'],
    ['_miring_', 'miring'],
    ['*miring*', 'miring'],
    ['__tebal__', 'tebal'],
  ])('%s is %s', (src, jenis) => {
    const n = inline(src);
    expect(n).toHaveLength(1);
    expect(n[0]!.jenis).toBe(jenis);
    expect(teksPolos(n)).toBe(src.replace(/[~_*]/g, ''));
  });
  it('parses marks inside marks and gives plain text back', () => {
    const n = inline('**Omzet [hari ini](/store/reports/pos)** naik');
    expect(n[0]).toEqual({
      jenis: 'tebal',
      anak: [
        { jenis: 'teks', teks: 'Omzet ' },
        { jenis: 'tautan', href: '/store/reports/pos', anak: [{ jenis: 'teks', teks: 'hari ini' }] },
      ],
    });
    expect(teksPolos(n)).toBe('Omzet hari ini naik');
  });
  it('leaves a bare address and a lone star as text', () => {
    expect(inline('lihat https://kovra.id ya')).toEqual([{ jenis: 'teks', teks: 'lihat https://kovra.id ya' }]);
    expect(teksPolos(inline('2 * 3 = 6'))).toBe('2 * 3 = 6');
  });
});

describe('belahBlok', () => {
  it('splits a mixed answer into its blocks', () => {
    const b = belahBlok(
      'Ringkasan\nbaris dua\n\n## Judul ##\n- a\n* b\n\n| Barang | Stok |\n|---|:-:|\n| Gula | 3 |\n| Kopi | 40 |\n\n```js\nx = 1\n```\n• titik',
    );
    expect(b.map((x) => x.jenis)).toEqual(['p', 'h', 'daftar', 'tabel', 'kode', 'daftar']);
    expect(teksPolos((b[0] as Extract<Blok, { jenis: 'p' }>).anak)).toBe('Ringkasan\nbaris dua');
    expect(b[1]).toEqual({ jenis: 'h', tingkat: 2, anak: [{ jenis: 'teks', teks: 'Judul' }] });
    const d = b[2] as Extract<Blok, { jenis: 'daftar' }>;
    expect(d.urut).toBe(false);
    expect(d.butir.map(teksPolos)).toEqual(['a', 'b']);
    const t = b[3] as Extract<Blok, { jenis: 'tabel' }>;
    expect(t.kepala.map(teksPolos)).toEqual(['Barang', 'Stok']);
    expect(t.baris.map((r) => r.map(teksPolos))).toEqual([['Gula', '3'], ['Kopi', '40']]);
    expect(b[4]).toEqual({ jenis: 'kode', teks: 'x = 1' });
    expect((b[5] as Extract<Blok, { jenis: 'daftar' }>).butir.map(teksPolos)).toEqual(['titik']);
  });
  it('numbers a list written 3 and 7 as 1. and 2.', () => {
    const [d] = belahBlok('3. satu\n7. dua') as Extract<Blok, { jenis: 'daftar' }>[];
    expect(d!.urut).toBe(true);
    expect(d!.butir.map((x, i) => `${tandaButir(true, i)} ${teksPolos(x)}`)).toEqual(['1. satu', '2. dua']);
    expect(tandaButir(false, 4)).toBe('•');
  });
  it('keeps an unclosed fence as code to the end and reads CRLF', () => {
    expect(belahBlok('a\r\n\r\n```\r\nkode\r\nlagi')).toEqual([
      { jenis: 'p', anak: [{ jenis: 'teks', teks: 'a' }] },
      { jenis: 'kode', teks: 'kode\nlagi' },
    ]);
  });
  it('gives nothing for an empty text', () => {
    expect(belahBlok('')).toEqual([]);
    expect(belahBlok('\n\n  \n')).toEqual([]);
  });
});

describe('selTabel and the card rule', () => {
  it.each([
    ['| a | b |', ['a', 'b']],
    ['a | b', ['a', 'b']],
    ['  |x||y|  ', ['x', '', 'y']],
  ])('%s', (l, c) => expect(selTabel(l)).toEqual(c));
  it('draws a four-column table as cards only on a narrow window', () => {
    const [t] = belahBlok('| a | b | c | d |\n|---|---|---|---|\n| 1 | 2 | 3 | 4 |') as Extract<Blok, { jenis: 'tabel' }>[];
    expect(tabelJadiKartu(t!, false)).toBe(true);
    expect(tabelJadiKartu(t!, true)).toBe(false);
    const [t3] = belahBlok('| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |') as Extract<Blok, { jenis: 'tabel' }>[];
    expect(tabelJadiKartu(t3!, false)).toBe(false);
  });
});
