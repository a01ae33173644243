// The pages' only way to the desktop shell: its injected `shellBridge` object. Without it (a plain
// browser) every operation answers an empty or negative result or a fixed message.

import { useEffect, useState } from 'react';

export type FungsiInvoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

export function invokeShell(): FungsiInvoke | null {
  const jembatan = (globalThis as { shellBridge?: { invoke?: unknown } }).shellBridge;
  if (!jembatan || typeof jembatan !== 'object' || typeof jembatan.invoke !== 'function') return null;
  return (jembatan.invoke as FungsiInvoke).bind(jembatan);
}

export function adaShellDesktop(): boolean {
  return invokeShell() !== null;
}

export interface PrinterDesktop {
  nama: string;
  bawaan: boolean;
}

export async function daftarPrinterDesktop(): Promise<PrinterDesktop[]> {
  const invoke = invokeShell();
  if (!invoke) return [];
  try {
    const jawab = await invoke('list_printers');
    if (!Array.isArray(jawab)) return [];
    return jawab.map((p: any) => ({ nama: String(p?.name ?? ''), bawaan: p?.is_default === true }));
  } catch {
    return [];
  }
}

export type HasilCetak = { ok: true } | { ok: false; pesan: string };

export const PESAN_CETAK_TANPA_DESKTOP = 'Cetak langsung hanya tersedia di aplikasi desktop.';

export async function cetakMentahDesktop(bytes: Uint8Array | ArrayLike<number>, printer?: string | null): Promise<HasilCetak> {
  const invoke = invokeShell();
  if (!invoke) return { ok: false, pesan: PESAN_CETAK_TANPA_DESKTOP };
  const args: Record<string, unknown> = { data: Array.from(bytes, (b) => b & 0xff) };
  if (printer) args.printer = printer;
  try {
    await invoke('print_raw', args);
    return { ok: true };
  } catch (e) {
    return { ok: false, pesan: e instanceof Error ? e.message : String(e) };
  }
}

// Google sign-in through the shell.

export const JEDA_POLL_MS = 1_000;
export const BATAS_TUNGGU_MS = 310_000;

export class GoogleSignInCancelled extends Error {
  override name = 'GoogleSignInCancelled' as const;
  constructor() {
    super('Dibatalkan');
  }
}

let googleTersedia: boolean | undefined;

export function isGoogleAuthAvailable(): boolean {
  return googleTersedia === true;
}

async function tanyaGoogleTersedia(): Promise<boolean> {
  const invoke = invokeShell();
  if (!invoke) return false;
  try {
    return !!(await invoke('google_tersedia'));
  } catch {
    return false;
  }
}

export function useGoogleAuthAvailable(): boolean {
  const [ada, setAda] = useState(googleTersedia === true);
  useEffect(() => {
    if (googleTersedia !== undefined) {
      setAda(googleTersedia);
      return;
    }
    let hidup = true;
    void tanyaGoogleTersedia().then((v) => {
      googleTersedia = v;
      if (hidup) setAda(v);
    });
    return () => {
      hidup = false;
    };
  }, []);
  return ada;
}

export interface HasilTafsir {
  selesai: boolean;
  idToken?: string;
  pesan?: string;
}

export function tafsirHasil(jawab: any): HasilTafsir {
  const status = jawab?.status;
  if (status === 'menunggu') return { selesai: false };
  if (status === 'sukses') {
    const t = jawab?.id_token;
    return typeof t === 'string' && t !== ''
      ? { selesai: true, idToken: t }
      : { selesai: true, pesan: 'Google tidak mengirim token identitas. Coba lagi.' };
  }
  if (status === 'gagal') {
    const p = typeof jawab?.pesan === 'string' && jawab.pesan !== '' ? jawab.pesan : 'Masuk dengan Google gagal.';
    return { selesai: true, pesan: p };
  }
  return { selesai: true, pesan: 'Dibatalkan: percobaan login tidak dikenal (aplikasi dimulai ulang?).' };
}

export function adalahPembatalan(teks: string): boolean {
  return teks.trim().toLowerCase().startsWith('dibatalkan');
}

export function pesanGalatInvoke(e: unknown): string {
  if (typeof e === 'string' && e.trim() !== '') return e;
  if (e instanceof Error && e.message) return e.message;
  if (e && typeof e === 'object' && typeof (e as { message?: unknown }).message === 'string' && (e as { message: string }).message)
    return (e as { message: string }).message;
  return 'Masuk dengan Google gagal.';
}

const tidur = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

export async function getGoogleIdToken(): Promise<string> {
  const invoke = invokeShell();
  if (!invoke) throw new Error('Masuk dengan Google belum tersedia di versi aplikasi ini.');
  try {
    const tiket = await invoke('google_mulai');
    const mulai = Date.now();
    while (Date.now() - mulai < BATAS_TUNGGU_MS) {
      await tidur(JEDA_POLL_MS);
      const h = tafsirHasil(await invoke('google_hasil', { tiket }));
      if (!h.selesai) continue;
      if (h.idToken) return h.idToken;
      throw h.pesan;
    }
    throw 'Dibatalkan: tidak ada jawaban dari browser.';
  } catch (e) {
    const teks = pesanGalatInvoke(e);
    if (adalahPembatalan(teks)) throw new GoogleSignInCancelled();
    throw new Error(teks);
  }
}

export async function signOutGoogle(): Promise<void> {}
