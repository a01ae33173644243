// The WhatsApp gateway screen's rules: which pairing step the three parties (the shell on this PC, the
// server's registration, the WhatsApp session) are in, what the status card says, which buttons show, and the
// refresh passes that keep the states fresh.

export interface KeadaanGateway {
  tersedia: boolean;
  terpasang: boolean;
  berjalan: boolean;
  store_id: string | null;
}

export interface KeadaanAwan {
  terdaftar: boolean;
  hidup: boolean;
}

export interface SesiWa {
  status: string;
  qr?: string | null;
  linkedNumber?: string | null;
}

export type LangkahPairing =
  | 'TANPA_SHELL'
  | 'TANPA_GATEWAY'
  | 'TOKO_LAIN'
  | 'BELUM_DIPASANG'
  | 'MENYALAKAN'
  | 'SIAP_PAIRING'
  | 'MENUNGGU_SCAN'
  | 'TERSAMBUNG';

export type NadaKartu = 'success' | 'warning' | 'neutral';

export interface KartuStatus {
  label: string;
  tone: NadaKartu;
  keterangan: string;
  tersambung: boolean;
}

export function langkahPairing(p: {
  shell: KeadaanGateway | null;
  cloud: KeadaanAwan | null;
  sesi: string | null;
  storeId: string | null;
}): LangkahPairing {
  const { shell, cloud, sesi, storeId } = p;
  if (!shell) return 'TANPA_SHELL';
  if (!shell.tersedia) return 'TANPA_GATEWAY';
  if (shell.terpasang && shell.store_id && storeId && shell.store_id !== storeId) return 'TOKO_LAIN';
  if (!(shell.terpasang && cloud?.terdaftar === true)) return 'BELUM_DIPASANG';
  if (!(shell.berjalan && cloud?.hidup === true)) return 'MENYALAKAN';
  if (sesi === 'CONNECTED') return 'TERSAMBUNG';
  if (sesi === 'QR_PENDING') return 'MENUNGGU_SCAN';
  return 'SIAP_PAIRING';
}

export const LABEL_AKTIFKAN = 'Aktifkan di PC ini';

export const PENJELASAN: Record<LangkahPairing, string> = {
  TANPA_SHELL: 'WhatsApp CS dijalankan oleh aplikasi Kovra PoS di PC Windows. Buka layar ini dari aplikasi desktop di PC toko.',
  TANPA_GATEWAY: 'Versi aplikasi desktop ini belum membawa gateway WhatsApp. Perbarui aplikasinya.',
  TOKO_LAIN: 'PC ini sudah dipasang untuk toko lain. Lepas dulu dari toko itu sebelum memasang toko ini.',
  BELUM_DIPASANG: 'Nomor WhatsApp toko akan tersambung lewat PC ini, dan hanya aktif selama aplikasi ini menyala.',
  MENYALAKAN: 'Menyalakan gateway WhatsApp di PC ini…',
  SIAP_PAIRING: 'Gateway siap. Hubungkan nomor WhatsApp toko dengan memindai kode QR.',
  MENUNGGU_SCAN: 'Buka WhatsApp di HP toko → Perangkat tertaut → Tautkan perangkat, lalu pindai kode ini.',
  TERSAMBUNG: 'WhatsApp toko tersambung. Percakapan pelanggan tampil di Inbox CS (Beranda) dan di back office.',
};

/** The status card of a page with the shell. */
export function kartuLangkah(langkah: LangkahPairing): KartuStatus {
  const label =
    langkah === 'TERSAMBUNG' ? 'Tersambung' : langkah === 'MENUNGGU_SCAN' ? 'Menunggu scan' : langkah === 'MENYALAKAN' ? 'Menyalakan' : 'Belum aktif';
  const tone: NadaKartu = langkah === 'TERSAMBUNG' ? 'success' : langkah === 'MENUNGGU_SCAN' || langkah === 'MENYALAKAN' ? 'warning' : 'neutral';
  return { label, tone, keterangan: PENJELASAN[langkah], tersambung: langkah === 'TERSAMBUNG' };
}

