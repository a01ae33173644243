// The server-data cache. The focus-aware hooks live in './kait' (they need the navigation runtime).
export * from './klien';
export * from './persistensi';
export * from './sesi';
