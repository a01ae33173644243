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
  new RegExp(`^${own}dist${esc(path.sep)}.*`),
];
const prior = config.resolver.blockList;
config.resolver.blockList = [...(Array.isArray(prior) ? prior : prior ? [prior] : []), ...extra];

module.exports = withNativeWind(config, { input: './global.css' });
