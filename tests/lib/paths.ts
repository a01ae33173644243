import { resolve } from 'node:path';

// Tests run against the program folder that scripts/build.sh assembles.
export const BUILD_DIR = process.env.BUILD_DIR ?? resolve(import.meta.dirname, '..', '..', 'build');
export const APP_DIR = resolve(BUILD_DIR, 'app');
export const QIRO = resolve(APP_DIR, 'qiro');
export const SHELL = resolve(APP_DIR, 'qiro-desktop');
export const WA_GATEWAY = resolve(APP_DIR, 'wa-gateway');
