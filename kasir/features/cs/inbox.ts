// The inbox's pure rules: names and numbers of customers, status labels, times and day rows, grouping,
// filter and search, templates in the composer, the texts of what cannot be sent, attachments and money.

export interface PercakapanCs {
  id: string;
  customerJid: string;
  guestName?: string | null;
  customerName?: string | null;
  status: string;
  unreadCount: number;
  pratinjau?: string | null;
  arahTerakhir?: string | null;
  lastMessageAt: string;
}

export interface PesanCs {
  id: string | number;
  direction: string;
  createdAt: string;
  body?: string | null;
  mediaUrl?: string | null;
  mediaType?: string | null;
  mediaName?: string | null;
}

/** The jid's digits before the device part and the domain; '' when that is not all digits. */
export function digitJid(jid: string | null | undefined): string {
  const bagian = String(jid ?? '').split('@')[0]!.split(':')[0]!;
  return /^\d+$/.test(bagian) ? bagian : '';
}

export function nomorPelanggan(jid: string | null | undefined): string | null {
  const d = digitJid(jid);
  if (d.length < 6) return null;
  return d.startsWith('62') ? `+62 ${d.slice(2)}` : `+${d}`;
}

export function namaPelanggan(jid: string | null | undefined, guestName?: string | null, customerName?: string | null): string {
  const c = (customerName ?? '').trim();
  if (c) return c;
  const g = (guestName ?? '').trim();
  if (g) return g;
  return nomorPelanggan(jid) ?? 'Pelanggan';
}

export type NadaStatus = 'warning' | 'success' | 'neutral';

export function labelStatus(status: string): { label: string; tone: NadaStatus } {
  if (status === 'HANDOFF') return { label: 'Perlu dibalas', tone: 'warning' };
  if (status === 'BOT') return { label: 'Dibalas bot', tone: 'success' };
  if (status === 'CLOSED') return { label: 'Selesai', tone: 'neutral' };
  return { label: status, tone: 'neutral' };
}

const dua = (n: number) => String(n).padStart(2, '0');
const samaHari = (a: Date, b: Date) => a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

export function waktuRingkas(iso: string | null | undefined, now: Date = new Date()): string {
  if (!iso) return '';
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  return samaHari(d, now) ? `${dua(d.getHours())}:${dua(d.getMinutes())}` : `${dua(d.getDate())}/${dua(d.getMonth() + 1)}`;
}

export const HARI = ['Minggu', 'Senin', 'Selasa', 'Rabu', 'Kamis', 'Jumat', 'Sabtu'];
export const BULAN_PENDEK = ['Jan', 'Feb', 'Mar', 'Apr', 'Mei', 'Jun', 'Jul', 'Agu', 'Sep', 'Okt', 'Nov', 'Des'];
const BULAN_PANJANG = ['Januari', 'Februari', 'Maret', 'April', 'Mei', 'Juni', 'Juli', 'Agustus', 'September', 'Oktober', 'November', 'Desember'];

const tengahMalam = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();

export function labelHari(iso: string, now: Date = new Date()): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  const beda = Math.round((tengahMalam(now) - tengahMalam(d)) / 86_400_000);
  if (beda === 0) return 'Hari ini';
  if (beda === 1) return 'Kemarin';
  const dasar = `${HARI[d.getDay()]}, ${d.getDate()} ${BULAN_PENDEK[d.getMonth()]}`;
  return d.getFullYear() === now.getFullYear() ? dasar : `${dasar} ${d.getFullYear()}`;
}

export const JEDA_GRUP_MS = 300_000;

export type BarisPercakapan =
  | { jenis: 'hari'; key: string; label: string }
  | { jenis: 'pesan'; key: string; pesan: PesanCs; rapat: boolean; jamTampil: boolean };

export function barisPercakapan(pesan: readonly PesanCs[], now: Date = new Date()): BarisPercakapan[] {
  const out: BarisPercakapan[] = [];
  const waktu = pesan.map((p) => new Date(p.createdAt));
  const bersama = (i: number, j: number) =>
    pesan[i]!.direction === pesan[j]!.direction && Math.abs(waktu[j]!.getTime() - waktu[i]!.getTime()) <= JEDA_GRUP_MS;
  for (let i = 0; i < pesan.length; i++) {
    const hariBaru = i === 0 || !samaHari(waktu[i]!, waktu[i - 1]!);
    if (hariBaru) out.push({ jenis: 'hari', key: `hari-${pesan[i]!.id}`, label: labelHari(pesan[i]!.createdAt, now) });
    const rapat = !hariBaru && bersama(i - 1, i);
    const terakhir = i === pesan.length - 1;
    const jamTampil = terakhir || !bersama(i, i + 1) || !samaHari(waktu[i]!, waktu[i + 1]!);
    out.push({ jenis: 'pesan', key: String(pesan[i]!.id), pesan: pesan[i]!, rapat, jamTampil });
  }
  return out;
}

