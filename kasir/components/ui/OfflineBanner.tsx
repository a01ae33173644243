import { useEffect, useRef, useState } from 'react';
import { Animated, Text, View } from 'react-native';
import Svg, { Path } from 'react-native-svg';
import { useColors } from '@/components/theme';
import { gayaTeks } from '@/components/theme/teks';
import { useOnlineStatus } from '@/lib/online/useOnlineStatus';

export const PESAN_OFFLINE = 'Mode offline — transaksi disimpan di perangkat dan dikirim otomatis nanti.';
export const PESAN_KEMBALI_ONLINE = 'Kembali online — antrean sedang disinkronkan.';
export const LAMA_KEMBALI_ONLINE_MS = 2_200;
const FADE_MS = 180;

type Jenis = 'offline' | 'kembali';

function IkonWifi({ mati, warna }: { mati: boolean; warna: string }) {
  return (
    <Svg width={13} height={13} viewBox="0 0 24 24" fill="none" stroke={warna} strokeWidth={2.1} strokeLinecap="round">
      <Path d="M2 8.8a15 15 0 0 1 20 0" />
      <Path d="M5 12.5a10 10 0 0 1 14 0" />
      <Path d="M8.5 16a5 5 0 0 1 7 0" />
      <Path d="M12 19.5h.01" />
      {mati ? <Path d="M3 3l18 18" /> : null}
    </Svg>
  );
}

/** The connection banner under screen headers. */
export function OfflineBanner() {
  const { online } = useOnlineStatus();
  const warna = useColors();
  const [kembali, setKembali] = useState(false);
  const pernahOffline = useRef(false);

  useEffect(() => {
    if (!online) {
      pernahOffline.current = true;
      setKembali(false);
      return;
    }
    if (!pernahOffline.current) return;
    pernahOffline.current = false;
    setKembali(true);
    const t = setTimeout(() => setKembali(false), LAMA_KEMBALI_ONLINE_MS);
    return () => clearTimeout(t);
  }, [online]);

  const sekarang: Jenis | null = !online ? 'offline' : kembali ? 'kembali' : null;
  // The banner stays mounted through its fade-out, showing what it showed last.
  const [tampil, setTampil] = useState<Jenis | null>(sekarang);
  const opasitas = useRef(new Animated.Value(0)).current;
  useEffect(() => {
    if (sekarang) {
      setTampil(sekarang);
      Animated.timing(opasitas, { toValue: 1, duration: FADE_MS, useNativeDriver: false }).start();
      return;
    }
    const a = Animated.timing(opasitas, { toValue: 0, duration: FADE_MS, useNativeDriver: false });
    a.start(({ finished }) => {
      if (finished) setTampil(null);
    });
    return () => a.stop();
  }, [sekarang, opasitas]);

  if (!tampil) return null;
  const offline = tampil === 'offline';
  const latar = offline ? warna.warnBg : warna.okBg;
  const tepi = offline ? warna.warnBorder : warna.okBorder;
  const teks = offline ? warna.warnText : warna.okText;
  return (
    <Animated.View
      testID={offline ? 'banner-offline' : 'banner-kembali-online'}
      accessibilityLiveRegion="polite"
      aria-live="polite"
      role="status"
      style={{ opacity: opasitas }}
    >
      <View
        style={{
          flexDirection: 'row',
          alignItems: 'center',
          gap: 8,
          paddingHorizontal: 12,
          paddingVertical: 8,
          backgroundColor: latar,
          borderBottomWidth: 1,
          borderColor: tepi,
        }}
      >
        <IkonWifi mati={offline} warna={teks} />
        <Text style={[gayaTeks('redup'), { color: teks, flexShrink: 1 }]}>{offline ? PESAN_OFFLINE : PESAN_KEMBALI_ONLINE}</Text>
      </View>
    </Animated.View>
  );
}
