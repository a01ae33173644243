// The salesman's server reads and his local queue, as the road's screens share them.
import { useEffect, useRef } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useNavigation } from 'expo-router';
import { salesApi } from '@/lib/api';
import * as db from '@/lib/db';

export const SEGAR_MS = 30_000;

export function pesanDari(e: unknown, bawaan: string): string {
  return e instanceof Error && e.message ? e.message : bawaan;
}

export interface ProdukKatalog {
  kode: string;
  nama: string;
  kategori: string | null;
  setorPrice: number | null;
  price: number | null;
  stock: number;
  satuan: string | null;
  avatar: string | null;
  sellable: boolean;
}
export interface Katalog {
  products: ProdukKatalog[];
  categories: string[];
  nextNota: string | null;
}
export interface BarisStok {
  kode: string;
  nama: string | null;
  kategori: string | null;
  jumlah: number;
  satuan: string | null;
  harga_sales: number | null;
  sellable: boolean;
}

const angka = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : Number(v) || 0);

export async function ambilKatalog(): Promise<Katalog> {
  const d = ((await salesApi.catalog()) ?? {}) as Record<string, any>;
  const products = (Array.isArray(d.products) ? d.products : []).map((p: any) => ({
    kode: String(p?.kode ?? ''),
    nama: String(p?.nama ?? p?.kode ?? ''),
    kategori: typeof p?.kategori === 'string' ? p.kategori : null,
    setorPrice: p?.setorPrice === null || p?.setorPrice === undefined ? null : angka(p.setorPrice),
    price: p?.price === null || p?.price === undefined ? null : angka(p.price),
    stock: angka(p?.stock),
    satuan: typeof p?.satuan === 'string' && p.satuan ? p.satuan : null,
    avatar: typeof p?.avatar === 'string' ? p.avatar : null,
    sellable: p?.sellable !== false,
  }));
  return { products, categories: Array.isArray(d.categories) ? d.categories.map(String) : [], nextNota: typeof d.nextNota === 'string' && d.nextNota ? d.nextNota : null };
}

export async function ambilStok(): Promise<BarisStok[]> {
  const d = (await salesApi.stock()) as unknown;
  const rows = Array.isArray(d) ? d : [];
  return rows.map((r: any) => ({
    kode: String(r?.kode ?? ''),
    nama: typeof r?.nama === 'string' ? r.nama : null,
    kategori: typeof r?.kategori === 'string' ? r.kategori : null,
    jumlah: angka(r?.jumlah),
    satuan: typeof r?.satuan === 'string' && r.satuan ? r.satuan : null,
    harga_sales: r?.harga_sales === null || r?.harga_sales === undefined ? null : angka(r.harga_sales),
    sellable: r?.sellable !== false,
  }));
}

export async function ambilRingkasan() {
  const [d, menunggu] = await Promise.all([salesApi.dashboard() as Promise<any>, db.getPendingSalesTxCount().catch(() => 0)]);
  return {
    stockCount: angka(d?.stockCount),
    todaySalesCount: angka(d?.todaySalesCount),
    todaySalesTotal: angka(d?.todaySalesTotal),
    cashOnHand: angka(d?.cashOnHand),
    menunggu: Number(menunggu) || 0,
  };
}

export const ambilAntreanLokal = () => db.getAllSalesTx(100);

/** Refetches the given queries whenever the screen regains the focus (not on its first). */
export function useMuatSaatKembali(kunci: readonly (readonly unknown[])[]) {
  const nav = useNavigation();
  const qc = useQueryClient();
  const pertama = useRef(true);
  const k = useRef(kunci);
  k.current = kunci;
  useEffect(() => {
    const lepas = nav.addListener('focus', () => {
      if (pertama.current) {
        pertama.current = false;
        return;
      }
      for (const q of k.current) void qc.invalidateQueries({ queryKey: q as unknown[] });
    });
    return lepas;
  }, [nav, qc]);
}
