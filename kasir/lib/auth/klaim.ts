// Which store the local data belongs to, as the session store claims it.
import {
  DataTokoLainBelumTerkirim,
  klaimDataLokal,
  operasiKlaimBawaan,
  putuskanKlaim,
  type OperasiKlaim,
} from '../db';
import { setCashSessionId } from '../perangkat/kursi';
import { sinkronkanSekarang, tahanSinkronSampai } from '../sync/penuh';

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

/**
 * At a restore: synchronisation waits for the claim (a pull begun before it settles could be wiped by it), and
 * once the store's data is its own the full synchronisation runs at once (a wiped catalogue is fetched again,
 * waiting sales go out under this store). The hold is in place when this returns.
 */
export async function klaimDataLokalSetelahRestore(
  storeId: string,
  tokoTersimpan: string | null,
  op: OperasiKlaim = operasiKlaimSesi,
): Promise<boolean> {
  const klaim = klaimDataLokal(storeId, tokoTersimpan, op);
  tahanSinkronSampai(klaim);
  const disapu = await klaim;
  sinkronkanSekarang();
  return disapu;
}
