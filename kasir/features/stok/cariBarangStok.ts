// The product search of the stock lines: the server when online, else (or when it cannot be reached) the
// catalogue on this device. Raw materials are found too: they are bought and counted like any product.
import { productApi } from '@/lib/api';
import { searchProducts } from '@/lib/db';
import { classifyFailure, harusAntre, isOnline } from '@/lib/sync';
import type { ProdukStok } from './logika';

export async function cariBarangStok(teks: string): Promise<{ products: ProdukStok[]; lokal: boolean }> {
  if (await isOnline()) {
    try {
      const j: any = await productApi.list(teks, 1, 'all');
      return { products: Array.isArray(j?.products) ? j.products : [], lokal: false };
    } catch (e) {
      if (!harusAntre(classifyFailure(e).kind)) throw e;
    }
  }
  const rows = await searchProducts(teks, null, 8, 0, { semuaJenis: true });
  return {
    products: rows.map((p) => ({
      kode: p.kode,
      nama: p.nama,
      avatar: p.avatar,
      avatarThumbUrl: p.avatar_thumb_url,
      sisa: p.sisa,
      skalaQty: p.skala_qty || 1,
      hargabeli: p.hargabeli,
      hargajual: p.hargajual,
      satuan: p.satuan,
      batchTracked: p.batch_tracked === 1,
    })),
    lokal: true,
  };
}
