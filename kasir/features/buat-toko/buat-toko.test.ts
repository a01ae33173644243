import { beforeEach, describe, expect, it } from 'vitest';
import { pakaiDbNode } from '@/lib/db/uji/sqliteNode';
import { getSyncMeta, setSyncMeta } from '@/lib/db';
import { aturHariBuka, bacaWaktu, JAM_BAWAAN, JAM_KOSONG, jamSamakan, PRESET_JAM_BUKA_HP, ringkasJamBukaHp, samakanSemua, tulisWaktu } from './jam';
import {
  barisRingkasan,
  bacaMetaOnboarding,
  bolehLanjut,
  isianBuatToko,
  JAWABAN_AWAL,
  langkahBerikut,
  langkahSebelum,
  nomorInternasional,
  normalSlug,
  pilihChip,
  tautanWaMe,
  teksDraf,
  teksLangkah,
  tokenTampil,
  ubahNama,
  UMUR_DRAF_MS,
  type Jawaban,
} from './logika';
import { ambilNomorPendaftaran, bacaDraf, simpanDraf, simpanNomorPendaftaran } from './draf';

const META = bacaMetaOnboarding({
  storeTypes: [
    { value: 'RETAIL', label: 'Toko / Retail', supportsSalesPrice: true, preset: { priceTypes: { diskon: true, sales: true }, payments: { cash: true, transfer: true, qris: false } } },
    { value: 'FNB', label: 'Makanan & Minuman', supportsSalesPrice: false, preset: { priceTypes: { diskon: false, sales: true }, payments: { cash: true, qris: true } } },
    { value: 'JASA', label: 'Jasa', preset: { payments: { cash: true } } },
  ],
  bidangUsaha: {
    RETAIL: [{ kode: 'BANGUNAN', label: 'Toko bangunan', prefill: { jualBarang: true, skalaQty: 100 } }],
    FNB: [{ kode: 'KAFE', label: 'Kafe', prefill: { jualBarang: true, pakaiLaci: true } }],
    JASA: [
      { kode: 'SALON', label: 'Salon', prefill: { jualJasa: true, jualBarang: false, layananTerjadwal: true } },
      { kode: 'BENGKEL', label: 'Bengkel', prefill: { jualJasa: true, jualBarang: true } },
    ],
  },
  chatbot: { phone: '6281100001111' },
  verifikasiWa: true,
  nomorTerdaftar: '',
});

const j = (x: Partial<Jawaban> = {}): Jawaban => ({ ...JAWABAN_AWAL, ...x });

describe('slug', () => {
  it.each([
    ['Toko Kopi  Kita!', 'toko-kopi-kita'],
    ['  Warung Bu Sri ', 'warung-bu-sri'],
    ['Kafé_Über 24/7', 'kafber-247'],
    ['!!!', ''],
  ])('%j → %j', (masuk, keluar) => expect(normalSlug(masuk)).toBe(keluar));

  it('follows the name until edited', () => {
    const a = ubahNama(j(), 'Toko Kopi  Kita!');
    expect(a.slug).toBe('toko-kopi-kita');
    const b = ubahNama({ ...a, slug: 'kopi', slugTouched: true }, 'Lain');
    expect(b.slug).toBe('kopi');
  });
});

describe('steps', () => {
  it('without WhatsApp verification the business step is step 2 of 4', () => {
    expect(teksLangkah(2, false)).toBe('Langkah 2 dari 4 · Jenis Usaha');
    expect(teksLangkah(2, true)).toBe('Langkah 3 dari 5 · Jenis Usaha');
    expect(langkahBerikut(0, false)).toBe(2);
    expect(langkahSebelum(2, false)).toBe(0);
    expect(langkahSebelum(0, true)).toBeNull();
    expect(langkahBerikut(4, true)).toBe(4);
  });

  it.each([
    ['a blank name', j({ name: ' ', slug: 'x' }), 'free', false],
    ['an empty slug', j({ name: 'A', slug: '!!' }), 'free', false],
    ['a taken slug', j({ name: 'A', slug: 'a' }), 'taken', false],
    ['a failed check', j({ name: 'A', slug: 'a' }), 'error', true],
    ['WhatsApp not verified', j({ step: 1 }), 'idle', false],
    ['WhatsApp verified', j({ step: 1, waVerified: '6281' }), 'idle', true],
  ] as const)('%s', (_, jw, status, boleh) => {
    expect(bolehLanjut(jw, { statusSlug: status, verifikasiWa: true, nomorTerdaftar: '' })).toBe(boleh);
  });

  it('a registered number or verification off lets the WhatsApp step pass', () => {
    expect(bolehLanjut(j({ step: 1 }), { statusSlug: 'idle', verifikasiWa: true, nomorTerdaftar: '62812' })).toBe(true);
    expect(bolehLanjut(j({ step: 1, pakaiNomorTerdaftar: false }), { statusSlug: 'idle', verifikasiWa: true, nomorTerdaftar: '62812' })).toBe(false);
    expect(bolehLanjut(j({ step: 1 }), { statusSlug: 'idle', verifikasiWa: false, nomorTerdaftar: '' })).toBe(true);
  });
});

