import { describe, expect, it, vi } from 'vitest';
import type { AksiLayar, ElemenSuara, KandidatLayar } from '@/lib/suara';
import type { TargetDikteSuara } from '@/lib/suara/store';
import { AntreanUcapan } from './antrean';
import type { AcaraAsr, NamaAcara } from './asrDesktop';
import {
  HUD_TUTUP_GALAT_MS,
  HUD_TUTUP_MS,
  PESAN_ANGKA_GAGAL,
  PESAN_ELEMEN_HILANG,
  PESAN_IZIN_MIK,
  PESAN_TAK_TERDENGAR,
  PESAN_TANPA_JAWABAN,
  PESAN_TANYA_OFFLINE,
  PESAN_BELUM_PAHAM,
  TEKS_MEMPROSES,
  langsungTanya,
  tujuanJawaban,
  tutupOtomatis,
  type KeadaanSuara,
} from './hasil';
import { PESAN_TERCATAT } from '@/features/asisten/logika';
import { PengendaliSuara, type DepsPengendali, type PesanAsistenSuara } from './pengendali';

const LAYAR: KandidatLayar[] = [
  { key: 'kasir', label: 'Kasir', route: '/kasir' },
  { key: 'history', label: 'Riwayat', route: '/history' },
  { key: 'report-pos', label: 'Lap. Kasir', route: '/report-pos' },
];

class AsrPalsu {
  mulai: unknown[] = [];
  berhenti = 0;
  batal = 0;
  izin = true;
  private f: { [K in NamaAcara]: Array<(e: AcaraAsr[K]) => void> } = { result: [], error: [], end: [] };
  requestPermissionsAsync = async () => ({ granted: this.izin });
  start = (o: unknown) => void this.mulai.push(o);
  stop = () => void this.berhenti++;
  abort = () => void this.batal++;
  on<K extends NamaAcara>(n: K, g: (e: AcaraAsr[K]) => void) {
    (this.f[n] as Array<(e: AcaraAsr[K]) => void>).push(g);
    return () => {};
  }
  emit<K extends NamaAcara>(n: K, e: AcaraAsr[K]) {
    for (const g of this.f[n] as Array<(e: AcaraAsr[K]) => void>) g(e);
  }
  /** The server heard this: one final result, then the end. */
  dengar(teks: string) {
    this.emit('result', { results: [{ transcript: teks }], isFinal: true });
    this.emit('end', {});
  }
}

function elemen(id: string, peran: ElemenSuara['peran'], label: string, kelas: ElemenSuara['kelas'] = 'aman', lain: Partial<ElemenSuara> = {}) {
  const jalan: Array<string | undefined> = [];
  const e: ElemenSuara = { id, peran, label, kelas, jalankan: (v) => void jalan.push(v), ...lain };
  return { e, jalan };
}

