// The stages of a left screen's content (see BekuSaatBlur).

/**
 * The stages of a screen's content: shown while focused; on a blur it is frozen at once (the navigation's
 * render skips it), then, once the new screen is up, it renders a single time ('menutup') so that its own
 * focus-driven effects run (streams closed, queries unsubscribed), and freezes again ('beku').
 */
export type TahapBeku = 'aktif' | 'menunggu' | 'menutup' | 'beku';

/** Whether the content is held: never while focused, and on a blur except for its one closing render. */
export const dibekukan = (fokus: boolean, tahap: TahapBeku): boolean => !fokus && tahap !== 'menutup';

/** The next stage after a commit: focus shows, a blur waits for the new screen, the closing render freezes. */
export function tahapBerikut(fokus: boolean, tahap: TahapBeku): TahapBeku {
  if (fokus) return 'aktif';
  if (tahap === 'aktif') return 'menunggu';
  if (tahap === 'menutup') return 'beku';
  return tahap;
}
