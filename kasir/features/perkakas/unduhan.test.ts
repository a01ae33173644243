import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bagikanBinerSebagaiBerkas, bagikanTeksSebagaiBerkas, base64KeByte, CABUT_URL_MS, namaUnduhanAman, unduhBlob, teksBerkasDisimpan } from './unduhan';
import { jalankanEkspor, PILIHAN_EKSPOR } from './ekspor';
import { namaBerkasPdf } from './dokumenHtml';

describe('namaBerkasPdf and namaUnduhanAman', () => {
  it.each([
    ['Nota Pembelian', 'PB/001', 'nota-pembelian-PB/001.pdf'],
    ['!!!', undefined, 'dokumen.pdf'],
    ['  Laporan Penjualan — Maret 2025 ', undefined, 'laporan-penjualan-maret-2025.pdf'],
    ['Stok Opname', '', 'stok-opname.pdf'],
    ['Ürün Café', 'X', 'r-n-caf-X.pdf'],
  ])('namaBerkasPdf(%j, %j)', (judul, akhiran, nama) => {
    expect(namaBerkasPdf(judul, akhiran)).toBe(nama);
  });
  it.each([
    ['nota-pembelian-PB/001.pdf', 'nota-pembelian-PB-001.pdf'],
    ['a\\b:c*d?e"f<g>h|i.csv', 'a-b-c-d-e-f-g-h-i.csv'],
    ['baris\nbaru\t\u0000.txt', 'baris-baru--.txt'],
    ['  lap-pos-.csv  ', 'lap-pos-.csv'],
    ['', 'dokumen'],
    ['   ', 'dokumen'],
    ['laporan (2).xlsx', 'laporan (2).xlsx'],
  ])('namaUnduhanAman(%j)', (nama, aman) => {
    expect(namaUnduhanAman(nama)).toBe(aman);
  });
});

describe('base64KeByte', () => {
  const hex = (b: Uint8Array) => Buffer.from(b).toString('hex');
  it.each([
    ['base64url with a line break, stopping at "="', 'SGVs\nbG8-_w==xx', '48656c6c6f3eff'],
    ['no padding', 'SGVsbG8', '48656c6c6f'],
    ['plain base64', 'SGVsbG8+/w==', '48656c6c6f3eff'],
    ['characters outside the alphabet are skipped', 'S G*V$s', '48656c'],
    ['empty', '', ''],
    ['a lone character makes no byte', 'S', ''],
  ])('%s', (_n, teks, bytes) => {
    expect(hex(base64KeByte(teks))).toBe(bytes);
  });
  it('decodes every byte value as Node does', () => {
    const semua = Buffer.from(Array.from({ length: 256 }, (_, i) => i));
    expect(Buffer.from(base64KeByte(semua.toString('base64'))).equals(semua)).toBe(true);
    expect(Buffer.from(base64KeByte(semua.toString('base64url'))).equals(semua)).toBe(true);
  });
});

// A small document and URL object that record what the download did.
function halamanPalsu(o: { klikGagal?: boolean } = {}) {
  const jejak: string[] = [];
  const tautan: Record<string, unknown>[] = [];
  const doc = {
    body: { appendChild: () => jejak.push('pasang') },
    createElement: (tag: string) => {
      const a: Record<string, unknown> = { tag, style: {} };
      a.click = () => {
        jejak.push('klik');
        if (o.klikGagal) throw new Error('klik ditolak');
      };
      a.remove = () => jejak.push('lepas');
      tautan.push(a);
      return a;
    },
  };
  const url = {
    blobs: [] as Blob[],
    createObjectURL(b: Blob) {
      this.blobs.push(b);
      jejak.push('buat');
      return `blob:uji/${this.blobs.length}`;
    },
    revokeObjectURL: (u: string) => jejak.push(`cabut ${u}`),
  };
  return { doc: doc as unknown as Document, url, jejak, tautan };
}

