import { test as base, expect, type ConsoleMessage } from '@playwright/test';
import { startQiro, stopQiro, type Qiro } from '../lib/qiro';

type WorkerFixtures = { qiro: Qiro };
type TestFixtures = { consoleErrors: string[] };

export const test = base.extend<TestFixtures, WorkerFixtures>({
  // One stand-in server per worker, with its own data folder, a free port and the test-control surface.
  qiro: [
    async ({}, use) => {
      const q = await startQiro();
      await use(q);
      await stopQiro(q);
    },
    { scope: 'worker' },
  ],
  // Every console error and uncaught page error of the test's page.
  consoleErrors: async ({ page }, use) => {
    const errors: string[] = [];
    page.on('console', (m: ConsoleMessage) => {
      if (m.type() === 'error') errors.push(m.text());
    });
    page.on('pageerror', (e) => errors.push(String(e)));
    await use(errors);
  },
});

export { expect };
