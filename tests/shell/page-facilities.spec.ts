// What the shell gives every page besides the bridge: alert without waiting, confirm answered natively,
// and links meant for a new window handed to the link opener under its scope.
import { expect } from '@playwright/test';
import { test } from '../lib/shell';

// On the splash page: a page of the shell's own that never navigates by itself.
test('alert returns at once and leaves a message box; confirm waits for the native answer', async ({ launch }) => {
  const shell = await launch({ env: { QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page');

  expect(await shell.evaluate('splash', "alert('Halo\\n\\nkasir'); return 'lanjut'")).toBe('lanjut');
  const box = await shell.waitFor((e) => e.kind === 'message', 'message box');
  expect(box).toMatchObject({ title: 'Kovra PoS', text: 'Halo\n\nkasir' });
  expect(await shell.control('dialogs')).toEqual([{ id: box.dialog, title: 'Kovra PoS' }]);
  await shell.control('answer', { dialog: box.dialog });
  expect(await shell.control('dialogs')).toEqual([]);

  for (const [response, expected] of [['ok', true], ['cancel', false]] as const) {
    const since = (await shell.journal()).at(-1)!.seq;
    // Later than the answer to this evaluation: a pending confirm holds the page, and that answer with it.
    await shell.evaluate('splash', "setTimeout(() => { window.__jawab = confirm('Yakin?'); }, 300); return true");
    const ask = await shell.waitFor((e) => e.seq > since && e.kind === 'confirm', 'confirm box');
    expect(ask.text).toBe('Yakin?');
    await shell.control('answer', { dialog: ask.dialog, response });
    expect(await shell.until(() => shell.evaluate('splash', 'return window.__jawab ?? null'), (v) => v !== null, 'answer'))
      .toBe(expected);
    await shell.evaluate('splash', 'delete window.__jawab; return true');
  }
});

test('a link for a new window goes to the link opener and is refused outside its scope', async ({ launch }) => {
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  await shell.evaluate('main', `
    const a = document.createElement('a');
    a.href = 'https://contoh.example/jalan';
    a.target = '_blank';
    a.textContent = 'tautan';
    document.body.appendChild(a);
    a.click();
    return true;`);
  const call = await shell.waitFor((e) => e.kind === 'invoke' && e.cmd === 'plugin:opener|open_url', 'opener call');
  expect(call).toMatchObject({ window: 'main', refused: 'Not allowed to open url https://contoh.example/jalan' });
  expect((await shell.windows()).map((w) => w.label)).toEqual(['main']);
  expect((await shell.window('main')).url).toMatch(/\/kasir\//);
});

test('a page asking for the device location gets a native question; a refusal reaches the page', async ({ launch }) => {
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  await shell.evaluate('main', `
    navigator.geolocation.getCurrentPosition(() => { window.__lokasi = 'izin'; }, (e) => { window.__lokasi = e.code; });
    return true;`);
  const ask = await shell.waitFor((e) => e.kind === 'permission', 'permission question');
  expect(ask.text).toMatch(/^Halaman http:\/\/127\.0\.0\.1:\d+\/kasir\/.* meminta izin memakai lokasi perangkat ini\.$/);
  await shell.control('answer', { dialog: ask.dialog, response: 'cancel' });
  // 1 = PERMISSION_DENIED
  expect(await shell.until(() => shell.evaluate('main', 'return window.__lokasi ?? null'), (v) => v !== null, 'answer')).toBe(1);
});

test('an alert flood opens one box per window, and the box goes with its page', async ({ launch }) => {
  const shell = await launch();
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  const since = (await shell.journal()).at(-1)!.seq;
  expect(await shell.evaluate('main', "for (let i = 0; i < 300; i++) alert('banjir ' + i); return 'lanjut'")).toBe('lanjut');
  // A frame of the page floods too (same road: the window's one script-dialog handler).
  await shell.evaluate('main', `
    const f = document.createElement('iframe');
    f.srcdoc = '<script>for (let i = 0; i < 100; i++) alert("bingkai " + i)<\/script>';
    document.body.appendChild(f);
    await new Promise((r) => f.addEventListener('load', r));
    return true;`);
  const boxes = (await shell.journal()).filter((e) => e.seq > since && e.kind === 'message');
  expect(boxes.map((b) => b.text)).toEqual(['banjir 0']);
  const dropped = (await shell.journal()).filter((e) => e.seq > since && e.kind === 'alert-dropped').map((e) => e.text);
  expect(dropped).toHaveLength(399);
  expect(dropped).toContain('bingkai 99');
  const open = await shell.control('dialogs');
  expect(open).toHaveLength(1);

  // The page goes (the window loads a page anew): its box goes with it, and the next page starts afresh.
  const url = (await shell.window('main')).url;
  await shell.control('window', { label: 'main', op: 'navigate', url });
  await shell.until(() => shell.control('dialogs'), (d) => d.length === 0, 'box closed with its page');
  await shell.waitFor((e) => e.seq > since && e.kind === 'page-loaded' && e.label === 'main', 'page again');
  await shell.evaluate('main', "alert('halaman baru'); return true");
  await shell.until(() => shell.control('dialogs'), (d) => d.length === 1, 'a new box');
});
