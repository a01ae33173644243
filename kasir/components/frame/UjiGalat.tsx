// A screen that fails to render, for the tests of the render boundaries; without the test flag it goes home.
import { useState } from 'react';
import { Redirect } from 'expo-router';

function ujiAktif(): boolean {
  try {
    return globalThis.localStorage?.getItem('kovra_uji') === '1';
  } catch {
    return false;
  }
}

function Gagal(): never {
  throw new Error('Uji galat render: nilai tidak terbaca');
}

export function UjiGalat() {
  const [aktif] = useState(ujiAktif);
  if (!aktif) return <Redirect href="/" />;
  return <Gagal />;
}
