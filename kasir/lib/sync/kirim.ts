// Sending the four queues. Each row's id travels as its idempotency key, so a resend after a lost answer is
// answered with the first result and records nothing twice.
import { adminApi, layananApi, posApi, salesApi, stockMoveApi } from '../api';
import * as db from '../db';
import type { BarisAntrean, OpsiStatus, StatusAntrean } from '../db';
import { penolakan, resolveQueueOutcome, type HasilAntrean } from './klasifikasi';
import { adalahJenisTulis } from './status';

export interface HasilPass {
  txSuccess: number;
  txFailed: number;
}

export const UKURAN_BATCH = 25;
export const PESAN_TANPA_HASIL = 'Server tidak melaporkan hasil untuk transaksi ini';
export const PESAN_DATA_RUSAK = 'Data transaksi rusak dan tidak bisa dikirim';
export const PESAN_TIDAK_DITEMUKAN = 'Transaksi tidak ditemukan';

type Ubah = (id: string, status: StatusAntrean, error: string | null, nomor: string | null, o?: OpsiStatus) => Promise<void>;

const ubahPos: Ubah = (id, st, err, nomor, o) => db.updateTransactionStatus(id, st, err, nomor, o);
const ubahLayanan: Ubah = (id, st, err, nomor, o) => db.updateServiceStatus(id, st, err, nomor, o);
const ubahSales: Ubah = (id, st, err, nomor, o) => db.updateSalesTxStatus(id, st, { ...o, error: err, nota: nomor });
const ubahTulis: Ubah = (id, st, err, nomor, o) => db.updateTulisStatus(id, st, err, { ...o, hasil: nomor });

function hasilGagal(row: BarisAntrean, err: unknown): { o: HasilAntrean; opsi: OpsiStatus } {
  const lama = Number(row.retry_count) || 0;
  const o = resolveQueueOutcome(err, lama);
  return { o, opsi: { nextAttemptAt: o.nextAttemptAt, bumpRetry: o.retryCount > lama } };
}

async function terapkanGagal(ubah: Ubah, row: BarisAntrean, err: unknown): Promise<HasilAntrean> {
  const { o, opsi } = hasilGagal(row, err);
  await ubah(row.id, o.status, o.message, null, opsi);
  return o;
}

function teks(v: unknown): string | null {
  return typeof v === 'string' && v !== '' ? v : typeof v === 'number' ? String(v) : null;
}

function bacaPayload(row: BarisAntrean): Record<string, unknown> | null {
  try {
    const p = JSON.parse(row.data);
    return typeof p === 'object' && p !== null && !Array.isArray(p) ? p : null;
  } catch {
    return null;
  }
}

// ---- counter sales ----

export async function syncSingleTransaction(id: string): Promise<{ success: boolean; error?: string }> {
  const row = await db.getTransactionById(id);
  if (!row) return { success: false, error: PESAN_TIDAK_DITEMUKAN };
  const payload = bacaPayload(row);
  if (!payload) {
    const o = await terapkanGagal(ubahPos, row, penolakan(PESAN_DATA_RUSAK));
    return { success: false, error: o.message };
  }
  await db.updateTransactionStatus(id, 'SYNCING', row.error, null, { nextAttemptAt: null });
  try {
    const data = await posApi.submitTransaction({ ...payload, transactionId: row.id });
    await db.updateTransactionStatus(id, 'SYNCED', null, teks((data as any)?.nota));
    return { success: true };
  } catch (e) {
    const o = await terapkanGagal(ubahPos, row, e);
    return { success: false, error: o.message };
  }
}

