import { ambil, anggota, post, seg, type Rec } from './bantu';

const M = '/api/mobile/pos/meja';
const P = (id: string) => `${M}/${seg(id)}`;
const I = (id: string, baris: string) => `${P(id)}/item/${seg(baris)}`;

export const mejaApi = {
  papan: (versi?: number | string | null) =>
    anggota(ambil(`${M}/papan${versi !== undefined && versi !== null && versi !== '' ? `?versi=${encodeURIComponent(String(versi))}` : ''}`), 'papan'),
  bill: (id: string) => anggota(ambil(P(id)), 'bill'),
  buka: (fields: Rec) => anggota(post(`${M}/buka`, fields), 'pesanan'),
  tambahItem: (id: string, fields: Rec) => post(`${P(id)}/item`, fields),
  ubahItem: (id: string, baris: string, fields: Rec) => post(`${I(id, baris)}/ubah`, fields),
  hapusItem: (id: string, baris: string, versi: number) => post(`${I(id, baris)}/hapus`, { versi }),
  voidItem: (id: string, baris: string, fields: Rec) => post(`${I(id, baris)}/void`, fields),
  pecahItem: (id: string, baris: string, fields: Rec) => post(`${I(id, baris)}/pecah`, fields),
  kirim: (id: string, fields: Rec) => post(`${P(id)}/kirim`, fields),
  pindah: (id: string, fields: Rec) => post(`${P(id)}/pindah`, fields),
  pax: (id: string, fields: Rec) => post(`${P(id)}/pax`, fields),
  ambilAlih: (id: string, versi: number) => post(`${P(id)}/ambil-alih`, { versi }),
  batal: (id: string, fields: Rec) => post(`${P(id)}/batal`, fields),
  preBill: (id: string, itemIds?: string[] | null) =>
    anggota(
      ambil(`${P(id)}/pre-bill${itemIds && itemIds.length ? `?itemIds=${itemIds.map((x) => encodeURIComponent(x)).join(',')}` : ''}`),
      'tagihan',
    ),
  tandaiPreBill: (id: string, versi: number) => post(`${P(id)}/pre-bill`, { versi }),
  gabung: (id: string, fields: Rec) => post(`${P(id)}/gabung`, fields),
  tagih: (id: string, fields: Rec) => anggota(post(`${P(id)}/tagih`, fields), 'hasil'),
  stasiunCetak: () => anggota(ambil(`${M}/cetak/stasiun`), 'stasiun'),
  klaimTiket: (fields: Rec) => anggota(post(`${M}/cetak/klaim`, fields), 'tiket'),
  tandaiTiket: (ids: string[]) => anggota(post(`${M}/cetak/tandai`, { ids }), 'ditandai'),
  cetakManualRonde: (id: string, ronde: number | string) =>
    anggota(post(`${P(id)}/ronde/${seg(ronde)}/cetak-manual`, {}), 'ditandai'),
};
