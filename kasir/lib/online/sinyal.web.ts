// The browser's view of the network: its online flag, and its online/offline events.
function flag(): boolean | null {
  const nav = (globalThis as { navigator?: { onLine?: boolean } }).navigator;
  return typeof nav?.onLine === 'boolean' ? nav.onLine : null;
}

export const sinyalJaringan = {
  async tersambung(): Promise<boolean | null> {
    return flag();
  },
  dengar(fn: (isConnected: boolean | null) => void): void {
    const w = (globalThis as { window?: Window }).window;
    if (!w || typeof w.addEventListener !== 'function') return;
    w.addEventListener('online', () => fn(true));
    w.addEventListener('offline', () => fn(false));
  },
};
