// Kovra Voice in the real shell (WebKitGTK) on the demo store, with WebKit's synthetic microphone (a tone, so the
// stand-in is given the transcripts): the recorder records MP4, the microphone question is asked once a run for
// the pages' own origin, a command runs; the measurement screen reports no recogniser. Screenshots of the HUD.
import { expect } from '@playwright/test';
import { test, type Shell } from '../lib/shell';
import { isiSesi, masukApi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';

const js = (shell: Shell, skrip: string) => shell.evaluate('main', skrip);
async function tunggu(shell: Shell, skrip: string, apa: string, ms = 30_000) {
  await shell.until(() => js(shell, skrip).catch(() => false), (v) => v === true, apa, ms).catch(async (e) => {
    // Where the page was and what the HUD said, to tell which step went astray.
    console.log(`waiting for ${apa}:`, await js(shell, `return location.pathname + ' | ' + (document.querySelector('[data-testid="hud-kovra"]')?.textContent ?? 'no HUD') + ' | ' + JSON.stringify(window.__statusHud ?? [])`).catch(() => null));
    throw e;
  });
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

/** The demo store in the shell with WebKit's synthetic microphone, signed in, at 1280 px, the round button drawn. */
async function bukaDemo(launch: (o: any) => Promise<Shell>) {
  const shell = await launch({ env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1', KOVRA_TEST_MOCK_CAPTURE: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const sesi = await masukApi(server, 'demo@kovra.local', m![1]!);
  await masukHalamanShell(shell, isiSesi(sesi));
  await ukurShell(shell, 1280);
  await tunggu(shell, `return !!document.querySelector('[data-testid="lingkaran-kovra"]')`, 'the round button');
  return { shell, server, sesi };
}

test('WebKitGTK: voice records MP4, asks for the microphone once, runs "buka kasir"; the measurement screen has no recogniser', async ({ launch }) => {
  test.setTimeout(300_000);
  const { shell, server } = await bukaDemo(launch);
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
  // The measurement screen at every width, dark (the theme the loop above left) and light.
  for (const tema of ['dark', 'light'] as const) {
    if (tema === 'light') {
      await js(shell, 'window.__lama = true; return true');
      await gantiTemaShell(shell, tema);
      await tunggu(shell, `return !window.__lama && document.body.textContent.includes('tak-ada')`, 'the measurement screen in light');
    }
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(shell, lebar);
      await js(shell, 'await new Promise((r) => setTimeout(r, 300)); return true');
      await potretShell(shell, `suara-ukur-${lebar}-${tema}`);
    }
  }
});

// The round button as the mouse presses it: down, held for `ms`, up, then the click a release on it gives.
const tekanLingkaran = (ms: number) => `
  const el = [...document.querySelectorAll('[data-testid="lingkaran-kovra"]')].find((e) => e.getBoundingClientRect().width > 0);
  const r = el.getBoundingClientRect();
  const o = { bubbles: true, cancelable: true, button: 0, buttons: 1, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 };
  el.dispatchEvent(new MouseEvent('mousedown', o));
  await new Promise((ok) => setTimeout(ok, ${ms}));
  el.dispatchEvent(new MouseEvent('mouseup', { ...o, buttons: 0 }));
  el.dispatchEvent(new MouseEvent('click', { ...o, buttons: 0 }));
  return true`;
const tombolHud = (label: string) => `
  const b = [...document.querySelectorAll('[data-testid="hud-kovra"] [role="button"]')]
    .find((e) => (e.getAttribute('aria-label') ?? e.textContent).trim() === ${JSON.stringify(label)});
  if (!b) return false;
  b.click();
  return true`;
const keranjangShell = `return JSON.stringify(window.__kovraAkar.useCartStore.getState().items.map((l) => [l.kode, l.qty]))`;
// Whether a screen is showing: a tab left behind stays in the page, hidden.
const terlihat = (id: string) => `[...document.querySelectorAll('[data-testid="${id}"]')].some((e) => e.getBoundingClientRect().width > 0)`;
// Every status the HUD showed since this was run, so a short-lived one is not missed.
const catatHud = `window.__statusHud = [];
  new MutationObserver(() => {
    const h = document.querySelector('[data-testid="hud-kovra"]');
    const t = h ? h.textContent : '';
    if (t && window.__statusHud.at(-1) !== t) window.__statusHud.push(t);
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  return true`;

test('WebKitGTK: hold to talk, a chain with "lalu" stopped at its confirmation, dictation into a number field, offline questions, the voice log', async ({ launch }) => {
  test.setTimeout(300_000);
  const { shell, server } = await bukaDemo(launch);
  const sebelumnya = (await shell.journal()).at(-1)!.seq;

  // A hold shorter than a second is a tap: the button goes home, nothing listens.
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/kasir'); return true`);
  await tunggu(shell, `return location.pathname.endsWith('/kasir') && !(${terlihat('layar-beranda')})`, 'on the cashier');
  await js(shell, tekanLingkaran(900));
  // The home tab stays mounted, hidden, behind the cashier: only its showing counts. A hold that begins while
  // the tab change is still settling may be cut short by it, so the frame is left to settle first.
  await tunggu(shell, `return ${terlihat('layar-beranda')}`, 'home after a short hold');
  await js(shell, 'await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 500))); return true');
  expect(await js(shell, `return !!document.querySelector('[data-testid="hud-kovra"]')`)).toBe(false);

  // A second's hold listens (the microphone asked once); a tap ends it, the recording goes out and is processed.
  await api(server, 'POST', '/api/_test/suara', { jawaban: ['buka kasir lalu tambah dua roti bakar cokelat lalu kosongkan keranjang lalu bayar'] });
  const tahan = js(shell, tekanLingkaran(1_300));
  const ask = await shell.waitFor((e) => e.seq > sebelumnya && e.kind === 'permission', 'microphone question', 30_000).catch(async (e) => {
    // Where the hold went: the page, the round button's label and any toast.
    console.log('hold:', await js(shell, `return [location.pathname, document.querySelector('[data-testid="lingkaran-kovra"]')?.getAttribute('aria-label'), [...document.querySelectorAll('[role="alert"], [aria-live]')].map((t) => t.textContent).join(' | ')].join(' · ')`).catch(() => null));
    throw e;
  });
  await shell.control('answer', { dialog: ask.dialog, response: 'ok' });
  await tahan;
  await tunggu(shell, teks('Mendengarkan'), 'listening after a hold');
  expect(await js(shell, `return document.querySelector('[data-testid="lingkaran-kovra"][aria-label="Hentikan dikte suara"]') !== null`)).toBe(true);
  await js(shell, catatHud);
  await js(shell, 'await new Promise((r) => setTimeout(r, 1500)); return true');
  await js(shell, tekanLingkaran(60));
  // The chain: the cashier opened, two Roti Bakar Cokelat added, and it stops at the cart-clearing confirmation.
  const label = 'Kosongkan keranjang (1 langkah sesudahnya tidak dijalankan)';
  await tunggu(shell, teks(label), 'the chain stopped at its confirmation').catch(async (e) => {
    // What the HUD went through, where the chain ended and the cart, to tell which step went astray.
    console.log('voice chain:', await js(shell, `return JSON.stringify([window.__statusHud, location.pathname, ${keranjangShell.replace(/^return /, '')}])`).catch(() => null));
    throw e;
  });
  expect(await js(shell, 'return window.__statusHud.some((t) => t.includes("Memproses ucapan…"))')).toBe(true);
  expect(await js(shell, `return location.pathname`)).toMatch(/\/kasir\/?$/);
  expect(JSON.parse(await js(shell, keranjangShell))).toEqual([['BRG003', 2]]);
  expect(await js(shell, teks('Perintah ini tidak bisa diurungkan.'))).toBe(true);
  // A confirmation never closes by itself (it outlasts its screenshots at every width); "Batal" keeps the cart.
  const tampil = Date.now();
  for (const lebar of LEBAR_POTRET) {
    await ukurShell(shell, lebar);
    await js(shell, 'await new Promise((r) => setTimeout(r, 300)); return true');
    await potretShell(shell, `suara-konfirmasi-${lebar}-light`);
  }
  await ukurShell(shell, 1280);
  if (Date.now() - tampil < 2_500) await js(shell, `await new Promise((r) => setTimeout(r, ${2_500 - (Date.now() - tampil)})); return true`);
  expect(await js(shell, teks(label))).toBe(true);
  expect(await js(shell, tombolHud('Batal'))).toBe(true);
  await tunggu(shell, `return !document.querySelector('[data-testid="hud-kovra"]')`, 'the HUD closed');
  expect(JSON.parse(await js(shell, keranjangShell))).toEqual([['BRG003', 2]]);

  // Dictation into the focused price field of the product form writes the number.
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/product-form'); return true`);
  await tunggu(shell, `return !!document.querySelector('[data-testid="isian-hargajual"]')`, 'the product form');
  await js(shell, `document.querySelector('[data-testid="isian-hargajual"]').focus(); return true`);
  await api(server, 'POST', '/api/_test/suara', { jawaban: ['dua belas ribu'] });
  await js(shell, ctrlSpasi);
  await tunggu(shell, teks('Dikte ke Harga Jual'), 'dictating into the price');
  await js(shell, 'await new Promise((r) => setTimeout(r, 1500)); return true');
  await js(shell, ctrlSpasi);
  await tunggu(shell, `return /^12\\.?000$/.test(document.querySelector('[data-testid="isian-hargajual"]').value)`, 'the price dictated');
  await tunggu(shell, `return !document.querySelector('[data-testid="hud-kovra"]')`, 'the HUD closed after dictation');

  // The connection drops as each transcript arrives: a question, of one word or several, is not sent to the
  // assistant and says so; a screen command still runs.
  await js(shell, `window.__kovraAkar.router.navigate('/'); return true`);
  await tunggu(shell, `return !!document.querySelector('[data-testid="layar-beranda"]')`, 'home');
  await js(shell, `const asli = window.fetch;
    window.__fetchAsli = asli;
    window.fetch = async (input, init) => {
      const r = await asli(input, init);
      if (String(input?.url ?? input).includes('/api/ai/suara/transkripsi')) {
        const isi = await r.clone().text();
        r.text = async () => { window.dispatchEvent(new Event('offline')); return isi; };
      }
      return r;
    };
    return true`);
  const offline = 'Bertanya ke asisten perlu internet. Perintah layar tetap jalan.';
  for (const ucapan of ['siapa pemilik toko ini', 'xyz']) {
    await api(server, 'POST', '/api/_test/suara', { jawaban: [ucapan] });
    await js(shell, ctrlSpasi);
    await tunggu(shell, teks('Mendengarkan'), `listening for "${ucapan}"`);
    await js(shell, 'await new Promise((r) => setTimeout(r, 1500)); return true');
    await js(shell, ctrlSpasi);
    await tunggu(shell, teks(offline), `the offline answer to "${ucapan}"`);
    expect(await js(shell, teks('Bukan perintah layar.'))).toBe(false);
    await js(shell, `document.querySelector('[aria-label="Tutup HUD"]').click(); return true`);
    await tunggu(shell, `return !document.querySelector('[data-testid="hud-kovra"]')`, 'the HUD closed');
  }
  await api(server, 'POST', '/api/_test/suara', { jawaban: ['buka stok'] });
  await js(shell, ctrlSpasi);
  await tunggu(shell, teks('Mendengarkan'), 'listening offline');
  await js(shell, 'await new Promise((r) => setTimeout(r, 1500)); return true');
  await js(shell, ctrlSpasi);
  await tunggu(shell, `return location.pathname.includes('/stock')`, 'a screen command offline');
  expect((await api(server, 'GET', '/api/_test/requests?path=/api/ai/chat')).requests).toEqual([]);
  await js(shell, `window.fetch = window.__fetchAsli; window.dispatchEvent(new Event('online')); return true`);

  // The voice log reaches the stand-in at least 20 s after each utterance, with what the user did (dictation
  // into a field is no command and is not logged).
  const log = async () => (await api(server, 'GET', '/api/_test/suara/log')).log as any[];
  const dicatat = (await shell.until(log, (l) => l.length >= 4, 'the voice log sent', 90_000)).map((x) => x.entri);
  expect(dicatat).toEqual(expect.arrayContaining([
    expect.objectContaining({ transkrip: 'buka kasir lalu tambah dua roti bakar cokelat lalu kosongkan keranjang lalu bayar', tindak: 'batal', layar: 'index', versiApp: expect.any(String) }),
    expect.objectContaining({ transkrip: 'siapa pemilik toko ini', hasil: 'tidak-dikenal', tindak: 'tutup' }),
    expect.objectContaining({ transkrip: 'xyz', hasil: 'tidak-dikenal', tindak: 'tutup' }),
    expect.objectContaining({ transkrip: 'buka stok', hasil: 'navigasi' }),
  ]));
  for (const x of await log()) expect(Date.parse(x.diterimaAt) - Date.parse(x.entri.diucapkanAt)).toBeGreaterThanOrEqual(20_000);
});

test('WebKitGTK: a spoken question shows the assistant\'s answer in the HUD, a plan it gives runs on the cashier, a proposal is saved once; HUD screenshots of each', async ({ launch }) => {
  test.setTimeout(300_000);
  const { shell, server, sesi } = await bukaDemo(launch);
  const sebelumnya = (await shell.journal()).at(-1)!.seq;
  let ditanya = false;
  const ucapkan = async (ucapan: string) => {
    await api(server, 'POST', '/api/_test/suara', { jawaban: [ucapan] });
    await js(shell, ctrlSpasi);
    if (!ditanya) {
      const ask = await shell.waitFor((e) => e.seq > sebelumnya && e.kind === 'permission', 'microphone question');
      await shell.control('answer', { dialog: ask.dialog, response: 'ok' });
      ditanya = true;
    }
    await tunggu(shell, teks('Mendengarkan'), `listening for "${ucapan}"`);
    await js(shell, 'await new Promise((r) => setTimeout(r, 1500)); return true');
    await js(shell, ctrlSpasi);
  };
  const potretHud = async (nama: string, tema: string) => {
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(shell, lebar);
      await js(shell, 'await new Promise((r) => setTimeout(r, 300)); return true');
      await potretShell(shell, `suara-${nama}-${lebar}-${tema}`);
    }
    await ukurShell(shell, 1280);
  };
  const keRiwayat = async () => {
    await js(shell, `window.__kovraAkar.router.navigate('/(app)/history'); return true`);
    await tunggu(shell, `return location.pathname.endsWith('/history') && window.__kovraAkar.petaLayar.potret().elemen.length > 0`, 'the sales history with its screen map');
  };
  const rencana = 'Jual 2 roti bakar cokelat';
  const usulan = `return !!document.querySelector('[data-testid="hud-kovra"] [data-testid="usulan-simpan"]')`;

  // A question of several words goes to the assistant at once; its answer is the HUD's.
  await ucapkan('berapa omzet hari ini');
  await tunggu(shell, `return !!document.querySelector('[data-testid="hud-kovra"]') && document.querySelector('[data-testid="hud-kovra"]').textContent.includes('transaksi')`, 'the answer in the HUD');
  const tanya = (await api(server, 'GET', '/api/_test/requests?path=/api/ai/chat')).requests;
  expect(tanya.map((r: any) => r.body.message)).toEqual(['berapa omzet hari ini']);
  expect(await js(shell, `return [...document.querySelectorAll('[data-testid="hud-kovra"] [role="button"]')].map((b) => b.textContent.trim())`)).toEqual(expect.arrayContaining(['Buka di asisten', 'Tutup']));
  await potretHud('jawaban', 'light');
  expect(await js(shell, tombolHud('Tutup'))).toBe(true);
  await tunggu(shell, `return !document.querySelector('[data-testid="hud-kovra"]')`, 'the HUD closed');

  // Asked on a screen whose elements the screen summary lists (the cashier's focused search would take it as
  // dictation), the assistant answers with a plan of screen steps: the HUD lists them, "Jalankan" runs them.
  await keRiwayat();
  await js(shell, catatHud);
  await ucapkan('bantu jual 2 roti bakar cokelat');
  await tunggu(shell, teks(rencana), 'the plan in the HUD');
  expect(await js(shell, teks('1. buka kasir'))).toBe(true);
  expect(await js(shell, teks('2. tambah 2 roti bakar cokelat'))).toBe(true);
  expect((await api(server, 'GET', '/api/_test/requests?path=/api/ai/chat')).requests.at(-1).body).toMatchObject({ dukungRencana: true, peta: expect.any(Object) });
  await potretHud('rencana', 'light');
  expect(await js(shell, tombolHud('Jalankan'))).toBe(true);
  await tunggu(shell, `return location.pathname.endsWith('/kasir') && ${keranjangShell.replace(/^return /, '')} === '[["BRG003",2]]'`, 'the plan ran on the cashier');

  // A proposal: the HUD's card saves it, pressed twice, one customer.
  await keRiwayat();
  await ucapkan('daftarkan pelanggan Pelanggan Suara 081277770001');
  await tunggu(shell, usulan, 'the proposal in the HUD');
  await potretHud('usulan', 'light');
  await js(shell, `const b = document.querySelector('[data-testid="hud-kovra"] [data-testid="usulan-simpan"]'); b.click(); b.click(); return true`);
  await tunggu(shell, teks('Sudah dicatat.'), 'recorded');
  const cari = await (await fetch(`${server.url}/api/mobile/customers?search=${encodeURIComponent('Pelanggan Suara')}`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId } })).json();
  expect((cari as any).customers.map((c: any) => c.nama ?? c.name)).toEqual(['Pelanggan Suara']);

  // The same cards in dark; each is set aside with "Batal".
  await js(shell, 'window.__lama = true; return true');
  await gantiTemaShell(shell, 'dark');
  await tunggu(shell, `return !window.__lama && !!window.__kovraAkar?.router && !!document.querySelector('[data-testid="lingkaran-kovra"]')`, 'reloaded dark');
  await keRiwayat();
  await ucapkan('bantu jual 2 roti bakar cokelat');
  await tunggu(shell, teks(rencana), 'the plan in dark');
  await potretHud('rencana', 'dark');
  expect(await js(shell, tombolHud('Batal'))).toBe(true);
  await tunggu(shell, `return !document.querySelector('[data-testid="hud-kovra"]')`, 'the plan set aside');
  await ucapkan('daftarkan pelanggan Pelanggan Gelap 081277770002');
  await tunggu(shell, usulan, 'the proposal in dark');
  await potretHud('usulan', 'dark');
  expect(await js(shell, tombolHud('Batal'))).toBe(true);
  await tunggu(shell, `return !document.querySelector('[data-testid="hud-kovra"] [data-testid="usulan-simpan"]')`, 'the proposal set aside');
  await ucapkan('berapa omzet hari ini');
  await tunggu(shell, `return !!document.querySelector('[data-testid="hud-kovra"]') && document.querySelector('[data-testid="hud-kovra"]').textContent.includes('transaksi')`, 'the answer in dark');
  await potretHud('jawaban', 'dark');
  // Set aside, the proposal recorded nothing.
  const gelap = await (await fetch(`${server.url}/api/mobile/customers?search=${encodeURIComponent('Pelanggan Gelap')}`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId } })).json();
  expect((gelap as any).customers).toEqual([]);
});
