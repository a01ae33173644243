// The cashier pages' own bridge functions inside the real shell (WebKitGTK): the data layer's printer list
// and raw print reach the shell's commands and a private cupsd receives the bytes unchanged.
import { expect } from '@playwright/test';
import { test } from '../lib/shell';
import { startCups, type PrivateCups } from '../cups/cups';

let cups: PrivateCups | null = null;
test.afterEach(() => {
  cups?.stop();
  cups = null;
});

test('cetakMentahDesktop and daftarPrinterDesktop from the pages go through the shell', async ({ launch }) => {
  cups = startCups(['--default', 'Kasir', 'Kasir', 'Dapur']);
  const s = await launch({ env: cups.env });
  await s.until(() => s.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window on the server pages');
  await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');

  // Open the pages' test harness in the main window.
  await s.evaluate('main', `localStorage.setItem('kovra_uji', '1'); location.assign('/kasir/__uji'); return null;`);
  await s.until(
    () => s.evaluate('main', `return !!window.__kovra && typeof window.__kovra.cetakMentahDesktop === 'function';`).catch(() => false),
    (v) => v === true,
    'the harness on window.__kovra',
  );

  expect(await s.evaluate('main', `return window.__kovra.adaShellDesktop();`)).toBe(true);
  expect(await s.evaluate('main', `return await window.__kovra.daftarPrinterDesktop();`)).toEqual([
    { nama: 'Dapur', bawaan: false },
    { nama: 'Kasir', bawaan: true },
  ]);

  const struk = [0x1b, 0x40, 0x1b, 0x61, 0x01, 0x4b, 0x6f, 0x76, 0x72, 0x61, 0x0a, 0x00, 0xff, 0x1d, 0x56, 0x41, 0x10];
  expect(await s.evaluate('main', `return await window.__kovra.cetakMentahDesktop(new Uint8Array(${JSON.stringify(struk)}), 'Dapur');`)).toEqual({ ok: true });
  const dapur = await cups.waitJobs('Dapur', 1);
  expect(dapur).toHaveLength(1);
  expect([...dapur[0].data]).toEqual(struk);

  // No printer named: the system's default printer.
  expect(await s.evaluate('main', `return await window.__kovra.cetakMentahDesktop([0x1b, 0x40, 0x0a]);`)).toEqual({ ok: true });
  const kasir = await cups.waitJobs('Kasir', 1);
  expect([...kasir[0].data]).toEqual([0x1b, 0x40, 0x0a]);

  // A refusal comes back as the shell's own text, as the raw command answers it.
  const mentah = await s.evaluate('main', `try { await window.shellBridge.invoke('print_raw', { printer: 'Tidak Ada', data: [1] }); return null; } catch (e) { return String(e); }`);
  expect(typeof mentah).toBe('string');
  expect(await s.evaluate('main', `return await window.__kovra.cetakMentahDesktop([1], 'Tidak Ada');`)).toEqual({ ok: false, pesan: mentah });
  expect(cups.jobs('Dapur')).toHaveLength(1);
  expect(cups.jobs('Kasir')).toHaveLength(1);
});

test('the data layer in the shell: requests reach the server and credentials rest sealed', async ({ launch }) => {
  const s = await launch();
  await s.until(() => s.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window on the server pages');
  await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await s.evaluate('main', `localStorage.setItem('kovra_uji', '1'); location.assign('/kasir/__uji'); return null;`);
  await s.until(() => s.evaluate('main', `return !!window.__kovra;`).catch(() => false), (v) => v === true, 'the harness on window.__kovra');

  // The page is served by the local server: relative paths, its own origin.
  expect(await s.evaluate('main', `return window.__kovra.apiUrl;`)).toBe('');
  expect(await s.evaluate('main', `return (await window.__kovra.request('/api/health', { skipAuth: true })).data.ok;`)).toBe(true);
  const hasil = await s.evaluate(
    'main',
    `const k = window.__kovra;
     await k.simpanAman(k.storageKeys.SESSION_TOKEN, 'rahasia-sesi');
     return { baca: await k.ambilAman(k.storageKeys.SESSION_TOKEN), tersimpan: localStorage.getItem('qiro_session_token'),
              secret: await k.getDeviceSecret() };`,
  );
  expect(hasil.baca).toBe('rahasia-sesi');
  expect(hasil.tersimpan).toMatch(/^kvr1:/);
  expect(hasil.tersimpan).not.toContain('rahasia');
  expect(hasil.secret).toMatch(/^[0-9a-f]{64}$/);
});
