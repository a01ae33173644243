// The path map between the app's screens and the sections of the web back office: a stable screen identifier
// for the assistant, and the app screen for a back-office link in its answers.
import { SCREEN_REGISTRY, type EntriLayar } from '@/lib/akses/registri';
import { AKAR_CLOUD, KATALOG_ASISTEN } from './katalog';

type Kueri = Readonly<Record<string, string | string[] | undefined>>;

/** Menu keys of the registry that the catalogue files under another key or a path of its own. */
export const TIMPA_MENU: Readonly<Record<string, { key?: string; path?: string }>> = {
  'stock.mutasi': { key: 'mutasi_stok' },
  'stock.valuasi': { key: 'valuasi' },
  'stock.surat_jalan': { key: 'surat_jalan' },
  'products.categories': { path: '/store/products/categories' },
  'products.brands': { path: '/store/products/brands' },
};

/** App screens without a registry entry, by the menu key of the back-office page they belong to. */
export const LAYAR_INDUK: Readonly<Record<string, string>> = {
  index: 'dashboard',
  cart: 'pos.new',
  payment: 'pos.new',
  'transaction-detail': 'pos.list',
  'layanan-cart': 'pos.layanan',
  'layanan-detail': 'pos.layanan',
  'order-selesai': 'pos.layanan_order',
  'product-form': 'products.list',
  'customer-form': 'customers.list',
  'purchase-receive': 'purchases.list',
  // The delivery note's page: "stock.delivery" is no key of the catalogue (nor of an override).
  'invoice-surat': 'surat_jalan',
  'stock-in-form': 'stock.in',
  'stock-out-form': 'stock.out',
  'stock-adjustment-form': 'stock.adjustment',
  'supplier-form': 'purchases.suppliers',
  'asset-form': 'expenses.aset',
  'asset-detail': 'expenses.aset',
  'user-form': 'users.list',
  roles: 'users.roles',
  'role-form': 'users.roles',
  shifts: 'users.shifts',
  'attendance-terminals': 'users.shifts',
  settings: 'settings',
  'settings-general': 'settings.general',
  'cs-inbox': 'customers.cs_inbox',
  'cs-chat': 'customers.cs_inbox',
  meja: 'pos.meja',
  'meja-bill': 'pos.meja',
  'meja-pilih-item': 'pos.meja',
  'meja-tagih': 'pos.meja',
  'meja-split': 'pos.meja',
  'meja-hub': 'pos.meja',
  'resep-pilih': 'pos.resep',
};

/** App screens with a fixed web path. */
export const JALUR_TETAP: Readonly<Record<string, string>> = {
  'settings-assistant': '/store/settings/assistant/ai',
  'settings-cs-whatsapp': '/store/settings/assistant/whatsapp-cs',
  'settings-backup': '/store/settings/backup',
  'settings-devices': '/store/settings/devices',
  'settings-layanan-meja': '/store/settings/devices/layanan-meja',
  'settings-layanan-jasa': '/store/settings/layanan-jasa',
  'settings-layanan': '/store/settings/general',
  'settings-laci': '/store/settings/devices/cash-drawer',
  'settings-layanan-sales': '/store/settings/general',
  'layanan-preset': '/store/layanan/produk',
  'settings-loyalitas': '/store/settings/loyalitas',
  'settings-payment': '/store/settings/payment',
};

/** App screens with no web counterpart. */
export const LAYAR_TANPA_PADANAN: readonly string[] = ['attendance', 'talent-orders', 'printer-settings', 'notifications', 'profile', 'store-select', 'create-store', 'suara-ukur'];

/** The app's module keys whose catalogue section has another key (the stock module is the catalogue's inventory). */
const MODUL_KATALOG: Readonly<Record<string, string>> = { stock: 'inventory' };

const KATALOG_PER_KUNCI: ReadonlyMap<string, (typeof KATALOG_ASISTEN)[number]> = new Map(KATALOG_ASISTEN.map((e) => [e.key, e]));

export function namaLayar(path: string): string {
  const tanpa = path.split('?')[0]!.replace(/^\/?\(app\)/, '').replace(/^\/+|\/+$/g, '');
  if (!tanpa) return 'index';
  return tanpa.split('/')[0]!;
}

