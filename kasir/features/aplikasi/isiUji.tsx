// The test-only harness screens, part of the deferred chunk in the test builds' pages only: a release export
// resolves this file to an empty module (kasir/metro.config.js), so none of them reaches its bundle.
import { UjiBeku } from '@/components/frame/UjiBeku';
import { UjiGalat } from '@/components/frame/UjiGalat';
import { KitGaleri } from './uji/Kit';
import { Uji } from './uji/Uji';
import { UjiCetak } from './uji/UjiCetak';
import { UjiDb } from './uji/UjiDb';
import { UjiPerkakas } from './uji/UjiPerkakas';
import { UjiPindai } from './uji/UjiPindai';

export const LAYAR_UJI = {
  __kit: KitGaleri,
  __uji: Uji,
  '__uji-cetak': UjiCetak,
  '__uji-db': UjiDb,
  '__uji-galat': UjiGalat,
  '__uji-perkakas': UjiPerkakas,
  '__uji-pindai': UjiPindai,
  '(app)/__uji-beku': UjiBeku,
  '(app)/__uji-pagar': UjiGalat,
};
