export * from './saring';
export * from './fokus';
