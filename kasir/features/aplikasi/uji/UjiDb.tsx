// Test harness for the local database and the synchronisation: with the test flag set in local storage it
// puts the data layer, the database and the sync functions on `window.__kovra`; without it the route sends
// the visitor home and exposes nothing.
import { useEffect, useState } from 'react';
import { Text, View } from 'react-native';
import { Redirect } from 'expo-router';
import * as api from '@/lib/api';
import * as kv from '@/lib/kv';
import * as online from '@/lib/online';
import * as perangkat from '@/lib/perangkat';
import * as db from '@/lib/db';
import * as sync from '@/lib/sync';
import * as cache from '@/lib/cache';

function ujiAktif(): boolean {
  try {
    return globalThis.localStorage?.getItem('kovra_uji') === '1';
  } catch {
    return false;
  }
}

export function UjiDb() {
  const [aktif] = useState(ujiAktif);
  const [siap, setSiap] = useState(false);
  useEffect(() => {
    if (!aktif) return;
    (globalThis as { __kovra?: unknown }).__kovra = { ...api, ...kv, ...online, ...perangkat, db, sync, cache };
    setSiap(true);
  }, [aktif]);
  if (!aktif) return <Redirect href="/" />;
  return <View style={{ flex: 1 }}>{siap ? <Text testID="uji-siap">siap</Text> : null}</View>;
}
