// The cashier frame's tabs: which five sit in the bar, and the counts on their badges.

export type NamaTab = 'index' | 'layanan' | 'meja' | 'kasir' | 'history' | 'attendance' | 'notifications' | 'settings';

export const TAB_UTAMA: readonly { name: NamaTab; title: string; icon: string }[] = [
  { name: 'index', title: 'Beranda', icon: 'home' },
  { name: 'layanan', title: 'Layanan', icon: 'briefcase' },
  { name: 'meja', title: 'Meja', icon: 'widget' },
  { name: 'kasir', title: 'Kasir', icon: 'bag' },
  { name: 'history', title: 'Riwayat', icon: 'clipboard' },
  { name: 'attendance', title: 'Absensi', icon: 'userCheck' },
  { name: 'notifications', title: 'Notifikasi', icon: 'bell' },
  { name: 'settings', title: 'Pengaturan', icon: 'gear' },
];

/** Every other route file of the (app) group: registered without a tab button. */
export const LAYAR_TERSEMBUNYI: readonly string[] = [
  'abc', 'asset-categories', 'asset-detail', 'asset-form', 'assets', 'attendance-terminals', 'cart', 'create-store',
  'cs-chat', 'cs-inbox', 'customer-form', 'customer-loyalty', 'customers', 'debts', 'expense-types', 'expenses',
  'impor-barang', 'invoice-form', 'invoice-surat', 'invoices', 'kas', 'komisi', 'layanan-cart', 'layanan-detail',
  'layanan-preset', 'meja-bill', 'meja-hub', 'meja-pilih-item', 'meja-split', 'meja-tagih', 'module', 'order-manage',
  'order-selesai', 'payment', 'preset-barang', 'price-history', 'printer-settings', 'product-form', 'product-refs',
  'products', 'profile', 'purchase-form', 'purchase-receive', 'purchases', 'report-view', 'reports', 'resep-pilih',
  'role-form', 'roles', 'settings-assistant', 'settings-backup', 'settings-cs-whatsapp', 'settings-devices',
  'settings-general', 'settings-laci', 'settings-layanan-jasa', 'settings-layanan-meja', 'settings-layanan-sales',
  'settings-layanan', 'settings-loyalitas', 'settings-payment', 'shifts', 'shopping-list', 'stock-adjustment-form',
  'stock-adjustment', 'stock-admin', 'stock-expiring', 'stock-in-form', 'stock-in', 'stock-out-form', 'stock-out',
  'store-analysis', 'store-select', 'suara-ukur', 'supplier-form', 'suppliers', 'talent-orders', 'tasks',
  'transaction-detail', 'user-form', 'users', 'variasi',
];

/** Screens before a store is chosen: no bar, no rail. */
export const LAYAR_PRA_TOKO: readonly string[] = ['store-select', 'create-store'];

export interface BenderaTab {
  kasir: boolean;
  layanan: boolean;
  meja: boolean;
  absensi?: boolean;
}

export function susunTabBawah({ kasir, layanan, meja, absensi = true }: BenderaTab): NamaTab[] {
  const kedua: NamaTab = meja ? 'meja' : layanan ? 'layanan' : 'history';
  const keempat: NamaTab = meja && layanan ? 'layanan' : kedua === 'history' ? (absensi ? 'attendance' : 'notifications') : 'history';
  let pertama: NamaTab;
  if (kasir) pertama = 'kasir';
  else {
    const calon: NamaTab[] = ['history', ...(absensi ? (['attendance'] as const) : []), 'notifications', 'attendance'];
    pertama = calon.find((t) => t !== kedua && t !== keempat) ?? 'notifications';
  }
  return [pertama, kedua, 'index', keempat, 'settings'];
}

export function slotTengah(tabs: readonly string[]): string | undefined {
  return tabs.length === 5 ? tabs[2] : undefined;
}

/**
 * Pieces in the cart for the cashier tab. A line is stored in steps of its scale (1.5 kg at scale 10 is 15), so a
 * finer-scale line counts as its shown quantity rounded up, a whole line as its quantity.
 */
export function hitungLencanaKasir(items: readonly { qty: number; skala?: number | null }[]): number {
  let n = 0;
  for (const it of items) {
    const skala = it.skala && it.skala > 1 ? it.skala : 1;
    const q = Number(it.qty);
    if (!Number.isFinite(q) || q <= 0) continue;
    n += skala === 1 ? q : Math.ceil(q / skala);
  }
  return n;
}

/** The badge text: none at 0, "99+" above 99. */
export function teksLencana(n: number): string | null {
  if (!(n > 0)) return null;
  return n > 99 ? '99+' : String(n);
}
