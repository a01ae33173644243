#!/usr/bin/env node
// Command palette benchmark on a 50,000-product catalogue, measured inside the page as a cashier meets it:
//   buka    Ctrl+K -> the palette's search field focused (200 openings)
//   barang  last keystroke of a product word -> the palette's product rows in the document; the
//           150 ms wait after typing included (200 words)
// Median and p95 per measure, in Chromium (Debian's /usr/bin/chromium through playwright-core, keys through
// the browser's input) and in the shell's WebKitGTK (real X key events through xdotool). Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/palet-bench.mjs [chromium|webkitgtk|all]
import { execFileSync } from 'node:child_process';
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tidur, tungguSampai } from './bersama.mjs';

const N_PRODUK = Number(process.env.N_PRODUK ?? 50_000);
const N_BUKA = Number(process.env.N_BUKA ?? 200);
const N_BARANG = Number(process.env.N_BARANG ?? 200);

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(1), n: s.length };
};

async function seed(url) {
  const ujung = Date.now();
  const email = `bench-palet-${ujung}@uji.id`;
  const r = await fetch(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      users: [{ email, password: 'sandi-bench-123', name: 'Kasir Bench' }],
      stores: [{ name: 'Toko Bench', slug: `bench-palet-${ujung}`, owner: email, generateProducts: N_PRODUK }],
    }),
  });
  if (!r.ok) throw new Error(`seed ${r.status} ${await r.text()}`);
  const j = await r.json();
  return {
    kovra_uji: '1',
    qiro_onboarding_done: '1',
    qiro_session_token: j.users[0].token,
    qiro_user_id: j.users[0].id,
    qiro_user_name: 'Kasir Bench',
    qiro_store_id: j.stores[0].id,
    qiro_store_name: 'Toko Bench',
  };
}

// In the page: a waiter for a condition on the document (the moment it holds: the field has the focus, the rows
// are in the document) and the time of the last key of each kind. Not the next animation frame: with the
// palette's modal up, headless Chromium runs animation frames about once a second, which would measure that.
const PASANG = `
if (!window.__bangku) {
  const b = (window.__bangku = { k: 0, ketik: 0 });
  b.tunggu = (pred) => new Promise((res) => {
    const cek = () => { if (!pred()) return false; res(performance.now()); return true; };
    if (cek()) return;
    const mo = new MutationObserver(() => { if (cek()) mo.disconnect(); });
    mo.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    // Focus is no mutation: checked on every focus change as well.
    const fokus = () => { if (cek()) { mo.disconnect(); document.removeEventListener('focusin', fokus, true); } };
    document.addEventListener('focusin', fokus, true);
  });
  window.addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'k') b.k = performance.now();
    else if (e.key.length === 1) b.ketik = performance.now();
  }, true);
}
return true;`;
const paletTerbuka = `!!document.querySelector('[role="dialog"][aria-label="Palet perintah"]')`;
const cariFokus = `document.activeElement?.getAttribute('data-testid') === 'palet-cari'`;

async function ukur(d) {
  const baca = async (script) => {
    for (let i = 0; ; i++) {
      try {
        return await d.ev(script);
      } catch (e) {
        if (i >= 4 || !/Unsupported result type/.test(String(e?.message))) throw e;
      }
    }
  };
  const hasil = {};
  await d.ev(PASANG);
  const tutup = async () => {
    await d.tombol('Escape');
    await d.ev(`await window.__bangku.tunggu(() => !${paletTerbuka}); return true`);
    await tidur(30);
  };

  const buka = [];
  for (let n = 0; n < N_BUKA + 5; n++) {
    await d.ev(`window.__bangku.janji = window.__bangku.tunggu(() => ${paletTerbuka} && ${cariFokus}); return true`);
    await d.tombol('ctrl+k');
    const ms = await baca(`return (await window.__bangku.janji) - window.__bangku.k`);
    if (process.env.BENCH_LOG) console.error('buka', n, ms.toFixed(1));
    if (n >= 5) buka.push(ms);
    await tutup();
  }
  hasil.buka = stat(buka);
  console.error(d.nama, 'buka', JSON.stringify(hasil.buka));

  // Words of the generated names ("Kopi Teh 12"): two or three characters and a number, each typed at once.
  const dasar = ['ber', 'gu', 'kop', 'te', 'sus', 'ro', 'mi', 'miny', 'sab', 'sam'];
  const barang = [];
  for (let n = 0; n < N_BARANG + 5; n++) {
    const w = `${dasar[n % dasar.length]} ${100 + n}`;
    const pertama = await baca(`return (await window.__kovraAkar.db.searchProducts(${JSON.stringify(w)}, null, 6, 0))[0]?.nama ?? null`);
    if (!pertama) throw new Error(`no product for "${w}"`);
    await d.ev(`window.__bangku.janji = window.__bangku.tunggu(() => ${paletTerbuka} && ${cariFokus}); return true`);
    await d.tombol('ctrl+k');
    await baca(`return await window.__bangku.janji`);
    const syarat = `[...document.querySelectorAll('[data-testid^="palet-baris-"]')].some((r) => r.textContent.includes('Barang') && r.querySelector('[data-testid="palet-label"]')?.textContent === ${JSON.stringify(pertama)})`;
    await d.ev(`window.__bangku.janji = window.__bangku.tunggu(() => document.querySelector('[data-testid="palet-cari"]')?.value === ${JSON.stringify(w)} && ${syarat}); return true`);
    await d.ketik(w);
    const ms = await baca(`return (await Promise.race([window.__bangku.janji, new Promise((r) => setTimeout(() => r(NaN), 10000))])) - window.__bangku.ketik`);
    if (!Number.isFinite(ms)) throw new Error(`"${w}" never showed ${pertama}`);
    if (n >= 5) barang.push(ms);
    await tutup();
  }
  hasil.barang_dengan_tunda = stat(barang);
  console.error(d.nama, 'barang', JSON.stringify(hasil.barang_dengan_tunda));
  return hasil;
}

