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
  id: () => string;
}

const JALUR: JalurTulis = {
  isOnline,
  kirim: kirimTulis,
  antre: db.insertPendingTulis,
  id: () => 'tulis-' + idKlien(),
};

export async function kirimAtauAntre(
  jenis: JenisTulis,
  body: Record<string, unknown>,
  jalur: JalurTulis = JALUR,
): Promise<HasilKirimAtauAntre> {
  const id = jalur.id();
  if (await jalur.isOnline()) {
    try {
      return { mode: 'terkirim', hasil: await jalur.kirim(jenis, body, id) };
    } catch (e) {
      // A refusal (4xx), a right or a seat goes back to the screen; only a failure that passes waits here.
      if (!harusAntre(classifyFailure(e).kind)) throw e;
    }
  }
  await jalur.antre(id, jenis, body);
  return { mode: 'antre' };
}
