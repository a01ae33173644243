import { describe, expect, it } from 'vitest';
import {
  barisPercakapan,
  ikutiAkhir,
  bolehMengetikBalasan,
  enterMengirim,
  galatLampiran,
  jedaSambungUlangMs,
  labelHari,
  labelStatus,
  namaPelanggan,
  nomorPelanggan,
  PenguraiSse,
  PESAN_TAK_BISA_BALAS,
  pesanGagalKirim,
  renderTemplate,
  rupiahDariString,
  saringPercakapan,
  selangPollingMs,
  sisipkanKeBalasan,
  waktuRingkas,
  type PercakapanCs,
  type PesanCs,
} from './inbox';

describe('customer names and numbers', () => {
  it.each([
    ['6281234567@s.whatsapp.net', null, null, '+62 81234567'],
    ['4412345678:3@x', null, null, '+4412345678'],
    ['12345@x', null, null, 'Pelanggan'],
    ['12345@x', '  Budi ', null, 'Budi'],
    ['6281234567@s.whatsapp.net', 'Budi', ' Bu Sari ', 'Bu Sari'],
    ['6281234567@s.whatsapp.net', '  ', '', '+62 81234567'],
    ['abc123456@x', null, null, 'Pelanggan'],
  ])('%s %j %j → %s', (jid, g, c, want) => expect(namaPelanggan(jid, g, c)).toBe(want));
  it('no number below six digits', () => expect(nomorPelanggan('12345@x')).toBeNull());
});

describe('status, times, days', () => {
  it.each([
    ['HANDOFF', 'Perlu dibalas', 'warning'],
    ['BOT', 'Dibalas bot', 'success'],
    ['CLOSED', 'Selesai', 'neutral'],
    ['ANEH', 'ANEH', 'neutral'],
  ])('%s', (s, label, tone) => expect(labelStatus(s)).toEqual({ label, tone }));

  const now = new Date(2026, 7, 20, 15, 0);
  it('short time: today HH:mm, otherwise dd/MM, nothing for unreadable', () => {
    expect(waktuRingkas(new Date(2026, 7, 20, 9, 5).toISOString(), now)).toBe('09:05');
    expect(waktuRingkas(new Date(2026, 7, 19, 23, 59).toISOString(), now)).toBe('19/08');
    expect(waktuRingkas('bukan waktu', now)).toBe('');
    expect(waktuRingkas(null, now)).toBe('');
  });
  it.each([
    [new Date(2026, 7, 20, 0, 1), 'Hari ini'],
    [new Date(2026, 7, 19, 23, 0), 'Kemarin'],
    [new Date(2026, 7, 14, 10, 0), 'Jumat, 14 Agu'],
    [new Date(2025, 11, 31, 10, 0), 'Rabu, 31 Des 2025'],
  ])('day label of %s', (d, want) => expect(labelHari(d.toISOString(), now)).toBe(want));
});

describe('barisPercakapan', () => {
  const m = (id: number, dir: string, d: Date): PesanCs => ({ id, direction: dir, createdAt: d.toISOString(), body: 'x' });
  const now = new Date(2026, 7, 20, 15, 0);
  const t = (h: number, min: number, day = 20) => new Date(2026, 7, day, h, min);
  it('four minutes apart: close, only the second shows its time; six minutes: both show', () => {
    const r = barisPercakapan([m(1, 'IN', t(10, 0)), m(2, 'IN', t(10, 4)), m(3, 'IN', t(10, 10))], now);
    expect(r.map((b) => (b.jenis === 'hari' ? b.key : [b.key, b.rapat, b.jamTampil]))).toEqual([
      'hari-1', ['1', false, false], ['2', true, true], ['3', false, true],
    ]);
  });
  it('another sender or another day breaks the group', () => {
    const r = barisPercakapan([m(1, 'IN', t(23, 58, 19)), m(2, 'IN', t(0, 1)), m(3, 'OUT', t(0, 2))], now);
    expect(r.map((b) => (b.jenis === 'hari' ? b.label : [b.key, b.rapat, b.jamTampil]))).toEqual([
      'Kemarin', ['1', false, true], 'Hari ini', ['2', false, true], ['3', false, true],
    ]);
  });
});

describe('saringPercakapan', () => {
  const c = (id: string, jid: string, o: Partial<PercakapanCs> = {}): PercakapanCs => ({
    id, customerJid: jid, status: 'HANDOFF', unreadCount: 0, lastMessageAt: '', ...o,
  });
  const list = [
    c('a', '6281234567@s.whatsapp.net', { guestName: 'Budi', pratinjau: 'Stok beras?', unreadCount: 2 }),
    c('b', '6289900000@s.whatsapp.net', { customerName: 'Sari', status: 'BOT' }),
    c('c', '4412345678@x', { status: 'CLOSED', pratinjau: 'Terima kasih' }),
  ];
  it.each([
    ['', 'SEMUA', ['a', 'b', 'c']],
    ['', 'BELUM_DIBACA', ['a']],
    ['', 'BOT', ['b']],
    ['', 'CLOSED', ['c']],
    ['0812', 'SEMUA', ['a']],
    ['  BERAS ', 'SEMUA', ['a']],
    ['sari', 'SEMUA', ['b']],
    ['99', 'SEMUA', []],
    ['0899', 'SEMUA', ['b']],
    ['441', 'SEMUA', ['c']],
    ['0812', 'BOT', []],
  ])('%j under %s', (q, f, want) => expect(saringPercakapan(list, q, f).map((x) => x.id)).toEqual(want));
});

