// Which store the local data belongs to, as the session store claims it.
import {
  DataTokoLainBelumTerkirim,
  klaimDataLokal,
  operasiKlaimBawaan,
  putuskanKlaim,
  type OperasiKlaim,
} from '../db';
import { setCashSessionId } from '../perangkat/kursi';
import { performFullSync } from '../sync/penuh';

// Wiping for another store also forgets the open cash-drawer session: it was the other store's. (The wipe
// itself stays the database's own, which checks and wipes in one transaction.)
export const operasiKlaimSesi: OperasiKlaim = {
  ...operasiKlaimBawaan,
  setelahSapu: async () => {
    await setCashSessionId(null).catch(() => {});
  },
};

/** The claim's decision without acting on it: rejects exactly when the claim itself would. */
export async function periksaKlaim(storeId: string, tokoTersimpan: string | null, op: OperasiKlaim = operasiKlaimSesi): Promise<void> {
  const pemilik = (await op.bacaPemilik()) || null;
  const belumTerkirim = pemilik === storeId ? 0 : await op.hitungBelumTerkirim();
  if (putuskanKlaim({ storeId, pemilik, tokoTersimpan, belumTerkirim }) === 'tolak') throw new DataTokoLainBelumTerkirim(belumTerkirim);
}

/** For a store selection: no synchronisation afterwards (the switch starts its own). */
export function klaimUntukPilihan(storeId: string, tokoTersimpan: string | null, op: OperasiKlaim = operasiKlaimSesi): Promise<boolean> {
  return klaimDataLokal(storeId, tokoTersimpan, op);
}

/** At a restore: data wiped for this store is fetched again at once. */
export async function klaimDataLokalSetelahRestore(
  storeId: string,
  tokoTersimpan: string | null,
  op: OperasiKlaim = operasiKlaimSesi,
): Promise<boolean> {
  const disapu = await klaimDataLokal(storeId, tokoTersimpan, op);
  if (disapu) void performFullSync().catch(() => {});
  return disapu;
}
