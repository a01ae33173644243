// The eight font faces of the pages, shipped with the page's own assets (no font service is contacted).

import { useEffect, useState } from 'react';
import { useFonts } from 'expo-font';
import { tungguWajahHuruf } from './hurufBawaan';
import { Rubik_400Regular } from '@expo-google-fonts/rubik/400Regular';
import { Rubik_500Medium } from '@expo-google-fonts/rubik/500Medium';
import { Rubik_600SemiBold } from '@expo-google-fonts/rubik/600SemiBold';
import { Rubik_700Bold } from '@expo-google-fonts/rubik/700Bold';
import { Rubik_800ExtraBold } from '@expo-google-fonts/rubik/800ExtraBold';
import { JetBrainsMono_500Medium } from '@expo-google-fonts/jetbrains-mono/500Medium';
import { JetBrainsMono_600SemiBold } from '@expo-google-fonts/jetbrains-mono/600SemiBold';
import { JetBrainsMono_700Bold } from '@expo-google-fonts/jetbrains-mono/700Bold';

export const BERKAS_HURUF = {
  Rubik_400Regular,
  Rubik_500Medium,
  Rubik_600SemiBold,
  Rubik_700Bold,
  Rubik_800ExtraBold,
  JetBrainsMono_500Medium,
  JetBrainsMono_600SemiBold,
  JetBrainsMono_700Bold,
};

/**
 * True once the eight faces are loaded. The faces ship with the page, so one that does not load means a broken
 * or held-up page: the boot splash then names the fonts after 8 s and offers a reload after 20 s.
 */
export function useAppFonts(): boolean {
  const [siap] = useFonts(BERKAS_HURUF);
  // The font loader trusts WebKit's font events less and answers as soon as the faces are declared; the
  // faces are waited for here as well, so no text is drawn invisible while its face is still coming.
  const [dimuat, setDimuat] = useState(false);
  useEffect(() => {
    if (!siap) return;
    let hidup = true;
    tungguWajahHuruf(Object.keys(BERKAS_HURUF)).then(
      () => hidup && setDimuat(true),
      () => {},
    );
    return () => {
      hidup = false;
    };
  }, [siap]);
  return siap && dimuat;
}