describe('composer', () => {
  it('a template without a guest name keeps {nama} and an unknown {x}', () => {
    expect(renderTemplate('Halo {nama}, {x} dari {toko} ({nomor})', { guestName: null, customerJid: '6281234567@s', storeName: 'Toko A' })).toBe(
      'Halo {nama}, {x} dari Toko A (6281234567)',
    );
    expect(renderTemplate('Per {tanggal}', {}, new Date(2026, 7, 17))).toBe('Per 17 Agustus 2026');
  });
  it.each([
    ['', 'Halo', 'Halo'],
    ['  \n', 'Halo', 'Halo'],
    ['Pak,  \n', 'Halo', 'Pak,\nHalo'],
  ])('insert into %j', (kini, t, want) => expect(sisipkanKeBalasan(kini, t)).toBe(want));
  it.each([
    [{ key: 'Enter' }, true],
    [{ key: 'Enter', shiftKey: true }, false],
    [{ key: 'Enter', isComposing: true }, false],
    [{ key: 'a' }, false],
  ])('Enter %j', (e, want) => expect(enterMengirim(e)).toBe(want));
  it('who may reply: old web chats never, a dead PC not, an unknown state yes', () => {
    expect(bolehMengetikBalasan('WEB', true, false)).toEqual({ boleh: false, alasan: 'KANAL_WEB' });
    expect(bolehMengetikBalasan('WHATSAPP', false, false)).toEqual({ boleh: false, alasan: 'PC_MATI' });
    expect(bolehMengetikBalasan('WHATSAPP', false, true)).toEqual({ boleh: true });
    expect(bolehMengetikBalasan('WHATSAPP', true, false)).toEqual({ boleh: true });
  });
  it('send failures', () => {
    expect(pesanGagalKirim({ status: 502, message: 'PC toko tidak aktif' })).toBe(`Balasan tidak terkirim. ${PESAN_TAK_BISA_BALAS.PC_MATI}`);
    expect(pesanGagalKirim({ status: 400, message: '  Balasan kosong. ' })).toBe('Balasan kosong.');
    expect(pesanGagalKirim(null)).toBe('Gagal mengirim balasan');
  });
  it.each([
    [{ tipe: 'image/gif', ukuran: 11 * 1024 * 1024 }, 'Ukuran berkas maksimal 10 MB.'],
    [{ tipe: 'text/plain', ukuran: 10 }, 'Hanya gambar (JPG, PNG, WebP, GIF) atau PDF.'],
    [{ tipe: 'application/pdf', ukuran: 10_485_760 }, null],
  ])('attachment %j', (f, want) => expect(galatLampiran(f)).toBe(want));
});

describe('rupiahDariString', () => {
  it.each([
    ['12500.00', 'Rp 12.500'],
    ['12500.50', 'Rp 12.501'],
    ['12500.49', 'Rp 12.500'],
    ['-3000', '-Rp 3.000'],
    ['', 'Rp 0'],
    [null, 'Rp 0'],
    ['0012500', 'Rp 12.500'],
    ['1234567', 'Rp 1.234.567'],
    ['999.5', 'Rp 1.000'],
    ['-0.2', 'Rp 0'],
  ])('%j → %s', (v, want) => expect(rupiahDariString(v)).toBe(want));
});

describe('stream pieces', () => {
  it('back-off 2, 4, 8, 16, 30, 30 s', () => {
    expect([0, 1, 2, 3, 4, 5, 20, -1].map(jedaSambungUlangMs)).toEqual([2000, 4000, 8000, 16000, 30000, 30000, 30000, 2000]);
  });
  it('polling slows to 30 s while the stream is open', () => {
    expect(selangPollingMs(true, 4000)).toBe(30000);
    expect(selangPollingMs(false, 4000)).toBe(4000);
  });
  it('a CR at the end of a chunk waits for the next; CR LF is one line ending', () => {
    const p = new PenguraiSse();
    expect(p.dorong('data: {"a":1}\r')).toEqual([]);
    expect(p.dorong('\n\r\n')).toEqual([{ event: 'message', data: '{"a":1}' }]);
  });
  it('a lone CR ends a line once more text follows', () => {
    const p = new PenguraiSse();
    expect(p.dorong('data:x\r\rdata:y\n\n')).toEqual([{ event: 'message', data: 'x' }, { event: 'message', data: 'y' }]);
  });
  it('no data, no event; with or without the blank the same value; names, comments and other fields', () => {
    const p = new PenguraiSse();
    expect(p.dorong('event: ubah\nid: 7\n\n: ping\n\n')).toEqual([]);
    expect(p.detak).toBe(1);
    expect(p.dorong('event: ubah\ndata:satu\ndata: dua\nretry: 5\n\ndata\n\n')).toEqual([
      { event: 'ubah', data: 'satu\ndua' },
      { event: 'message', data: '' },
    ]);
    expect(p.dorong('data:  dua blank\n\n')).toEqual([{ event: 'message', data: ' dua blank' }]);
  });
});

describe('ikutiAkhir', () => {
  it.each([
    // [case, before, y, last y, distance to the end, after]
    ['at the end', false, 900, 900, 0, true],
    ['within the margin', false, 880, 900, 48, true],
    ['the user scrolls back', true, 500, 900, 400, false],
    ['the view scrolls itself towards the end, not there yet', true, 700, 500, 200, true],
    ['a bubble added before the scroll ran (offset unchanged)', true, 900, 900, 120, true],
    ['scrolled back before: stays put while not at the end', false, 950, 900, 300, false],
    ['a rounding wobble of a pixel is not a scroll back', true, 899.5, 900, 60, true],
  ])('%s', (_c, ikut, y, yLalu, jarakKeAkhir, hasil) => {
    expect(ikutiAkhir({ ikut, y, yLalu, jarakKeAkhir })).toBe(hasil);
  });
});
