// The assistant's conversation: one per page in memory, only the pin flag persisted. Questions and
// confirmations go one at a time; every answer belongs to the generation it was asked in, so an answer that
// arrives after a sign-out, a store switch or "Bersihkan percakapan" is dropped instead of joining the next
// conversation.
import { create } from 'zustand';
import { aiApi, adalahNetworkError, storageKeys } from '@/lib/api';
import { ambilAman, simpanAman } from '@/lib/kv';
import { daftarkanLangkahReset } from '@/lib/auth/reset';
import { usePanelAsistenStore } from '@/components/layout/useLayout';
import {
  PESAN_OFFLINE,
  PESAN_TERCATAT,
  SAPAAN_ASISTEN,
  SUFIKS_GRAFIK,
  TEKS_GAMBAR_SAJA,
  daftarUntukAlat,
  type KonteksHalaman,
  type Lampiran,
  type Usulan,
} from './logika';

export interface Rencana {
  ringkasan: string;
  langkah: { aksi: string; target?: string; nilai?: unknown }[];
}

export interface PesanAsisten {
  id: string;
  role: 'user' | 'assistant';
  content: string;
  timestamp: number;
  pratinjau?: string;
  aksi?: { label: string; href: string; slug?: string };
  gambar?: { url: string; caption?: string }[];
  usulan?: Usulan;
  rencana?: Rencana;
}

export const SAPAAN_AWAL: PesanAsisten = {
  id: 'welcome',
  role: 'assistant',
  timestamp: 0,
  content: `${SAPAAN_ASISTEN}\n\nTanyakan apa saja tentang halaman yang sedang dibuka, atau soal barang, transaksi, stok, dan laporan toko.`,
};

export type HasilBuka = 'kasir-sibuk' | 'ditutup' | 'dibuka';

interface StateAsisten {
  terbuka: boolean;
  disematkan: boolean;
  lembarPenuh: boolean;
  hydrated: boolean;
  kasirSibuk: boolean;
  pesan: PesanAsisten[];
  draf: string;
  sedangMemuat: boolean;
  sertakanGrafik: boolean;
  lampiran: Lampiran | null;
  /** The id of the last message when the voice pipeline asked; the read-aloud waits for the next answer. */
  menungguSejakPesan: string | null;
  kirim: (konteks: KonteksHalaman, teks?: string, opsi?: { peta?: unknown }) => Promise<void>;
  /**
   * `ulangSaatDitolak`: a confirmation the server did not record gives the proposal back to its message, so it can
   * be corrected and confirmed again (the server records a proposal once, so a retry never records it twice).
   */
  konfirmasiUsulan: (id: string, opsi?: { kanal?: string; transkrip?: string; ulangSaatDitolak?: boolean }) => Promise<void>;
  pilihUsulan: (id: string, nilai: string) => void;
  ubahUsulan: (id: string, bidang: string, nilai: unknown, bolehUbah: ReadonlySet<string>) => void;
  buangUsulan: (id: string) => void;
  buangRencana: (id: string) => void;
  buka: (opsi?: { pertanyaan?: string; alih?: boolean }) => HasilBuka;
  tutup: () => void;
  tutupOlehPengguna: () => void;
  alihSematan: () => void;
  setLembarPenuh: (v: boolean) => void;
  setDraf: (v: string) => void;
  setSertakanGrafik: (v: boolean) => void;
  setLampiran: (v: Lampiran | null) => void;
  setKasirSibuk: (v: boolean) => void;
  setMenungguSejakPesan: (id: string | null) => void;
  load: () => Promise<void>;
  reset: () => void;
  bersihkanSesi: () => void;
}

// Bumped by reset and bersihkanSesi; a request remembers the value it started with.
let generasi = 0;

const pesanGalat = (e: unknown, awalan: string, cadangan: string): string => {
  if (e instanceof Error && e.message) return `${awalan}${e.message}`;
  return `${awalan}${cadangan}`;
};

function ubahPesan(pesan: PesanAsisten[], id: string, f: (p: PesanAsisten) => PesanAsisten): PesanAsisten[] {
  return pesan.map((p) => (p.id === id ? f(p) : p));
}

