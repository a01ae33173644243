// Sending the four queues. Each row's id travels as its idempotency key, so a resend after a lost answer is
// answered with the first result and records nothing twice. A row is sent only by whoever claimed it
// (`klaimAntrean`: a pass, a retry by hand, another tab), and an outcome lands only as that claim allows
// (`tulisHasilKlaim`): so no row is in flight twice at once, and a late failure never undoes a success.
import { adminApi, layananApi, posApi, salesApi, stockMoveApi } from '../api';
import { APP_CONFIG, storageKeys } from '../api/config';
import { sesiPermintaan } from '../api/request';
import * as db from '../db';
import { ambilAman } from '../kv/penyimpan';
import type { BarisAntrean, CaraKlaim, HasilKirim, TabelAntrean } from '../db';
import { penolakan, resolveQueueOutcome, type JenisGagal } from './klasifikasi';
import { adalahJenisTulis } from './status';
import { notaLayananDariCheckout } from './notaLayanan';
import { jadwalkanUlang } from './ulang';

export interface HasilPass {
  txSuccess: number;
  txFailed: number;
}

export const UKURAN_BATCH = 25;
export const PESAN_TANPA_HASIL = 'Server tidak melaporkan hasil untuk transaksi ini';
export const PESAN_DATA_RUSAK = 'Data transaksi rusak dan tidak bisa dikirim';
export const PESAN_TIDAK_DITEMUKAN = 'Transaksi tidak ditemukan';
export const PESAN_SEDANG_DIKIRIM = 'Transaksi ini sedang dikirim. Coba lagi sebentar lagi.';

/** Tells a pass to stop before its next send (a run that was given up). */
export type Henti = () => boolean;

export const PESAN_PILIH_TOKO = 'Belum ada toko yang dipilih.';

/**
 * Whether the page's requests go out under a store. Every queue belongs to the store that owns the local data;
 * sent with none, the server can only refuse it (`NO_STORE`), so nothing is sent until a store is chosen.
 */
export async function adaTokoAktif(): Promise<boolean> {
  try {
    return (await sesiPermintaan()).storeId !== '';
  } catch {
    return false;
  }
}

/** A failure after which every further send of the pass would fail the same way. */
const akhiriPass = (kind: JenisGagal) => kind === 'AUTH' || kind === 'TOKO';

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

function payloadAtauTolak(row: BarisAntrean): Record<string, unknown> {
  const p = bacaPayload(row);
  if (!p) throw penolakan(PESAN_DATA_RUSAK);
  return p;
}

function hasilGagal(row: BarisAntrean, err: unknown): { hasil: HasilKirim; pesan: string; kind: JenisGagal; ulang: string | null } {
  const lama = Number(row.retry_count) || 0;
  const o = resolveQueueOutcome(err, lama, APP_CONFIG.maxSyncRetries);
  return {
    hasil: { id: row.id, status: o.status, error: o.message, o: { nextAttemptAt: o.nextAttemptAt, bumpRetry: o.retryCount > lama } },
    pesan: o.message,
    kind: o.kind,
    // Only a failure that passes by itself is tried again on a timer (see ./ulang).
    ulang: o.kind === 'RETRYABLE' && o.status === 'FAILED' ? o.nextAttemptAt : null,
  };
}

/** One queue's road to the server: the table and the send of one claimed row. */
interface Pengirim {
  tabel: TabelAntrean;
  /** Sends the row; answers the server's number and, for an accepted row, the note kept in `error`. */
  kirim(row: BarisAntrean): Promise<{ nomor: string | null; catatan?: string | null }>;
  /** The server's number of a row already SYNCED. */
  nomorTersimpan(row: BarisAntrean): string | null;
}

type HasilSatu =
  | { dikirim: false }
  | { dikirim: true; success: true; nomor: string | null }
  | { dikirim: true; success: false; error: string; kind: JenisGagal };

async function kirimSatu(p: Pengirim, id: string, cara: CaraKlaim): Promise<HasilSatu> {
  const {
    rows: [row],
    klaim,
  } = await db.klaimAntrean(p.tabel, [id], cara);
  if (!row) return { dikirim: false };
  let hasil: HasilKirim;
  let jawab: HasilSatu;
  let ulang: string | null = null;
  try {
    const r = await p.kirim(row);
    hasil = { id, status: 'SYNCED', error: r.catatan ?? null, nomor: r.nomor };
    jawab = { dikirim: true, success: true, nomor: r.nomor };
  } catch (e) {
    const g = hasilGagal(row, e);
    hasil = g.hasil;
    ulang = g.ulang;
    jawab = { dikirim: true, success: false, error: g.pesan, kind: g.kind };
  }
  await db.tulisHasilKlaim(p.tabel, klaim, [hasil]);
  jadwalkanUlang(ulang);
  return jawab;
}

