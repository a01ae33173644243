// Network state of a platform without its own signals: unknown, and nothing to listen to.
export const sinyalJaringan = {
  async tersambung(): Promise<boolean | null> {
    return null;
  },
  dengar(_fn: (isConnected: boolean | null) => void): void {},
};