const chromium = () =>
  denganChromium({ awalan: 'bench-palet-', env: { QIRO_TEST_CONTROL: '1' }, args: ['--disable-gpu'] }, async ({ url, browser }) => {
    const isi = await seed(url);
    const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
    await page.addInitScript((isi) => {
      if (sessionStorage.getItem('bench')) return;
      sessionStorage.setItem('bench', '1');
      for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
    }, isi);
    await page.goto(`${url}/kasir/`);
    for (let i = 0; ; i++) {
      const n = await page.evaluate(async () => (await window.__kovraAkar?.db.getProductCount().catch(() => -1)) ?? -2).catch(() => -3);
      if (n >= N_PRODUK) break;
      if (i > 600) throw new Error(`catalogue not pulled (${n})`);
      await tidur(500);
    }
    await page.getByTestId('layar-beranda').first().waitFor();
    await page.locator('body').click({ position: { x: 700, y: 500 } }).catch(() => {});
    return ukur({
      nama: 'chromium',
      ev: (body) => jalankanDiHalaman(page, body),
      ketik: (t) => page.keyboard.type(t),
      tombol: (k) => page.keyboard.press({ 'ctrl+k': 'Control+K' }[k] ?? k),
    });
  });

async function webkitgtk() {
  const { proc, url, ctl, ev, tutup } = await bukaShell({ awalan: 'bench-palet-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  const xdo = (...a) => execFileSync('xdotool', a, { encoding: 'utf8' }).trim();
  try {
    await ctl('window', { label: 'main', op: 'unmaximize' });
    await ctl('window', { label: 'main', op: 'resize', width: 1280, height: 860, force: true });
    const isi = await seed(url);
    await tungguSampai(() => ev(`return location.pathname.endsWith('/onboarding')`).catch(() => false), 300, 'the intro did not show');
    await ev(`for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v); window.__lama = true; location.reload(); return true`).catch(() => null);
    await tungguSampai(() => ev(`return !window.__lama && !!window.__kovraAkar?.useAuthStore.getState().isAuthenticated`).catch(() => false), 600, 'no session after the reload');
    await ev(`window.__kovraAkar.router.navigate('/(app)/'); return true`);
    await tungguSampai(() => ev(`return (await window.__kovraAkar.db.getProductCount()) >= ${N_PRODUK}`).catch(() => false), 3000, 'catalogue not pulled');
    const ids = xdo('search', '--onlyvisible', '--pid', String(proc.pid)).split('\n').filter(Boolean);
    const luas = (w) => { const g = /Geometry: (\d+)x(\d+)/.exec(xdo('getwindowgeometry', w)); return g ? +g[1] * +g[2] : 0; };
    xdo('windowfocus', '--sync', ids.sort((a, b) => luas(b) - luas(a))[0]);
    await ev(`document.activeElement?.blur(); return true`);
    return await ukur({
      nama: 'webkitgtk',
      ev,
      ketik: (t) => xdo('type', '--delay', '1', t),
      tombol: (k) => xdo('key', k),
    });
  } finally {
    await tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'aim: buka p95 <= 100 ms, barang p95 <= 250 ms (150 ms wait included)');