describe('unduhBlob', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  it('clicks a link with the safe name and rel noopener, and revokes the address a minute later, not at once', () => {
    const h = halamanPalsu();
    expect(unduhBlob(new Blob(['x']), 'lap/pos.csv', h.doc, h.url)).toBe('blob:uji/1');
    expect(h.tautan[0]).toMatchObject({ tag: 'a', href: 'blob:uji/1', download: 'lap-pos.csv', rel: 'noopener' });
    expect(h.jejak).toEqual(['buat', 'pasang', 'klik', 'lepas']);
    vi.advanceTimersByTime(CABUT_URL_MS - 1);
    expect(h.jejak).not.toContain('cabut blob:uji/1');
    vi.advanceTimersByTime(1);
    expect(h.jejak.at(-1)).toBe('cabut blob:uji/1');
    expect(CABUT_URL_MS).toBe(60_000);
  });

  it('revokes the address even when the click throws', () => {
    const h = halamanPalsu({ klikGagal: true });
    expect(() => unduhBlob(new Blob(['x']), 'a.csv', h.doc, h.url)).toThrow('klik ditolak');
    expect(h.jejak).toContain('lepas');
    vi.advanceTimersByTime(CABUT_URL_MS);
    expect(h.jejak.at(-1)).toBe('cabut blob:uji/1');
  });
});

describe('sharing as a file in a page without the shell', () => {
  let h: ReturnType<typeof halamanPalsu>;
  beforeEach(() => {
    h = halamanPalsu();
    vi.stubGlobal('document', h.doc);
    vi.stubGlobal('URL', h.url);
  });
  afterEach(() => void vi.unstubAllGlobals());

  it('bytes go into a blob of the given type', async () => {
    const r = await bagikanBinerSebagaiBerkas({ data: Uint8Array.from([1, 2, 255]), namaBerkas: 'a.bin', mimeType: 'application/octet-stream', dialogTitle: 'x' });
    expect(r).toEqual({ ok: true });
    expect(h.url.blobs[0].type).toBe('application/octet-stream');
    expect([...new Uint8Array(await h.url.blobs[0].arrayBuffer())]).toEqual([1, 2, 255]);
    expect(teksBerkasDisimpan(r)).toBeNull();
  });

  it('text goes in as UTF-8', async () => {
    const r = await bagikanTeksSebagaiBerkas({ teks: 'nama;harga\nKopi ☕;5000', namaBerkas: 'a.csv', mimeType: 'text/csv', dialogTitle: 'x' });
    expect(r.ok).toBe(true);
    expect(await h.url.blobs[0].text()).toBe('nama;harga\nKopi ☕;5000');
  });

  it('a page that cannot make object URLs says so', async () => {
    vi.stubGlobal('URL', {});
    expect(await bagikanTeksSebagaiBerkas({ teks: 'x', namaBerkas: 'a', mimeType: 'text/plain' })).toEqual({ ok: false, message: 'Peramban ini tidak mendukung unduhan berkas.' });
    vi.stubGlobal('document', undefined);
    expect(await bagikanTeksSebagaiBerkas({ teks: 'x', namaBerkas: 'a', mimeType: 'text/plain' })).toEqual({ ok: false, message: 'Peramban ini tidak mendukung unduhan berkas.' });
  });

  it('a thrown error answers its message', async () => {
    vi.stubGlobal('document', halamanPalsu({ klikGagal: true }).doc);
    expect(await bagikanTeksSebagaiBerkas({ teks: 'x', namaBerkas: 'a', mimeType: 'text/plain' })).toEqual({ ok: false, message: 'klik ditolak' });
  });

  it('jalankanEkspor decodes the answer and saves it under its name; failures answer a message', async () => {
    const r = await jalankanEkspor(async () => ({ base64: Buffer.from('a;b\n1;2').toString('base64url'), fileName: 'lap-pos-.csv', mimeType: 'text/csv' }), 'csv', 'Laporan');
    expect(r).toEqual({ ok: true });
    expect(h.tautan[0].download).toBe('lap-pos-.csv');
    expect(await h.url.blobs[0].text()).toBe('a;b\n1;2');
    expect(await jalankanEkspor(async () => { throw new Error('Tidak ada izin'); }, 'pdf', 'L')).toEqual({ ok: false, message: 'Tidak ada izin' });
    expect(await jalankanEkspor(async () => { throw null; }, 'pdf', 'L')).toEqual({ ok: false, message: 'Gagal mengekspor laporan' });
    expect(await jalankanEkspor(async () => null as never, 'xlsx', 'L')).toEqual({ ok: false, message: 'Gagal mengekspor laporan' });
  });

  it('PILIHAN_EKSPOR', () => {
    expect(PILIHAN_EKSPOR.map((p) => [p.format, p.title, p.description])).toEqual([
      ['pdf', 'PDF', 'Dokumen siap cetak atau dikirim'],
      ['xlsx', 'Excel (.xlsx)', 'Lembar kerja — angka bisa dijumlahkan'],
      ['csv', 'CSV', 'Teks mentah untuk diimpor aplikasi lain'],
    ]);
  });
});

