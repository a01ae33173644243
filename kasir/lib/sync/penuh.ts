// The full synchronisation: queues, seat, pruning, catalogue. Single-flight, and paused during a store switch.
import { adalahNetworkError, posApi, request } from '../api';
import { jam } from '../jam';
import * as db from '../db';
import { keadaanOnline, periksaUlangOnline } from '../online/keadaan';
import { getDeviceId, getDeviceLabel } from '../perangkat/identitas';
import { getSeatNo, setSeatNo } from '../perangkat/kursi';
import { tarikKatalog } from './katalog';
import { adaTokoAktif, kirimAntreanLayanan, kirimAntreanPos, kirimAntreanSales, kirimAntreanTulis, PESAN_PILIH_TOKO, type HasilPass } from './kirim';
import { useSyncStore } from './store';
import { ambilPemulihan, antreanDibaca, jadwalkanUlang, putaranSelesai, tundaPemulihan } from './ulang';

export const PESAN_JEDA = 'Sinkronisasi dijeda saat pindah toko.';
export const PESAN_OFFLINE = 'Device is offline';

/** Whether the queues may be sent now: the online state, else the platform, else the server itself. */
export async function isOnline(): Promise<boolean> {
  if (keadaanOnline().online) return true;
  try {
    if (await periksaUlangOnline()) return true;
  } catch {
    /* probe failed */
  }
  try {
    await request('/api/health', { skipAuth: true, timeoutMs: 5_000 });
    return true;
  } catch (e) {
    // An error status still proves the server is reachable.
    return !adalahNetworkError(e) && typeof (e as { status?: unknown })?.status === 'number';
  }
}

const nomorKursi = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);

export async function syncDeviceClaim(pendingCount: number): Promise<boolean> {
  const { setKursi } = useSyncStore.getState();
  // A seat is a seat in a store: without one the server can only refuse, and the refusal would read as "no seat".
  if (!(await adaTokoAktif())) return false;
  try {
    const hb: any = await posApi.deviceHeartbeat(pendingCount);
    const n = nomorKursi(hb?.seatNo);
    if (n !== null) {
      await setSeatNo(n);
      setKursi('ADA');
      return true;
    }
  } catch {
    /* a failing heartbeat is ignored: claim instead */
  }
  try {
    const c: any = await posApi.claimDevice(await getDeviceId(), getDeviceLabel());
    const n = nomorKursi(c?.seatNo);
    await setSeatNo(n);
    setKursi(n !== null ? 'ADA' : 'TIDAK_ADA');
    return n !== null;
  } catch (e) {
    if ((await getSeatNo()) === null) await setSeatNo(null).catch(() => {});
    setKursi(typeof (e as { status?: unknown })?.status === 'number' ? 'TIDAK_ADA' : 'TAK_DIKETAHUI');
    return false;
  }
}

let dijeda = false;
let berjalan: Promise<HasilPass> | null = null;
let tarikan: Promise<void> | null = null;
let tarikanBerikut: Promise<void> | null = null;

/**
 * The longest a full synchronisation may take, waiting for another tab's included. Every request and every
 * database call in it has its own time limit; this one is the last guard, so that no caller (a store switch
 * above all) waits for ever, and the next run can start.
 */
export const BATAS_SINKRON_MS = 300_000;
export const PESAN_SINKRON_TERLALU_LAMA = 'Sinkronisasi tidak selesai dalam 5 menit dan dihentikan; akan dicoba lagi.';
/** The Web Lock that lets one page of this origin synchronise at a time. */
export const KUNCI_SINKRON = 'kovra-sinkron';

export function jedaSync(v: boolean): void {
  dijeda = v;
}

let gerbangKlaim: Promise<void> | null = null;

/**
 * Holds every synchronisation and catalogue pull that starts before `klaim` settles until it has: the claim of
 * the local data at a restore may wipe it, and the frame that the restore opens starts its first pull at once.
 * A pull that wrote first would be wiped again (a till that finds nothing it scans until the next pull), and
 * queue rows sent first might be another store's. Runs held by a claim that refused the store fail with it.
 */
export function tahanSinkronSampai(klaim: Promise<unknown>): void {
  const ini = klaim.then(() => undefined);
  gerbangKlaim = ini;
  const lepas = () => {
    if (gerbangKlaim === ini) gerbangKlaim = null;
  };
  ini.then(lepas, lepas);
}

async function lewatiGerbangKlaim(): Promise<void> {
  if (gerbangKlaim) await gerbangKlaim;
}

export async function tungguSyncSelesai(): Promise<void> {
  // A pull queued behind the running one counts too: it would start after this answer otherwise.
  await Promise.allSettled([berjalan, tarikan, tarikanBerikut].filter(Boolean) as Promise<unknown>[]);
}

/** Whether a catalogue pull runs or waits in this page: until it lands, the device's copy is behind the server. */
export function tarikanBerjalan(): boolean {
  return tarikan !== null || tarikanBerikut !== null;
}

/** One pull at a time in this page: a pull asked for while one runs starts after it (callers meanwhile share it). */
export function syncCatalogFromServer(): Promise<void> {
  return tarikSatu(() => true);
}

function tarikSatu(masihDiminta: () => boolean): Promise<void> {
  if (dijeda) return Promise.reject(new Error(PESAN_JEDA));
  if (!tarikan) return mulaiTarik(masihDiminta);
  if (!tarikanBerikut) {
    const ini: Promise<void> = tarikan
      .catch(() => {})
      .then(() => {
        if (tarikanBerikut === ini) tarikanBerikut = null;
        if (dijeda) throw new Error(PESAN_JEDA);
        return mulaiTarik(masihDiminta);
      });
    tarikanBerikut = ini;
  }
  return tarikanBerikut;
}

