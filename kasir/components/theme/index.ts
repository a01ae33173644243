import { useColorScheme } from 'nativewind';
import { DARK, LIGHT, type Palet } from './warna';

export * from './warna';
export * from './teks';
export * from './vars';
export * from './useThemeStore';
export { useAppFonts, BERKAS_HURUF } from './huruf';
export { Uang } from './Uang';

export function useColors(): Palet {
  return useColorScheme().colorScheme === 'dark' ? DARK : LIGHT;
}
