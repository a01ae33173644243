import { defineConfig } from '@playwright/test';
import { resolve } from 'node:path';

// One screenshot folder per run; workers inherit it, so every test of the run writes to the same one.
process.env.KOVRA_SHOTS_DIR ??= resolve(
  import.meta.dirname, '..', '.state', 'shots', new Date().toISOString().replace(/[:.]/g, '-'),
);

// Debian's Chromium: a test tool's own browser download is not available here.
const chromium = {
  browserName: 'chromium' as const,
  launchOptions: {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  },
};

export default defineConfig({
  timeout: 60_000,
  expect: { timeout: 10_000 },
  fullyParallel: true,
  workers: process.env.PW_WORKERS ? Number(process.env.PW_WORKERS) : 8,
  retries: 0,
  projects: [
    // The cashier pages in Chromium against the stand-in server.
    { name: 'pages', testDir: './pages', use: { ...chromium } },
    // The real shell (WebKitGTK) under Xvfb, driven through its test control channel.
    { name: 'shell', testDir: './shell', timeout: 120_000 },
  ],
});
