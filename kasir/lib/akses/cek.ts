// Rights checks over one user's menu rights in the active store. None throws; a missing map means the rights
// have not arrived yet, and each check says below how it treats that.

export type Peta<T> = Record<string, T>;

export interface MenuAccess {
  levels: Peta<number> | null;
  submenus: Peta<boolean> | null;
  actions: Peta<boolean> | null;
  storeRole?: string | null;
  layananMejaMode?: string | null;
  csAktif?: boolean | null;
}

export type Mode = 'KASIR' | 'SALES';

export interface Capabilities {
  mode: Mode;
  availableModes: Mode[];
  salesDimatikan: boolean;
  isSalesman: boolean;
}

export const isStoreOwner = (c: MenuAccess): boolean => c.storeRole === 'OWNER';

export function menuLevel(c: MenuAccess, code: string): number {
  const v = c.levels?.[code];
  const n = typeof v === 'number' ? v : Number(v);
  return Number.isFinite(n) ? n : 0;
}

export const canOpenAdminMenu = (c: MenuAccess, code: string, minimum = 1): boolean => menuLevel(c, code) >= minimum;

const submenuMati = (c: MenuAccess, key: string): boolean => c.submenus != null && c.submenus[key] === false;

// Unknown rights allow: a first offline run must still be able to sell.
export function canOpenPosMenu(c: MenuAccess, submenu: string): boolean {
  if (c.levels != null && menuLevel(c, 'POS') < 1) return false;
  return !submenuMati(c, submenu);
}

export const canUseCashier = (c: MenuAccess) => canOpenPosMenu(c, 'pos.new');
export const canUseService = (c: MenuAccess) => canOpenPosMenu(c, 'pos.layanan');
export const canUseCash = (c: MenuAccess) => canOpenPosMenu(c, 'pos.kas');
export const canManageOrders = (c: MenuAccess) => canOpenPosMenu(c, 'pos.layanan_order') && menuLevel(c, 'POS') >= 2;
export const canKelolaPresetLayanan = (c: MenuAccess) => menuLevel(c, 'POS') >= 2 && canOpenPosMenu(c, 'pos.layanan');
export const canUseTalent = (c: MenuAccess) => !submenuMati(c, 'pos.layanan_order');
export const canUseAbsensi = (c: MenuAccess) => !submenuMati(c, 'reports.attendance');
export const canUseMeja = (c: MenuAccess) => c.layananMejaMode === 'MEJA' && canOpenPosMenu(c, 'pos.meja');
export const canSeeMejaReport = (c: MenuAccess) => c.layananMejaMode === 'MEJA' || c.layananMejaMode === 'COUNTER';

/** Allow by default: only an explicit false refuses (a non-boolean counts as absent). */
export const canDoPosAction = (c: MenuAccess, key: string): boolean => c.actions?.[key] !== false;

/** Deny by default: only an explicit true allows. */
export const canDoAdminAction = (c: MenuAccess, key: string): boolean => c.actions?.[key] === true;

export const canOpenCsInbox = (c: MenuAccess): boolean =>
  isStoreOwner(c) || (menuLevel(c, 'CUSTOMERS') >= 1 && canDoAdminAction(c, 'customers.cs_inbox:open'));

/** The modes the user may switch to. */
export function modeTersedia(c: MenuAccess, cap: Capabilities | null | undefined): Mode[] {
  const daftar = Array.isArray(cap?.availableModes) ? cap!.availableModes : [];
  if (cap?.isSalesman || !daftar.includes('SALES') || (c.levels == null && c.submenus == null)) return [...daftar];
  const salesBoleh =
    (c.levels == null || menuLevel(c, 'SALES') > 0) &&
    (c.levels == null || menuLevel(c, 'PRODUCTS') > 0) &&
    (c.submenus == null || c.submenus['sales_force'] !== false);
  return salesBoleh ? [...daftar] : daftar.filter((m) => m !== 'SALES');
}
