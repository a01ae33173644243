import { defineConfig } from 'vitest/config';
import path from 'node:path';

export default defineConfig({
  resolve: {
    alias: { '@': path.resolve(__dirname) },
    // The pages run on the web: platform variants resolve to their .web file first, as Metro does.
    extensions: ['.web.ts', '.web.tsx', '.ts', '.tsx', '.js', '.mjs', '.json'],
  },
  test: {
    include: ['{lib,features,components,app}/**/*.test.{ts,tsx}'],
    environment: 'node',
  },
});