/** A retry by hand: sends the row unless it is already sent or being sent right now. */
async function kirimManual(
  p: Pengirim,
  id: string,
  ambil: (id: string) => Promise<BarisAntrean | null>,
  pesanTidakAda: string,
): Promise<{ success: boolean; error?: string; nomor?: string | null }> {
  if (!(await adaTokoAktif())) return { success: false, error: PESAN_PILIH_TOKO };
  const r = await kirimSatu(p, id, 'manual');
  if (r.dikirim) return r.success ? { success: true, nomor: r.nomor } : { success: false, error: r.error };
  const row = await ambil(id);
  if (!row) return { success: false, error: pesanTidakAda };
  if (row.status === 'SYNCED') return { success: true, nomor: p.nomorTersimpan(row) };
  return { success: false, error: PESAN_SEDANG_DIKIRIM };
}

async function satuSatu(p: Pengirim, rows: readonly Pick<BarisAntrean, 'id'>[], henti?: Henti): Promise<HasilPass> {
  let txSuccess = 0;
  let txFailed = 0;
  if (rows.length && !(await adaTokoAktif())) return { txSuccess, txFailed };
  for (const row of rows) {
    if (henti?.()) break;
    const r = await kirimSatu(p, row.id, 'putaran');
    if (!r.dikirim) continue;
    if (r.success) txSuccess++;
    else {
      txFailed++;
      if (akhiriPass(r.kind)) break;
    }
  }
  return { txSuccess, txFailed };
}

// ---- counter sales ----

const pengirimPos: Pengirim = {
  tabel: 'pending_transactions',
  async kirim(row) {
    const data = await posApi.submitTransaction({ ...payloadAtauTolak(row), transactionId: row.id });
    return { nomor: teks((data as any)?.nota) };
  },
  nomorTersimpan: (row) => (row as db.BarisTransaksi).server_nota,
};

export async function syncSingleTransaction(id: string): Promise<{ success: boolean; error?: string }> {
  const r = await kirimManual(pengirimPos, id, db.getTransactionById, PESAN_TIDAK_DITEMUKAN);
  return r.success ? { success: true } : { success: false, error: r.error };
}

export function syncPendingTransactions(): Promise<HasilPass> {
  return kirimAntreanPos();
}

