// Kovra Voice in the real shell (WebKitGTK) on the demo store, with WebKit's synthetic microphone (a tone, so the
// stand-in is given the transcripts): the recorder records MP4, the microphone question is asked once a run for
// the pages' own origin, a command runs; the measurement screen reports no recogniser. Screenshots of the HUD.
import { expect } from '@playwright/test';
import { test, type Shell } from '../lib/shell';
import { isiSesi, masukApi } from '../lib/jual';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';

const js = (shell: Shell, skrip: string) => shell.evaluate('main', skrip);
async function tunggu(shell: Shell, skrip: string, apa: string, ms = 30_000) {
  await shell.until(() => js(shell, skrip).catch(() => false), (v) => v === true, apa, ms);
}
// textContent: the status line is upper-cased by its style, which innerText would show.
const teks = (t: string) => `return document.body.textContent.includes(${JSON.stringify(t)})`;
// Ctrl+Space as the keyboard gives it: down, then up.
const ctrlSpasi = `for (const type of ['keydown', 'keyup'])
    document.activeElement.dispatchEvent(new KeyboardEvent(type, { key: ' ', code: 'Space', ctrlKey: true, bubbles: true, cancelable: true }));
  return true`;

async function api(server: { url: string }, method: string, path: string, body?: unknown) {
  const r = await fetch(`${server.url}${path}`, { method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
  return r.json();
}

test('WebKitGTK: voice records MP4, asks for the microphone once, runs "buka kasir"; the measurement screen has no recogniser', async ({ launch }) => {
  test.setTimeout(300_000);
  const shell = await launch({ env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1', KOVRA_TEST_MOCK_CAPTURE: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const sesi = await masukApi(server, 'demo@kovra.local', m![1]!);
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await tunggu(shell, `return location.pathname.endsWith('/onboarding')`, 'the intro of a new device');
  await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(sesi))})) localStorage.setItem(k, v);
    window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in');
  await ukurShell(shell, 1280);
  await tunggu(shell, `return !!document.querySelector('[data-testid="lingkaran-kovra"]')`, 'the round button');
  expect(await js(shell, `return ['audio/webm;codecs=opus', 'audio/webm', 'audio/mp4'].map((t) => MediaRecorder.isTypeSupported(t))`)).toEqual([false, false, true]);

  await api(server, 'POST', '/api/_test/suara', { jawaban: ['buka kasir', 'xyz'] });
  const since = (await shell.journal()).at(-1)!.seq;
  await js(shell, ctrlSpasi);
  const ask = await shell.waitFor((e) => e.seq > since && e.kind === 'permission', 'microphone question');
  expect(ask.text).toMatch(/meminta izin memakai mikrofon\.$/);
  await shell.control('answer', { dialog: ask.dialog, response: 'ok' });
  await tunggu(shell, teks('Mendengarkan'), 'listening');
  await js(shell, 'await new Promise((r) => setTimeout(r, 2500)); return true');
  await js(shell, ctrlSpasi);
  await tunggu(shell, teks('Membuka'), 'the command ran');
  await tunggu(shell, `return location.pathname.endsWith('/kasir')`, 'on the cashier');
  const upload = (await api(server, 'GET', '/api/_test/requests?path=/api/ai/suara/transkripsi')).requests;
  expect(upload.map((r: any) => r.body.mimetype)).toEqual(['audio/mp4']);
  await tunggu(shell, `return !document.querySelector('[data-testid="hud-kovra"]')`, 'the HUD closed itself', 6_000);

  // The second hold asks nothing: the pages' own origin keeps its allowed microphone for the run.
  const kedua = (await shell.journal()).at(-1)!.seq;
  await js(shell, `window.__kovraAkar.router.navigate('/'); return true`);
  await tunggu(shell, `return !!document.querySelector('[data-testid="layar-beranda"]')`, 'home');
  await js(shell, ctrlSpasi);
  await tunggu(shell, teks('Mendengarkan'), 'listening again');
  expect((await shell.journal()).filter((e) => e.seq > kedua && e.kind === 'permission')).toEqual([]);
  await js(shell, 'await new Promise((r) => setTimeout(r, 1500)); return true');
  for (const tema of TEMA_POTRET) {
    if (tema === 'dark') {
      await js(shell, 'window.__lama = true; return true');
      await gantiTemaShell(shell, tema);
      await tunggu(shell, `return !window.__lama && !!document.querySelector('[data-testid="lingkaran-kovra"]')`, 'reloaded dark');
      await js(shell, 'await new Promise((r) => setTimeout(r, 500)); return true');
      await api(server, 'POST', '/api/_test/suara', { jawaban: ['xyz'] });
      // Nor after a reload: the grant holds for the pages' own origin for the run.
      const dimuat = (await shell.journal()).at(-1)!.seq;
      await js(shell, ctrlSpasi);
      await tunggu(shell, teks('Mendengarkan'), 'listening in dark');
      expect((await shell.journal()).filter((e) => e.seq > dimuat && e.kind === 'permission')).toEqual([]);
      await js(shell, 'await new Promise((r) => setTimeout(r, 1500)); return true');
    }
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(shell, lebar);
      await js(shell, 'await new Promise((r) => setTimeout(r, 300)); return true');
      await potretShell(shell, `suara-dengar-${lebar}-${tema}`);
    }
    await js(shell, ctrlSpasi);
    await tunggu(shell, teks('Bukan perintah layar. Tanyakan ke Kovra?'), 'the offer');
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(shell, lebar);
      await js(shell, 'await new Promise((r) => setTimeout(r, 300)); return true');
      await potretShell(shell, `suara-tawar-tanya-${lebar}-${tema}`);
    }
    await js(shell, `document.querySelector('[aria-label="Tutup HUD"]').click(); return true`);
  }
  await ukurShell(shell, 1280);

  await js(shell, `window.__kovraAkar.router.navigate('/suara-ukur'); return true`);
  await tunggu(shell, teks('Perangkat ini tidak bisa mengenali ucapan sama sekali.'), 'no recogniser in WebKitGTK');
  expect(await js(shell, teks('tak-ada'))).toBe(true);
});
