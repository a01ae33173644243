// Every screen a signed-in user can reach from a menu, once, with the rights that show it. Menus, the rail, the
// home tiles, the module screens and the route guard all read this one list.
import {
  canDoAdminAction,
  canKelolaPresetLayanan,
  canManageOrders,
  canOpenAdminMenu,
  canOpenCsInbox,
  canOpenPosMenu,
  canSeeMejaReport,
  canUseAbsensi,
  canUseCash,
  canUseCashier,
  canUseMeja,
  canUseService,
  canUseTalent,
  isStoreOwner,
  type MenuAccess,
} from './cek';

export type KunciModul = 'products' | 'pos' | 'purchases' | 'sales' | 'customers' | 'expenses' | 'tools' | 'stock' | 'reports' | 'users';

export interface Modul {
  key: KunciModul;
  label: string;
  icon: string;
}

export const MODUL: readonly Modul[] = [
  { key: 'products', label: 'Barang', icon: 'Boxes' },
  { key: 'pos', label: 'Transaksi', icon: 'ShoppingCart' },
  { key: 'purchases', label: 'Pembelian', icon: 'ShoppingBasket' },
  { key: 'sales', label: 'Sales', icon: 'FileText' },
  { key: 'customers', label: 'Pelanggan', icon: 'Users' },
  { key: 'expenses', label: 'Operasional', icon: 'Receipt' },
  { key: 'tools', label: 'Tools', icon: 'Wrench' },
  { key: 'stock', label: 'Stok', icon: 'Package' },
  { key: 'reports', label: 'Laporan', icon: 'BarChart3' },
  { key: 'users', label: 'Manajemen User', icon: 'UserCheck' },
];

export type Kelompok = 'operasional' | 'admin' | 'personal' | 'alat';
export const URUTAN_KELOMPOK: readonly Kelompok[] = ['operasional', 'admin', 'personal', 'alat'];

export interface EntriLayar {
  key: string;
  label: string;
  labelSuara?: string;
  icon: string;
  route: string;
  group: Kelompok;
  gates?: readonly string[];
  cloudMenu?: string;
  modul?: KunciModul;
  beranda?: boolean;
  ubinBeranda?: boolean;
}

const e = (
  key: string,
  label: string,
  icon: string,
  route: string,
  group: Kelompok,
  gates: readonly string[] | undefined,
  cloudMenu: string | undefined,
  lain: Partial<EntriLayar> = {},
): EntriLayar => ({
  key,
  label,
  icon,
  route,
  group,
  ...(gates ? { gates } : {}),
  ...(cloudMenu ? { cloudMenu } : {}),
  ...lain,
});

const tanpaUbin = { ubinBeranda: false } as const;
const tanpaBeranda = { beranda: false } as const;

