// Opening an address outside the pages: in the shell through its link opener (the system browser), in a
// plain browser as a new tab. Answers whether it opened.
import { ASAL_CLOUD } from '../api/base';
import { invokeShell } from './jembatan';

/** The maker's web back office, opened from the home screen. */
export const URL_BACK_OFFICE = `${ASAL_CLOUD}/dashboard`;

export async function bukaTautanLuar(url: string): Promise<boolean> {
  const invoke = invokeShell();
  if (invoke) {
    try {
      await invoke('plugin:opener|open_url', { url });
      return true;
    } catch {
      return false;
    }
  }
  // "noopener" would make open() answer null even on success, so the opener link is cut afterwards instead.
  const w = globalThis as { open?: (u: string, t: string) => { opener: unknown } | null };
  try {
    const tab = typeof w.open === 'function' ? w.open(url, '_blank') : null;
    if (!tab) return false;
    tab.opener = null;
    return true;
  } catch {
    return false;
  }
}
