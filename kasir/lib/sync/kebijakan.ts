// The store's POS policy: selling below cost and selling into negative stock.
import { getSyncMeta } from '../db';

export type Izin = 'IZINKAN' | 'TOLAK';
export interface KebijakanPos {
  hargaBawahModal: Izin;
  stokMinus: Izin;
}

export const KEBIJAKAN_POS_META_KEY = 'pos_kebijakan';
export const KEBIJAKAN_POS_BAWAAN: KebijakanPos = Object.freeze({ hargaBawahModal: 'TOLAK', stokMinus: 'TOLAK' });
export const SISA_BEBAS = 1_000_000_000;

export function parseKebijakanPos(v: unknown): KebijakanPos {
  let r: unknown = v;
  if (typeof v === 'string') {
    try {
      r = JSON.parse(v);
    } catch {
      return { ...KEBIJAKAN_POS_BAWAAN };
    }
  }
  if (typeof r !== 'object' || r === null || Array.isArray(r)) return { ...KEBIJAKAN_POS_BAWAAN };
  const o = r as Record<string, unknown>;
  return {
    hargaBawahModal: o.hargaBawahModal === 'IZINKAN' ? 'IZINKAN' : 'TOLAK',
    stokMinus: o.stokMinus === 'IZINKAN' ? 'IZINKAN' : 'TOLAK',
  };
}

export async function bacaKebijakanPos(): Promise<KebijakanPos> {
  try {
    return parseKebijakanPos(await getSyncMeta(KEBIJAKAN_POS_META_KEY));
  } catch {
    return { ...KEBIJAKAN_POS_BAWAAN };
  }
}

export function barangRugi(p: { rugi?: unknown; hargabeli?: unknown; hargajual?: unknown }): boolean {
  return Boolean(p.rugi) || Number(p.hargabeli ?? 0) > Number(p.hargajual ?? 0);
}

export function sisaUntukKeranjang(sisa: number, stokMinusBoleh: boolean): number {
  return stokMinusBoleh ? Math.max(sisa, SISA_BEBAS) : sisa;
}
