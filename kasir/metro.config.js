const path = require('path');
const { getDefaultConfig } = require('expo/metro-config');
const { withNativeWind } = require('nativewind/metro');

const config = getDefaultConfig(__dirname);

// The local database ships SQLite compiled to WebAssembly; Metro must treat it as an asset.
if (!config.resolver.assetExts.includes('wasm')) config.resolver.assetExts.push('wasm');

// Our own tests and the export folder never belong in the bundle (a test beside a route would
// otherwise become a route).
const esc = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const own = esc(__dirname + path.sep);
const extra = [
  new RegExp(`^${own}(?!node_modules).*\\.test\\.[jt]sx?$`),
  new RegExp(`^${own}dist(?:-rilis)?${esc(path.sep)}.*`),
];
// The test-only routes (app/__uji*, app/__kit, app/(app)/__uji-pagar: every route file whose name starts with
// "__") are part of the pages only when the export asks for them with KOVRA_RUTE_UJI=1, as scripts/build.sh
// does for the builds the tests run; a release build (scripts/release.sh) leaves them out of the bundle.
if (process.env.KOVRA_RUTE_UJI !== '1') extra.push(new RegExp(`^${own}app${esc(path.sep)}(?:.*${esc(path.sep)})?__[^${esc(path.sep)}]*$`));
// The harness screens themselves live in features/aplikasi/uji and join the deferred chunk through
// features/aplikasi/isiUji.tsx; a release export resolves that file to an empty module and blocks the folder.
const uji = process.env.KOVRA_RUTE_UJI === '1';
const isiUji = path.join(__dirname, 'features', 'aplikasi', 'isiUji.tsx');
if (!uji) {
  extra.push(new RegExp(`^${esc(path.join(__dirname, 'features', 'aplikasi', 'uji') + path.sep)}.*`));
  const hulu = config.resolver.resolveRequest;
  config.resolver.resolveRequest = (context, moduleName, platform) => {
    const hasil = (hulu ?? context.resolveRequest)(context, moduleName, platform);
    return hasil.type === 'sourceFile' && hasil.filePath === isiUji ? { type: 'empty' } : hasil;
  };
}
const prior = config.resolver.blockList;
config.resolver.blockList = [...(Array.isArray(prior) ? prior : prior ? [prior] : []), ...extra];

module.exports = withNativeWind(config, { input: './global.css' });