describe('store type and business line', () => {
  it('a type applies its presets; salesman price only where the type supports it', () => {
    const r = pilihChip(j(), META, 'RETAIL', null);
    expect(r).toMatchObject({ useDiskon: true, useSales: true, useCash: true, useTransfer: true, useQris: false, jual: 'BARANG' });
    const f = pilihChip(j(), META, 'FNB', null);
    expect(f).toMatchObject({ useSales: false, useQris: true, useTransfer: false });
  });

  it('business lines set what is sold until the owner touched the answers', () => {
    expect(pilihChip(j(), META, 'JASA', 'SALON')).toMatchObject({ jual: 'JASA', layananTerjadwal: true });
    expect(pilihChip(j(), META, 'JASA', 'BENGKEL')).toMatchObject({ jual: 'KEDUANYA', layananTerjadwal: false });
    expect(pilihChip(j({ caraDisentuh: true, jual: 'BARANG' }), META, 'JASA', 'SALON')).toMatchObject({ jual: 'BARANG', layananTerjadwal: false });
    expect(pilihChip(j(), META, 'RETAIL', 'BANGUNAN').jualPecahan).toBe(true);
    expect(pilihChip(j(), META, 'FNB', 'KAFE').pakaiLaci).toBe(true);
    // Leaving FNB switches the drawer and table service off again.
    expect(pilihChip(j({ storeType: 'FNB', pakaiLaci: true, layananMeja: true }), META, 'RETAIL', null)).toMatchObject({ pakaiLaci: false, layananMeja: false });
  });
});

describe('creation request', () => {
  it('maps every answer, in order', () => {
    const jw = j({
      name: ' Kopi Kita ',
      slug: 'Kopi Kita',
      storeType: 'FNB',
      bidangUsaha: 'KAFE',
      alamat: ' Jl. A ',
      tagline: '  ',
      notelp: ' 0812 ',
      jual: 'KEDUANYA',
      layananTerjadwal: true,
      pakaiLaci: true,
      layananMeja: true,
      polaJam: 'nanti',
      jamBuka: null,
      pajakppn: 'abc',
      waToken: '123456',
      waVerified: '62812',
      useCash: true,
    });
    const isi = isianBuatToko(jw);
    expect(Object.keys(isi)).toEqual([
      'name', 'slug', 'storeType', 'bidangUsaha', 'alamat', 'notelp', 'verifyToken', 'modeOperasi', 'jualBarang', 'jualJasa',
      'layananTerjadwal', 'jualPulsa', 'jualPecahan', 'pakaiLaci', 'layananMeja', 'jamBuka', 'pajakppn', 'useDiskon', 'useSales',
      'useCash', 'useTransfer', 'useQris',
    ]);
    expect(isi).toMatchObject({
      name: 'Kopi Kita', slug: 'kopi-kita', alamat: 'Jl. A', notelp: '0812', verifyToken: '123456', jualBarang: true, jualJasa: true,
      layananTerjadwal: true, pakaiLaci: true, layananMeja: 'COUNTER', jamBuka: null, pajakppn: 0,
    });
    expect(isianBuatToko({ ...jw, storeType: 'RETAIL', waVerified: null, pajakppn: '11' })).toMatchObject({
      pakaiLaci: false, layananMeja: 'OFF', verifyToken: '', pajakppn: 11,
    });
  });
});

describe('opening hours', () => {
  it('summaries', () => {
    expect(ringkasJamBukaHp(JAM_BAWAAN)).toBe('Senin–Sabtu 09:00–17:00; Minggu tutup');
    expect(ringkasJamBukaHp(PRESET_JAM_BUKA_HP[1].jam)).toBe('Senin–Minggu 08:00–21:00');
    expect(ringkasJamBukaHp({ ...JAM_KOSONG, rab: ['10:00', '12:00'] })).toBe('Senin–Selasa tutup; Rabu 10:00–12:00; Kamis–Minggu tutup');
  });

  it('a day switched on takes the first open day’s hours; open days can be made equal', () => {
    expect(aturHariBuka(JAM_KOSONG, 'sab', true).sab).toEqual(['09:00', '17:00']);
    const beda = aturHariBuka({ ...JAM_KOSONG, sel: ['07:00', '15:00'] }, 'jum', true);
    expect(beda.jum).toEqual(['07:00', '15:00']);
    const lain = { ...beda, jum: ['08:00', '16:00'] as [string, string] };
    expect(jamSamakan(lain)).toEqual(['07:00', '15:00']);
    expect(samakanSemua(lain).jum).toEqual(['07:00', '15:00']);
    expect(jamSamakan(JAM_BAWAAN)).toBeNull();
  });

  it.each([
    ['7:05', { jam: 7, menit: 5 }],
    ['29:75', { jam: 23, menit: 59 }],
    ['jam', { jam: 9, menit: 0 }],
    ['', { jam: 9, menit: 0 }],
  ])('time %j opens the picker at %j', (t, w) => expect(bacaWaktu(t)).toEqual(w));

  it('a chosen time is two-digit', () => expect(tulisWaktu(7, 5)).toBe('07:05'));
});

