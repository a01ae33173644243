#!/usr/bin/env node
// WhatsApp inbox benchmark against the stand-in, measured in the inbox page as staff meet it (wide layout):
//   pesan    webhook message posted -> its bubble visible in the open chat, with the event stream open (N runs)
//   buka     a conversation of 2,000 messages opened from the list -> its last bubble visible (N runs, switching)
//   cari     a search keystroke over 2,000 conversations -> the list updated (N runs)
// Median and p95 per measure, timed inside the page (the webhook is posted from the page too), in Chromium
// (Debian's /usr/bin/chromium through playwright-core) and in the shell's WebKitGTK. Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/cs-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tidur, tungguSampai } from './bersama.mjs';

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
  return { token, store, userId: r.users[0].id, kirim, detak, rahasia: d.webhookSecret, kecil: kecil.conversationId, besar: besar.id };
}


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
  b.el = (id) => [...document.querySelectorAll('[data-testid="' + id + '"]')].find((e) => e.getClientRects().length > 0);
  b.ada = (id, teks) => [...(b.el(id)?.querySelectorAll('*') ?? [])].some((e) => e.childElementCount === 0 && e.textContent === teks && e.getClientRects().length > 0);
}
return true;`;

const isiSesi = (s) => ({ kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: s.token, qiro_user_id: s.userId, qiro_user_name: 'CS Bench', qiro_store_id: s.store, qiro_store_name: 'Toko CS' });

/** The three measures, through `ev` (a script body run in the inbox page). */
async function ukur(s, ev) {
  await tungguSampai(() => ev(`return !!document.querySelector('[data-testid="cs-baris-${s.kecil}"]')`).catch(() => false), 600, 'inbox list');
  await ev(PASANG);

  // pesan
  await ev(`window.__bangku.el('cs-baris-${s.kecil}').click(); return true`);
  await tungguSampai(() => ev(`return !!window.__bangku.el('cs-chat-pane')`), 300, 'chat pane');
  await tidur(1_500);
  const pesan = [];
  for (let i = 0; i < N; i++) {
    const teks = `bench-${i}-${Date.now()}`;
    pesan.push(await ev(`const t0 = performance.now();
      const r = await fetch('/api/cs/webhook', { method: 'POST', headers: { 'content-type': 'application/json', 'x-webhook-secret': ${JSON.stringify(s.rahasia)} },
        body: JSON.stringify({ type: 'pesan', jid: '628222000000@s.whatsapp.net', name: 'Kecil', text: ${JSON.stringify(teks)} }) });
      if (!r.ok) throw new Error('webhook ' + r.status);
      return (await window.__bangku.tunggu(() => window.__bangku.ada('cs-pesan-daftar', ${JSON.stringify(teks)}), 10000)) - t0;`));
  }

  // buka
  const buka = [];
  for (let i = 0; i < N; i++) {
    buka.push(await ev(`const b = window.__bangku;
      b.el('cs-baris-${s.kecil}').click();
      await b.tunggu(() => (b.el('cs-chat-nama')?.textContent ?? '').includes('Kecil'));
      const t0 = performance.now();
      b.el('cs-baris-${s.besar}').click();
      return (await b.tunggu(() => b.ada('cs-pesan-daftar', ${JSON.stringify(`Pesan ke-${N_PESAN - 1}`)}))) - t0;`));
  }

  // cari: alternately a word that keeps one row and one that keeps all. The list draws only the rows near its
  // visible part: it is updated once it names the matching count and shows rows of that answer.
  const cari = [];
  for (let i = 0; i < N; i++) {
    const kata = i % 2 === 0 ? `Pelanggan ${1000 + i}` : '';
    cari.push(await ev(`const b = window.__bangku, kata = ${JSON.stringify(kata)}, semua = ${N_PERCAKAPAN};
      const el = [...document.querySelectorAll('input')].find((e) => e.placeholder === 'Cari nama, nomor, atau isi pesan…' && e.getClientRects().length > 0);
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      const t0 = performance.now();
      set.call(el, kata); el.dispatchEvent(new Event('input', { bubbles: true }));
      return (await b.tunggu(() => {
        const daftar = document.querySelector('[data-testid="cs-daftar"]');
        const n = Number(/^(\\d+) percakapan$/.exec(daftar?.getAttribute('aria-label') ?? '')?.[1] ?? -1);
        const baris = [...(daftar?.querySelectorAll('[data-testid^="cs-baris-"]') ?? [])];
        if (baris.length === 0) return false;
        return kata ? n > 0 && n < semua && baris.length <= n && baris.some((x) => (x.textContent ?? '').includes(kata)) : n === semua && baris.length > 1;
      })) - t0;`));
  }
  clearInterval(s.detak);
  return { pesan: stat(pesan), buka: stat(buka), cari: stat(cari) };
}

async function chromium() {
  return denganChromium({ awalan: 'bench-cs-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const s = await siapkan(url);
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    await ctx.addInitScript((isi) => {
      if (sessionStorage.getItem('bench')) return;
      sessionStorage.setItem('bench', '1');
      for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
    }, isiSesi(s));
    const page = await ctx.newPage();
    await page.goto(`${url}/kasir/cs-inbox`);
    return ukur(s, (b) => jalankanDiHalaman(page, b));
  });
}

async function webkitgtk() {
  const sh = await bukaShell({ awalan: 'bench-cs-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const s = await siapkan(sh.url);
    await sh.ctl('window', { label: 'main', op: 'resize', width: 1280, height: 900, force: true });
    await sh.ev(`for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(s))})) localStorage.setItem(k, v); setTimeout(() => location.reload(), 0); return true`).catch(() => null);
    await tidur(1_500);
    await tungguSampai(() => sh.ev('return !!window.__kovraAkar?.router').catch(() => false), 600, 'page harness after reload');
    await sh.ev(`window.__kovraAkar.router.navigate('/(app)/cs-inbox'); return true`);
    return await ukur(s, sh.ev);
  } finally {
    await sh.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'targets (p95): pesan ≤ 500, buka ≤ 800, cari ≤ 100 ms');