function mulaiTarik(masihDiminta: () => boolean): Promise<void> {
  const ini = lewatiGerbangKlaim()
    .then(async () => {
      if (!(await adaTokoAktif())) throw new Error(PESAN_PILIH_TOKO);
      return tarikKatalog(masihDiminta);
    })
    .then(() => undefined);
  tarikan = ini;
  const lepas = () => {
    if (tarikan === ini) tarikan = null;
  };
  ini.then(lepas, lepas);
  return ini;
}

/**
 * Once per page and frame: the waits of the rows that failed in an earlier page (the one before a reload) are
 * timed here too, so each goes out when its wait runs out instead of at the periodic run. Every row's wait, not
 * only the earliest: a retry that the server answers leaves no new failure to time the later rows by. Only
 * once: a row refused for a right keeps its 5-second wait, and timing it again after every run would make that
 * a request every 5 s.
 */
async function pulihkanJadwal(): Promise<void> {
  if (!ambilPemulihan()) return;
  try {
    for (const t of await db.getWaktuUlangSemua()) jadwalkanUlang(t);
  } catch {
    tundaPemulihan();
  }
}

async function putaran(henti: () => boolean): Promise<HasilPass> {
  await lewatiGerbangKlaim();
  // A store switch began while this run waited for another tab's or for the claim: it does not start now.
  if (dijeda) throw new Error(PESAN_JEDA);
  // Nothing of a run (queues, seat, catalogue) means anything before a store is chosen; choosing one starts a run.
  if (!(await adaTokoAktif())) throw new Error(PESAN_PILIH_TOKO);
  if (!(await isOnline())) throw new Error(PESAN_OFFLINE);
  const dibaca = jam();
  const pos = await kirimAntreanPos(henti);
  const layanan = await kirimAntreanLayanan(henti);
  const sales = await kirimAntreanSales(henti);
  try {
    await kirimAntreanTulis(henti);
  } catch {
    /* the write pass does not fail the run */
  }
  if (!henti()) antreanDibaca(dibaca);
  await pulihkanJadwal();
  if (henti()) throw new Error(PESAN_SINKRON_TERLALU_LAMA);
  const adaKursi = await syncDeviceClaim(await db.getPendingCount().catch(() => 0));
  if (adaKursi && (pos.txFailed > 0 || layanan.txFailed > 0)) {
    // Rows that waited only for the seat are due at once.
    const pos2 = await kirimAntreanPos(henti);
    const layanan2 = await kirimAntreanLayanan(henti);
    pos.txSuccess += pos2.txSuccess;
    pos.txFailed = Math.max(0, pos.txFailed - pos2.txSuccess);
    layanan.txSuccess += layanan2.txSuccess;
    layanan.txFailed = Math.max(0, layanan.txFailed - layanan2.txSuccess);
  }
  try {
    await db.pangkasAntreanTersinkron();
  } catch {
    /* pruning can wait for the next run */
  }
  if (henti()) throw new Error(PESAN_SINKRON_TERLALU_LAMA);
  await tarikSatu(() => !henti());
  return {
    txSuccess: pos.txSuccess + layanan.txSuccess + sales.txSuccess,
    txFailed: pos.txFailed + layanan.txFailed + sales.txFailed,
  };
}

type Kunci = { request(nama: string, opsi: { signal: AbortSignal }, fn: () => Promise<unknown>): Promise<unknown> };

/**
 * Runs `fn` while holding this origin's synchronisation lock, where the browser has Web Locks: two tabs
 * then take turns instead of sending the same queues side by side. The wait ends with `signal`.
 */
async function denganKunciAsal<T>(fn: () => Promise<T>, signal: AbortSignal): Promise<T> {
  const kunci = (globalThis as { navigator?: { locks?: Kunci } }).navigator?.locks;
  if (!kunci || typeof kunci.request !== 'function') return fn();
  let hasil!: T;
  await kunci.request(KUNCI_SINKRON, { signal }, async () => {
    hasil = await fn();
  });
  return hasil;
}

export function performFullSync(): Promise<HasilPass> {
  if (dijeda) return Promise.reject(new Error(PESAN_JEDA));
  if (berjalan) return berjalan;
  const { setSyncing } = useSyncStore.getState();
  setSyncing(true);
  const batal = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const batas = new Promise<never>((_, tolak) => {
    timer = setTimeout(() => {
      batal.abort();
      tolak(new Error(PESAN_SINKRON_TERLALU_LAMA));
    }, BATAS_SINKRON_MS);
  });
  // The lock is let go when the run ends or is given up, whichever comes first; a run given up stops
  // before its next send.
  const kerja = denganKunciAsal(() => Promise.race([putaran(() => batal.signal.aborted), batas]), batal.signal);
  const ini = Promise.race([kerja, batas]);
  berjalan = ini;
  const selesai = () => {
    clearTimeout(timer);
    if (berjalan === ini) berjalan = null;
    setSyncing(false);
    putaranSelesai();
  };
  ini.then(selesai, selesai);
  kerja.catch(() => {});
  batas.catch(() => {});
  return ini;
}

type Pemicu = () => void;
let pemicu: Pemicu | null = null;

/** The signed-in frame's automatic run (with its toasts and its one-run-at-a-time rule); null when it goes. */
export function aturPemicuSinkron(fn: Pemicu | null): void {
  pemicu = fn;
}

/**
 * A store was chosen (a first selection, a switch, a restore that found its store): the full synchronisation
 * runs at once, so the till has its catalogue, its seat and its waiting sales without a tap. Through the
 * frame's run when a frame is open, else on its own.
 */
export function sinkronkanSekarang(): void {
  if (pemicu) pemicu();
  else void performFullSync().catch(() => {});
}
