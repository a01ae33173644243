export * from './saring';
export * from './fokus';
export * from './kunci';
export * from './kait';
export * from './daftar';
export * from './perintah';
export * from './suara';
