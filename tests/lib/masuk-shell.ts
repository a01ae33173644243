// Signing the shell's page in, the way the shell specs start: the demo accounts' passwords from the stand-in's
// console, then a signed-in device's entries written into the page's storage before a reload.
import { isiSesi, masukApi, type Sesi } from './jual';
import type { Shell } from './shell';

const js = (shell: Shell, skrip: string) => shell.evaluate('main', skrip);
const tunggu = (shell: Shell, skrip: string, apa: string, ms = 60_000) =>
  shell.until(() => js(shell, skrip).catch(() => false), (v) => v === true, apa, ms);

export const SUDAH_MASUK = 'Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)';

/** The stand-in the main window shows a page from (its origin). */
export async function serverShell(shell: Shell): Promise<{ url: string }> {
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  return { url: new URL(w!.url).origin };
}

/** The password the demo seed prints on the console for an account ("demo@kovra.local", "resto@kovra.local"). */
export async function sandiDemo(shell: Shell, email = 'demo@kovra.local'): Promise<string> {
  const pola = email === 'demo@kovra.local' ? /kata sandi: (\S+)/ : new RegExp(`${email.replace(/[.]/g, '\\.')} — kata sandi: (\\S+)`);
  const m = await shell.until(async () => pola.exec(shell.stderr), (m) => m !== null, `${email}'s demo password on the console`);
  return m![1]!;
}

/**
 * From the first page of a new device (its intro): the entries written into the page's storage, the page
 * reloaded, and back once the reloaded page satisfies `siap` (by default, signed in).
 */
export async function masukHalamanShell(shell: Shell, isi: Record<string, string>, siap = SUDAH_MASUK) {
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await tunggu(shell, `return location.pathname.endsWith('/onboarding')`, 'the intro of a new device');
  await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v);
    window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, `return !window.__lama && ${siap}`, 'signed in');
}

/** The demo store's owner, signed in on a shell started with the demo seed: its server and session. */
export async function masukDemoShell(shell: Shell, extra: Record<string, string> = {}): Promise<{ server: { url: string }; sesi: Sesi }> {
  const server = await serverShell(shell);
  const sesi = await masukApi(server, 'demo@kovra.local', await sandiDemo(shell));
  await masukHalamanShell(shell, isiSesi(sesi, extra));
  return { server, sesi };
}
