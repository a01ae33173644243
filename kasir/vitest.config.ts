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
    // A file's first test waits for the modules it imports; on a loaded machine that alone has passed 5 s.
    testTimeout: 20_000,
  },
});
