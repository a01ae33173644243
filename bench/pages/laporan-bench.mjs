#!/usr/bin/env node
// Report benchmark: a year of 100,000 counter sales; 20 runs each (median and p95) of the report view's first
// and next page, the XLSX and PDF exports of the year and the profit and loss of the year, each asked from the
// page (so the engine's request path is included), in Chromium and in the shell's WebKitGTK. Needs a display
// for the shell: run under xvfb-run. ONLY=name[,name] runs just those cases. Usage:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/laporan-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tungguSampai } from './bersama.mjs';

const RUNS = 20;
const HANYA = process.env.ONLY ? process.env.ONLY.split(',') : null;
const TAHUN = 'start=2026-01-01&end=2026-12-31';
const KASUS = {
  report_view_first_page: `/api/mobile/reports/pos?${TAHUN}&page=1`,
  report_view_next_page: `/api/mobile/reports/pos?${TAHUN}&page=2`,
  xlsx_export_year: `/api/mobile/reports/pos/export?format=xlsx&${TAHUN}`,
  pdf_export_year: `/api/mobile/reports/pos/export?format=pdf&${TAHUN}`,
  profit_and_loss_year: `/api/mobile/admin/reports?${TAHUN}`,
};

async function json(url, init) {
  const r = await fetch(url, init);
  if (!r.ok) throw new Error(`${url}: ${r.status} ${await r.text()}`);
  return r.json();
}

/** A store with a year of sales on the server at `url`; answers its owner's token and the store id. */
async function siapkanData(url) {
  const post = (path, body) => json(`${url}${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  const seed = await post('/api/_test/seed', {
    users: [{ email: 'bench@laporan.id', password: 'sandi-bench-123', name: 'Bench' }],
    stores: [{ name: 'Toko Bench', slug: 'bench-laporan', owner: 'bench@laporan.id' }],
  });
  await post('/api/_test/report-sales', { storeId: seed.stores[0].id, count: 100_000, start: '2026-01-01', days: 365, total: 12500 });
  return { token: seed.users[0].token, store: seed.stores[0].id };
}

const skrip = (url, path, { token, store }) => `const t = [];
  for (let i = 0; i < ${RUNS}; i++) {
    const a = performance.now();
    const r = await fetch(${JSON.stringify(url + path)}, { headers: { authorization: 'Bearer ${token}', 'x-store-id': '${store}' } });
    await r.arrayBuffer();
    if (!r.ok) throw new Error('status ' + r.status);
    t.push(performance.now() - a);
  }
  const s = t.sort((x, y) => x - y);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.ceil(s.length * 0.95) - 1].toFixed(1), n: s.length };`;

async function semuaKasus(url, data, jalan) {
  const out = { rows: 100_000 };
  for (const [nama, path] of Object.entries(KASUS)) if (!HANYA || HANYA.includes(nama)) out[nama] = await jalan(skrip(url, path, data));
  return out;
}

const chromium = () =>
  denganChromium({ awalan: 'bench-laporan-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const data = await siapkanData(url);
    const page = await browser.newPage();
    await page.goto(`${url}/kasir/`);
    return semuaKasus(url, data, (s) => jalankanDiHalaman(page, s));
  });

async function webkitgtk() {
  const { url, ev, tutup } = await bukaShell({ awalan: 'bench-laporan-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    await tungguSampai(() => ev('return document.readyState === "complete"').catch(() => false), 300, 'page did not load');
    const data = await siapkanData(url);
    return await semuaKasus(url, data, (s) => ev(s));
  } finally {
    await tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'aim: first page ≤ 400 ms, next page ≤ 250 ms, XLSX of the year ≤ 5 s, PDF ≤ 10 s, profit and loss of the year ≤ 1 s');
