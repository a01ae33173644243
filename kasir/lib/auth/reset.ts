// The store-switch reset as the session store runs it: the data layer's own steps, plus the steps that stores
// elsewhere in the pages register for themselves (carts, the assistant, the mode), so that this layer never
// imports a screen's store.
import { bersihkanStateToko, langkahResetData, URUTAN_RESET, type ImplementasiReset, type LangkahReset } from '../cache';
import { queryClient } from '../cache/klien';
import { useSyncStore } from '../sync/store';

const terdaftar = new Map<LangkahReset, Set<() => unknown>>();

/**
 * Adds work to one step of the reset (e.g. a cart store empties itself under `kosongkanKeranjang`, the assistant
 * clears its conversation under `bersihkanAsisten`). Answers the function that removes it again.
 */
export function daftarkanLangkahReset(langkah: LangkahReset, fn: () => unknown): () => void {
  let s = terdaftar.get(langkah);
  if (!s) terdaftar.set(langkah, (s = new Set()));
  s.add(fn);
  return () => void s!.delete(fn);
}

/** Runs what is registered for one step, every function even when an earlier one fails; rejects with the first failure. */
export async function jalankanLangkahTerdaftar(langkah: LangkahReset): Promise<void> {
  let galat: unknown = null;
  for (const fn of [...(terdaftar.get(langkah) ?? [])]) {
    try {
      await fn();
    } catch (e) {
      galat ??= e;
    }
  }
  if (galat !== null) throw galat;
}

export function langkahResetLengkap(): ImplementasiReset {
  const dasar = langkahResetData(queryClient);
  const semua: ImplementasiReset = {};
  for (const nama of URUTAN_RESET) {
    const sendiri = dasar[nama];
    semua[nama] = async () => {
      let galat: unknown = null;
      try {
        if (sendiri) await sendiri();
      } catch (e) {
        galat = e;
      }
      try {
        await jalankanLangkahTerdaftar(nama);
      } catch (e) {
        galat ??= e;
      }
      if (galat !== null) throw galat;
    };
  }
  return semua;
}

/** Everything that belongs to the previous store (or the previous user) goes; screens then reload their local lists. */
export async function resetUntukTokoLain(): Promise<void> {
  const { gagal } = await bersihkanStateToko(langkahResetLengkap());
  for (const g of gagal) console.warn(`[ganti-toko] langkah ${g.langkah} gagal`, g.galat);
  useSyncStore.setState((s) => ({ catalogVersion: s.catalogVersion + 1 }));
}
