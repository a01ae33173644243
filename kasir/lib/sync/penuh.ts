// The full synchronisation: queues, seat, pruning, catalogue. Single-flight, and paused during a store switch.
import { adalahNetworkError, posApi, request } from '../api';
import * as db from '../db';
import { keadaanOnline, periksaUlangOnline } from '../online/keadaan';
import { getDeviceId, getDeviceLabel } from '../perangkat/identitas';
import { getSeatNo, setSeatNo } from '../perangkat/kursi';
import { tarikKatalog } from './katalog';
import { syncPendingSalesTx, syncPendingService, syncPendingTransactions, syncPendingTulis, type HasilPass } from './kirim';
import { useSyncStore } from './store';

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

export function jedaSync(v: boolean): void {
  dijeda = v;
}

export async function tungguSyncSelesai(): Promise<void> {
  await Promise.allSettled([berjalan, tarikan].filter(Boolean) as Promise<unknown>[]);
}

export function syncCatalogFromServer(): Promise<void> {
  if (dijeda) return Promise.reject(new Error(PESAN_JEDA));
  const ini = tarikKatalog();
  tarikan = ini;
  const lepas = () => {
    if (tarikan === ini) tarikan = null;
  };
  ini.then(lepas, lepas);
  return ini;
}

async function putaran(): Promise<HasilPass> {
  if (!(await isOnline())) throw new Error(PESAN_OFFLINE);
  const pos = await syncPendingTransactions();
  const layanan = await syncPendingService();
  const sales = await syncPendingSalesTx();
  try {
    await syncPendingTulis();
  } catch {
    /* the write pass does not fail the run */
  }
  const adaKursi = await syncDeviceClaim(await db.getPendingCount().catch(() => 0));
  if (adaKursi && (pos.txFailed > 0 || layanan.txFailed > 0)) {
    // Rows that waited only for the seat are due at once.
    const pos2 = await syncPendingTransactions();
    const layanan2 = await syncPendingService();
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
  await syncCatalogFromServer();
  return {
    txSuccess: pos.txSuccess + layanan.txSuccess + sales.txSuccess,
    txFailed: pos.txFailed + layanan.txFailed + sales.txFailed,
  };
}

export function performFullSync(): Promise<HasilPass> {
  if (dijeda) return Promise.reject(new Error(PESAN_JEDA));
  if (berjalan) return berjalan;
  const { setSyncing } = useSyncStore.getState();
  setSyncing(true);
  const ini = putaran();
  berjalan = ini;
  const selesai = () => {
    if (berjalan === ini) berjalan = null;
    setSyncing(false);
  };
  ini.then(selesai, selesai);
  return ini;
}
