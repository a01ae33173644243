export * from './peta';
export * from './kait';
