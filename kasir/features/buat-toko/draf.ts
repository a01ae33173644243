// The wizard's draft and the phone typed at registration, kept in the local database. Every failure is silent:
// a draft is a convenience, never a reason for the wizard to stop.
import { getSyncMeta, setSyncMeta } from '@/lib/db';
import { bacaTeksDraf, KUNCI_DRAF, KUNCI_NOMOR_PENDAFTARAN, teksDraf, type Jawaban } from './logika';

/** The draft's answers when it is valid for this user now; an invalid one is cleared. */
export async function bacaDraf(userId: string, now: number = Date.now()): Promise<Jawaban | null> {
  let t: string | null;
  try {
    t = await getSyncMeta(KUNCI_DRAF);
  } catch {
    return null;
  }
  if (!t) return null;
  const j = bacaTeksDraf(t, userId, now);
  if (!j) await hapusDraf();
  return j;
}

export async function simpanDraf(userId: string, j: Jawaban, now: number = Date.now()): Promise<void> {
  try {
    await setSyncMeta(KUNCI_DRAF, teksDraf(userId, j, now));
  } catch {
    /* the next change tries again */
  }
}

export async function hapusDraf(): Promise<void> {
  try {
    await setSyncMeta(KUNCI_DRAF, '');
  } catch {
    /* nothing to clear */
  }
}

export async function simpanNomorPendaftaran(phone: string): Promise<void> {
  try {
    await setSyncMeta(KUNCI_NOMOR_PENDAFTARAN, phone);
  } catch {
    /* the owner types it again in the wizard */
  }
}

/** The phone typed at registration, once: reading it clears it. */
export async function ambilNomorPendaftaran(): Promise<string | null> {
  try {
    const v = await getSyncMeta(KUNCI_NOMOR_PENDAFTARAN);
    if (!v) return null;
    await setSyncMeta(KUNCI_NOMOR_PENDAFTARAN, '');
    return v;
  } catch {
    return null;
  }
}
