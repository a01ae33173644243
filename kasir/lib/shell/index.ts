export * from './jembatan';
export * from './tautan';
