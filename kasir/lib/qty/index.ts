export * from './inti';
export * from './layar';
export * from './totalTransaksi';
export * from './batasUang';
