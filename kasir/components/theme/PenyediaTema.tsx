import { useEffect, type ReactNode } from 'react';
import { useColorScheme } from 'nativewind';
import { pasangVarsTema } from './vars';
import type { ModeTema } from './useThemeStore';

/** Applies the chosen mode: the colour scheme, and that scheme's variables and "dark" class on the root. */
export function PenyediaTema({ mode, children }: { mode: ModeTema; children: ReactNode }) {
  const { colorScheme, setColorScheme } = useColorScheme();
  useEffect(() => {
    setColorScheme(mode);
  }, [mode, setColorScheme]);
  const efektif = colorScheme === 'dark' ? 'dark' : 'light';
  useEffect(() => {
    pasangVarsTema(efektif);
  }, [efektif]);
  return <>{children}</>;
}
