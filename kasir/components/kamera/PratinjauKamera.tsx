// A camera preview (the kiosk, the store logo, the barcode scanner): its video is let go before the stream
// stops (see lepasVideo.ts for why).
import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { View, type StyleProp, type ViewStyle } from 'react-native';
import { lepasVideoKamera, type VideoKamera } from './lepasVideo';

const GAYA_PENUH = { flex: 1 } as const;

/** Holds a CameraView: as it leaves the page its video is let go, before expo-camera's clean-up stops the stream. */
export function PratinjauKamera({ children, style = GAYA_PENUH }: { children: ReactNode; style?: StyleProp<ViewStyle> }) {
  const wadah = useRef<View>(null);
  useLayoutEffect(() => {
    // Found as it mounts (the camera renders its video at once): on the way out it may already be out of the page.
    const el = wadah.current as unknown as { querySelector?: (s: string) => unknown } | null;
    const video = (el?.querySelector?.('video') ?? null) as VideoKamera | null;
    return () => lepasVideoKamera(video);
  }, []);
  return (
    <View ref={wadah} style={style}>
      {children}
    </View>
  );
}
