import { describe, expect, it } from 'vitest';
import { buildSuratJalanHtml, buildTableDocumentHtml, escapeHtml, type SuratJalan } from './dokumenHtml';

describe('escapeHtml', () => {
  it.each([
    [`<b>&'"`, '&lt;b&gt;&amp;&#39;&quot;'],
    [null, ''],
    [undefined, ''],
    [0, '0'],
    ['a &amp; b', 'a &amp;amp; b'],
  ])('%j', (v, teks) => expect(escapeHtml(v)).toBe(teks));
});

const KOLOM = [
  { key: 'nama', label: 'Nama' },
  { key: 'qty', label: 'Qty', align: 'right' as const },
  { key: 'total', label: 'Total <Rp>', align: 'right' as const },
];

describe('table document', () => {
  it('with no rows: one cell across all columns, and values shown literally', async () => {
    const html = buildTableDocumentHtml({ title: `<b>&'`, columns: KOLOM, rows: [] });
    expect(html.match(/<td[^>]*>/g)).toEqual(['<td colspan="3">']);
    expect(html).toContain('<td colspan="3">Tidak ada data.</td>');
    expect(html).toContain('<title>&lt;b&gt;&amp;&#39;</title>');
    expect(html).toContain('<h1>&lt;b&gt;&amp;&#39;</h1>');
    expect(html).not.toContain('class="sub"');
    expect(html).not.toContain('class="stats"');
    expect(html).not.toContain('class="foot"');
    await expect(html).toMatchFileSnapshot('golden/tabel-kosong.html');
  });

  it('with everything: subtitle, store, stats, right-aligned cells, missing values empty, footer', async () => {
    const html = buildTableDocumentHtml({
      title: 'Laporan Penjualan',
      subtitle: '01 Mar 25 s.d. 10 Mar 25',
      storeName: 'Warung Sari & Putra',
      stats: [{ label: 'Omzet', value: 'Rp 1.250.000' }, { label: 'Transaksi', value: '42' }],
      columns: KOLOM,
      rows: [{ nama: 'Kopi <Susu>', qty: '2', total: '36.000' }, { nama: 'Roti', total: '20.000' }],
      footer: 'Dicetak 10 Mar 2025 14.00',
    });
    expect(html).toContain('<th>Nama</th><th class="r">Qty</th><th class="r">Total &lt;Rp&gt;</th>');
    expect(html).toContain('<tr><td>Kopi &lt;Susu&gt;</td><td class="r">2</td><td class="r">36.000</td></tr>');
    expect(html).toContain('<tr><td>Roti</td><td class="r"></td><td class="r">20.000</td></tr>');
    expect(html).toContain('<p class="store">Warung Sari &amp; Putra</p>');
    expect(html).toContain('@page{size:A4;margin:14mm 12mm}');
    await expect(html).toMatchFileSnapshot('golden/tabel-lengkap.html');
  });
});

const SURAT: SuratJalan = {
  nosurat: 'SJ/2025/03/001',
  nota: 'INV-0042',
  tanggal: '10 Maret 2025',
  toko: { nama: 'Toko Bangunan <Jaya> & Co', alamat: 'Jl. Raya No. 1', notelp: '022-123456' },
  penerima: { nama: 'Budi', alamat: 'Jl. Melati 7', telp: '' },
  items: [
    { nama: 'Semen 50 kg', jumlah: 10, satuan: 'sak' },
    { nama: 'Pasir', jumlah: '1,5', satuan: null },
  ],
};

describe('delivery note', () => {
  it('without driver, plate or phone: "-" in their places and six "…" for the names not given', async () => {
    const html = buildSuratJalanHtml(SURAT);
    expect(html).toContain('<title>Surat Jalan SJ/2025/03/001</title>');
    expect(html).toContain('<div class="n">Toko Bangunan &lt;Jaya&gt; &amp; Co</div>');
    expect(html).toContain('<div>Telp. 022-123456</div>');
    expect(html).toContain('No. SJ/2025/03/001 · Ref. Invoice INV-0042');
    expect(html).toContain('<td class="k">Sopir</td><td>-</td>');
    expect(html).toContain('<td class="k">Telp.</td><td>-</td><td class="k">No. Polisi</td><td>-</td>');
    expect(html).toContain('<tr><td class="c">2</td><td>Pasir</td><td class="c">1,5</td><td class="c">-</td></tr>');
    expect(html).toContain('<div class="t">Pengirim (-)</div>');
    expect(html).toContain('Nama: Budi');
    expect(html.match(/Nama: …{6}<\/div>/g)).toHaveLength(2);
    expect(html.match(/…/g)).toHaveLength(12);
    await expect(html).toMatchFileSnapshot('golden/surat-jalan-tanpa-sopir.html');
  });

  it('with driver, plate and issuer', () => {
    const html = buildSuratJalanHtml({ ...SURAT, driver: 'Asep', nopol: 'D 1234 AB', oleh: 'Siti', toko: { nama: 'Toko' } });
    expect(html).toContain('<div class="t">Pengirim (D 1234 AB)</div><div class="s"></div><div>Nama: Asep</div>');
    expect(html).toContain('Nama: Siti');
    expect(html).not.toContain('…');
    expect(html).not.toContain('Telp. ');
  });
});
