#!/usr/bin/env node
// WhatsApp inbox benchmark against the stand-in, measured in the inbox page as staff meet it (wide layout):
//   pesan    webhook message posted -> its bubble visible in the open chat, with the event stream open (N runs)
//   buka     a conversation of 2,000 messages opened from the list -> its last bubble visible (N runs, switching)
//   cari     a search keystroke over 2,000 conversations -> the list updated (N runs)
// Median and p95 per measure, in Chromium (Debian's /usr/bin/chromium through playwright-core). Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/cs-bench.mjs
import { denganChromium, tidur } from './bersama.mjs';

const N = Number(process.env.N ?? 100);
const N_PERCAKAPAN = 2_000;
const N_PESAN = 2_000;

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
  const email = `bench-cs-${t}@uji.id`;
  const r = await json(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ users: [{ email, password: 'sandi-bench-123', name: 'CS Bench' }], stores: [{ name: 'Toko CS', slug: `bench-cs-${t}`, owner: email }] }),
  });
  const token = r.users[0].token;
  const store = r.stores[0].id;
  const d = await json(`${url}/api/cs/gateway-jauh/${store}/daftar`, { method: 'POST', headers: { authorization: `Bearer ${token}` } });
  const kirim = (body) =>
    json(`${url}/api/cs/webhook`, { method: 'POST', headers: { 'content-type': 'application/json', 'x-webhook-secret': d.webhookSecret }, body: JSON.stringify(body) });
  await kirim({ type: 'detak' });
  const detak = setInterval(() => void kirim({ type: 'detak' }).catch(() => {}), 2_000);
  // The two measured conversations are the newest, so they sit at the top of the list (which draws only the
  // rows near its visible part).
  for (let i = 0; i < N_PERCAKAPAN - 2; i++) await kirim({ type: 'pesan', jid: `62833${String(i).padStart(7, '0')}@s.whatsapp.net`, name: `Pelanggan ${i}`, text: `Tanya ${i}` });
  for (let i = 0; i < N_PESAN; i++) await kirim({ type: 'pesan', jid: '628111000000@s.whatsapp.net', name: 'Besar', text: `Pesan ke-${i}` });
  const kecil = await kirim({ type: 'pesan', jid: '628222000000@s.whatsapp.net', name: 'Kecil', text: 'Halo' });
  const besar = (await json(`${url}/api/cs/conversations/${store}`, { headers: { authorization: `Bearer ${token}` } })).conversations.find((c) => c.guestName === 'Besar');
  return { token, store, userId: r.users[0].id, kirim, detak, kecil: kecil.conversationId, besar: besar.id };
}

await denganChromium({ awalan: 'bench-cs-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
  const s = await siapkan(url);
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await ctx.addInitScript((isi) => {
    if (sessionStorage.getItem('bench')) return;
    sessionStorage.setItem('bench', '1');
    for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
  }, { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: s.token, qiro_user_id: s.userId, qiro_user_name: 'CS Bench', qiro_store_id: s.store, qiro_store_name: 'Toko CS' });
  const page = await ctx.newPage();
  await page.goto(`${url}/kasir/cs-inbox`);
  await page.getByTestId(`cs-baris-${s.kecil}`).waitFor({ timeout: 60_000 });

  // pesan
  await page.getByTestId(`cs-baris-${s.kecil}`).click();
  await page.getByTestId('cs-chat-pane').waitFor();
  await tidur(1_500);
  const pesan = [];
  for (let i = 0; i < N; i++) {
    const teks = `bench-${i}-${Date.now()}`;
    const t0 = performance.now();
    await s.kirim({ type: 'pesan', jid: '628222000000@s.whatsapp.net', name: 'Kecil', text: teks });
    await page.getByTestId('cs-pesan-daftar').getByText(teks, { exact: true }).waitFor({ timeout: 10_000 });
    pesan.push(performance.now() - t0);
  }

  // buka
  const buka = [];
  for (let i = 0; i < N; i++) {
    await page.getByTestId(`cs-baris-${s.kecil}`).click();
    await page.getByTestId('cs-chat-nama').filter({ hasText: 'Kecil' }).waitFor();
    const t0 = performance.now();
    await page.getByTestId(`cs-baris-${s.besar}`).click();
    await page.getByTestId('cs-pesan-daftar').getByText(`Pesan ke-${N_PESAN - 1}`, { exact: true }).waitFor({ timeout: 30_000 });
    buka.push(performance.now() - t0);
  }

  // cari: alternately a word that keeps one row and one that keeps all
  const cari = [];
  const kotak = page.getByPlaceholder('Cari nama, nomor, atau isi pesan…');
  for (let i = 0; i < N; i++) {
    const kata = i % 2 === 0 ? `Pelanggan ${1000 + i}` : '';
    const t0 = performance.now();
    await kotak.fill(kata);
    // The list draws only the rows near its visible part: it is updated once it names the matching count and
    // shows rows of that answer (the matching rows, or a window of all of them).
    await page.waitForFunction(
      ([kata, semua]) => {
        const daftar = document.querySelector('[data-testid="cs-daftar"]');
        const n = Number(/^(\d+) percakapan$/.exec(daftar?.getAttribute('aria-label') ?? '')?.[1] ?? -1);
        const baris = [...(daftar?.querySelectorAll('[data-testid^="cs-baris-"]') ?? [])];
        if (baris.length === 0) return false;
        return kata ? n > 0 && n < semua && baris.length <= n && baris.some((b) => (b.textContent ?? '').includes(kata)) : n === semua && baris.length > 1;
      },
      [kata, N_PERCAKAPAN],
      { polling: 'raf', timeout: 30_000 },
    ).catch(async (e) => {
      throw new Error(`search "${kata}": ${await page.evaluate(() => document.querySelector('[data-testid="cs-daftar"]')?.getAttribute('aria-label'))} (${e.message})`);
    });
    cari.push(performance.now() - t0);
  }
  clearInterval(s.detak);
  console.log(JSON.stringify({ engine: 'chromium', pesan: stat(pesan), buka: stat(buka), cari: stat(cari) }));
});