export async function syncPendingTransactions(): Promise<HasilPass> {
  const rows = await db.getPendingTransactions();
  if (!rows.length) return { txSuccess: 0, txFailed: 0 };
  if (rows.length === 1) {
    const r = await syncSingleTransaction(rows[0]!.id);
    return r.success ? { txSuccess: 1, txFailed: 0 } : { txSuccess: 0, txFailed: 1 };
  }
  let txSuccess = 0;
  let txFailed = 0;
  for (let i = 0; i < rows.length; i += UKURAN_BATCH) {
    const batch = rows.slice(i, i + UKURAN_BATCH);
    const kirim: { row: BarisAntrean; payload: Record<string, unknown> }[] = [];
    for (const row of batch) {
      const p = bacaPayload(row);
      if (!p) {
        await terapkanGagal(ubahPos, row, penolakan(PESAN_DATA_RUSAK));
        txFailed++;
      } else kirim.push({ row, payload: { ...p, transactionId: row.id } });
    }
    if (!kirim.length) continue;
    await db.updateTransactionStatuses(kirim.map((k) => ({ id: k.row.id, status: 'SYNCING', error: k.row.error, o: { nextAttemptAt: null } })));
    let results: Array<{ idempotencyKey?: string; ok?: boolean; nota?: string; error?: string }>;
    try {
      const data = await posApi.submitTransactionBatch(kirim.map((k) => k.payload));
      results = Array.isArray((data as any)?.results) ? (data as any).results : [];
    } catch (e) {
      const ubah = kirim.map((k) => {
        const { o, opsi } = hasilGagal(k.row, e);
        return { id: k.row.id, status: o.status, error: o.message, o: opsi, kind: o.kind };
      });
      await db.updateTransactionStatuses(ubah);
      txFailed += kirim.length;
      if (ubah[0]?.kind === 'AUTH') break;
      continue;
    }
    const menurutKunci = new Map(results.filter((r) => r && typeof r.idempotencyKey === 'string').map((r) => [r.idempotencyKey!, r]));
    // The batch's outcomes are written together, in one transaction.
    const ubah: db.UbahStatusTransaksi[] = [];
    const gagal = (row: BarisAntrean, err: unknown) => {
      const { o, opsi } = hasilGagal(row, err);
      ubah.push({ id: row.id, status: o.status, error: o.message, o: opsi });
      txFailed++;
    };
    for (const k of kirim) {
      const r = menurutKunci.get(k.row.id);
      if (!r) gagal(k.row, new Error(PESAN_TANPA_HASIL));
      else if (r.ok) {
        ubah.push({ id: k.row.id, status: 'SYNCED', serverNota: teks(r.nota) });
        txSuccess++;
      } else gagal(k.row, penolakan(typeof r.error === 'string' && r.error ? r.error : 'Ditolak server'));
    }
    await db.updateTransactionStatuses(ubah);
  }
  return { txSuccess, txFailed };
}

// ---- one row at a time: service sales, field sales, writes ----

async function satuSatu(
  rows: BarisAntrean[],
  kirimSatu: (row: BarisAntrean) => Promise<{ success: boolean; auth?: boolean }>,
): Promise<HasilPass> {
  let txSuccess = 0;
  let txFailed = 0;
  for (const row of rows) {
    const r = await kirimSatu(row);
    if (r.success) txSuccess++;
    else txFailed++;
    if (r.auth) break;
  }
  return { txSuccess, txFailed };
}

async function kirimLayanan(row: BarisAntrean) {
  const payload = bacaPayload(row);
  if (!payload) return { success: false, error: (await terapkanGagal(ubahLayanan, row, penolakan(PESAN_DATA_RUSAK))).message };
  await db.updateServiceStatus(row.id, 'SYNCING', row.error, null, { nextAttemptAt: null });
  try {
    const data = await layananApi.checkout({ ...payload, idempotencyKey: row.id });
    const d = (data ?? {}) as any;
    // The answer lists the recorded receipts; the first one numbers the sale.
    const trx = d.transaksi;
    const nota = Array.isArray(trx)
      ? teks(trx.find((x: any) => teks(x?.nota))?.nota)
      : teks(typeof trx === 'object' && trx !== null ? trx.nota : trx);
    const peringatan: unknown[] = Array.isArray(d.orderWarnings) ? d.orderWarnings : [];
    await db.updateServiceStatus(row.id, 'SYNCED', peringatan.length ? 'Order tidak terproses — ' + peringatan.join('; ') : null, nota);
    return { success: true };
  } catch (e) {
    const o = await terapkanGagal(ubahLayanan, row, e);
    return { success: false, error: o.message, auth: o.kind === 'AUTH' };
  }
}

