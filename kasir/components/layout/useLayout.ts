import { useWindowDimensions } from 'react-native';
import { create } from 'zustand';
import { breakpointForWidth, hitungLayout, layoutForBreakpoint, type Breakpoint } from './tata';

export * from './tata';

/** Whether the assistant panel is open; the assistant sets it, the layout reads it. */
export const usePanelAsistenStore = create<{ terbuka: boolean; setTerbuka: (v: boolean) => void }>((set) => ({
  terbuka: false,
  setTerbuka: (terbuka) => set({ terbuka }),
}));

export function useLayout() {
  const { width, height } = useWindowDimensions();
  const terbuka = usePanelAsistenStore((s) => s.terbuka);
  return hitungLayout(width, height, terbuka);
}

export function useBreakpoint(): Breakpoint {
  return breakpointForWidth(useWindowDimensions().width);
}

export function useReadableStyle(): { maxWidth: number; width: '100%'; alignSelf: 'center' } | undefined {
  const bp = useBreakpoint();
  const w = layoutForBreakpoint(bp).readableWidth;
  return w === null ? undefined : { maxWidth: w, width: '100%', alignSelf: 'center' };
}
