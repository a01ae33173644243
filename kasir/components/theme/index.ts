import { useColorScheme } from 'nativewind';
import { DARK, LIGHT, type Palet } from './warna';

export * from './warna';
export * from './teks';
export * from './vars';
export * from './useThemeStore';
export { useAppFonts, BERKAS_HURUF } from './huruf';
// The kit's Uang (components/ui) is the one screens use; './Uang' stays for the data-layer harness.

export function useColors(): Palet {
  return useColorScheme().colorScheme === 'dark' ? DARK : LIGHT;
}
export { applyDefaultBodyFont } from './hurufBawaan';
