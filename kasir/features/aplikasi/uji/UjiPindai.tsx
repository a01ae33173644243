// Test harness for the barcode engine: with the test flag set in local storage it puts the camera module's
// decoder (through the shipped zxing-wasm) on `window.__kovra`; without it the route sends the visitor home.
import { useEffect, useState } from 'react';
import { Text, View } from 'react-native';
import { Redirect } from 'expo-router';
import { scanFromURLAsync } from 'expo-camera';
import { alamatMesinPindai, pasangMesinPindai } from '@/features/kasir/mesinPindai';
import { JENIS_BARCODE } from '@/features/kasir/BarcodeScanner';

function ujiAktif(): boolean {
  try {
    return globalThis.localStorage?.getItem('kovra_uji') === '1';
  } catch {
    return false;
  }
}

export function UjiPindai() {
  const [aktif] = useState(ujiAktif);
  const [siap, setSiap] = useState(false);
  useEffect(() => {
    if (!aktif) return;
    let hidup = true;
    // The package comes in its own chunk, as the scanner loads it.
    void Promise.all([pasangMesinPindai(), import('barcode-detector')]).then(([, { BarcodeDetector: DetektorZxing }]) => {
      if (!hidup) return;
      (globalThis as { __kovra?: unknown }).__kovra = {
        alamatMesinPindai,
        // The zxing-wasm detector stands in only where the browser has none of its own.
        detektorZxing: (globalThis as { BarcodeDetector?: unknown }).BarcodeDetector === DetektorZxing,
        pindaiGambar: (url: string) => scanFromURLAsync(url, JENIS_BARCODE),
      };
      setSiap(true);
    });
    return () => {
      hidup = false;
    };
  }, [aktif]);
  if (!aktif) return <Redirect href="/" />;
  return <View style={{ flex: 1 }}>{siap ? <Text testID="uji-siap">siap</Text> : null}</View>;
}
