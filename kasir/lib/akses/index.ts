// Menu rights: the checks, the screen registry with its modules, the route rights, the mode store and the
// access contexts built from the session.
export * from './cek';
export * from './registri';
export * from './rute';
export * from './useModeStore';
export * from './konteks';