function siapkan(o: { layar?: string; elemen?: ElemenSuara[]; aksi?: Record<string, AksiLayar[]>; online?: boolean; target?: TargetDikteSuara | null; jawab?: (teks: string) => PesanAsistenSuara | null; konfirmasi?: (pesan: PesanAsistenSuara[]) => Promise<void> } = {}) {
  const asr = new AsrPalsu();
  const page = { layar: o.layar ?? 'index', elemen: o.elemen ?? [], versi: 1, aksi: o.aksi ?? {} };
  const dibuka: string[] = [];
  const pesan: PesanAsistenSuara[] = [{ id: 'welcome', role: 'assistant', content: 'Halo' }];
  let sekarang = 0;
  const waktu: Array<{ f: () => void; ms: number }> = [];
  const kirim = vi.fn(async (teks: string) => {
    pesan.push({ id: `u${pesan.length}`, role: 'user', content: teks });
    const j = o.jawab ? o.jawab(teks) : { id: `a${pesan.length}`, role: 'assistant' as const, content: 'Stok gula 12.' };
    if (j) pesan.push(j);
  });
  const antrean = new AntreanUcapan(() => sekarang);
  const d: DepsPengendali = {
    asr,
    potret: () => ({ layar: { id: 'r1', nama: page.layar }, elemen: page.elemen, keadaan: {} }),
    versiPeta: () => page.versi,
    kandidat: () => LAYAR,
    aksiLayar: (l) => (l ? page.aksi[l] ?? [] : []),
    target: () => o.target ?? null,
    setMendikte: () => {},
    buka: (r) => {
      dibuka.push(r);
      page.layar = r.replace('/', '');
      page.versi++;
    },
    bisaKembali: () => true,
    kembali: () => void dibuka.push('kembali'),
    online: () => o.online ?? true,
    tanpaAsisten: () => false,
    asisten: {
      terbuka: () => false,
      tutup: () => {},
      buka: () => {},
      pesan: () => pesan,
      kirim,
      buangRencana: () => {},
      buangUsulan: () => {},
      pilihUsulan: () => {},
      konfirmasiUsulan: async () => o.konfirmasi?.(pesan),
      tungguJawaban: () => {},
    },
    antrean,
    versiApp: '1.0.0',
    hentikanBaca: () => {},
    jam: { sekarang: () => sekarang, tidur: async (ms) => void (sekarang += ms) },
    pasangWaktu: (f, ms) => waktu.push({ f, ms }),
    hapusWaktu: () => {},
  };
  const p = new PengendaliSuara(d);
  const keadaan: KeadaanSuara[] = [];
  p.dengar((k) => keadaan.push(k));
  const tunggu = () => new Promise((r) => setTimeout(r, 0));
  return { p, asr, page, dibuka, antrean, kirim, waktu, keadaan, tunggu, majukan: (ms: number) => (sekarang += ms) };
}

describe('HUD rules', () => {
  it.each<[KeadaanSuara, number | null]>([
    [{ fase: 'hasil', ucapan: '', balasan: { jenis: 'info', judul: 'Membuka', teks: 'Kasir' } }, HUD_TUTUP_MS],
    [{ fase: 'hasil', ucapan: '', balasan: { jenis: 'galat', teks: 'x' } }, HUD_TUTUP_GALAT_MS],
    [{ fase: 'hasil', ucapan: '', balasan: { jenis: 'konfirmasi', label: 'Hapus', nada: 'bahaya' } }, null],
    [{ fase: 'hasil', ucapan: '', balasan: { jenis: 'tawar-tanya' } }, null],
    [{ fase: 'dengar', ucapan: '', tujuan: null }, null],
    [{ fase: 'diam' }, null],
  ])('%j closes after %s', (k, ms) => expect(tutupOtomatis(k)).toBe(ms));

  it.each([
    [{ id: 'm', content: '', usulan: {} }, { jenis: 'usulan', pesanId: 'm' }],
    [{ id: 'm', content: 'x', rencana: { langkah: [] } }, { jenis: 'rencana', pesanId: 'm' }],
    [{ id: 'm', content: 'Stok gula 12.' }, { jenis: 'jawaban', teks: 'Stok gula 12.' }],
    [{ id: 'm', content: '   ' }, { jenis: 'galat', teks: PESAN_TANPA_JAWABAN }],
  ])('answer %j → %j', (m, b) => expect(tujuanJawaban(m)).toEqual(b));

  it.each([['stok gula', true], ['  berapa   stok ', true], ['xyz', false], ['', false]])('"%s" asks at once: %s', (t, b) =>
    expect(langsungTanya(t)).toBe(b),
  );
});

