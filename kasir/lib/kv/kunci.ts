// Platforms without a place to keep a page-unreadable key: credentials then live in memory only.
export async function ambilKunciPlatform(): Promise<CryptoKey | null> {
  return null;
}
