// The command palette's commands: the menus the user may open and two actions, ranked by the shared text score.
import { canOpenAdminMenu, type MenuAccess } from '@/lib/akses/cek';
import { MODUL, layarTerlihat, modulDari, type EntriLayar } from '@/lib/akses/registri';
import { skorTeks } from './saring';

export type KelompokPerintah = 'Menu' | 'Aksi' | 'Layanan' | 'Meja' | 'Barang';

export interface PerintahPalet {
  kunci: string;
  label: string;
  kelompok: KelompokPerintah;
  kataKunci?: readonly string[];
  petunjuk?: string;
  rute: string;
}

const KATA_KUNCI: Readonly<Record<string, readonly string[]>> = { kasir: ['pos', 'jual', 'transaksi'] };

// The registry names a screen within its menu module ("Kasir" is both the till and the till's report), but the
// palette is one flat list: a label that two visible entries share gets its module's name as the second line, so
// the rows can be told apart.
function petunjukModul(x: EntriLayar, terlihat: readonly EntriLayar[]): string | undefined {
  if (terlihat.filter((y) => y.label === x.label).length < 2) return undefined;
  const m = modulDari(x);
  return MODUL.find((y) => y.key === m)?.label;
}

/** Home, every visible registry entry in registry order, "Tambah Barang" (products level 2) and "Pengaturan". */
export function daftarPerintah(c: MenuAccess): PerintahPalet[] {
  const terlihat = layarTerlihat(c);
  const hasil: PerintahPalet[] = [{ kunci: 'beranda', label: 'Beranda', kelompok: 'Menu', kataKunci: ['home', 'dashboard'], rute: '/(app)' }];
  for (const x of terlihat) {
    const kk = KATA_KUNCI[x.key];
    const petunjuk = petunjukModul(x, terlihat);
    hasil.push({ kunci: x.key, label: x.label, kelompok: 'Menu', ...(kk ? { kataKunci: kk } : {}), ...(petunjuk ? { petunjuk } : {}), rute: x.route });
  }
  if (terlihat.some((x) => x.key === 'products') && canOpenAdminMenu(c, 'PRODUCTS', 2))
    hasil.push({ kunci: 'aksi:tambah-barang', label: 'Tambah Barang', kelompok: 'Aksi', kataKunci: ['barang baru', 'produk baru'], rute: '/(app)/product-form' });
  hasil.push({ kunci: 'aksi:pengaturan', label: 'Pengaturan', kelompok: 'Aksi', kataKunci: ['setting', 'printer'], rute: '/(app)/settings' });
  return hasil;
}

export function skorPerintah(p: Pick<PerintahPalet, 'label' | 'kataKunci'>, kueri: string): number {
  let s = skorTeks(p.label, kueri);
  for (const k of p.kataKunci ?? []) s = Math.max(s, skorTeks(k, kueri) - 0.5);
  return s;
}

export function saringPerintah<T extends Pick<PerintahPalet, 'label' | 'kataKunci'>>(perintah: readonly T[], kueri: string, batas = 12): T[] {
  if (!kueri.trim()) return perintah.slice(0, batas);
  return perintah
    .map((p, i) => ({ p, i, s: skorPerintah(p, kueri) }))
    .filter((x) => x.s > 0)
    .sort((a, b) => b.s - a.s || a.i - b.i)
    .slice(0, batas)
    .map((x) => x.p);
}