export const useAsistenStore = create<StateAsisten>((set, get) => ({
  terbuka: false,
  disematkan: true,
  lembarPenuh: false,
  hydrated: false,
  kasirSibuk: false,
  pesan: [SAPAAN_AWAL],
  draf: '',
  sedangMemuat: false,
  sertakanGrafik: false,
  lampiran: null,
  menungguSejakPesan: null,

  kirim: async (konteks, teks, opsi) => {
    const s = get();
    const dariDraf = teks === undefined;
    const t = (dariDraf ? s.draf : teks).trim();
    const lampiran = s.lampiran;
    if ((!t && !lampiran) || s.sedangMemuat) return;
    const tampil = t || TEKS_GAMBAR_SAJA;
    const now = Date.now();
    const id = String(now);
    const gen = generasi;
    const user: PesanAsisten = { id, role: 'user', content: tampil, timestamp: now };
    if (lampiran) user.pratinjau = lampiran.pratinjau;
    set((st) => ({ pesan: [...st.pesan, user], draf: dariDraf ? '' : st.draf, lampiran: null, sedangMemuat: true }));
    const body: Record<string, unknown> = {
      message: s.sertakanGrafik ? tampil + SUFIKS_GRAFIK : tampil,
      konteks,
      dukungUsulan: true,
    };
    if (opsi?.peta !== undefined) {
      body.peta = opsi.peta;
      body.dukungRencana = true;
    }
    if (lampiran) body.lampiran = { mimetype: lampiran.mimetype, base64: lampiran.base64, fileName: lampiran.fileName };
    let jawab: PesanAsisten;
    try {
      const r = (await aiApi.chat(body)) as Record<string, any>;
      const tersedia = r?.available !== false;
      jawab = { id: `${id}-a`, role: 'assistant', timestamp: Date.now(), content: String((tersedia ? r?.response : r?.message) ?? '') };
      if (r?.aksi) jawab.aksi = r.aksi;
      if (tersedia) {
        if (Array.isArray(r?.gambar) && r.gambar.length) jawab.gambar = r.gambar;
        if (r?.usulan) jawab.usulan = r.usulan;
        if (r?.rencana) jawab.rencana = r.rencana;
      }
    } catch (e) {
      const content = adalahNetworkError(e) ? PESAN_OFFLINE : pesanGalat(e, 'Maaf, terjadi kesalahan: ', 'Coba lagi nanti.');
      jawab = { id: `${id}-e`, role: 'assistant', timestamp: Date.now(), content };
    }
    if (gen !== generasi) return;
    set((st) => ({ pesan: [...st.pesan, jawab], sedangMemuat: false }));
  },

  konfirmasiUsulan: async (id, opsi) => {
    const s = get();
    const m = s.pesan.find((p) => p.id === id);
    if (!m?.usulan || s.sedangMemuat) return;
    const usulan = m.usulan;
    const gen = generasi;
    set((st) => ({
      pesan: ubahPesan(st.pesan, id, (p) => {
        const { usulan: _buang, ...sisa } = p;
        return sisa;
      }),
      sedangMemuat: true,
    }));
    const body: Record<string, unknown> = { message: '', konfirmasi: usulan };
    if (opsi?.kanal) body.kanal = opsi.kanal;
    if (opsi?.transkrip) body.transkrip = opsi.transkrip;
    let hasil: PesanAsisten;
    let tercatat = false;
    try {
      const r = (await aiApi.chat(body)) as Record<string, any>;
      tercatat = r?.tercatat === true;
      const content =
        r?.tercatat === true ? PESAN_TERCATAT : r?.tercatat === false ? `Tidak tersimpan: ${r?.pesan ?? ''}` : 'Usulan tidak dapat dijalankan.';
      hasil = { id: `${id}-k`, role: 'assistant', timestamp: Date.now(), content };
    } catch (e) {
      const content = adalahNetworkError(e)
        ? `Gagal menyimpan: tidak ada koneksi. Periksa daftar ${daftarUntukAlat(usulan.tool)} sebelum mencoba lagi.`
        : pesanGalat(e, 'Gagal menyimpan: ', 'coba lagi nanti.');
      hasil = { id: `${id}-ke`, role: 'assistant', timestamp: Date.now(), content };
    }
    if (gen !== generasi) return;
    const kembalikan = !tercatat && opsi?.ulangSaatDitolak === true;
    set((st) => {
      // A proposal confirmed again after a refusal answers under a new id: the screens tell the answer to
      // their own confirmation from an earlier one by it.
      let n = 1;
      const dasar = hasil.id;
      while (st.pesan.some((p) => p.id === hasil.id)) hasil = { ...hasil, id: `${dasar}${++n}` };
      return {
        pesan: [...(kembalikan ? ubahPesan(st.pesan, id, (p) => (p.usulan ? p : { ...p, usulan })) : st.pesan), hasil],
        sedangMemuat: false,
      };
    });
  },

  pilihUsulan: (id, nilai) =>
    set((st) => ({
      pesan: ubahPesan(st.pesan, id, (p) => {
        const u = p.usulan;
        if (!u?.pilihan || !u.pilihan.opsi.includes(nilai)) return p;
        const { pilihan, ...sisa } = u;
        return { ...p, usulan: { ...sisa, args: { ...u.args, [pilihan.bidang]: nilai } } };
      }),
    })),

  ubahUsulan: (id, bidang, nilai, bolehUbah) =>
    set((st) => ({
      pesan: ubahPesan(st.pesan, id, (p) => {
        const u = p.usulan;
        if (!u || !bolehUbah.has(bidang)) return p;
        const args = { ...u.args };
        if (nilai === '' || nilai === null || nilai === undefined) delete args[bidang];
        else args[bidang] = nilai;
        const baru: Usulan = { ...u, args };
        const tebakan = (u.tebakan ?? []).filter((b) => b !== bidang);
        if (tebakan.length) baru.tebakan = tebakan;
        else delete baru.tebakan;
        return { ...p, usulan: baru };
      }),
    })),

  buangUsulan: (id) =>
    set((st) => ({
      pesan: ubahPesan(st.pesan, id, (p) => {
        const { usulan: _u, ...sisa } = p;
        return sisa;
      }),
    })),
  buangRencana: (id) =>
    set((st) => ({
      pesan: ubahPesan(st.pesan, id, (p) => {
        const { rencana: _r, ...sisa } = p;
        return sisa;
      }),
    })),

  buka: (opsi = {}) => {
    const s = get();
    if (s.kasirSibuk) return 'kasir-sibuk';
    if (opsi.alih && !opsi.pertanyaan && s.terbuka) {
      s.tutupOlehPengguna();
      return 'ditutup';
    }
    set(opsi.pertanyaan ? { terbuka: true, draf: opsi.pertanyaan } : { terbuka: true });
    return 'dibuka';
  },
  tutup: () => set({ terbuka: false, lembarPenuh: false }),
  tutupOlehPengguna: () => set({ terbuka: false, lembarPenuh: false }),
  alihSematan: () => {
    const v = !get().disematkan;
    set({ disematkan: v });
    simpanAman(storageKeys.ASISTEN_PIN, v ? '1' : '0').catch(() => {});
  },
  setLembarPenuh: (lembarPenuh) => set({ lembarPenuh }),
  setDraf: (draf) => set({ draf }),
  setSertakanGrafik: (sertakanGrafik) => set({ sertakanGrafik }),
  setLampiran: (lampiran) => set({ lampiran }),
  setKasirSibuk: (kasirSibuk) => set(kasirSibuk ? { kasirSibuk, terbuka: false, lembarPenuh: false } : { kasirSibuk }),
  setMenungguSejakPesan: (menungguSejakPesan) => set({ menungguSejakPesan }),

  load: async () => {
    let v: string | null = null;
    try {
      v = await ambilAman(storageKeys.ASISTEN_PIN);
    } catch {
      v = null;
    }
    set({ disematkan: v !== '0', hydrated: true });
  },
  reset: () => {
    generasi++;
    set({ pesan: [SAPAAN_AWAL], sedangMemuat: false });
  },
  bersihkanSesi: () => {
    generasi++;
    set({ pesan: [SAPAAN_AWAL], draf: '', lampiran: null, sedangMemuat: false, sertakanGrafik: false, lembarPenuh: false, menungguSejakPesan: null });
  },
}));

// The frame's layout reads the panel's open state from here: one source.
useAsistenStore.subscribe((s, lama) => {
  if (s.terbuka !== lama.terbuka) usePanelAsistenStore.getState().setTerbuka(s.terbuka);
});

daftarkanLangkahReset('bersihkanAsisten', () => useAsistenStore.getState().bersihkanSesi());
