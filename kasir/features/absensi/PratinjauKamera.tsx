// The camera preview of the kiosk and of the store logo: its video is let go before the stream stops (see
// lepasVideo.ts for why).
import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { View } from 'react-native';
import { lepasVideoKamera, type VideoKamera } from './lepasVideo';

/** Holds a CameraView: as it leaves the page its video is let go, before expo-camera's clean-up stops the stream. */
export function PratinjauKamera({ children }: { children: ReactNode }) {
  const wadah = useRef<View>(null);
  useLayoutEffect(() => {
    // Found as it mounts (the camera renders its video at once): on the way out it may already be out of the page.
    const el = wadah.current as unknown as { querySelector?: (s: string) => unknown } | null;
    const video = (el?.querySelector?.('video') ?? null) as VideoKamera | null;
    return () => lepasVideoKamera(video);
  }, []);
  return (
    <View ref={wadah} style={{ flex: 1 }}>
      {children}
    </View>
  );
}
