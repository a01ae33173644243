export * from './daftar';
export * from './validator';
