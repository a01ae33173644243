// Bills and lines for the table-service tests.
import type { Bill, ItemBill, RondeBill } from './logika';

export function baris(id: string, extra: Partial<ItemBill> = {}): ItemBill {
  return {
    id, nama: `Menu ${id}`, satuan: null, qty: 1, harga: 10000, catatan: null, status: 'DIKIRIM', kirimId: 'r1',
    nota: null, indukItemId: null, batalAlasan: null, batalSetelahKirim: false, batalKirimId: null, ...extra,
  };
}
export function ronde(id: string, nomor: number, extra: Partial<RondeBill> = {}): RondeBill {
  return { id, nomor, jenis: 'KIRIM', dikirimPada: '2026-12-19T10:00:00.000Z', dikirimOleh: 'Ani', antreCetak: true, dicetakPada: null, ...extra };
}
export function bill(items: ItemBill[], rounds: RondeBill[] = [ronde('r1', 1)]): Bill {
  return {
    pesanan: { id: 'p1', kode: 'B261219-0001', status: 'BUKA', versi: 4, jenis: 'DINE_IN', mejaKode: 'A1', label: null, pax: 2,
      dibukaPada: '2026-12-19T10:00:00.000Z', subtotal: 0, batalAlasan: null },
    items, ronde: rounds,
  };
}

