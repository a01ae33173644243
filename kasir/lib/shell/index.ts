export * from './jembatan';
