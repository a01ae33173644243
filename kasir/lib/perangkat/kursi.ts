// The cashier seat this device holds and the open cash-drawer session, with in-memory copies.

import { storageKeys } from '../api/config';
import { ambilAman, hapusAman, padaHapus, simpanAman } from '../kv/penyimpan';

let seatNo: number | null = null;
// A device without a seat is the common case: remember that it has none rather than reading the sealed
// value again at every sale.
let seatDibaca = false;
let kasSesi: string | null = null;
let kasSesiDibaca = false;

export async function getSeatNo(): Promise<number | null> {
  if (seatDibaca) return seatNo;
  const t = await ambilAman(storageKeys.SEAT_NO);
  seatNo = t === null || !/^\s*-?\d+\s*$/.test(t) ? null : Number(t);
  seatDibaca = true;
  return seatNo;
}

export async function setSeatNo(n: number | null): Promise<void> {
  seatNo = n;
  seatDibaca = true;
  if (n === null) {
    await hapusAman(storageKeys.SEAT_NO).catch(() => {});
    return;
  }
  await simpanAman(storageKeys.SEAT_NO, String(n));
}

export async function getCashSessionId(): Promise<string | null> {
  if (kasSesiDibaca) return kasSesi;
  kasSesi = (await ambilAman(storageKeys.KAS_SESI_ID)) || null;
  kasSesiDibaca = true;
  return kasSesi;
}

export async function setCashSessionId(id: string | null): Promise<void> {
  kasSesi = id;
  kasSesiDibaca = true;
  if (id === null) await hapusAman(storageKeys.KAS_SESI_ID);
  else await simpanAman(storageKeys.KAS_SESI_ID, id);
}

padaHapus(storageKeys.SEAT_NO, () => {
  seatNo = null;
  seatDibaca = false;
});
padaHapus(storageKeys.KAS_SESI_ID, () => {
  kasSesi = null;
  kasSesiDibaca = false;
});