/** How near the end (px) still counts as reading the newest bubble. */
export const JARAK_IKUT_AKHIR = 48;

/**
 * Whether the open chat keeps following new bubbles after a scroll event. Only the user scrolling back (the
 * offset going up) stops it: the view's own animated scroll to the end, or a bubble added before that scroll
 * has run, also leave the end out of reach for a moment, and taking those for the user would leave a busy
 * chat standing on an old bubble with "n pesan baru".
 */
export function ikutiAkhir(a: { ikut: boolean; y: number; yLalu: number; jarakKeAkhir: number }): boolean {
  if (a.jarakKeAkhir <= JARAK_IKUT_AKHIR) return true;
  if (a.y < a.yLalu - 1) return false;
  return a.ikut;
}

export const FILTER_INBOX: { value: string; label: string }[] = [
  { value: 'SEMUA', label: 'Semua' },
  { value: 'HANDOFF', label: 'Perlu dibalas' },
  { value: 'BELUM_DIBACA', label: 'Belum dibaca' },
  { value: 'BOT', label: 'Dibalas bot' },
  { value: 'CLOSED', label: 'Selesai' },
];

export function saringPercakapan(list: readonly PercakapanCs[], query: string, filter: string): PercakapanCs[] {
  const lolos = list.filter((c) => (filter === 'SEMUA' ? true : filter === 'BELUM_DIBACA' ? c.unreadCount > 0 : c.status === filter));
  const q = query.trim().toLowerCase();
  if (!q) return lolos;
  const digitQ = q.replace(/\D/g, '');
  const cariDigit = digitQ.length >= 3 ? digitQ.replace(/^0/, '') : null;
  return lolos.filter((c) => {
    if (namaPelanggan(c.customerJid, c.guestName, c.customerName).toLowerCase().includes(q)) return true;
    if ((c.pratinjau ?? '').toLowerCase().includes(q)) return true;
    return cariDigit !== null && String(c.customerJid ?? '').replace(/\D/g, '').includes(cariDigit);
  });
}

export function tanggalPanjang(now: Date = new Date()): string {
  return `${now.getDate()} ${BULAN_PANJANG[now.getMonth()]} ${now.getFullYear()}`;
}

export function renderTemplate(
  body: string,
  konteks: { guestName?: string | null; customerJid?: string | null; storeName?: string | null },
  now: Date = new Date(),
): string {
  const d = digitJid(konteks.customerJid);
  const nilai: Record<string, string> = {
    nama: (konteks.guestName ?? '').trim(),
    nomor: d.length >= 6 ? d : '',
    toko: (konteks.storeName ?? '').trim(),
    tanggal: tanggalPanjang(now),
  };
  return body.replace(/\{(\w+)\}/g, (utuh, kata: string) => (nilai[kata] ? nilai[kata]! : utuh));
}

export function sisipkanKeBalasan(kini: string, teks: string): string {
  return kini.trim() ? `${kini.replace(/\s+$/, '')}\n${teks}` : teks;
}

/** Enter without Shift, outside text composition, sends; Shift+Enter makes a new line. */
export function enterMengirim(e: { key?: string; shiftKey?: boolean; isComposing?: boolean; nativeEvent?: { isComposing?: boolean } }): boolean {
  return e.key === 'Enter' && !e.shiftKey && !e.isComposing && !e.nativeEvent?.isComposing;
}

export const PESAN_TAK_BISA_BALAS = {
  KANAL_WEB: 'Percakapan chat web lama — hanya bisa dibaca.',
  PC_MATI:
    'Balasan dikirim lewat PC toko, dan PC itu sedang tidak menyala. Riwayatnya tetap bisa dibaca; balasan bisa dikirim begitu PC toko hidup lagi.',
  BELUM_DIKETAHUI: 'Keadaan PC toko belum terbaca.',
} as const;

export function bolehMengetikBalasan(channel: string | null | undefined, hidup: boolean, belumDiketahui: boolean): { boleh: boolean; alasan?: 'KANAL_WEB' | 'PC_MATI' } {
  if (channel === 'WEB') return { boleh: false, alasan: 'KANAL_WEB' };
  if (hidup || belumDiketahui) return { boleh: true };
  return { boleh: false, alasan: 'PC_MATI' };
}