function pisah(route: string): { nama: string; kueri: [string, string][] } {
  const [jalur, q = ''] = route.split('?');
  return { nama: namaLayar(jalur!), kueri: [...new URLSearchParams(q).entries()] };
}

const nilai = (p: Kueri, k: string): string | undefined => {
  const v = p[k];
  return Array.isArray(v) ? v[0] : v;
};

/** The registry entry for a path: its query pairs all equal the parameters; the most pairs wins. */
export function entriRegistriUntuk(path: string, params: Kueri = {}): EntriLayar | null {
  const nama = namaLayar(path);
  let terbaik: EntriLayar | null = null;
  let n = -1;
  for (const e of SCREEN_REGISTRY) {
    const r = pisah(e.route);
    if (r.nama !== nama) continue;
    if (!r.kueri.every(([k, v]) => nilai(params, k) === v)) continue;
    if (r.kueri.length > n) {
      terbaik = e;
      n = r.kueri.length;
    }
  }
  return terbaik;
}

export function kunciVarian(path: string, params: Kueri = {}): string[] {
  const e = entriRegistriUntuk(path, params);
  return e ? pisah(e.route).kueri.map(([k]) => k) : [];
}

export function hrefCloudMenu(kunci: string | null | undefined): string | null {
  if (!kunci) return null;
  const t = TIMPA_MENU[kunci];
  if (t?.path) return t.path;
  return KATALOG_PER_KUNCI.get(t?.key ?? kunci)?.href ?? null;
}

export function hrefCloudUntuk(path: string, params: Kueri = {}): string | null {
  const nama = namaLayar(path);
  if (nama === 'module') {
    const m = nilai(params, 'm');
    return m ? hrefCloudMenu(MODUL_KATALOG[m] ?? m) : null;
  }
  const tetap = JALUR_TETAP[nama];
  if (tetap) return tetap;
  const induk = LAYAR_INDUK[nama];
  if (induk) return hrefCloudMenu(induk);
  return hrefCloudMenu(entriRegistriUntuk(path, params)?.cloudMenu);
}

export function routeIdUntuk(path: string, params: Kueri = {}): string {
  const href = hrefCloudUntuk(path, params);
  const id = href ? href.replace(/^\/+/, '') : `mobile/${namaLayar(path).replace(/[^A-Za-z0-9_.:-]/g, '-') || 'index'}`;
  return id.slice(0, 120);
}

export interface LayarHref {
  key: string;
  route: string;
  label: string;
}

const dalam = (path: string, akar: string) => path === akar || (akar !== AKAR_CLOUD && path.startsWith(`${akar}/`));

/** The app screen for a back-office link, or null. */
export function layarUntukHref(href: string): LayarHref | null {
  const jalur = href.split(/[?#]/)[0]!.replace(/\/+$/, '') || '/';
  if (jalur !== AKAR_CLOUD && !jalur.startsWith(`${AKAR_CLOUD}/`)) return null;
  // (1) the registry entry whose page is the path or lies above it, the longest page winning.
  let terbaik: EntriLayar | null = null;
  let panjang = -1;
  for (const e of SCREEN_REGISTRY) {
    const h = hrefCloudMenu(e.cloudMenu);
    if (h && dalam(jalur, h) && h.length > panjang) {
      terbaik = e;
      panjang = h.length;
    }
  }
  if (terbaik) return { key: terbaik.key, route: terbaik.route, label: terbaik.label };
  // (2) a section head: its first registry entry below it.
  const kepala = KATALOG_ASISTEN.find((k) => !k.anak && k.href === jalur && k.href !== AKAR_CLOUD);
  if (kepala) {
    const e = SCREEN_REGISTRY.find((x) => {
      const h = hrefCloudMenu(x.cloudMenu);
      return h !== null && h.startsWith(`${kepala.href}/`);
    });
    if (e) return { key: e.key, route: e.route, label: e.label };
  }
  // (3) a screen with a fixed web path: the path itself, else the longest path above it.
  let tetap: string | null = null;
  for (const [nama, h] of Object.entries(JALUR_TETAP))
    if (dalam(jalur, h) && (tetap === null || h.length > JALUR_TETAP[tetap]!.length)) tetap = nama;
  return tetap ? { key: tetap, route: `/(app)/${tetap}`, label: tetap } : null;
}