describe('PengendaliSuara', () => {
  it('"buka kasir" opens the cashier, shows "Membuka" and closes after 1.8 s; the log names the screen', async () => {
    const t = siapkan();
    await t.p.mulai();
    expect(t.keadaan.at(-1)).toEqual({ fase: 'dengar', ucapan: '', tujuan: null });
    expect(t.asr.mulai).toHaveLength(1);
    t.asr.dengar('buka kasir');
    await t.tunggu();
    expect(t.dibuka).toEqual(['/kasir']);
    expect(t.p.keadaan).toEqual({ fase: 'hasil', ucapan: 'buka kasir', balasan: { jenis: 'info', judul: 'Membuka', teks: 'Kasir' } });
    expect(t.waktu.at(-1)!.ms).toBe(1800);
    t.waktu.at(-1)!.f();
    expect(t.p.keadaan).toEqual({ fase: 'diam' });
    const [e] = t.antrean.siapKirim(true);
    expect(e).toMatchObject({ transkrip: 'buka kasir', hasil: 'navigasi', target: 'Kasir', langkah: 1, layar: 'index', versiApp: '1.0.0' });
  });

  it('a second trigger while listening stops the recorder once and shows "Memproses ucapan…"', async () => {
    const t = siapkan();
    await t.p.mulai();
    await t.p.mulai();
    await t.p.mulai();
    expect(t.asr.berhenti).toBe(1);
    expect(t.p.keadaan).toEqual({ fase: 'dengar', ucapan: TEKS_MEMPROSES, tujuan: null });
  });

  it('a refused microphone ends in its message, without listening', async () => {
    const t = siapkan();
    t.asr.izin = false;
    await t.p.mulai();
    expect(t.asr.mulai).toHaveLength(0);
    expect(t.p.keadaan).toMatchObject({ fase: 'hasil', balasan: { jenis: 'galat', teks: PESAN_IZIN_MIK } });
  });

  it.each<[AcaraAsr['error'], string | null]>([
    [{ error: 'no-speech' }, PESAN_TAK_TERDENGAR],
    [{ error: 'not-allowed' }, PESAN_IZIN_MIK],
    [{ error: 'service-unavailable', message: 'Kovra Voice belum aktif untuk toko ini.' }, 'Kovra Voice belum aktif untuk toko ini.'],
    [{ error: 'network', message: 'Koneksi terputus' }, 'Dikte suara gagal. Coba lagi atau ketik isiannya.'],
    [{ error: 'aborted' }, null],
  ])('recogniser error %j → %s', async (galat, teks) => {
    const t = siapkan();
    await t.p.mulai();
    t.asr.emit('error', galat);
    t.asr.emit('end', {});
    if (teks === null) expect(t.p.keadaan).toEqual({ fase: 'diam' });
    else expect(t.p.keadaan).toMatchObject({ fase: 'hasil', balasan: { jenis: 'galat', teks } });
  });

  it('an end without any result in command mode: nothing heard', async () => {
    const t = siapkan();
    await t.p.mulai();
    t.asr.emit('end', {});
    expect(t.p.keadaan).toMatchObject({ balasan: { jenis: 'galat', teks: PESAN_TAK_TERDENGAR } });
  });

  it.each([
    ['dua belas ribu', '12000', null],
    ['Rp 25.000', '25000', null],
    ['halo', null, PESAN_ANGKA_GAGAL],
    ['satu setengah koma lima', null, PESAN_ANGKA_GAGAL],
  ])('dictating "%s" into a number field writes %s', async (ucap, tulis, galat) => {
    const ditulis: string[] = [];
    const t = siapkan({ target: { id: 'isian-1', baca: () => '', tulis: (x) => void ditulis.push(x), label: 'Harga', jenis: 'angka' } });
    await t.p.mulai();
    expect(t.p.keadaan).toEqual({ fase: 'dengar', ucapan: '', tujuan: 'Harga' });
    expect(t.asr.mulai[0]).not.toHaveProperty('contextualStrings');
    t.asr.dengar(ucap);
    await t.tunggu();
    expect(ditulis).toEqual(tulis ? [tulis] : []);
    if (galat) expect(t.p.keadaan).toMatchObject({ balasan: { jenis: 'galat', teks: galat } });
    else expect(t.p.keadaan).toEqual({ fase: 'diam' });
  });

  it('a text field gets the dictated words after its text; a phrase starting with "cari" searches and leaves the text', async () => {
    let isi = 'Catatan:';
    const target: TargetDikteSuara = { id: 'isian-2', baca: () => isi, tulis: (x) => void (isi = x), label: 'Catatan', jenis: 'teks' };
    const cari = elemen('c1', 'cari', 'Cari barang');
    const t = siapkan({ target, elemen: [cari.e] });
    await t.p.mulai();
    t.asr.dengar('antar sore');
    await t.tunggu();
    expect(isi).toBe('Catatan: antar sore');
    expect(t.p.keadaan).toEqual({ fase: 'diam' });

    isi = 'Catatan:';
    await t.p.mulai();
    t.asr.emit('result', { results: [{ transcript: 'cari kopi' }], isFinal: false });
    expect(isi).toBe('Catatan:');
    t.asr.dengar('cari kopi');
    await t.tunggu();
    expect(isi).toBe('Catatan:');
    expect(cari.jalan).toEqual(['kopi']);
    expect(t.p.keadaan).toMatchObject({ balasan: { jenis: 'info', judul: 'Selesai', teks: 'Cari “kopi”' } });
  });

  it('a chain runs its first step, stops at a confirmation and never runs the third', async () => {
    const kosong = vi.fn();
    const bayar = vi.fn();
    const t = siapkan({
      aksi: {
        kasir: [
          { kunci: 'kosongkan', label: 'Kosongkan keranjang', frasa: ['kosongkan keranjang'], merusak: true, jalankan: kosong },
          { kunci: 'bayar', label: 'Bayar', frasa: ['bayar'], jalankan: bayar },
        ],
      },
    });
    await t.p.mulai();
    t.asr.dengar('buka kasir lalu kosongkan keranjang lalu bayar');
    await vi.waitFor(() => expect(t.p.keadaan.fase).toBe('hasil'));
    expect(t.dibuka).toEqual(['/kasir']);
    expect(t.p.keadaan).toMatchObject({
      balasan: { jenis: 'konfirmasi', label: 'Kosongkan keranjang (1 langkah sesudahnya tidak dijalankan)', nada: 'bahaya' },
    });
    expect(t.waktu.filter((w) => w.ms > 0).map((w) => w.ms)).not.toContain(HUD_TUTUP_MS);
    expect(kosong).not.toHaveBeenCalled();
    t.p.setuju();
    expect(kosong).toHaveBeenCalledTimes(1);
    expect(bayar).not.toHaveBeenCalled();
    expect(t.p.keadaan).toMatchObject({ balasan: { jenis: 'info', judul: 'Selesai', teks: 'Kosongkan keranjang' } });
    expect(t.antrean.siapKirim(true)[0]).toMatchObject({ hasil: 'rangkaian', target: 'Kosongkan keranjang', langkah: 3, tindak: 'setuju' });
  });

  it('a destructive action confirmed after its screen went away does not run: the button is gone', async () => {
    const kosong = vi.fn();
    const aksi = { kunci: 'kosongkan', label: 'Kosongkan keranjang', frasa: ['kosongkan keranjang'], merusak: true, jalankan: kosong };
    const t = siapkan({ layar: 'cart', aksi: { cart: [aksi] } });
    await t.p.mulai();
    t.asr.dengar('kosongkan keranjang');
    await t.tunggu();
    expect(t.p.keadaan).toMatchObject({ balasan: { jenis: 'konfirmasi', label: 'Kosongkan keranjang' } });
    t.page.layar = 'history';
    t.page.aksi = {};
    t.p.setuju();
    expect(kosong).not.toHaveBeenCalled();
    expect(t.p.keadaan).toMatchObject({ balasan: { jenis: 'galat', teks: PESAN_ELEMEN_HILANG } });
  });

  it('a confirmed button that left the screen does not run either', async () => {
    const simpan = elemen('s1', 'tombol', 'Simpan', 'tulis');
    const t = siapkan({ elemen: [simpan.e] });
    await t.p.mulai();
    t.asr.dengar('tekan simpan');
    await t.tunggu();
    expect(t.p.keadaan).toMatchObject({ balasan: { jenis: 'konfirmasi', label: 'Simpan', nada: 'tulis' } });
    t.page.elemen = [];
    t.p.setuju();
    expect(simpan.jalan).toEqual([]);
    expect(t.p.keadaan).toMatchObject({ balasan: { jenis: 'galat', teks: PESAN_ELEMEN_HILANG } });
  });

  it.each([
    ['xyz', true, { jenis: 'tawar-tanya' }, 0],
    ['stok gula pasir', true, { jenis: 'jawaban', teks: 'Stok gula 12.' }, 1],
    ['xyz', false, { jenis: 'galat', teks: PESAN_TANYA_OFFLINE }, 0],
    ['stok gula pasir', false, { jenis: 'galat', teks: PESAN_TANYA_OFFLINE }, 0],
  ])('unknown "%s" (online %s) → %j', async (ucap, online, balasan, dikirim) => {
    const t = siapkan({ online });
    await t.p.mulai();
    t.asr.dengar(ucap);
    await vi.waitFor(() => expect(t.p.keadaan.fase).toBe('hasil'));
    expect(t.p.keadaan).toMatchObject({ ucapan: ucap, balasan });
    expect(t.kirim).toHaveBeenCalledTimes(dikirim);
    if (dikirim) expect(t.antrean.siapKirim(true)[0].tindak).toBe('tanya');
  });

  it('an answer that comes after the HUD was closed is dropped', async () => {
    let lepas: () => void = () => {};
    const t = siapkan();
    t.kirim.mockImplementationOnce(() => new Promise<void>((r) => (lepas = r)));
    await t.p.mulai();
    t.asr.dengar('stok gula pasir');
    await t.tunggu();
    expect(t.p.keadaan).toEqual({ fase: 'pikir', ucapan: 'stok gula pasir' });
    t.p.tutup();
    lepas();
    await t.tunggu();
    expect(t.p.keadaan).toEqual({ fase: 'diam' });
  });

  it('closing after a confirmation marks the log "batal", and a later close does not overwrite it', async () => {
    const simpan = elemen('s1', 'tombol', 'Simpan', 'tulis');
    const t = siapkan({ elemen: [simpan.e] });
    await t.p.mulai();
    t.asr.dengar('tekan simpan');
    await t.tunggu();
    t.p.tutup();
    t.p.tutup();
    expect(t.antrean.siapKirim(true)[0].tindak).toBe('batal');
  });

  it('a chain stops at the step it does not understand and says what was done', async () => {
    const t = siapkan();
    await t.p.mulai();
    t.asr.dengar('buka kasir lalu terbangkan balon');
    await vi.waitFor(() => expect(t.p.keadaan.fase).toBe('hasil'));
    expect(t.p.keadaan).toMatchObject({
      balasan: { jenis: 'galat', teks: 'Berhenti di langkah 2 (“terbangkan balon”) — belum paham. Sudah: Kasir.' },
    });
    expect(t.antrean.siapKirim(true)[0]).toMatchObject({ hasil: 'berhenti', target: 'langkah 2: terbangkan balon' });
  });

  it('adding a product the screen has runs it with the quantity; several close ones are offered', async () => {
    const ks = elemen('p1', 'produk', 'Kopi Susu');
    const kh = elemen('p2', 'produk', 'Kopi Hitam');
    const t = siapkan({ layar: 'kasir', elemen: [ks.e, kh.e] });
    await t.p.mulai();
    t.asr.dengar('tambah dua kopi susu');
    await t.tunggu();
    expect(ks.jalan).toEqual(['2']);
    expect(t.p.keadaan).toMatchObject({ balasan: { jenis: 'info', teks: '2 × Kopi Susu' } });
  });

  it('a command that is no question on a screen without the assistant is not understood', async () => {
    const t = siapkan();
    (t.p as unknown as { d: DepsPengendali }).d.tanpaAsisten = () => true;
    await t.p.mulai();
    t.asr.dengar('stok gula pasir');
    await t.tunggu();
    expect(t.p.keadaan).toMatchObject({ balasan: { jenis: 'galat', teks: PESAN_BELUM_PAHAM } });
  });

  it('a second press of a proposal\'s save while the first is saved does nothing: the HUD shows what was recorded', async () => {
    // As the assistant's store does: a confirmation while one is running returns at once.
    let sibuk = false;
    let dikirim = 0;
    const t = siapkan({
      konfirmasi: async (pesan) => {
        if (sibuk) return;
        sibuk = true;
        dikirim++;
        await new Promise((r) => setTimeout(r, 5));
        pesan.push({ id: 'a-simpan', role: 'assistant', content: PESAN_TERCATAT });
        sibuk = false;
      },
    });
    await Promise.all([t.p.simpanUsulan('m1'), t.p.simpanUsulan('m1')]);
    expect(dikirim).toBe(1);
    expect(t.keadaan.at(-1)).toEqual({ fase: 'hasil', ucapan: '', balasan: { jenis: 'info', judul: 'Tersimpan', teks: PESAN_TERCATAT } });
  });
});
