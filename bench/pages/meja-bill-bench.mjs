#!/usr/bin/env node
// Table-service bill benchmark, measured in the page as a waiter meets it (wide layout): a bill of 120 lines
// (100 sent in five rounds, 20 drafts) opened from the board with nothing of it held in the page's cache ->
// its last line visible (N runs, two such bills in turn). Median and p95, timed inside the page, in Chromium
// (Debian's /usr/bin/chromium through playwright-core) and in the shell's WebKitGTK. Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/meja-bill-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tidur, tungguSampai } from './bersama.mjs';

const N = Number(process.env.N ?? 30);
const M = '/api/mobile/pos/meja';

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
  const email = `bench-meja-${t}@uji.id`;
  const r = await json(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      users: [{ email, password: 'sandi-bench-123', name: 'Pelayan Bench' }],
      stores: [{
        name: 'Resto Bench', slug: `bench-meja-${t}`, owner: email, storeType: 'FNB', settings: { layananMejaMode: 'MEJA' },
        meja: { area: [{ nama: 'Dalam' }], meja: [{ kode: 'A1', area: 'Dalam' }, { kode: 'A2', area: 'Dalam' }], stasiun: [{ nama: 'Dapur', bawaan: true }] },
        products: Array.from({ length: 12 }, (_, i) => ({ kode: `P${i}`, nama: `Menu Bench ${i}`, kategori: 'Makanan', hargajual: 10000 + i * 1000, sisa: 1000 })),
      }],
    }),
  });
  const token = r.users[0].token;
  const store = r.stores[0].id;
  const api = (method, path, body) =>
    json(url + path, { method, headers: { authorization: `Bearer ${token}`, 'x-store-id': store, 'x-device-id': 'bench', 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
  const papan = (await api('GET', `${M}/papan`)).papan;
  const bills = [];
  for (const meja of papan.meja) {
    const id = (await api('POST', `${M}/buka`, { id: `b-${meja.kode}`, jenis: 'DINE_IN', mejaId: meja.id, label: null, pax: 6 })).pesanan.id;
    for (let i = 0; i < 120; i++) {
      await api('POST', `${M}/${id}/item`, { id: `${meja.kode}-${i}`, kode: `P${i % 12}`, qty: 1 + (i % 3), catatan: i % 7 === 0 ? 'Tidak pedas' : null });
      if (i % 20 === 19 && i < 100) {
        const drafts = (await api('GET', `${M}/${id}`)).bill.items.filter((x) => x.status === 'DRAFT').map((x) => x.id);
        await api('POST', `${M}/${id}/kirim`, { id: `${meja.kode}-k${i}`, itemIds: drafts });
      }
    }
    const items = (await api('GET', `${M}/${id}`)).bill.items;
    if (items.length !== 120) throw new Error(`bill of ${items.length} lines`);
    bills.push({ id, akhir: items[items.length - 1].id });
  }
  return { token, store, userId: r.users[0].id, bills };
}

const isiSesi = (s) => ({ kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: s.token, qiro_user_id: s.userId, qiro_user_name: 'Pelayan Bench', qiro_store_id: s.store, qiro_store_name: 'Resto Bench' });

const PASANG = `
if (!window.__bangku) {
  const b = (window.__bangku = {});
  b.tunggu = (pred, batas = 30000) => new Promise((res, gagal) => {
    let mo = null;
    const habis = setTimeout(() => { mo?.disconnect(); gagal(new Error('waited ' + batas + ' ms')); }, batas);
    const cek = () => { if (!pred()) return false; clearTimeout(habis); requestAnimationFrame(() => res(performance.now())); return true; };
    if (cek()) return;
    mo = new MutationObserver(() => { if (cek()) mo.disconnect(); });
    mo.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  b.el = (id) => [...document.querySelectorAll('[data-testid="' + id + '"]')].find((e) => e.getClientRects().length > 0 && !e.closest('[aria-hidden="true"]'));
}
return true;`;

async function ukur(s, ev) {
  await tungguSampai(() => ev(`return !!window.__kovraAkar?.router`).catch(() => false), 600, 'page harness');
  await ev(PASANG);
  const buka = [];
  for (let i = 0; i < N; i++) {
    const b = s.bills[i % 2];
    await ev(`window.__kovraAkar.router.navigate('/(app)/meja'); return true`);
    await tungguSampai(() => ev(`return !!window.__bangku.el('meja-A1')`).catch(() => false), 300, 'board');
    buka.push(await ev(`const b = window.__bangku;
      window.__kovraAkar.queryClient.removeQueries({ queryKey: ['meja-bill'] });
      window.__kovraAkar.queryClient.removeQueries({ predicate: (q) => JSON.stringify(q.queryKey).includes(${JSON.stringify(b.id)}) });
      const t0 = performance.now();
      window.__kovraAkar.router.navigate({ pathname: '/(app)/meja-bill', params: { id: ${JSON.stringify(b.id)} } });
      return (await b.tunggu(() => !!b.el('item-${b.akhir}'))) - t0;`));
  }
  return { buka_bill_120: stat(buka) };
}

async function chromium() {
  return denganChromium({ awalan: 'bench-meja-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const s = await siapkan(url);
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    await ctx.addInitScript((isi) => {
      if (sessionStorage.getItem('bench')) return;
      sessionStorage.setItem('bench', '1');
      for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
    }, isiSesi(s));
    const page = await ctx.newPage();
    await page.goto(`${url}/kasir/meja`);
    return ukur(s, (b) => jalankanDiHalaman(page, b));
  });
}

async function webkitgtk() {
  const sh = await bukaShell({ awalan: 'bench-meja-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const s = await siapkan(sh.url);
    await sh.ctl('window', { label: 'main', op: 'resize', width: 1280, height: 900, force: true });
    await sh.ev(`for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(s))})) localStorage.setItem(k, v); setTimeout(() => location.reload(), 0); return true`).catch(() => null);
    await tidur(1_500);
    await tungguSampai(() => sh.ev('return !!window.__kovraAkar?.router').catch(() => false), 600, 'page harness after reload');
    return await ukur(s, sh.ev);
  } finally {
    await sh.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'target: a bill of 120 lines opens in ≤ 250 ms');
