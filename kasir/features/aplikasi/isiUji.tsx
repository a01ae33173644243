// The test-only harness screens, part of the deferred chunk in the test builds' pages only: a release export
// resolves this file to an empty module (kasir/metro.config.js), so none of them reaches its bundle. Each
// module runs when its screen first renders.
export const LAYAR_UJI = {
  __kit: () => (require('./uji/Kit') as typeof import('./uji/Kit')).KitGaleri,
  __uji: () => (require('./uji/Uji') as typeof import('./uji/Uji')).Uji,
  '__uji-cetak': () => (require('./uji/UjiCetak') as typeof import('./uji/UjiCetak')).UjiCetak,
  '__uji-db': () => (require('./uji/UjiDb') as typeof import('./uji/UjiDb')).UjiDb,
  '__uji-galat': () => (require('@/components/frame/UjiGalat') as typeof import('@/components/frame/UjiGalat')).UjiGalat,
  '__uji-perkakas': () => (require('./uji/UjiPerkakas') as typeof import('./uji/UjiPerkakas')).UjiPerkakas,
  '__uji-pindai': () => (require('./uji/UjiPindai') as typeof import('./uji/UjiPindai')).UjiPindai,
  '(app)/__uji-beku': () => (require('@/components/frame/UjiBeku') as typeof import('@/components/frame/UjiBeku')).UjiBeku,
  '(app)/__uji-pagar': () => (require('@/components/frame/UjiGalat') as typeof import('@/components/frame/UjiGalat')).UjiGalat,
};