export const SCREEN_REGISTRY: readonly EntriLayar[] = [
  e('kasir', 'Kasir', 'ShoppingBag', '/(app)/kasir', 'operasional', ['fn:cashier'], 'pos.new'),
  e('layanan', 'Layanan Jasa', 'Briefcase', '/(app)/layanan', 'operasional', ['fn:service'], 'pos.layanan'),
  e('layanan-preset', 'Preset Layanan', 'Tags', '/(app)/layanan-preset', 'operasional', ['fn:service', 'fn:kelolaPreset'], 'pos.layanan', tanpaUbin),
  e('meja', 'Layanan Meja', 'LayoutGrid', '/(app)/meja', 'operasional', ['fn:meja'], 'pos.meja'),
  e('kas', 'Laci Kasir', 'Wallet', '/(app)/kas', 'operasional', ['fn:cash'], 'pos.kas'),
  e('history', 'Riwayat', 'ClipboardList', '/(app)/history', 'operasional', undefined, 'pos.list'),
  e('products', 'Barang', 'Boxes', '/(app)/products', 'admin', ['admin:PRODUCTS'], 'products.list'),
  e('product-kategori', 'Kategori', 'Tags', '/(app)/product-refs?jenis=kategori', 'admin', ['admin:PRODUCTS'], 'products.categories'),
  e('product-merek', 'Merek', 'Award', '/(app)/product-refs?jenis=merek', 'admin', ['admin:PRODUCTS'], 'products.brands'),
  e('product-impor', 'Impor Barang', 'Import', '/(app)/impor-barang', 'admin', ['admin:PRODUCTS', 'action:products.list:create'], 'products.list'),
  e('preset-barang', 'Preset Barang', 'Tags', '/(app)/preset-barang', 'admin', ['admin:PRODUCTS', 'action:products.list:edit'], 'products.list', tanpaUbin),
  e('variasi', 'Variasi Barang', 'Layers', '/(app)/variasi', 'admin', ['admin:PRODUCTS', 'action:products.list:create'], 'products.list', tanpaUbin),
  e('stock', 'Stok', 'Package', '/(app)/stock-admin', 'admin', ['admin:INVENTORY'], 'stock.data'),
  e('stock-low', 'Stok Menipis', 'TrendingDown', '/(app)/stock-admin?view=low', 'admin', ['admin:INVENTORY'], 'stock.low', tanpaUbin),
  e('expenses', 'Biaya', 'Receipt', '/(app)/expenses', 'admin', ['admin:EXPENSES'], 'expenses.data'),
  e('expense-types', 'Tipe Biaya', 'Tags', '/(app)/expense-types', 'admin', ['admin:EXPENSES'], 'expenses.data', tanpaUbin),
  e('assets', 'Aset Usaha', 'Briefcase', '/(app)/assets', 'admin', ['admin:EXPENSES'], 'expenses.aset'),
  e('asset-categories', 'Kategori Aset', 'Tags', '/(app)/asset-categories', 'admin', ['admin:EXPENSES'], 'expenses.aset', tanpaUbin),
  e('customers', 'Pelanggan', 'Users', '/(app)/customers', 'admin', ['admin:CUSTOMERS'], 'customers.list'),
  e('cs-inbox', 'Inbox CS', 'MessageCircle', '/(app)/cs-inbox', 'admin', ['fn:csInbox'], 'customers.cs_inbox'),
  e('customer-loyalty', 'Biaya Loyalitas', 'Award', '/(app)/customer-loyalty', 'admin', ['admin:CUSTOMERS'], 'customers.list', tanpaBeranda),
  e('purchases', 'Pembelian', 'ShoppingBasket', '/(app)/purchases', 'admin', ['admin:PURCHASES'], 'purchases.list'),
  e('stock-in', 'Stok Masuk', 'PackagePlus', '/(app)/stock-in', 'admin', ['admin:INVENTORY'], 'stock.in', tanpaUbin),
  e('stock-out', 'Stok Keluar', 'PackageMinus', '/(app)/stock-out', 'admin', ['admin:INVENTORY'], 'stock.out', tanpaUbin),
  e('stock-adjustment', 'Penyesuaian Stok', 'ClipboardCheck', '/(app)/stock-adjustment', 'admin', ['admin:INVENTORY'], 'stock.adjustment', tanpaUbin),
  e('purchase-create', 'Buat Pembelian', 'ShoppingCart', '/(app)/purchase-form', 'admin', ['admin:PURCHASES'], 'purchases.create', tanpaUbin),
  e('debts', 'Hutang', 'Banknote', '/(app)/debts', 'admin', ['admin:PURCHASES'], 'purchases.debts'),
  e('suppliers', 'Supplier', 'Factory', '/(app)/suppliers', 'admin', ['admin:PURCHASES'], 'purchases.suppliers'),
  e('stock-mutasi', 'Mutasi Stok', 'ArrowLeftRight', '/(app)/report-view?kind=mutasi', 'admin', ['admin:INVENTORY'], 'mutasi_stok', { modul: 'stock', ubinBeranda: false }),
  e('stock-valuasi', 'Valuasi', 'Coins', '/(app)/report-view?kind=valuasi', 'admin', ['admin:INVENTORY'], 'valuasi', { modul: 'stock' }),
  e('stock-surat-jalan', 'Surat Jalan', 'Truck', '/(app)/report-view?kind=surat-jalan', 'admin', ['admin:INVENTORY'], 'surat_jalan', { modul: 'stock' }),
  e('stock-retur', 'Barang Retur', 'Undo2', '/(app)/report-view?kind=retur', 'admin', ['admin:INVENTORY'], 'stock.return'),
  e('stock-expiring', 'Kadaluarsa', 'CalendarClock', '/(app)/stock-expiring', 'admin', ['admin:INVENTORY'], 'stock.expiring'),
  e('users-admin', 'Daftar User', 'Users', '/(app)/users', 'admin', ['admin:USER_MANAGEMENT'], 'users.list', tanpaBeranda),
  e('reports', 'Laba Rugi', 'BarChart3', '/(app)/reports', 'admin', ['admin:REPORTS', 'action:reports.profit_loss:view'], 'reports.profit_loss'),
  e('report-purchases', 'Pembelian', 'ShoppingBasket', '/(app)/report-view?kind=purchases', 'admin', ['admin:REPORTS'], 'reports.purchases', { labelSuara: 'Lap. Pembelian' }),
  e('report-debts', 'Hutang', 'Banknote', '/(app)/report-view?kind=debts', 'admin', ['admin:REPORTS'], 'reports.debts'),
  e('report-pos', 'Kasir', 'Receipt', '/(app)/report-view?kind=pos', 'admin', ['admin:REPORTS'], 'reports.pos', { labelSuara: 'Lap. Kasir' }),
  e('report-sales-invoice', 'Sales Invoice', 'FileText', '/(app)/report-view?kind=sales-invoice', 'admin', ['admin:REPORTS'], 'reports.sales_invoice'),
  e('report-receivables', 'Piutang', 'HandCoins', '/(app)/report-view?kind=receivables', 'admin', ['admin:REPORTS'], 'reports.receivables'),
  e('report-operational', 'Operasional', 'Wallet', '/(app)/report-view?kind=operational', 'admin', ['admin:REPORTS'], 'reports.operational', { labelSuara: 'Biaya Ops.' }),
  e('invoices', 'Data Invoice', 'FileText', '/(app)/invoices', 'admin', ['admin:SALES'], 'sales.list'),
  e('invoice-create', 'Buat Invoice', 'FileText', '/(app)/invoice-form', 'admin', ['admin:SALES'], 'sales.create', tanpaUbin),
  e('muat-stok-salesman', 'Stok Salesman', 'Truck', '/(app)/invoice-form?mode=muat', 'admin', ['admin:SALES', 'action:sales.load:submit'], 'sales.load', { modul: 'sales' }),
  e('komisi', 'Komisi Sales', 'Banknote', '/(app)/komisi', 'admin', ['admin:SALES'], 'sales_force', { modul: 'sales' }),
  e('price-history', 'Riwayat Harga', 'History', '/(app)/price-history', 'admin', ['admin:REPORTS'], 'reports.price_history'),
  e('report-attendance', 'Lap. Kehadiran', 'UserCheck', '/(app)/report-view?kind=attendance', 'admin', ['admin:REPORTS'], 'reports.attendance'),
  e('report-layanan', 'Layanan', 'Briefcase', '/(app)/report-view?kind=layanan', 'admin', ['admin:REPORTS', 'fn:service'], 'reports.layanan', { labelSuara: 'Lap. Layanan' }),
  e('report-sesi-talent', 'Sesi Talent', 'Timer', '/(app)/report-view?kind=sesi-talent', 'admin', ['admin:REPORTS', 'fn:service', 'fn:talent'], 'reports.layanan'),
  e('report-performa-talent', 'Performa Talent', 'UserCheck', '/(app)/report-view?kind=performa-talent', 'admin', ['admin:REPORTS', 'fn:service', 'fn:talent'], 'reports.layanan'),
  e('report-fee-talent', 'Fee Talent', 'Wallet', '/(app)/report-view?kind=fee-talent', 'admin', ['admin:REPORTS', 'fn:service', 'fn:talent'], 'reports.layanan'),
  e('report-meja', 'Lap. Meja', 'LayoutGrid', '/(app)/report-view?kind=meja', 'admin', ['admin:REPORTS', 'fn:mejaReport'], 'reports.meja'),
  e('tasks', 'Tugas', 'ListChecks', '/(app)/tasks', 'admin', ['admin:TOOLS'], 'tools.reminders'),
  e('shopping', 'Daftar Belanja', 'ShoppingCart', '/(app)/shopping-list', 'admin', ['admin:TOOLS'], 'tools.reminders'),
  e('store-analysis', 'Analisis Toko', 'Activity', '/(app)/store-analysis', 'admin', ['owner', 'admin:TOOLS'], 'tools.store_analysis'),
  e('abc', 'Analisis ABC', 'BarChart3', '/(app)/abc', 'admin', ['owner', 'admin:TOOLS'], 'tools.abc'),
  e('order-manage', 'Kelola Order', 'ClipboardCheck', '/(app)/order-manage', 'admin', ['fn:manageOrders'], 'pos.layanan_order'),
  e('attendance', 'Absensi', 'UserCheck', '/(app)/attendance', 'personal', ['fn:absensi'], undefined),
  e('talent-orders', 'Order Saya', 'CalendarClock', '/(app)/talent-orders', 'personal', ['fn:talent'], undefined),
  e('printer', 'Printer', 'Printer', '/(app)/printer-settings', 'alat', undefined, undefined, tanpaBeranda),
];

