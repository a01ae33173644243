#!/usr/bin/env node
// Report benchmark against the local server: a year of 100,000 counter sales; 20 runs each (median and p95) of
// the report view's first and next page, the XLSX and PDF exports of the year and the profit and loss of the
// year, asked from a Chromium page (so the browser's request path is included). Usage:
//   BUILD_DIR=/work/main/build node bench/pages/laporan-bench.mjs
import { denganChromium, jalankanDiHalaman } from './bersama.mjs';

const RUNS = 20;
// ONLY=name[,name] runs just those cases.
const HANYA = process.env.ONLY ? process.env.ONLY.split(',') : null;

async function json(url, init) {
  const r = await fetch(url, init);
  if (!r.ok) throw new Error(`${url}: ${r.status} ${await r.text()}`);
  return r.json();
}

const hasil = await denganChromium({ awalan: 'bench-laporan-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
  const seed = await json(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ users: [{ email: 'bench@laporan.id', password: 'sandi-bench-123', name: 'Bench' }], stores: [{ name: 'Toko Bench', slug: 'bench-laporan', owner: 'bench@laporan.id' }] }),
  });
  const token = seed.users[0].token;
  const store = seed.stores[0].id;
  await json(`${url}/api/_test/report-sales`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId: store, count: 100_000, start: '2026-01-01', days: 365, total: 12500 }),
  });
  const page = await browser.newPage();
  await page.goto(`${url}/kasir/`);
  const tahun = 'start=2026-01-01&end=2026-12-31';
  const kasus = {
    report_view_first_page: `/api/mobile/reports/pos?${tahun}&page=1`,
    report_view_next_page: `/api/mobile/reports/pos?${tahun}&page=2`,
    xlsx_export_year: `/api/mobile/reports/pos/export?format=xlsx&${tahun}`,
    pdf_export_year: `/api/mobile/reports/pos/export?format=pdf&${tahun}`,
    profit_and_loss_year: `/api/mobile/admin/reports?${tahun}`,
  };
  const out = { rows: 100_000 };
  for (const [nama, path] of Object.entries(kasus)) {
    if (HANYA && !HANYA.includes(nama)) continue;
    out[nama] = await jalankanDiHalaman(
      page,
      `const t = [];
       for (let i = 0; i < ${RUNS}; i++) {
         const a = performance.now();
         const r = await fetch(${JSON.stringify(url + path)}, { headers: { authorization: 'Bearer ${token}', 'x-store-id': '${store}' } });
         await r.arrayBuffer();
         if (!r.ok) throw new Error('status ' + r.status);
         t.push(performance.now() - a);
       }
       const s = t.sort((x, y) => x - y);
       return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.ceil(s.length * 0.95) - 1].toFixed(1), n: s.length };`,
    );
  }
  return out;
});
console.log(JSON.stringify(hasil, null, 2));
