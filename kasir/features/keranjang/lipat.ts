// Folding option lines into sale lines: the server knows products, not menu options, so the same product
// chosen with different options becomes one line with a note, and every linked choice with a price becomes
// a line of its own product.
import { truncate } from '@/lib/format';
import { tampilTotalItem } from '@/lib/qty';
import { BATAS_CATATAN_ITEM } from '@/features/cetak/pesanan';
import type { CartItem } from './jenis';
import { susunCatatanPilihan, type OpsiTerpilih } from './opsi';

export type HasilUrai = { ok: true; baris: CartItem[] } | { ok: false; pesan: string };

const KALI = '\u00d7';
const TITIK_TENGAH = ' \u00b7 ';
const SKALA = [1, 10, 100, 1000] as const;

const potong = (t: string) => truncate(t, BATAS_CATATAN_ITEM);

// Real quantities are accumulated in thousandths, so that 0.5 kg + 1 kg of a linked choice stays exact.
const keRibuan = (qty: number, skala: number) => Math.round((qty * 1000) / skala);

interface Tambahan {
  pilihan: OpsiTerpilih;
  ribuan: number;
}

export function uraikanKeranjang(lines: readonly CartItem[]): HasilUrai {
  if (!lines.some((l) => l.opsi && l.opsi.length)) return { ok: true, baris: lines as CartItem[] };
  const keluar: CartItem[] = [];
  // Keyed by the linked product and the choice's prices: two choices that link one product at different
  // prices must not be charged at the first one's price.
  const tambahan = new Map<string, Tambahan>();

  for (const l of lines) {
    const r = l.qty / l.skala;
    for (const p of l.opsi ?? []) {
      if (!p.kodeBarang) continue;
      const k = JSON.stringify([p.kodeBarang, p.harga, p.hargabeli]);
      const t = tambahan.get(k) ?? { pilihan: p, ribuan: 0 };
      t.ribuan += keRibuan(l.qty, l.skala) * p.qty;
      tambahan.set(k, t);
    }
    const catatan = potong([susunCatatanPilihan(l.opsi), l.catatan.trim()].filter((x) => x !== '').join(TITIK_TENGAH));
    const { opsi: _buang, ...tanpaOpsi } = l;
    const baris: CartItem = { ...tanpaOpsi, catatan };

    const ada = keluar.find((o) => o.kode === l.kode && (o.unitName ?? null) === (l.unitName ?? null));
    if (!ada) {
      keluar.push(baris);
      continue;
    }
    if (ada.diskonPersen !== l.diskonPersen || ada.diskonNominal !== l.diskonNominal || ada.harga !== l.harga)
      return {
        ok: false,
        pesan: `${l.nama}: baris dengan pilihan berbeda harus berdiskon & berharga sama agar bisa digabung di nota.`,
      };
    const sudahBerjumlah = new RegExp(`^\\d+(?:[.,]\\d+)?${KALI} `).test(ada.catatan);
    const kepala = sudahBerjumlah ? ada.catatan : `${tampilTotalItem(ada.qty / ada.skala)}${KALI} ${ada.catatan || 'polos'}`;
    ada.catatan = potong(`${kepala} | ${tampilTotalItem(r)}${KALI} ${catatan || 'polos'}`);
    ada.qty += l.qty;
  }

  for (const { pilihan: p, ribuan } of tambahan.values()) {
    // A line of the linked product takes the extra only when that changes no money: same price, no
    // discount, and a quantity its scale can hold exactly. Otherwise the extra stands as its own line, at
    // the exact quantity the cart charged (a 1.5 kg line with a 5,000 choice is 1.5 × 5,000, never 2 ×).
    const ada = keluar.find(
      (o) =>
        o.kode === p.kodeBarang &&
        (o.unitName ?? null) === null &&
        o.harga === p.harga &&
        o.diskonPersen === 0 &&
        o.diskonNominal === 0 &&
        (ribuan * o.skala) % 1000 === 0,
    );
    if (ada) {
      ada.qty += (ribuan * ada.skala) / 1000;
      continue;
    }
    const skala = SKALA.find((s) => (ribuan * s) % 1000 === 0) ?? 1000;
    const qty = (ribuan * skala) / 1000;
    keluar.push({
      kode: p.kodeBarang!,
      nama: p.namaBarang || p.nama,
      harga: p.harga,
      hargaAsli: p.harga,
      hargabeli: p.hargabeli,
      qty,
      maxQty: qty,
      skala,
      diskonPersen: 0,
      diskonNominal: 0,
      satuan: 'pcs',
      unitName: null,
      unitQtyDasar: 1,
      priceType: 'UMUM',
      avatar: '',
      catatan: '',
    });
  }
  return { ok: true, baris: keluar };
}
