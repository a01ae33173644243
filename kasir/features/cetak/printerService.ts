// The pages' one way to a receipt printer. On the desktop a job goes as raw bytes through the shell to the
// chosen printer; every print answers a PrintResult and never throws at a screen.

import { ambilAman, hapusAman, simpanAman } from '@/lib/kv';
import { getSyncMeta } from '@/lib/db';
import { cetakMentahDesktop, daftarPrinterDesktop } from '@/lib/shell';
import { jobLaci, jobStruk, jobTeks } from './escpos';
import type { KitchenTicket, KitchenTicketItem, PaperWidth, PrinterStore, ReceiptItem, ReceiptTransaction } from './jenis';
import { rasterLogo } from './logo';
import { isUsableLogoBase64, logoDataUrl, logoPrintWidth, RECEIPT_LOGO_META_KEY } from './logoStruk';
import { buildKotText, buildReceiptText } from './struk';

export const PRINTER_KEYS = {
  mac: 'paired_printer_mac',
  name: 'paired_printer_name',
  width: 'paired_printer_width',
  printLogo: 'print_logo_enabled',
} as const;

export interface SavedPrinter {
  /** On the desktop: the system's printer name. */
  mac: string;
  name: string;
  width: PaperWidth;
  printLogo: boolean;
}

export type PrintResult = { ok: true } | { ok: false; reason: 'NO_PRINTER' | 'ERROR'; message: string };

export interface PrinterDitemukan {
  device_name: string;
  inner_mac_address: string;
}

export const PESAN_TANPA_PRINTER = 'Belum ada printer terhubung. Atur di Pengaturan Printer.';
export const PESAN_LACI_TANPA_PRINTER = 'Laci kas terhubung ke printer struk. Hubungkan printer dulu di Pengaturan Printer.';
export const LOG_LOGO_GAGAL = '[printer] logo gagal dirasterkan, struk tetap dilanjutkan';

export function isCashMethod(metode: unknown): boolean {
  const m = typeof metode === 'string' ? metode.trim().toUpperCase() : '';
  return m === 'CASH' || m === 'TUNAI';
}

export async function getSavedPrinter(): Promise<SavedPrinter | null> {
  const [mac, name, width, logo] = await Promise.all([
    ambilAman(PRINTER_KEYS.mac),
    ambilAman(PRINTER_KEYS.name),
    ambilAman(PRINTER_KEYS.width),
    ambilAman(PRINTER_KEYS.printLogo),
  ]);
  if (!mac) return null;
  return { mac, name: name || mac, width: width === '80mm' ? '80mm' : '58mm', printLogo: logo === '1' };
}

/** Remembers the chosen printer (its address and name); width and logo switch stay as they are. */
export async function simpanPrinter(mac: string, name: string): Promise<void> {
  await simpanAman(PRINTER_KEYS.mac, mac);
  await simpanAman(PRINTER_KEYS.name, name);
}

export function simpanLebarKertas(width: PaperWidth): Promise<void> {
  return simpanAman(PRINTER_KEYS.width, width);
}

/** Forgets the printer's address and name; its width and logo switch stay for the next one. */
export async function lupakanPrinter(): Promise<void> {
  await hapusAman(PRINTER_KEYS.mac);
  await hapusAman(PRINTER_KEYS.name);
}

function pesanGalat(e: unknown, cadangan: string): string {
  if (typeof e === 'string' && e.trim() !== '') return e;
  if (e instanceof Error && e.message) return e.message;
  return cadangan;
}

async function kirim(
  buatJob: (p: SavedPrinter) => Uint8Array | Promise<Uint8Array>,
  pesanTanpaPrinter = PESAN_TANPA_PRINTER,
): Promise<PrintResult> {
  try {
    const p = await getSavedPrinter();
    if (!p) return { ok: false, reason: 'NO_PRINTER', message: pesanTanpaPrinter };
    const r = await cetakMentahDesktop(await buatJob(p), p.mac);
    return r.ok ? { ok: true } : { ok: false, reason: 'ERROR', message: r.pesan };
  } catch (e) {
    return { ok: false, reason: 'ERROR', message: pesanGalat(e, 'Gagal mencetak.') };
  }
}

async function logoUntuk(p: SavedPrinter): Promise<Uint8Array | null> {
  if (!p.printLogo) return null;
  let b64: string | null = null;
  try {
    b64 = await getSyncMeta(RECEIPT_LOGO_META_KEY);
  } catch {
    return null;
  }
  if (!isUsableLogoBase64(b64)) return null;
  const raster = await rasterLogo(logoDataUrl(b64), logoPrintWidth(p.width)).catch(() => null);
  if (!raster) console.warn(LOG_LOGO_GAGAL);
  return raster;
}

export const printerService = {
  async init(): Promise<void> {},

  /** The installed printers, both fields the printer's name; empty outside the desktop shell. */
  async scan(): Promise<PrinterDitemukan[]> {
    const daftar = await daftarPrinterDesktop();
    return daftar.filter((p) => p.nama !== '').map((p) => ({ device_name: p.nama, inner_mac_address: p.nama }));
  },

  async openBluetoothSettings(): Promise<void> {},
  async connect(_alamat: string): Promise<void> {},

  getSavedPrinter,

  setPrintLogo(nyala: boolean): Promise<void> {
    return simpanAman(PRINTER_KEYS.printLogo, nyala ? '1' : '0');
  },

  printSavedReceipt(
    toko: PrinterStore,
    trx: ReceiptTransaction,
    baris: readonly ReceiptItem[],
    opsi: { openDrawer?: boolean; reprint?: boolean } = {},
  ): Promise<PrintResult> {
    return kirim(async (p) =>
      jobStruk(buildReceiptText(toko, trx, baris, p.width, { reprint: opsi.reprint }), {
        logo: await logoUntuk(p),
        bukaLaci: !!opsi.openDrawer,
      }),
    );
  },

  /** Prints whatever text the builder makes for the saved paper width. */
  printSusunan(susun: (lebar: PaperWidth) => string): Promise<PrintResult> {
    return kirim((p) => jobTeks(susun(p.width)));
  },

  printKitchenTicket(tiket: KitchenTicket, baris: readonly KitchenTicketItem[], opsi: { reprint?: boolean } = {}): Promise<PrintResult> {
    return kirim((p) => jobTeks(buildKotText(tiket, baris, p.width, { reprint: opsi.reprint })));
  },

  openCashDrawer(): Promise<PrintResult> {
    return kirim(() => jobLaci(), PESAN_LACI_TANPA_PRINTER);
  },
};
