import { describe, expect, it } from 'vitest';
import { belahBlok, inline } from './markdown';
import { blokBaris, escHtml, htmlBaris, htmlSel } from './tabelHtml';

describe('table rows as HTML', () => {
  it.each([
    ['plain', 'Gula 1kg', 'Gula 1kg'],
    ['markup in the text stays text', '<img src=x onerror=alert(1)> & "a" \'b\'', '&lt;img src=x onerror=alert(1)&gt; &amp; &quot;a&quot; &#39;b&#39;'],
    ['bold, italic, struck, code', '**Rp1.000** _baru_ ~~lama~~ `A<1>`', '<b>Rp1.000</b> <i>baru</i> <s>lama</s> <code>A&lt;1&gt;</code>'],
    ['code inside bold', '**stok `3`**', '<b>stok <code>3</code></b>'],
    ['a link', 'lihat [stok](/store/products)', null],
    ['a link deep inside bold', '**lihat [x](https://a.id)**', null],
    ['an unsafe link is text with its address', '[x](javascript:alert(1))', 'x (javascript:alert(1))'],
  ])('%s', (_n, teks, html) => {
    expect(htmlSel(inline(teks))).toBe(html);
  });

  it('every row gets all its columns, the head its header cells', () => {
    const b = belahBlok('| A | B | C |\n|---|---|---|\n| 1 | 2 | 3 |');
    const t = b[0] as Extract<(typeof b)[number], { jenis: 'tabel' }>;
    expect(htmlBaris([t.kepala], 3, true)).toBe(
      '<tr data-testid="md-tabel-baris" role="row"><th role="columnheader">A</th><th role="columnheader">B</th><th role="columnheader">C</th></tr>',
    );
    const baris = [['1', '2'], ['x', 'y', 'z', 'w']].map((r) => r.map((c) => inline(c)));
    expect(htmlBaris(baris, 4)).toBe(
      '<tr data-testid="md-tabel-baris" role="row"><td role="cell">1</td><td role="cell">2</td><td role="cell"></td><td role="cell"></td></tr>' +
        '<tr data-testid="md-tabel-baris" role="row"><td role="cell">x</td><td role="cell">y</td><td role="cell">z</td><td role="cell">w</td></tr>',
    );
    expect(htmlBaris([[inline('a')], [inline('[b](/store/products)')]], 1)).toBeNull();
    expect(escHtml('a&b')).toBe('a&amp;b');
  });

  it.each([
    [0, [0]],
    [1, [1]],
    [25, [25]],
    [26, [25, 1]],
    [100, [25, 25, 25, 25]],
  ])('%i rows make blocks of %j', (n, ukuran) => {
    const rows = Array.from({ length: n }, (_, i) => i);
    const blok = blokBaris(rows);
    expect(blok.map((b) => b.length)).toEqual(ukuran);
    expect(blok.flat()).toEqual(rows);
  });
});

describe('blocks read once per text', () => {
  it('the same text gives the same blocks; the oldest text leaves first', async () => {
    const { belahBlokTersimpan, MAKS_TERSIMPAN } = await import('./markdown');
    const a = belahBlokTersimpan('| A |\n|---|\n| 1 |');
    expect(belahBlokTersimpan('| A |\n|---|\n| 1 |')).toBe(a);
    expect(belahBlokTersimpan('| A |\n|---|\n| 2 |')).not.toBe(a);
    expect(a).toEqual(belahBlok('| A |\n|---|\n| 1 |'));
    const pertama = belahBlokTersimpan('teks 0');
    for (let i = 1; i <= MAKS_TERSIMPAN; i++) belahBlokTersimpan(`teks ${i}`);
    expect(belahBlokTersimpan('teks 0')).not.toBe(pertama);
    expect(belahBlokTersimpan(`teks ${MAKS_TERSIMPAN}`)).toBe(belahBlokTersimpan(`teks ${MAKS_TERSIMPAN}`));
  });
});
