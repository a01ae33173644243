#!/usr/bin/env node
// Store assistant benchmark against the stand-in, in Chromium (Debian's /usr/bin/chromium through playwright-core):
//   ketik    with 300 messages in the conversation, a keystroke in the question box -> the box shows it (N runs)
//   tabel    an answer with a 100-row, 6-column table appended -> its grid drawn in the docked panel (N runs)
//   omzet    POST /api/ai/chat "omzet bulan ini" over a year of 50,000 sales -> the answer (N runs, no page)
// Median and p95 per measure. Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/asisten-bench.mjs
import { denganChromium } from './bersama.mjs';

const N = Number(process.env.N ?? 50);
const N_JUAL = 50_000;

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(1), n: s.length };
};

async function json(url, init) {
  const r = await fetch(url, init);
  if (!r.ok) throw new Error(`${url} ${r.status} ${await r.text()}`);
  return r.json();
}

async function siapkan(url) {
  const t = Date.now();
  const email = `bench-asisten-${t}@uji.id`;
  const now = Date.now();
  // A year of sales, spread evenly: the month's rule reads them all to pick this month's.
  const sales = Array.from({ length: N_JUAL }, (_, i) => ({ total: 1000 + (i % 97) * 250, createdAt: new Date(now - Math.floor((i / N_JUAL) * 365 * 86_400_000)).toISOString() }));
  const r = await json(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ users: [{ email, password: 'sandi-bench-123', name: 'Asisten Bench' }], stores: [{ name: 'Toko Asisten', slug: `bench-asisten-${t}`, owner: email, sales }] }),
  });
  const s = await json(`${url}/api/store`, { headers: { authorization: `Bearer ${r.users[0].token}` } });
  return { token: r.users[0].token, userId: r.users[0].id, storeId: r.stores[0].id, storeName: s[0].name };
}

async function ukurOmzet(url, sesi) {
  const xs = [];
  for (let i = 0; i < N; i++) {
    const t0 = performance.now();
    const a = await json(`${url}/api/ai/chat`, {
      method: 'POST',
      headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId, 'content-type': 'application/json' },
      body: JSON.stringify({ message: 'omzet bulan ini', konteks: { routeId: 'dashboard' }, dukungUsulan: true }),
    });
    xs.push(performance.now() - t0);
    if (!String(a.response).includes('transaksi')) throw new Error(`unexpected answer ${JSON.stringify(a)}`);
  }
  return stat(xs);
}

const TABEL = (() => {
  const kepala = '| Barang | Kategori | Stok | Minimal | Harga | Terjual |\n|---|---|---|---|---|---|\n';
  const baris = Array.from({ length: 100 }, (_, i) => `| Barang **${i}** | Kat ${i % 7} | ${i} | ${i % 10} | Rp${(i * 1250).toLocaleString('id-ID')} | ${i * 3} |`).join('\n');
  return `Daftar barang:\n\n${kepala}${baris}`;
})();

async function ukurHalaman(browser, url, sesi) {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await page.addInitScript((isi) => {
    if (sessionStorage.getItem('bench')) return;
    sessionStorage.setItem('bench', '1');
    localStorage.clear();
    for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
  }, { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: sesi.token, qiro_user_id: sesi.userId, qiro_user_name: 'Asisten Bench', qiro_store_id: sesi.storeId, qiro_store_name: sesi.storeName });
  await page.goto(`${url}/kasir/`);
  await page.waitForFunction(() => window.__kovraAkar?.useAsistenStore, null, { timeout: 60_000 });
  await page.locator('[data-testid="rail-asisten"]').click();
  await page.locator('[data-testid="asisten-dok"]').waitFor();
  // 300 messages, half of them Markdown answers with a list and bold text.
  await page.evaluate(() => {
    const st = window.__kovraAkar.useAsistenStore;
    const pesan = [st.getState().pesan[0]];
    for (let i = 0; i < 299; i++)
      pesan.push(i % 2
        ? { id: `b${i}`, role: 'assistant', timestamp: i, content: `**Jawaban ${i}**\n\n- satu\n- dua \`kode\`\n\nLihat [laporan](/store/reports/pos).` }
        : { id: `b${i}`, role: 'user', timestamp: i, content: `Pertanyaan nomor ${i}` });
    st.setState({ pesan });
  });
  await page.locator('[data-testid="pesan-asisten"]').nth(149).waitFor();
  const kotak = page.locator('[data-testid="asisten-input"]');
  await kotak.click();
  const ketik = [];
  for (let i = 0; i < N; i++) {
    const huruf = String.fromCharCode(97 + (i % 26));
    const ms = await page.evaluate((h) => new Promise((ok) => {
      const el = document.querySelector('[data-testid="asisten-input"]');
      const sebelum = el.value;
      const t0 = performance.now();
      const set = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set;
      set.call(el, sebelum + h);
      el.dispatchEvent(new Event('input', { bubbles: true }));
      const cek = () => (el.value === sebelum + h && window.__kovraAkar.useAsistenStore.getState().draf === sebelum + h ? requestAnimationFrame(() => ok(performance.now() - t0)) : requestAnimationFrame(cek));
      requestAnimationFrame(cek);
    }), huruf);
    ketik.push(ms);
  }
  const tabel = [];
  for (let i = 0; i < N; i++) {
    const ms = await page.evaluate(([teks, id]) => new Promise((ok) => {
      const st = window.__kovraAkar.useAsistenStore;
      const t0 = performance.now();
      st.setState({ pesan: [st.getState().pesan[0], { id, role: 'assistant', timestamp: 1, content: teks }] });
      const cek = () => {
        const g = document.querySelector('[data-testid="md-tabel"]');
        if (g && g.children.length === 101 && g.textContent.includes('Barang 99')) ok(performance.now() - t0);
        else requestAnimationFrame(cek);
      };
      cek();
    }), [TABEL, `t${i}`]);
    tabel.push(ms);
    await page.evaluate(() => window.__kovraAkar.useAsistenStore.setState((s) => ({ pesan: [s.pesan[0]] })));
  }
  await page.close();
  return { ketik: stat(ketik), tabel: stat(tabel) };
}

await denganChromium({ awalan: 'bench-asisten-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
  const sesi = await siapkan(url);
  const omzet = await ukurOmzet(url, sesi);
  const halaman = await ukurHalaman(browser, url, sesi);
  console.log(JSON.stringify({ engine: 'chromium', ketik_300_pesan: halaman.ketik, tabel_100x6: halaman.tabel, omzet_bulan_ini_50k: omzet }, null, 2));
});
