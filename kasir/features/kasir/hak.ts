// What the signed-in user may do at the counter, from the menu rights of the active store.
import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useAuthStore } from '@/lib/auth';
import { canDoPosAction, isStoreOwner, menuLevel, type MenuAccess } from '@/lib/akses/cek';

export interface HakJual {
  checkout: boolean;
  diskon: boolean;
  ubahHarga: boolean;
  bukaLaci: boolean;
  cetakUlang: boolean;
  /** May manage the cashier (the owner, or POS level 2 and up): discarding a sale the server refused. */
  kelolaKasir: boolean;
  levelBarang: number;
}

export function hakJualDari(c: MenuAccess, levelBarang: number): HakJual {
  return {
    checkout: canDoPosAction(c, 'pos.new:checkout'),
    diskon: canDoPosAction(c, 'pos.new:discount'),
    ubahHarga: canDoPosAction(c, 'pos.new:price_override'),
    bukaLaci: canDoPosAction(c, 'pos.new:open_drawer'),
    cetakUlang: canDoPosAction(c, 'pos.new:reprint'),
    kelolaKasir: isStoreOwner(c) || menuLevel(c, 'POS') >= 2,
    levelBarang,
  };
}

export function useHakJual(): HakJual {
  const s = useAuthStore(
    useShallow((a) => ({ levels: a.menuLevels, submenus: a.menuSubmenus, actions: a.menuActions, storeRole: a.storeRole, produk: a.productsLevel })),
  );
  return useMemo(
    () =>
      hakJualDari(
        { levels: s.levels as MenuAccess['levels'], submenus: s.submenus as MenuAccess['submenus'], actions: s.actions as MenuAccess['actions'], storeRole: s.storeRole },
        s.produk,
      ),
    [s],
  );
}
