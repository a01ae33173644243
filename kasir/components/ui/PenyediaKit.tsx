import type { ReactNode } from 'react';
import { GestureHandlerRootView } from 'react-native-gesture-handler';
import { SolarProvider } from '@solar-icons/react-native/lib/SolarProvider';
import { DUOTONE_OPASITAS, GARIS_IKON } from '@/components/theme/warna';
import { ToastProvider } from './Toast';

/** What the kit needs around the page: the gesture root, the icons' stroke and the one toast. */
export function PenyediaKit({ children }: { children: ReactNode }) {
  return (
    <GestureHandlerRootView style={{ flex: 1 }}>
      <SolarProvider strokeWidth={GARIS_IKON} secondaryOpacity={DUOTONE_OPASITAS}>
        <ToastProvider>{children}</ToastProvider>
      </SolarProvider>
    </GestureHandlerRootView>
  );
}
