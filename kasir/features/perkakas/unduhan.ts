// Files made in the page (exports, backups, documents) saved through an object URL and a temporary link,
// so they work in any browser page. In the desktop shell there is no browser to show the download: the
// shell saves it into the user's download folder and tells the page through the DOM event
// `kovra-unduhan` (detail: JSON text {url, ok, nama, pesan}); the save counts as done only then.
import { adaShellDesktop } from '@/lib/shell';

export interface HasilBerkas {
  ok: boolean;
  message?: string;
  /** The name the desktop shell saved the file under (only there). */
  nama?: string;
}

export const PESAN_TANPA_UNDUHAN = 'Peramban ini tidak mendukung unduhan berkas.';
export const PESAN_GAGAL_BERKAS = 'Gagal menyiapkan berkas';
export const EVENT_UNDUHAN = 'kovra-unduhan';
/** WebKit reads the blob after the click, on its own time: the address lives this long. */
export const CABUT_URL_MS = 60_000;
/** A shell download that never reports back fails instead of leaving the caller waiting. */
export const BATAS_UNDUHAN_MS = 60_000;

type PembuatUrl = { createObjectURL: (b: Blob) => string; revokeObjectURL: (u: string) => void };

// eslint-disable-next-line no-control-regex
const TAK_AMAN = /[\\/:*?"<>|\u0000-\u001f]/g;

export function namaUnduhanAman(nama: string): string {
  const bersih = String(nama ?? '').replace(TAK_AMAN, '-').trim();
  return bersih || 'dokumen';
}

const ABJAD = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const NILAI: Record<string, number> = Object.fromEntries([...ABJAD].map((c, i) => [c, i]));

/** Base64 or base64url (RFC 4648) to bytes: stops at the first "=", skips what is not of the alphabet. */
export function base64KeByte(teks: string): Uint8Array {
  const keluar: number[] = [];
  let kumpul = 0;
  let bit = 0;
  for (const mentah of String(teks ?? '')) {
    if (mentah === '=') break;
    const c = mentah === '-' ? '+' : mentah === '_' ? '/' : mentah;
    const v = NILAI[c];
    if (v === undefined) continue;
    kumpul = ((kumpul << 6) | v) & 0xffffff;
    bit += 6;
    if (bit >= 8) {
      bit -= 8;
      keluar.push((kumpul >> bit) & 0xff);
    }
  }
  return Uint8Array.from(keluar);
}

/** Starts the download of a blob under a safe name; answers the object URL, revoked a minute after the click. */
export function unduhBlob(blob: Blob, nama: string, doc: Document, url: PembuatUrl): string {
  const alamat = url.createObjectURL(blob);
  try {
    const a = doc.createElement('a');
    a.href = alamat;
    a.download = namaUnduhanAman(nama);
    a.rel = 'noopener';
    a.style.display = 'none';
    const induk = doc.body;
    induk?.appendChild(a);
    try {
      a.click();
    } finally {
      a.remove();
    }
  } finally {
    setTimeout(() => url.revokeObjectURL(alamat), CABUT_URL_MS);
  }
  return alamat;
}

interface KabarUnduhan {
  url: string;
  ok: boolean;
  nama: string;
  pesan: string;
}

function bacaKabar(detail: unknown): KabarUnduhan | null {
  if (typeof detail !== 'string') return null;
  try {
    const m = JSON.parse(detail);
    if (!m || typeof m.url !== 'string') return null;
    return { url: m.url, ok: m.ok === true, nama: String(m.nama ?? ''), pesan: String(m.pesan ?? '') };
  } catch {
    return null;
  }
}

/** Listens before the click, so an answer that comes back at once is not missed. */
function dengarUnduhanShell(win: Window) {
  const diterima: KabarUnduhan[] = [];
  let tunggu: { url: string; selesai: (k: KabarUnduhan | null) => void } | null = null;
  const dengar = (e: Event) => {
    const k = bacaKabar((e as CustomEvent).detail);
    if (!k) return;
    if (tunggu && tunggu.url === k.url) tunggu.selesai(k);
    else diterima.push(k);
  };
  win.addEventListener(EVENT_UNDUHAN, dengar);
  const lepas = () => win.removeEventListener(EVENT_UNDUHAN, dengar);
  return {
    lepas,
    untuk(url: string): Promise<KabarUnduhan | null> {
      return new Promise((selesai) => {
        const ada = diterima.find((k) => k.url === url);
        if (ada) return selesai(ada);
        const jam = setTimeout(() => tunggu?.selesai(null), BATAS_UNDUHAN_MS);
        tunggu = {
          url,
          selesai: (k) => {
            clearTimeout(jam);
            tunggu = null;
            selesai(k);
          },
        };
      });
    },
  };
}

function pesanGalat(e: unknown): string {
  if (typeof e === 'string' && e.trim() !== '') return e;
  if (e instanceof Error && e.message) return e.message;
  return PESAN_GAGAL_BERKAS;
}

// WebKit starts a link's download as a navigation of the page: a second click before the first download
// has begun cancels the first. In the shell the saves therefore take turns, each after the last has ended.
let giliranShell: Promise<unknown> = Promise.resolve();

async function simpanDiShell(buat: () => Blob, namaBerkas: string, doc: Document, url: PembuatUrl, win: Window): Promise<HasilBerkas> {
  const shell = dengarUnduhanShell(win);
  try {
    const alamat = unduhBlob(buat(), namaBerkas, doc, url);
    const kabar = await shell.untuk(alamat);
    if (!kabar) return { ok: false, message: 'Gagal menyimpan berkas: unduhan tidak selesai.' };
    if (!kabar.ok) return { ok: false, message: `Gagal menyimpan berkas: ${kabar.pesan || 'unduhan gagal'}` };
    return { ok: true, nama: kabar.nama };
  } finally {
    shell.lepas();
  }
}

async function simpanBlob(buat: () => Blob, namaBerkas: string): Promise<HasilBerkas> {
  try {
    const doc = typeof document !== 'undefined' ? document : undefined;
    const url = typeof URL !== 'undefined' ? URL : undefined;
    if (!doc || typeof doc.createElement !== 'function' || !url || typeof url.createObjectURL !== 'function')
      return { ok: false, message: PESAN_TANPA_UNDUHAN };
    if (!adaShellDesktop() || typeof window === 'undefined') {
      unduhBlob(buat(), namaBerkas, doc, url);
      return { ok: true };
    }
    const giliran = giliranShell.then(() => simpanDiShell(buat, namaBerkas, doc, url, window));
    giliranShell = giliran.catch(() => undefined);
    return await giliran;
  } catch (e) {
    return { ok: false, message: pesanGalat(e) };
  }
}

/** The dialog title is for platforms with a share dialog; the page has none. */
export function bagikanBinerSebagaiBerkas(o: { data: Uint8Array; namaBerkas: string; mimeType: string; dialogTitle?: string }): Promise<HasilBerkas> {
  return simpanBlob(() => new Blob([o.data as BlobPart], { type: o.mimeType }), o.namaBerkas);
}

export function bagikanTeksSebagaiBerkas(o: { teks: string; namaBerkas: string; mimeType: string; dialogTitle?: string }): Promise<HasilBerkas> {
  return simpanBlob(() => new Blob([o.teks], { type: o.mimeType }), o.namaBerkas);
}

/** The toast of a finished save: in the desktop shell the saved name, in a browser nothing (it shows its download). */
export function teksBerkasDisimpan(h: HasilBerkas): string | null {
  return h.ok && h.nama ? `Berkas disimpan: ${h.nama}` : null;
}
