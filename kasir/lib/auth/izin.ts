// The menu rights of the active store, and the copy kept in the local database so that an offline start still
// knows what the user may open.

export type MenuMaturity = 'DASAR' | 'LENGKAP' | 'AHLI';
export type Rekaman = Record<string, any>;

export interface IzinTersimpan {
  storeId: string;
  levels: Rekaman | null;
  submenus: Rekaman | null;
  actions: Rekaman | null;
  storeRole: string | null;
  canCreateStore: boolean | null;
  menuMaturity: MenuMaturity | null;
}

export function adalahRekaman(v: unknown): v is Rekaman {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

export function maturityDari(v: unknown): MenuMaturity | null {
  return v === 'DASAR' || v === 'LENGKAP' || v === 'AHLI' ? v : null;
}

export function levelBarangDari(levels: unknown): number {
  const n = adalahRekaman(levels) ? levels.PRODUCTS : undefined;
  return typeof n === 'number' && Number.isFinite(n) ? n : 0;
}

/** The saved rights when they exist, parse and belong to this store; every field kept only in its own type. */
export function bacaIzinUntukToko(teks: string | null | undefined, storeId: string | null | undefined): IzinTersimpan | null {
  if (!teks || !storeId) return null;
  let r: unknown;
  try {
    r = JSON.parse(teks);
  } catch {
    return null;
  }
  if (!adalahRekaman(r) || r.storeId !== storeId) return null;
  return {
    storeId,
    levels: adalahRekaman(r.levels) ? r.levels : null,
    submenus: adalahRekaman(r.submenus) ? r.submenus : null,
    actions: adalahRekaman(r.actions) ? r.actions : null,
    storeRole: typeof r.storeRole === 'string' ? r.storeRole : null,
    canCreateStore: typeof r.canCreateStore === 'boolean' ? r.canCreateStore : null,
    menuMaturity: maturityDari(r.menuMaturity),
  };
}

export function serialkanIzin(izin: IzinTersimpan): string {
  return JSON.stringify({
    storeId: izin.storeId,
    levels: izin.levels,
    submenus: izin.submenus,
    actions: izin.actions,
    storeRole: izin.storeRole,
    canCreateStore: izin.canCreateStore,
    menuMaturity: izin.menuMaturity,
  });
}
