// Which rights open a route of the cashier frame. Menus only hide entries; this is what the route guard asks,
// so a screen typed into the address bar is held to the same rights as its menu entry.
import { gateLolos, SCREEN_REGISTRY, entriTerlihat, type EntriLayar } from './registri';
import type { MenuAccess } from './cek';

/** Screens opened from one registry screen (forms, details, the cart): they need what their parent needs. */
export const INDUK_RUTE: Readonly<Record<string, string>> = {
  'asset-detail': 'assets',
  'asset-form': 'assets',
  cart: 'kasir',
  payment: 'kasir',
  'resep-pilih': 'kasir',
  'cs-chat': 'cs-inbox',
  'customer-form': 'customers',
  'invoice-surat': 'invoices',
  'layanan-cart': 'layanan',
  'meja-bill': 'meja',
  'meja-hub': 'meja',
  'meja-pilih-item': 'meja',
  'meja-split': 'meja',
  'meja-tagih': 'meja',
  'order-selesai': 'talent-orders',
  'product-form': 'products',
  'purchase-receive': 'purchases',
  'stock-in-form': 'stock-in',
  'stock-out-form': 'stock-out',
  'stock-adjustment-form': 'stock-adjustment',
  'supplier-form': 'suppliers',
  'user-form': 'users-admin',
};

/**
 * Screens outside the registry that the settings hub offers only under a condition: one of the gate lists must
 * pass in full (the same gate texts as the registry).
 */
export const GERBANG_RUTE: Readonly<Record<string, readonly (readonly string[])[]>> = {
  roles: [['admin:USER_MANAGEMENT']],
  'role-form': [['admin:USER_MANAGEMENT']],
  'settings-general': [['admin:SETTINGS']],
  'settings-payment': [['admin:SETTINGS']],
  'settings-cs-whatsapp': [['admin:SETTINGS']],
  'settings-assistant': [['admin:SETTINGS']],
  'settings-layanan-meja': [['owner'], ['admin:SETTINGS']],
  'settings-backup': [['owner']],
  'settings-devices': [['owner']],
  'settings-loyalitas': [['owner']],
  'settings-layanan': [['owner']],
  'settings-layanan-jasa': [['owner']],
  'settings-layanan-sales': [['owner']],
  'settings-laci': [['owner']],
  shifts: [['owner'], ['role:ADMIN']],
  'attendance-terminals': [['owner'], ['role:ADMIN']],
};

type Kueri = Readonly<Record<string, string | string[] | undefined>>;

function pisahRute(route: string): { nama: string; kueri: URLSearchParams } {
  const [jalur, q = ''] = route.split('?');
  return { nama: jalur!.replace(/^\/\(app\)\//, ''), kueri: new URLSearchParams(q) };
}

const ENTRI_PER_NAMA: ReadonlyMap<string, readonly EntriLayar[]> = (() => {
  const m = new Map<string, EntriLayar[]>();
  for (const x of SCREEN_REGISTRY) {
    const { nama } = pisahRute(x.route);
    m.set(nama, [...(m.get(nama) ?? []), x]);
  }
  return m;
})();

function nilaiKueri(k: Kueri, kunci: string): string | undefined {
  const v = k[kunci];
  return Array.isArray(v) ? v[0] : v;
}

/** The registry entries a route with its query stands for: the variant named by the query, else the plain one. */
export function entriUntukRute(nama: string, kueri: Kueri = {}): readonly EntriLayar[] {
  const semua = ENTRI_PER_NAMA.get(nama);
  if (!semua) return [];
  const cocok = semua.filter((x) => {
    const q = pisahRute(x.route).kueri;
    if ([...q.keys()].length === 0) return false;
    for (const [kunci, v] of q) if (nilaiKueri(kueri, kunci) !== v) return false;
    return true;
  });
  if (cocok.length) return cocok;
  const polos = semua.filter((x) => [...pisahRute(x.route).kueri.keys()].length === 0);
  return polos.length ? polos : semua;
}

function gerbangLolos(gate: string, c: MenuAccess): boolean {
  if (gate.startsWith('role:')) return c.storeRole === gate.slice(5);
  return gateLolos(gate, c);
}

export type PutusanRute = 'bebas' | 'boleh' | 'tolak';

/**
 * "bebas": the route is open to every signed-in user with a store; "boleh"/"tolak": it is guarded and the
 * context does or does not pass.
 */
export function putuskanRute(nama: string, kueri: Kueri, c: MenuAccess): PutusanRute {
  const induk = INDUK_RUTE[nama];
  const entri = induk ? SCREEN_REGISTRY.filter((x) => x.key === induk) : entriUntukRute(nama, kueri);
  if (entri.length) return entri.some((x) => entriTerlihat(x, c)) ? 'boleh' : 'tolak';
  const gerbang = GERBANG_RUTE[nama];
  if (gerbang) return gerbang.some((g) => g.every((x) => gerbangLolos(x, c))) ? 'boleh' : 'tolak';
  return 'bebas';
}

/**
 * A table-service screen already open stays open when only the store's table mode has left "MEJA": the screen
 * itself says "Layanan meja belum aktif" and returns when the mode does. Opening one anew is still refused.
 */
export function tetapTerbukaTanpaModeMeja(nama: string, kueri: Kueri, c: MenuAccess): boolean {
  if (nama !== 'meja' && INDUK_RUTE[nama] !== 'meja') return false;
  return putuskanRute(nama, kueri, { ...c, layananMejaMode: 'MEJA' }) !== 'tolak';
}
