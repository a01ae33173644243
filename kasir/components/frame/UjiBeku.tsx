// A screen inside the cashier frame that counts its own renders and shows the path and its focus, for the test
// of frozen left screens (only with the test flag).
import { useState } from 'react';
import { View } from 'react-native';
import { Redirect, usePathname } from 'expo-router';
import { Txt } from '@/components/kit';
import { useLayarFokus } from '@/lib/cache/kait';

function ujiAktif(): boolean {
  try {
    return globalThis.localStorage?.getItem('kovra_uji') === '1';
  } catch {
    return false;
  }
}

const hitung = { render: 0 };

export function UjiBeku() {
  const [aktif] = useState(ujiAktif);
  // The path changes with every navigation: a screen that is not held re-renders on each one.
  const path = usePathname();
  const fokus = useLayarFokus();
  if (!aktif) return <Redirect href="/" />;
  hitung.render++;
  (globalThis as { __ujiBeku?: typeof hitung }).__ujiBeku = hitung;
  return (
    <View testID="uji-beku" style={{ padding: 16 }} {...({ dataSet: { fokus: String(fokus), path } } as object)}>
      <Txt>Uji layar beku</Txt>
    </View>
  );
}
