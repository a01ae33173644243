// The session: the session store, saved menu rights, the local-data claim and the store-switch reset.
export * from './useAuthStore';
export * from './izin';
export * from './klaim';
export { daftarkanLangkahReset, resetUntukTokoLain, langkahResetLengkap } from './reset';