describe('in the desktop shell the save waits for the shell', () => {
  let h: ReturnType<typeof halamanPalsu>;
  let kirim: (detail: unknown) => void;
  beforeEach(() => {
    h = halamanPalsu();
    const pendengar = new Set<(e: unknown) => void>();
    kirim = (detail) => pendengar.forEach((f) => f({ detail }));
    vi.stubGlobal('document', h.doc);
    vi.stubGlobal('URL', h.url);
    vi.stubGlobal('shellBridge', { invoke: async () => null });
    vi.stubGlobal('window', {
      addEventListener: (n: string, f: (e: unknown) => void) => n === 'kovra-unduhan' && pendengar.add(f),
      removeEventListener: (_n: string, f: (e: unknown) => void) => pendengar.delete(f),
    });
  });
  afterEach(() => void vi.unstubAllGlobals());

  it('ok only once the shell says the file is written, with its name', async () => {
    let selesai = false;
    const p = bagikanTeksSebagaiBerkas({ teks: 'x', namaBerkas: 'laporan.csv', mimeType: 'text/csv' }).then((r) => ((selesai = true), r));
    await Promise.resolve();
    expect(selesai).toBe(false);
    kirim(JSON.stringify({ url: 'blob:lain/9', ok: true, nama: 'lain.csv', pesan: '' }));
    kirim('bukan json');
    kirim(JSON.stringify({ url: 'blob:uji/1', ok: true, nama: 'laporan (2).csv', pesan: '' }));
    const r = await p;
    expect(r).toEqual({ ok: true, nama: 'laporan (2).csv' });
    expect(teksBerkasDisimpan(r)).toBe('Berkas disimpan: laporan (2).csv');
  });

  it('two saves at once take turns: the second link is clicked only once the first has ended', async () => {
    const a = bagikanTeksSebagaiBerkas({ teks: 'satu', namaBerkas: 'rekap.txt', mimeType: 'text/plain' });
    const b = bagikanTeksSebagaiBerkas({ teks: 'dua', namaBerkas: 'rekap.txt', mimeType: 'text/plain' });
    await new Promise((r) => setTimeout(r, 0));
    expect(h.jejak.filter((x) => x === 'klik')).toHaveLength(1);
    kirim(JSON.stringify({ url: 'blob:uji/1', ok: true, nama: 'rekap.txt', pesan: '' }));
    expect(await a).toEqual({ ok: true, nama: 'rekap.txt' });
    await new Promise((r) => setTimeout(r, 0));
    expect(h.jejak.filter((x) => x === 'klik')).toHaveLength(2);
    kirim(JSON.stringify({ url: 'blob:uji/2', ok: true, nama: 'rekap (2).txt', pesan: '' }));
    expect(await b).toEqual({ ok: true, nama: 'rekap (2).txt' });
  });

  it("the shell's failure is the page's failure", async () => {
    const p = jalankanEkspor(async () => ({ base64: 'AA', fileName: 'a.csv', mimeType: 'text/csv' }), 'csv', 'L');
    await new Promise((r) => setTimeout(r, 0));
    kirim(JSON.stringify({ url: 'blob:uji/1', ok: false, nama: 'a.csv', pesan: 'No space left on device' }));
    expect(await p).toEqual({ ok: false, message: 'Gagal menyimpan berkas: No space left on device' });
  });
});