describe('WhatsApp helpers', () => {
  it.each([
    ['0812-3456-7890', '6281234567890'],
    ['+62 812 3456', '628123456'],
    ['', ''],
  ])('%j → %j', (a, b) => expect(nomorInternasional(a)).toBe(b));

  it('links and tokens', () => {
    expect(tautanWaMe('0811', 'DAFTAR 123456')).toBe('https://wa.me/62811?text=DAFTAR%20123456');
    expect(tautanWaMe('', 'x')).toBe('');
    expect(tokenTampil('123456')).toBe('123 456');
    expect(tokenTampil('12345')).toBe('12345');
  });
});

describe('summary', () => {
  it.each([
    [{ waVerified: '62811' }, true, '', 'Pemilik terverifikasi (62811)'],
    [{}, true, '62822', 'Memakai nomor terverifikasi Anda (62822)'],
    [{}, false, '', 'Tidak diverifikasi'],
    [{}, true, '', 'Belum terverifikasi'],
  ] as const)('WhatsApp %j', (x, verifikasiWa, nomorTerdaftar, teks) => {
    const baris = barisRingkasan(j(x), { meta: META, verifikasiWa, nomorTerdaftar });
    expect(baris.find((b) => b.label === 'WhatsApp')?.nilai).toBe(teks);
  });

  it('rows', () => {
    const b = Object.fromEntries(
      barisRingkasan(j({ name: ' Kopi ', slug: 'kopi', jual: 'JASA', layananTerjadwal: true, useQris: true, useCash: true }), {
        meta: META,
        verifikasiWa: false,
        nomorTerdaftar: '',
        domain: 'cloud.kovrapos.id',
      }).map((r) => [r.label, r.nilai]),
    );
    expect(b).toEqual({
      Toko: 'Kopi · kopi.cloud.kovrapos.id',
      'Jenis usaha': 'Toko / Retail',
      Dijalankan: 'Bersama karyawan — jabatan bawaan disiapkan',
      Dijual: 'Jasa saja — menu Barang, Belanja & Stok disembunyikan · Manajemen Order aktif',
      'Jam buka': 'Senin–Sabtu 09:00–17:00; Minggu tutup — shift kerja awal disiapkan',
      Pembayaran: 'Tunai, QRIS',
      WhatsApp: 'Tidak diverifikasi',
      'Kontak toko': 'Mengikuti nomor pemilik',
    });
    expect(barisRingkasan(j(), { meta: null, verifikasiWa: false, nomorTerdaftar: '' }).find((r) => r.label === 'Pembayaran')?.nilai).toBe(
      'Belum ada — pilih minimal satu',
    );
  });
});

describe('draft', () => {
  beforeEach(() => {
    pakaiDbNode();
  });
  const now = Date.parse('2026-03-01T10:00:00Z');

  it('round trip for the same user', async () => {
    const jw = j({ step: 3, name: 'Kopi', slug: 'kopi', polaJam: 'nanti', jamBuka: null, waToken: '123456', pajakppn: '11' });
    await simpanDraf('u1', jw, now);
    expect(await bacaDraf('u1', now + 1000)).toEqual({ ...jw });
  });

  it.each([
    ['another user', 'u2', 1000],
    ['25 hours later', 'u1', 25 * 3_600_000],
    ['saved in the future', 'u1', -60_000],
  ])('%s: ignored and cleared', async (_, user, selang) => {
    await simpanDraf('u1', j({ name: 'Kopi' }), now);
    expect(await bacaDraf(user, now + selang)).toBeNull();
    expect(await getSyncMeta('onboarding_draft')).toBe('');
  });

  it('another version or broken text is ignored; a missing table-service answer counts as false', async () => {
    await setSyncMeta('onboarding_draft', JSON.stringify({ ...JSON.parse(teksDraf('u1', j(), now)), versi: 2 }));
    expect(await bacaDraf('u1', now)).toBeNull();
    await setSyncMeta('onboarding_draft', '{rusak');
    expect(await bacaDraf('u1', now)).toBeNull();
    const d = JSON.parse(teksDraf('u1', j({ polaJam: 'setiap-hari', jamBuka: null }), now));
    delete d.layananMeja;
    delete d.jualPulsa;
    delete d.jamBuka;
    await setSyncMeta('onboarding_draft', JSON.stringify(d));
    const r = await bacaDraf('u1', now + UMUR_DRAF_MS - 1);
    expect(r).toMatchObject({ layananMeja: false, jualPulsa: false, jamBuka: PRESET_JAM_BUKA_HP[1].jam });
  });

  it('the registration phone is handed over once', async () => {
    await simpanNomorPendaftaran('0812');
    expect(await ambilNomorPendaftaran()).toBe('0812');
    expect(await ambilNomorPendaftaran()).toBeNull();
  });
});
