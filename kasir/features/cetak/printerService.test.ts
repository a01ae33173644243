// Print dispatch: the saved printer, what each print sends through the shell, and every failure as a result.
process.env.TZ = 'Asia/Jakarta';

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { kvSegar } from '@/lib/uji/palsu';

const meta = vi.hoisted(() => ({ isi: new Map<string, string>(), gagal: false }));
vi.mock('@/lib/db', () => ({
  getSyncMeta: async (k: string) => {
    if (meta.gagal) throw new Error('db mati');
    return meta.isi.get(k) ?? null;
  },
}));
const raster = vi.hoisted(() => ({ fn: vi.fn(async (_url: string, _w: number): Promise<Uint8Array | null> => null) }));
vi.mock('./logo', async (asli) => ({ ...(await asli<object>()), rasterLogo: (u: string, w: number) => raster.fn(u, w) }));

import type { PrinterStore, ReceiptItem, ReceiptTransaction } from './jenis';

let kv: Awaited<ReturnType<typeof kvSegar>>['kv'];
let svc: typeof import('./printerService');
let escpos: typeof import('./escpos');
let struk: typeof import('./struk');

beforeEach(async () => {
  ({ kv } = await kvSegar());
  svc = await import('./printerService');
  escpos = await import('./escpos');
  struk = await import('./struk');
  meta.isi.clear();
  meta.gagal = false;
  raster.fn.mockReset();
  raster.fn.mockResolvedValue(null);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function pasangShell(jawab: (cmd: string, args: any) => unknown = () => null) {
  const invoke = vi.fn(async (cmd: string, args: any) => jawab(cmd, args));
  vi.stubGlobal('shellBridge', { invoke });
  return invoke;
}

async function simpan(nilai: Record<string, string>) {
  for (const [k, v] of Object.entries(nilai)) await kv.simpanAman(k, v);
}

const TOKO: PrinterStore = { name: 'Toko Uji' };
const TRX: ReceiptTransaction = {
  nota: 'T261200001',
  kasir: 'ANI',
  createdAt: '2026-12-01T01:00:00.000Z',
  subtotal: 10_000,
  discount: 0,
  tax: 0,
  total: 10_000,
  paymentAmount: 10_000,
  kembalian: 0,
};
const BARIS: ReceiptItem[] = [{ nama: 'Teh', qty: 2, harga: 5_000 }];

const semuaCetak = () => [
  svc.printerService.printSavedReceipt(TOKO, TRX, BARIS),
  svc.printerService.printSusunan((w) => `lebar ${w}`),
  svc.printerService.printKitchenTicket({ nota: 'T1', kasir: 'A', createdAt: TRX.createdAt }, [{ nama: 'Nasi', qty: 1 }]),
];

describe('the saved printer', () => {
  it.each([
    [{}, null],
    [{ paired_printer_name: 'Kasir' }, null],
    [{ paired_printer_mac: 'Kasir' }, { mac: 'Kasir', name: 'Kasir', width: '58mm', printLogo: false }],
    [
      { paired_printer_mac: 'EPSON', paired_printer_name: 'Epson TM', paired_printer_width: '80mm', print_logo_enabled: '1' },
      { mac: 'EPSON', name: 'Epson TM', width: '80mm', printLogo: true },
    ],
    [
      { paired_printer_mac: 'EPSON', paired_printer_width: '80MM', print_logo_enabled: 'true' },
      { mac: 'EPSON', name: 'EPSON', width: '58mm', printLogo: false },
    ],
  ])('%j', async (isi, want) => {
    await simpan(isi as Record<string, string>);
    expect(await svc.getSavedPrinter()).toEqual(want);
  });

  it('choosing, the logo switch, the width and forgetting (width and logo stay)', async () => {
    await svc.simpanPrinter('Kasir-58', 'Kasir-58');
    await svc.printerService.setPrintLogo(true);
    await svc.simpanLebarKertas('80mm');
    expect(await svc.getSavedPrinter()).toEqual({ mac: 'Kasir-58', name: 'Kasir-58', width: '80mm', printLogo: true });
    expect(await kv.ambilAman('print_logo_enabled')).toBe('1');
    await svc.printerService.setPrintLogo(false);
    expect(await kv.ambilAman('print_logo_enabled')).toBe('0');
    await svc.lupakanPrinter();
    expect(await svc.getSavedPrinter()).toBeNull();
    expect(await kv.ambilAman('paired_printer_width')).toBe('80mm');
    expect(await kv.ambilAman('print_logo_enabled')).toBe('0');
  });

  it.each([
    ['TUNAI', true],
    [' cash ', true],
    ['Tunai', true],
    ['QRIS', false],
    ['TRANSFER', false],
    ['', false],
    [null, false],
  ])('isCashMethod(%j) = %s', (m, want) => expect(svc.isCashMethod(m)).toBe(want));
});

describe('sending', () => {
  it('with no saved printer every print answers NO_PRINTER, the drawer with its own text, and nothing is sent', async () => {
    const invoke = pasangShell();
    for (const r of await Promise.all(semuaCetak()))
      expect(r).toEqual({ ok: false, reason: 'NO_PRINTER', message: 'Belum ada printer terhubung. Atur di Pengaturan Printer.' });
    expect(await svc.printerService.openCashDrawer()).toEqual({
      ok: false,
      reason: 'NO_PRINTER',
      message: 'Laci kas terhubung ke printer struk. Hubungkan printer dulu di Pengaturan Printer.',
    });
    expect(invoke).not.toHaveBeenCalled();
  });

  it('in a plain browser every print answers the desktop-only message', async () => {
    await simpan({ paired_printer_mac: 'Kasir' });
    for (const r of await Promise.all([...semuaCetak(), svc.printerService.openCashDrawer()]))
      expect(r).toEqual({ ok: false, reason: 'ERROR', message: 'Cetak langsung hanya tersedia di aplikasi desktop.' });
  });

  it('the receipt goes to the saved printer at its width, the drawer pulse after the cut for cash', async () => {
    await simpan({ paired_printer_mac: 'Kasir 80', paired_printer_width: '80mm' });
    const invoke = pasangShell();
    expect(await svc.printerService.printSavedReceipt(TOKO, TRX, BARIS, { openDrawer: true, reprint: true })).toEqual({ ok: true });
    const want = escpos.jobStruk(struk.buildReceiptText(TOKO, TRX, BARIS, '80mm', { reprint: true }), { bukaLaci: true });
    expect(invoke).toHaveBeenLastCalledWith('print_raw', { printer: 'Kasir 80', data: Array.from(want) });

    await svc.printerService.printSavedReceipt(TOKO, TRX, BARIS);
    expect(invoke.mock.lastCall![1].data.slice(-4)).toEqual([0x1d, 0x56, 0x42, 0x00]);
  });

  it('text jobs and kitchen tickets are built for the saved width; the drawer job is the pulse alone', async () => {
    await simpan({ paired_printer_mac: 'Dapur' });
    const invoke = pasangShell();
    const lebar: string[] = [];
    expect(await svc.printerService.printSusunan((w) => (lebar.push(w), 'PRE-BILL\n'))).toEqual({ ok: true });
    expect(lebar).toEqual(['58mm']);
    expect(invoke.mock.lastCall![1]).toEqual({ printer: 'Dapur', data: Array.from(escpos.jobTeks('PRE-BILL\n')) });
    const tiket = { nota: 'T1', kasir: 'A', createdAt: TRX.createdAt };
    await svc.printerService.printKitchenTicket(tiket, [{ nama: 'Nasi', qty: 1 }], { reprint: true });
    expect(invoke.mock.lastCall![1].data).toEqual(Array.from(escpos.jobTeks(struk.buildKotText(tiket, [{ nama: 'Nasi', qty: 1 }], '58mm', { reprint: true }))));
    await svc.printerService.openCashDrawer();
    expect(invoke.mock.lastCall![1]).toEqual({ printer: 'Dapur', data: [0x1b, 0x70, 0x00, 0x19, 0xfa] });
  });

  it("a refused job answers ERROR with the shell's text; a builder that throws is an ERROR too", async () => {
    await simpan({ paired_printer_mac: 'Gudang' });
    pasangShell(() => {
      throw "Printer 'Gudang' tidak bisa dibuka.";
    });
    expect(await svc.printerService.openCashDrawer()).toEqual({ ok: false, reason: 'ERROR', message: "Printer 'Gudang' tidak bisa dibuka." });
    pasangShell();
    expect(
      await svc.printerService.printSusunan(() => {
        throw new Error('tiket rusak');
      }),
    ).toEqual({ ok: false, reason: 'ERROR', message: 'tiket rusak' });
  });

  it('scan lists the installed printers by name; outside the shell or on failure nothing', async () => {
    expect(await svc.printerService.scan()).toEqual([]);
    pasangShell(() => [{ name: 'Kasir', is_default: true }, { name: 'Dapur', is_default: false }]);
    expect(await svc.printerService.scan()).toEqual([
      { device_name: 'Kasir', inner_mac_address: 'Kasir' },
      { device_name: 'Dapur', inner_mac_address: 'Dapur' },
    ]);
  });
});

describe('the logo on a receipt', () => {
  const LOGO = Uint8Array.from([0x1d, 0x76, 0x30, 0x00, 0x10, 0x00, 0x01, 0x00, ...new Array(16).fill(0xff)]);
  const png = (n: number) => 'iVBORw0KGgo' + 'A'.repeat(n - 11);

  beforeEach(async () => {
    await simpan({ paired_printer_mac: 'Kasir', print_logo_enabled: '1', paired_printer_width: '80mm' });
  });

  it('a stored logo of 98,304 characters is rastered at 192 dots and printed first', async () => {
    meta.isi.set('receipt_logo_base64', png(98_304));
    raster.fn.mockResolvedValue(LOGO);
    const invoke = pasangShell();
    expect(await svc.printerService.printSavedReceipt(TOKO, TRX, BARIS)).toEqual({ ok: true });
    expect(raster.fn).toHaveBeenCalledWith('data:image/png;base64,' + png(98_304), 192);
    const want = escpos.jobStruk(struk.buildReceiptText(TOKO, TRX, BARIS, '80mm'), { logo: LOGO });
    expect(invoke.mock.lastCall![1].data).toEqual(Array.from(want));
  });

  it.each([
    ['98,305 characters', () => meta.isi.set('receipt_logo_base64', png(98_305))],
    ['no stored logo', () => {}],
    ['an unreadable store', () => (meta.gagal = true)],
  ])('%s: no raster, the receipt prints without a logo', async (_n, siapkan) => {
    siapkan();
    const invoke = pasangShell();
    expect(await svc.printerService.printSavedReceipt(TOKO, TRX, BARIS)).toEqual({ ok: true });
    expect(raster.fn).not.toHaveBeenCalled();
    expect(invoke.mock.lastCall![1].data).toEqual(Array.from(escpos.jobStruk(struk.buildReceiptText(TOKO, TRX, BARIS, '80mm'))));
  });

  it('a logo that cannot be rastered (too tall, undecodable) is logged and left out', async () => {
    meta.isi.set('receipt_logo_base64', png(100));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const invoke = pasangShell();
    expect(await svc.printerService.printSavedReceipt(TOKO, TRX, BARIS)).toEqual({ ok: true });
    expect(warn).toHaveBeenCalledWith('[printer] logo gagal dirasterkan, struk tetap dilanjutkan');
    expect(invoke.mock.lastCall![1].data).toEqual(Array.from(escpos.jobStruk(struk.buildReceiptText(TOKO, TRX, BARIS, '80mm'))));
  });

  it('the logo switch off: the stored logo is not read', async () => {
    await simpan({ print_logo_enabled: '0' });
    meta.isi.set('receipt_logo_base64', png(100));
    pasangShell();
    await svc.printerService.printSavedReceipt(TOKO, TRX, BARIS);
    expect(raster.fn).not.toHaveBeenCalled();
  });
});
