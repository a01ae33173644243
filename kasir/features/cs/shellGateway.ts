// The shell's gateway commands as the screen uses them. Without the shell nothing is called.
import { invokeShell } from '@/lib/shell';
import type { KeadaanGateway } from './gateway';

export const PESAN_HANYA_DESKTOP = 'Hanya tersedia di aplikasi desktop.';

/** Null without the shell; a failed command reads as a shell without the gateway. */
export async function keadaanGatewayShell(): Promise<KeadaanGateway | null> {
  const invoke = invokeShell();
  if (!invoke) return null;
  try {
    const v = (await invoke('cs_gateway_keadaan', {})) as Partial<KeadaanGateway> | null;
    return {
      tersedia: v?.tersedia === true,
      terpasang: v?.terpasang === true,
      berjalan: v?.berjalan === true,
      store_id: typeof v?.store_id === 'string' ? v.store_id : null,
    };
  } catch {
    return { tersedia: false, terpasang: false, berjalan: false, store_id: null };
  }
}

function galatShell(e: unknown): Error {
  if (e instanceof Error) return e;
  if (typeof e === 'string') return new Error(e);
  const m = (e as { message?: unknown } | null)?.message;
  return new Error(typeof m === 'string' ? m : String(e));
}

/** Hands the registration to the shell, which writes the gateway's configuration and starts it. */
export async function pasangGatewayShell(p: { storeId: string; token: string; webhookSecret: string }): Promise<void> {
  const invoke = invokeShell();
  if (!invoke) throw new Error(PESAN_HANYA_DESKTOP);
  try {
    await invoke('cs_gateway_pasang', { storeId: p.storeId, token: p.token, webhookSecret: p.webhookSecret });
  } catch (e) {
    throw galatShell(e);
  }
}

export async function lepasGatewayShell(): Promise<void> {
  const invoke = invokeShell();
  if (!invoke) return;
  await invoke('cs_gateway_lepas', {});
}