/** The status card of a page without the shell: only the server's view. */
export function kartuKoneksiJauh(cloud: KeadaanAwan | null, sesi: string | null): KartuStatus {
  if (!cloud)
    return {
      label: 'Belum diketahui',
      tone: 'neutral',
      keterangan: 'Status WhatsApp CS belum bisa dibaca dari server. Periksa koneksi internet HP ini.',
      tersambung: false,
    };
  if (!cloud.terdaftar)
    return {
      label: 'Belum dipasang',
      tone: 'neutral',
      keterangan: `Buka aplikasi Kovra PoS di PC toko → Pengaturan → WhatsApp CS → "${LABEL_AKTIFKAN}", lalu pindai kode QR dari sana.`,
      tersambung: false,
    };
  if (!cloud.hidup)
    return {
      label: 'PC toko sedang mati',
      tone: 'warning',
      keterangan:
        'WhatsApp CS hanya aktif selama aplikasi Kovra PoS di PC toko menyala. Pesan pelanggan tidak dibalas sampai PC itu hidup lagi.',
      tersambung: false,
    };
  if (sesi === 'CONNECTED')
    return {
      label: 'Tersambung',
      tone: 'success',
      keterangan:
        'Nomor WhatsApp toko tersambung lewat PC toko. Percakapan pelanggan tampil di Inbox CS aplikasi desktop dan di back office.',
      tersambung: true,
    };
  return {
    label: 'Belum tersambung',
    tone: 'neutral',
    keterangan:
      'Gateway di PC toko menyala, tetapi nomor WhatsApp belum dipasangkan. Pindai kode QR dari aplikasi Kovra PoS di PC toko.',
    tersambung: false,
  };
}

export type AksiGateway = 'aktifkan' | 'hubungkan' | 'lepas';

const LANGKAH_LEPAS: LangkahPairing[] = ['MENYALAKAN', 'SIAP_PAIRING', 'MENUNGGU_SCAN', 'TERSAMBUNG', 'TOKO_LAIN'];

/**
 * The buttons of a page with the shell. Removal is also offered when this PC holds no gateway while the server
 * still keeps the store's registration (a removal whose server steps failed earlier): then only the server
 * steps run, so other devices stop reporting a PC that is merely off.
 */
export function aksiTersedia(p: {
  adaShell: boolean;
  langkah: LangkahPairing;
  bolehUbah: boolean;
  shell: KeadaanGateway | null;
  cloud: KeadaanAwan | null;
}): AksiGateway[] {
  if (!p.adaShell || !p.bolehUbah) return [];
  const out: AksiGateway[] = [];
  if (p.langkah === 'BELUM_DIPASANG') out.push('aktifkan');
  if (p.langkah === 'SIAP_PAIRING') out.push('hubungkan');
  if (LANGKAH_LEPAS.includes(p.langkah) || (p.langkah === 'BELUM_DIPASANG' && lepasServerSaja(p.shell, p.cloud))) out.push('lepas');
  return out;
}

/** Whether a removal now only has the server's side left to do. */
export function lepasServerSaja(shell: KeadaanGateway | null, cloud: KeadaanAwan | null): boolean {
  return !!shell && !shell.terpasang && cloud?.terdaftar === true;
}

export const PESAN_LEPAS_SEBAGIAN = 'Gateway dihapus dari PC ini, tetapi server belum melepasnya. Coba lagi saat tersambung.';
export const PESAN_LEPAS_BERHASIL = 'WhatsApp CS dilepas dari PC ini';

export const SELANG_DENGAN_SHELL_MS = 3_000;
export const SELANG_TANPA_SHELL_MS = 20_000;

/**
 * Runs the screen's refresh passes one at a time. A tick while a pass runs is skipped (a slow server never
 * piles passes up); a pass asked for by an action while another runs is run right after it. A pass keeps its
 * answers only while `berlaku` says so: not after the screen lost focus, and not when an action's result was
 * applied after the pass began (an older read would overwrite the newer state, such as the QR that the
 * connect answer brought).
 */
export class PenyegarGateway {
  private sedang = false;
  private ulangi = false;
  private generasi = 0;
  private aksi = 0;

  constructor(private readonly jalankan: (berlaku: () => boolean) => Promise<void>) {}

  /** Periodic tick: skipped while a pass runs. */
  detak(): void {
    if (this.sedang) return;
    void this.mulai();
  }

  /** A pass that must happen (focus gained, an action done): after the running one when there is one. */
  segera(): void {
    if (this.sedang) {
      this.ulangi = true;
      return;
    }
    void this.mulai();
  }

  /** An action's result was applied: answers of passes begun before it are dropped. */
  tandaiAksi(): void {
    this.aksi += 1;
  }

  /** The screen lost focus: every pass under way drops its answers, and none is repeated. */
  hentikan(): void {
    this.generasi += 1;
    this.ulangi = false;
  }

  get berjalan(): boolean {
    return this.sedang;
  }

  private async mulai(): Promise<void> {
    this.sedang = true;
    const gen = this.generasi;
    const aksi = this.aksi;
    try {
      await this.jalankan(() => gen === this.generasi && aksi === this.aksi);
    } catch {
      // Reads answer null on failure; anything else is retried by the next pass.
    } finally {
      this.sedang = false;
    }
    if (this.ulangi) {
      this.ulangi = false;
      void this.mulai();
    }
  }
}
