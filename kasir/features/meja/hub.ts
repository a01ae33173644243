// One pass of the kitchen print hub: first mark what was printed but not yet marked, then claim, print and
// mark in order. A ticket printed whose mark failed is remembered in the key-value store, so a hub reopened
// marks it and never prints it again.
import { adalahApiError } from '@/lib/api/errors';
import { ambilAman, hapusAman, simpanAman } from '@/lib/kv';
import { KUNCI_HUB_BELUM_DITANDAI, namaTiketLog, type StationTicket } from './cetak';

export interface AlatHub {
  klaim: (stasiunIds: string[] | null) => Promise<StationTicket[]>;
  tandai: (ids: string[]) => Promise<unknown>;
  cetak: (t: StationTicket) => Promise<{ ok: true } | { ok: false; message: string }>;
  log: (teks: string, galat?: boolean) => void;
}

export type HasilPass = { tercetak: number; galat: string | null; matikan: boolean };

export async function bacaBelumDitandai(): Promise<string[]> {
  try {
    const v: unknown = JSON.parse((await ambilAman(KUNCI_HUB_BELUM_DITANDAI)) || '[]');
    return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];
  } catch {
    return [];
  }
}

async function simpanBelumDitandai(ids: readonly string[]): Promise<void> {
  if (ids.length) await simpanAman(KUNCI_HUB_BELUM_DITANDAI, JSON.stringify(ids));
  else await hapusAman(KUNCI_HUB_BELUM_DITANDAI);
}

const pesanGalat = (e: unknown) => (e instanceof Error && e.message) || 'Gagal mengambil tiket';

export async function jalankanPassHub(alat: AlatHub, stasiunIds: string[] | null): Promise<HasilPass> {
  let belum = await bacaBelumDitandai();
  const hasil: HasilPass = { tercetak: 0, galat: null, matikan: false };
  const gagal = (e: unknown): HasilPass => {
    const m = pesanGalat(e);
    alat.log(m, true);
    return { ...hasil, galat: m, matikan: adalahApiError(e) && e.code === 'IZIN' };
  };
  // Printed before and never printed again, even if a claim still hands one back.
  const sudah = new Set(belum);
  if (belum.length) {
    try {
      await alat.tandai(belum);
      belum = [];
      await simpanBelumDitandai(belum);
    } catch (e) {
      return gagal(e);
    }
  }
  let tiket: StationTicket[];
  try {
    tiket = await alat.klaim(stasiunIds);
  } catch (e) {
    return gagal(e);
  }
  for (const t of tiket) {
    // Printed earlier and still waiting for its mark: never printed again.
    if (sudah.has(t.id) || belum.includes(t.id)) continue;
    const r = await alat.cetak(t);
    if (!r.ok) {
      alat.log(`Gagal cetak ${namaTiketLog(t)} — ${r.message}`, true);
      return { ...hasil, galat: `Cetak gagal: ${r.message}` };
    }
    belum = [...belum, t.id];
    await simpanBelumDitandai(belum);
    try {
      await alat.tandai([t.id]);
      belum = belum.filter((x) => x !== t.id);
      await simpanBelumDitandai(belum);
    } catch (e) {
      hasil.tercetak++;
      alat.log(`Tercetak ${namaTiketLog(t)}`);
      return gagal(e);
    }
    hasil.tercetak++;
    alat.log(`Tercetak ${namaTiketLog(t)}`);
  }
  return hasil;
}

/** Clearing the station choice clears what waits for its mark with it. */
export async function lupakanHub(): Promise<void> {
  await hapusAman(KUNCI_HUB_BELUM_DITANDAI);
}
