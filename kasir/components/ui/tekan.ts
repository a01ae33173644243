import { useCallback, useLayoutEffect, useRef } from 'react';

/**
 * The props that make a Pressable obey the state the page shows. The web Pressable takes a new `disabled` and
 * `onPress` only in a passive effect, which runs a turn after an update that did not come from an input has
 * already drawn the new state: a press in that turn (a button just enabled when a send ends, the moment a
 * script or a quick hand sees it) was swallowed as disabled, or ran the previous render's handler. So the
 * Pressable gets one handler that never changes and is never disabled; the handler reads what the last commit
 * showed, kept in a layout effect, which runs before the page can take any input.
 */
export function useTekanKini<E>(mati: boolean, onPress: ((e: E) => void) | null | undefined) {
  const kini = useRef({ mati, onPress });
  useLayoutEffect(() => {
    kini.current = { mati, onPress };
  });
  const tekan = useCallback((e: E) => {
    const k = kini.current;
    if (!k.mati) k.onPress?.(e);
  }, []);
  return {
    onPress: tekan,
    tabIndex: (mati ? -1 : 0) as 0 | -1,
    // The DOM's "disabled" without the Pressable's own, which lags.
    accessibilityDisabled: mati,
    style: mati ? ({ cursor: 'auto' } as const) : undefined,
  };
}