const KUNCI_MODUL: ReadonlySet<string> = new Set(MODUL.map((m) => m.key));

export function cariModul(key: string | null | undefined): Modul | undefined {
  return MODUL.find((m) => m.key === key);
}

/** The entry's module: its own `modul`, else the first part of its submenu key, when that names a module. */
export function modulDari(entri: EntriLayar): KunciModul | null {
  if (entri.modul && KUNCI_MODUL.has(entri.modul)) return entri.modul;
  const awal = entri.cloudMenu?.split('.')[0];
  return awal && KUNCI_MODUL.has(awal) ? (awal as KunciModul) : null;
}

export function gateLolos(gate: string, c: MenuAccess): boolean {
  if (gate === 'owner') return isStoreOwner(c);
  if (gate.startsWith('admin:')) return canOpenAdminMenu(c, gate.slice(6));
  if (gate.startsWith('action:')) return canDoAdminAction(c, gate.slice(7));
  if (gate.startsWith('pos:')) return canOpenPosMenu(c, gate.slice(4));
  switch (gate) {
    case 'fn:cashier':
      return canUseCashier(c);
    case 'fn:cash':
      return canUseCash(c);
    case 'fn:service':
      return canUseService(c);
    case 'fn:manageOrders':
      return canManageOrders(c);
    case 'fn:talent':
      return canUseTalent(c);
    case 'fn:absensi':
      return canUseAbsensi(c);
    case 'fn:kelolaPreset':
      return canKelolaPresetLayanan(c);
    case 'fn:meja':
      return canUseMeja(c);
    case 'fn:mejaReport':
      return canSeeMejaReport(c);
    case 'fn:csInbox':
      return c.csAktif === true && canOpenCsInbox(c);
    default:
      return false;
  }
}

