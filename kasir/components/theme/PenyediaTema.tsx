import { useEffect, useRef, type ReactNode } from 'react';
import { useColorScheme } from 'nativewind';
import { pasangVarsTema } from './vars';
import type { ModeTema } from './useThemeStore';

/** Applies the chosen mode: the colour scheme, and that scheme's variables and "dark" class on the root. */
export function PenyediaTema({ mode, children }: { mode: ModeTema; children: ReactNode }) {
  const { colorScheme, setColorScheme } = useColorScheme();
  // nativewind hands out a new setter on every render, and each call reads a computed style of the root
  // (a forced style pass of the whole page): applied when the mode changes, not on every render of the root.
  const pasang = useRef(setColorScheme);
  pasang.current = setColorScheme;
  useEffect(() => {
    pasang.current(mode);
  }, [mode]);
  const efektif = colorScheme === 'dark' ? 'dark' : 'light';
  useEffect(() => {
    pasangVarsTema(efektif);
  }, [efektif]);
  return <>{children}</>;
}