export async function kirimAntreanPos(henti?: Henti): Promise<HasilPass> {
  const due = await db.getPendingTransactionIds();
  if (!due.length || !(await adaTokoAktif())) return { txSuccess: 0, txFailed: 0 };
  if (due.length === 1) {
    const r = await kirimSatu(pengirimPos, due[0]!.id, 'putaran');
    return !r.dikirim ? { txSuccess: 0, txFailed: 0 } : r.success ? { txSuccess: 1, txFailed: 0 } : { txSuccess: 0, txFailed: 1 };
  }
  let txSuccess = 0;
  let txFailed = 0;
  const idsBatch = (i: number) => due.slice(i, i + UKURAN_BATCH).map((r) => r.id);
  // Each batch's outcomes are written in one transaction with the claim of the next batch's rows.
  let berikut: { rows: BarisAntrean[]; klaim: string } | null = null;
  for (let i = 0; i < due.length; i += UKURAN_BATCH) {
    if (!berikut && henti?.()) break;
    // Rows another page took meanwhile are not ours to send.
    const diambil: { rows: BarisAntrean[]; klaim: string } = berikut ?? (await db.klaimAntrean('pending_transactions', idsBatch(i), 'putaran'));
    const { rows, klaim } = diambil;
    berikut = null;
    if (!rows.length) continue;
    // The batch's outcomes are written together, in one transaction.
    const hasil: HasilKirim[] = [];
    const ulang: (string | null)[] = [];
    const gagal = (row: BarisAntrean, err: unknown) => {
      const g = hasilGagal(row, err);
      hasil.push(g.hasil);
      ulang.push(g.ulang);
      txFailed++;
      return g.kind;
    };
    const kirim: { row: BarisAntrean; payload: Record<string, unknown> }[] = [];
    for (const row of rows) {
      const p = bacaPayload(row);
      if (!p) gagal(row, penolakan(PESAN_DATA_RUSAK));
      else kirim.push({ row, payload: { ...p, transactionId: row.id } });
    }
    let results: Array<{ idempotencyKey?: string; ok?: boolean; nota?: string; error?: string }> | null = null;
    let akhiri = false;
    if (kirim.length) {
      try {
        const data = await posApi.submitTransactionBatch(kirim.map((k) => k.payload));
        results = Array.isArray((data as any)?.results) ? (data as any).results : [];
      } catch (e) {
        for (const k of kirim) akhiri = akhiriPass(gagal(k.row, e)) || akhiri;
      }
    }
    if (results) {
      const menurutKunci = new Map(results.filter((r) => r && typeof r.idempotencyKey === 'string').map((r) => [r.idempotencyKey!, r]));
      for (const k of kirim) {
        const r = menurutKunci.get(k.row.id);
        if (!r) gagal(k.row, new Error(PESAN_TANPA_HASIL));
        else if (r.ok) {
          hasil.push({ id: k.row.id, status: 'SYNCED', nomor: teks(r.nota) });
          txSuccess++;
        } else gagal(k.row, penolakan(typeof r.error === 'string' && r.error ? r.error : 'Ditolak server'));
      }
    }
    const lanjut = !akhiri && i + UKURAN_BATCH < due.length && !henti?.();
    if (lanjut) berikut = await db.tulisHasilLaluKlaim('pending_transactions', klaim, hasil, idsBatch(i + UKURAN_BATCH), 'putaran');
    else await db.tulisHasilKlaim('pending_transactions', klaim, hasil);
    for (const u of ulang) jadwalkanUlang(u);
    if (akhiri || (!lanjut && i + UKURAN_BATCH < due.length)) break;
  }
  return { txSuccess, txFailed };
}

// ---- one row at a time: service sales, field sales, writes ----

const pengirimLayanan: Pengirim = {
  tabel: 'pending_layanan',
  async kirim(row) {
    const data = await layananApi.checkout({ ...payloadAtauTolak(row), idempotencyKey: row.id });
    const d = (data ?? {}) as any;
    // The answer lists the recorded receipts (its own, then one per charged order); the smallest number is the
    // sale's, whatever order they come in.
    const trx = d.transaksi;
    const nomor =
      notaLayananDariCheckout(d) ??
      (Array.isArray(trx) ? teks(trx.find((x: any) => teks(x?.nota))?.nota) : teks(typeof trx === 'object' && trx !== null ? trx.nota : trx));
    const peringatan: unknown[] = Array.isArray(d.orderWarnings) ? d.orderWarnings : [];
    return { nomor, catatan: peringatan.length ? 'Order tidak terproses — ' + peringatan.join('; ') : null };
  },
  nomorTersimpan: (row) => (row as db.BarisLayanan).server_nota,
};

export function syncPendingService(): Promise<HasilPass> {
  return kirimAntreanLayanan();
}

/**
 * One pass of a queue at a time in this page. Every recording asks for a pass, and so do the retry timer and
 * the full synchronisation: passes side by side walk the same rows, each claiming (a database write) every row
 * another already took, and with a long queue and the server out of reach they keep the database's single
 * queue full, so that the cashier's own reads and writes wait behind them longer with every sale. A pass asked
 * for while one runs is run once after it, for every caller that asked meanwhile: it reads the due rows
 * afresh, as the running pass may have read them before the caller's row was written. It stops before its
 * next send only once every caller waiting for it has given up.
 */
export function satuPassSekaligus(pass: (henti?: Henti) => Promise<HasilPass>): (henti?: Henti) => Promise<HasilPass> {
  let jalan: Promise<HasilPass> | null = null;
  let berikut: { janji: Promise<HasilPass>; penunggu: (Henti | undefined)[] } | null = null;
  const mulai = (henti?: Henti): Promise<HasilPass> => {
    const ini = pass(henti);
    jalan = ini;
    const lepas = () => {
      if (jalan === ini) jalan = null;
    };
    ini.then(lepas, lepas);
    return ini;
  };
  return (henti) => {
    if (!jalan) return mulai(henti);
    if (!berikut) {
      const penunggu: (Henti | undefined)[] = [];
      const janji = jalan
        .catch(() => undefined)
        .then(() => {
          berikut = null;
          return mulai(() => penunggu.every((h) => h?.() === true));
        });
      berikut = { janji, penunggu };
    }
    berikut.penunggu.push(henti);
    return berikut.janji;
  };
}