export async function syncPendingService(): Promise<HasilPass> {
  return satuSatu(await db.getPendingServiceQueue(), kirimLayanan);
}

export async function syncSingleService(id: string): Promise<{ success: boolean; error?: string }> {
  const row = await db.getServiceById(id);
  if (!row) return { success: false, error: PESAN_TIDAK_DITEMUKAN };
  const r = await kirimLayanan(row);
  return r.success ? { success: true } : { success: false, error: r.error };
}

async function kirimSales(row: BarisAntrean) {
  const payload = bacaPayload(row);
  if (!payload) return { success: false, error: (await terapkanGagal(ubahSales, row, penolakan(PESAN_DATA_RUSAK))).message };
  await db.updateSalesTxStatus(row.id, 'SYNCING', { error: row.error, nextAttemptAt: null });
  try {
    const data = await salesApi.checkout({ ...payload, idempotencyKey: row.id });
    const nota = teks((data as any)?.nota);
    await db.updateSalesTxStatus(row.id, 'SYNCED', { nota });
    return { success: true, nota };
  } catch (e) {
    const o = await terapkanGagal(ubahSales, row, e);
    return { success: false, error: o.message, auth: o.kind === 'AUTH' };
  }
}

export async function syncPendingSalesTx(): Promise<HasilPass> {
  return satuSatu(await db.getPendingSalesTxQueue(), kirimSales);
}

export async function syncSingleSalesTx(id: string): Promise<{ success: boolean; error?: string; nota?: string | null }> {
  const row = await db.getSalesTxById(id);
  if (!row) return { success: false, error: PESAN_TIDAK_DITEMUKAN };
  const r = await kirimSales(row);
  return r.success ? { success: true, nota: r.nota ?? null } : { success: false, error: r.error };
}

/** Sends one stock or expense write; answers the server's receipt number or code, or null. */
export async function kirimTulis(jenis: string, payload: Record<string, unknown>, key: string): Promise<string | null> {
  const isi = { ...payload, idempotencyKey: key };
  if (jenis === 'STOK_MASUK') return teks(await stockMoveApi.catatMasuk(isi));
  if (jenis === 'STOK_KELUAR') return teks(await stockMoveApi.catatKeluar(isi));
  const data = await adminApi.createExpense(isi);
  return teks((data as any)?.kode);
}

async function kirimSatuTulis(row: db.BarisTulis) {
  await db.updateTulisStatus(row.id, 'SYNCING', row.error, { nextAttemptAt: null });
  try {
    if (!adalahJenisTulis(row.jenis)) throw penolakan(`Jenis antrean tidak dikenal: ${row.jenis}`);
    const payload = bacaPayload(row);
    if (!payload) throw penolakan(PESAN_DATA_RUSAK);
    const hasil = await kirimTulis(row.jenis, payload, row.id);
    await db.updateTulisStatus(row.id, 'SYNCED', null, { hasil });
    return { success: true };
  } catch (e) {
    const o = await terapkanGagal(ubahTulis, row, e);
    return { success: false, error: o.message, auth: o.kind === 'AUTH' };
  }
}

export async function syncPendingTulis(): Promise<HasilPass> {
  return satuSatu(await db.getPendingTulisQueue(), (r) => kirimSatuTulis(r as db.BarisTulis));
}

export async function syncSingleTulis(id: string): Promise<{ success: boolean; error?: string }> {
  const row = await db.getTulisById(id);
  if (!row) return { success: false, error: 'Baris antrean tidak ditemukan' };
  if (!adalahJenisTulis(row.jenis)) return { success: false, error: 'Jenis antrean tidak dikenal' };
  const r = await kirimSatuTulis(row);
  return r.success ? { success: true } : { success: false, error: r.error };
}

