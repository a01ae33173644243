// Test harness: with the test flag set in local storage it puts the data layer on `window.__kovra` for
// the end-to-end tests; without it the route sends the visitor home and exposes nothing.

import { useEffect, useState } from 'react';
import { Text, View } from 'react-native';
import { Redirect } from 'expo-router';
import * as api from '@/lib/api';
import * as kv from '@/lib/kv';
import * as online from '@/lib/online';
import * as perangkat from '@/lib/perangkat';
import * as shell from '@/lib/shell';
import * as format from '@/lib/format';
import * as qty from '@/lib/qty';
import { useGoogleAuthAvailable } from '@/lib/shell';
import { useAppFonts } from '@/components/theme';
import { Uang } from '@/components/theme/Uang';
import { OfflineBanner } from '@/components/ui/OfflineBanner';

export const BENDERA_UJI = 'kovra_uji';

function ujiAktif(): boolean {
  try {
    return globalThis.localStorage?.getItem(BENDERA_UJI) === '1';
  } catch {
    return false;
  }
}

function ContohUang() {
  const siap = useAppFonts();
  if (!siap) return null;
  return (
    <View testID="uji-huruf-siap">
      <Uang testID="uji-uang" nilai={1234567} />
      <Uang testID="uji-uang-1" nilai={1111111} peran="uangBesar" />
      <Uang testID="uji-uang-8" nilai={8888888} peran="uangBesar" />
    </View>
  );
}

function GoogleTersedia() {
  const ada = useGoogleAuthAvailable();
  return <Text testID="uji-google">{ada ? 'google-ada' : 'google-tidak'}</Text>;
}

export function Uji() {
  const [aktif] = useState(ujiAktif);
  const [siap, setSiap] = useState(false);
  useEffect(() => {
    if (!aktif) return;
    (globalThis as { __kovra?: unknown }).__kovra = { ...api, ...kv, ...online, ...perangkat, ...shell, format, qty };
    setSiap(true);
  }, [aktif]);
  if (!aktif) return <Redirect href="/" />;
  return (
    <View style={{ flex: 1 }}>
      <OfflineBanner />
      <GoogleTersedia />
      <ContohUang />
      {siap ? <Text testID="uji-siap">siap</Text> : null}
    </View>
  );
}