export const kirimAntreanLayanan = satuPassSekaligus(async (henti) => satuSatu(pengirimLayanan, await db.getPendingServiceIds(), henti));

export async function syncSingleService(id: string): Promise<{ success: boolean; error?: string }> {
  const r = await kirimManual(pengirimLayanan, id, db.getServiceById, PESAN_TIDAK_DITEMUKAN);
  return r.success ? { success: true } : { success: false, error: r.error };
}

const pengirimSales: Pengirim = {
  tabel: 'pending_sales_tx',
  async kirim(row) {
    const data = await salesApi.checkout({ ...payloadAtauTolak(row), idempotencyKey: row.id });
    return { nomor: teks((data as any)?.nota) };
  },
  nomorTersimpan: (row) => (row as db.BarisSalesTx).nota,
};

export function syncPendingSalesTx(): Promise<HasilPass> {
  return kirimAntreanSales();
}

/** The signed-in user, "" when none: a field sale goes out only under its own salesman's session. */
async function penggunaSesi(): Promise<string> {
  try {
    return (await ambilAman(storageKeys.USER_ID)) ?? '';
  } catch {
    return '';
  }
}

const milikSesi = (row: db.BarisSalesTx, pengguna: string) => !row.user_id || row.user_id === pengguna;

export const pesanMenungguPemilik = (row: db.BarisSalesTx) => `Menunggu ${(row.user_nama ?? '').trim() || 'pengguna lain'} masuk`;

export async function kirimAntreanSales(henti?: Henti): Promise<HasilPass> {
  const rows = await db.getPendingSalesTxQueue();
  if (!rows.length) return { txSuccess: 0, txFailed: 0 };
  const pengguna = await penggunaSesi();
  return satuSatu(pengirimSales, rows.filter((r) => milikSesi(r, pengguna)), henti);
}

export async function syncSingleSalesTx(id: string): Promise<{ success: boolean; error?: string; nota?: string | null }> {
  const row = await db.getSalesTxById(id);
  if (row && row.status !== 'SYNCED' && !milikSesi(row, await penggunaSesi())) return { success: false, error: pesanMenungguPemilik(row) };
  const r = await kirimManual(pengirimSales, id, db.getSalesTxById, PESAN_TIDAK_DITEMUKAN);
  return r.success ? { success: true, nota: r.nomor ?? null } : { success: false, error: r.error };
}

/** Sends one stock or expense write; answers the server's receipt number or code, or null. */
export async function kirimTulis(jenis: string, payload: Record<string, unknown>, key: string): Promise<string | null> {
  const isi = { ...payload, idempotencyKey: key };
  if (jenis === 'STOK_MASUK') return teks(await stockMoveApi.catatMasuk(isi));
  if (jenis === 'STOK_KELUAR') return teks(await stockMoveApi.catatKeluar(isi));
  const data = await adminApi.createExpense(isi);
  return teks((data as any)?.kode);
}

const pengirimTulis: Pengirim = {
  tabel: 'pending_tulis',
  async kirim(row) {
    const jenis = (row as db.BarisTulis).jenis;
    if (!adalahJenisTulis(jenis)) throw penolakan(`Jenis antrean tidak dikenal: ${jenis}`);
    return { nomor: await kirimTulis(jenis, payloadAtauTolak(row), row.id) };
  },
  nomorTersimpan: (row) => (row as db.BarisTulis).hasil,
};

export function syncPendingTulis(): Promise<HasilPass> {
  return kirimAntreanTulis();
}

export async function kirimAntreanTulis(henti?: Henti): Promise<HasilPass> {
  return satuSatu(pengirimTulis, await db.getPendingTulisQueue(), henti);
}

export async function syncSingleTulis(id: string): Promise<{ success: boolean; error?: string }> {
  const row = await db.getTulisById(id);
  if (!row) return { success: false, error: 'Baris antrean tidak ditemukan' };
  if (!adalahJenisTulis(row.jenis)) return { success: false, error: 'Jenis antrean tidak dikenal' };
  const r = await kirimManual(pengirimTulis, id, db.getTulisById, 'Baris antrean tidak ditemukan');
  return r.success ? { success: true } : { success: false, error: r.error };
}