export function pesanGagalKirim(e: unknown): string {
  const status = (e as { status?: unknown } | null)?.status;
  if (status === 502) return `Balasan tidak terkirim. ${PESAN_TAK_BISA_BALAS.PC_MATI}`;
  const m = (e as { message?: unknown } | null)?.message;
  return typeof m === 'string' && m.trim() ? m.trim() : 'Gagal mengirim balasan';
}

export const LAMPIRAN = {
  maksByte: 10_485_760,
  tipe: ['image/jpeg', 'image/png', 'image/webp', 'image/gif', 'application/pdf'],
} as const;

export function galatLampiran(f: { tipe: string; ukuran: number }): string | null {
  if (!(LAMPIRAN.tipe as readonly string[]).includes(f.tipe)) return 'Hanya gambar (JPG, PNG, WebP, GIF) atau PDF.';
  if (f.ukuran > LAMPIRAN.maksByte) return 'Ukuran berkas maksimal 10 MB.';
  return null;
}

/**
 * Money of the customer panel: a decimal text ("12500.00") rounded half-up to whole rupiah. Keeping only the
 * digits would read the two decimals as part of the amount (a hundred times too much).
 */
export function rupiahDariString(v: string | number | null | undefined): string {
  const teks = String(v ?? '').trim().replace(/[^0-9.-]/g, '');
  const negatif = teks.startsWith('-');
  const m = /^(\d*)(?:\.(\d*))?/.exec(teks.replace(/-/g, ''))!;
  let bulat = (m[1] || '0').replace(/^0+(?=\d)/, '');
  if ((m[2] ?? '').charAt(0) >= '5') bulat = tambahSatu(bulat);
  const grup = bulat.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return `${negatif && bulat !== '0' ? '-' : ''}Rp ${grup}`;
}

// One more on a digit text of any length (amounts beyond the safe integers stay exact).
function tambahSatu(d: string): string {
  const a = d.split('');
  let i = a.length - 1;
  while (i >= 0) {
    if (a[i] === '9') {
      a[i] = '0';
      i--;
    } else {
      a[i] = String(Number(a[i]) + 1);
      return a.join('');
    }
  }
  return `1${a.join('')}`;
}

// ---- stream ----

export function jedaSambungUlangMs(attempt: number): number {
  return Math.min(30_000, 2_000 * 2 ** Math.max(0, Math.min(attempt, 10)));
}

export const SELANG_INBOX = { daftar: 5_000, daftarHp: 12_000, pesan: 4_000, pesanHp: 8_000 } as const;

export function selangPollingMs(streamTerbuka: boolean, dasar: number): number {
  return streamTerbuka ? 30_000 : dasar;
}

export class PenguraiSse {
  private sisa = '';
  private nama = '';
  private data: string[] = [];
  detak = 0;

  dorong(chunk: string): { event: string; data: string }[] {
    this.sisa += chunk;
    const out: { event: string; data: string }[] = [];
    for (;;) {
      const cr = this.sisa.indexOf('\r');
      const lf = this.sisa.indexOf('\n');
      let akhir: number;
      let lebar: number;
      if (cr >= 0 && (lf < 0 || cr < lf)) {
        // A CR at the very end waits: an LF may follow in the next chunk.
        if (cr === this.sisa.length - 1) break;
        akhir = cr;
        lebar = this.sisa[cr + 1] === '\n' ? 2 : 1;
      } else if (lf >= 0) {
        akhir = lf;
        lebar = 1;
      } else break;
      const baris = this.sisa.slice(0, akhir);
      this.sisa = this.sisa.slice(akhir + lebar);
      this.baris(baris, out);
    }
    return out;
  }

  private baris(baris: string, out: { event: string; data: string }[]) {
    if (baris === '') {
      if (this.data.length > 0) out.push({ event: this.nama || 'message', data: this.data.join('\n') });
      this.nama = '';
      this.data = [];
      return;
    }
    if (baris.startsWith(':')) {
      this.detak += 1;
      return;
    }
    const i = baris.indexOf(':');
    const field = i < 0 ? baris : baris.slice(0, i);
    let value = i < 0 ? '' : baris.slice(i + 1);
    if (value.startsWith(' ')) value = value.slice(1);
    if (field === 'event') this.nama = value;
    else if (field === 'data') this.data.push(value);
  }
}