/** Gates in the entry's order (the first failure decides), then its submenu switch. */
export function entriTerlihat(entri: EntriLayar, c: MenuAccess): boolean {
  for (const g of entri.gates ?? []) if (!gateLolos(g, c)) return false;
  return !(entri.cloudMenu && c.submenus != null && c.submenus[entri.cloudMenu] === false);
}

export function layarTerlihat(c: MenuAccess, daftar: readonly EntriLayar[] = SCREEN_REGISTRY): EntriLayar[] {
  return daftar.filter((x) => entriTerlihat(x, c));
}

export function layarPerKelompok(c: MenuAccess, daftar: readonly EntriLayar[] = SCREEN_REGISTRY): { group: Kelompok; layar: EntriLayar[] }[] {
  const terlihat = layarTerlihat(c, daftar);
  return URUTAN_KELOMPOK.map((group) => ({ group, layar: terlihat.filter((x) => x.group === group) })).filter((g) => g.layar.length > 0);
}

export function layarPerModul(c: MenuAccess, opsi: { untukBeranda?: boolean } = {}): { modul: Modul; layar: EntriLayar[] }[] {
  const terlihat = layarTerlihat(c).filter(
    (x) => x.group !== 'personal' && x.beranda !== false && !(opsi.untukBeranda && x.ubinBeranda === false),
  );
  return MODUL.map((modul) => ({ modul, layar: terlihat.filter((x) => modulDari(x) === modul.key) })).filter((m) => m.layar.length > 0);
}

export function layarSeModul(key: string, c: MenuAccess): EntriLayar[] {
  const entri = SCREEN_REGISTRY.find((x) => x.key === key);
  const modul = entri ? modulDari(entri) : null;
  if (!entri || !modul) return [];
  return layarTerlihat(c).filter((x) => x.key !== key && modulDari(x) === modul);
}
