// Stock and expense writes: sent at once when online, queued when offline or when the send fails for a reason
// that passes. The row id is made before the first attempt, so every send carries the same idempotency key.
import * as db from '../db';
import { idKlien } from '../perangkat';
import { classifyFailure, harusAntre } from './klasifikasi';
import { kirimTulis } from './kirim';
import { isOnline } from './penuh';
import type { JenisTulis } from './status';

export type HasilKirimAtauAntre = { mode: 'terkirim'; hasil: string | null } | { mode: 'antre' };

export interface JalurTulis {
  isOnline: () => Promise<boolean>;
  kirim: (jenis: string, body: Record<string, unknown>, id: string) => Promise<string | null>;
  antre: (id: string, jenis: string, body: unknown) => Promise<void>;
  /** Stores the write as a claimed send while its send is on its way: the claim at once, and the insert. */
  simpanSaatKirim: (id: string, jenis: string, body: unknown) => { klaim: string; tersimpan: Promise<void> };
  /** The claimed copy becomes an ordinary queue row (the send failed in a way that passes). */
  lepas: (id: string, klaim: string) => Promise<void>;
  /** The claimed copy goes (the server answered: recorded, or refused). */
  hapus: (id: string, klaim: string) => Promise<void>;
  id: () => string;
}

const JALUR: JalurTulis = {
  isOnline,
  kirim: kirimTulis,
  antre: db.insertPendingTulis,
  simpanSaatKirim: (id, jenis, body) => db.sisipTulisDikirim(id, jenis, body),
  lepas: db.lepasTulisDikirim,
  hapus: db.hapusTulisDikirim,
  id: () => 'tulis-' + idKlien(),
};

export async function kirimAtauAntre(
  jenis: JenisTulis,
  body: Record<string, unknown>,
  jalur: JalurTulis = JALUR,
): Promise<HasilKirimAtauAntre> {
  const id = jalur.id();
  if (!(await jalur.isOnline())) {
    await jalur.antre(id, jenis, body);
    return { mode: 'antre' };
  }
  // The device's copy is written while the send is on its way, not after it failed: a queued write costs the
  // longer of the two instead of both. Held under a claim, no pass sends it meanwhile; a page that ends before
  // the answer leaves a row that goes out again with the same key, which the server records once.
  const { klaim, tersimpan } = jalur.simpanSaatKirim(id, jenis, body);
  tersimpan.catch(() => {});
  try {
    const hasil = await jalur.kirim(jenis, body, id);
    void jalur.hapus(id, klaim).catch(() => {});
    return { mode: 'terkirim', hasil };
  } catch (e) {
    // A refusal (4xx), a right or a seat goes back to the screen and leaves no row; only a failure that
    // passes waits here.
    if (!harusAntre(classifyFailure(e).kind)) {
      await jalur.hapus(id, klaim).catch(() => {});
      throw e;
    }
  }
  // Stored before the screen says so, then handed to the queue.
  await tersimpan;
  void jalur.lepas(id, klaim).catch(() => {});
  return { mode: 'antre' };
}
