#!/usr/bin/env node
// Store assistant benchmark against the stand-in, as the pages meet it:
//   bingkai_kosong     a frame asked for with nothing changed (the engine's frame floor)
//   ketik_sapaan       a keystroke in the question box with the greeting alone -> the next frame after the box
//                      and the store hold it
//   ketik_300_pesan    the same with 300 messages in the conversation; *_dom: until the box and the store hold it
//   ketik_kolom_polos  a bare text area outside the page's components, its value changed -> the next frame (the
//                      engine's floor for a keystroke in this window)
//   tabel    an answer with a 100-row, 6-column table appended -> the frame that finds its grid in the document;
//            tabel_100x6_dom: until the grid is in the document; tabel_100x6_tata: the same plus the style and
//            layout it costs (forced by reading its height as soon as it is there); tabel_100x6_semua: until every
//            block is shown (the blocks after the first wait one frame) and styled (its height read in the frame
//            after the grid was found); tabel_belah: belahBlok alone.
//            jawaban_polos_dom: a one-line answer until its bubble is there (the panel's share of any answer).
//            Every answer's text differs, so nothing kept from an earlier answer can stand in for the work.
//   omzet    POST /api/ai/chat "omzet bulan ini" over a year of 50,000 sales -> the answer (N runs, no page)
//   render (Chromium): what a keystroke (per_ketik) and one more answer (jawaban_baru) with 300 messages re-render, as host elements React rendered
//            again inside the conversation and elsewhere (counted through React's developer-tools hook, put in
//            place by the benchmark before the page loads; the page carries nothing for it)
// Median and p95 per measure, in Chromium and in the shell (WebKitGTK). Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/asisten-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tungguSampai } from './bersama.mjs';

const N = Number(process.env.N ?? 50);
const N_JUAL = 50_000;
const N_PESAN = Number(process.env.N_PESAN ?? 300);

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

const TABEL = (n) => {
  const kepala = '| Barang | Kategori | Stok | Minimal | Harga | Terjual |\n|---|---|---|---|---|---|\n';
  const baris = Array.from({ length: 100 }, (_, i) => `| Barang **${i}** | Kat ${i % 7} | ${i + n} | ${i % 10} | Rp${(i * 1250).toLocaleString('id-ID')} | ${i * 3} |`).join('\n');
  return `Daftar barang ${n}:\n\n${kepala}${baris}`;
};

// One keystroke in the question box: the value set as the browser's input does, then the time until the box and
// the store hold it (dom) and until the next frame after that (bingkai), as the other page benchmarks count
// "shown". React renders a discrete input event before dispatchEvent returns, so the condition is checked at once.
const KETIK = (huruf) => `return await new Promise((ok) => {
  const el = document.querySelector('[data-testid="asisten-input"]');
  const mau = el.value + ${JSON.stringify(huruf)};
  const t0 = performance.now();
  const set = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set;
  set.call(el, mau);
  el.dispatchEvent(new Event('input', { bubbles: true }));
  const sudah = () => window.__kovraAkar.useAsistenStore.getState().draf === mau && el.value === mau;
  const lanjut = () => { const dom = performance.now() - t0; requestAnimationFrame(() => ok({ dom, bingkai: performance.now() - t0 })); };
  const cek = () => (sudah() ? lanjut() : requestAnimationFrame(cek));
  cek();
})`;

// Before the page loads: a stand-in for React's developer-tools hook that, while counting, finds after each commit
// the host elements React rendered again (a new props object on a fiber that was not the committed one before).
function pasangPenghitung() {
  let kini = new WeakSet();
  let aktif = false;
  let akarTerakhir = null;
  let h = { percakapan: 0, lain: 0, commit: 0 };
  const jalan = (f, fn) => {
    const tumpuk = [f];
    while (tumpuk.length) {
      const x = tumpuk.pop();
      fn(x);
      if (x.sibling) tumpuk.push(x.sibling);
      if (x.child) tumpuk.push(x.child);
    }
  };
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject: () => 1,
    checkDCE: () => {},
    onCommitFiberUnmount: () => {},
    onPostCommitFiberRoot: () => {},
    onCommitFiberRoot: (_id, root) => {
      akarTerakhir = root;
      if (!aktif) return;
      h.commit++;
      const baru = new WeakSet();
      jalan(root.current, (f) => {
        baru.add(f);
        if (typeof f.type !== 'string' || kini.has(f) || !f.alternate || f.memoizedProps === f.alternate.memoizedProps) return;
        if (f.stateNode?.closest?.('[data-testid="percakapan-asisten"]')) h.percakapan++;
        else h.lain++;
      });
      kini = baru;
    },
  };
  window.__hitungRender = {
    mulai: () => {
      aktif = true;
      h = { percakapan: 0, lain: 0, commit: 0 };
      kini = new WeakSet();
      // The committed tree as it stands, so the first counted commit compares against it.
      if (akarTerakhir) jalan(akarTerakhir.current, (f) => kini.add(f));
    },
    selesai: () => ((aktif = false), h),
  };
}

function isiSesi(sesi) {
  return { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: sesi.token, qiro_user_id: sesi.userId, qiro_user_name: 'Asisten Bench', qiro_store_id: sesi.storeId, qiro_store_name: sesi.storeName };
}

// Both engines run the same script bodies (Playwright's evaluate in Chromium, the control channel in the shell).
async function ukurHalaman(ev, hitung = false) {
  await tungguSampai(async () => (await ev(`return !!window.__kovraAkar?.useAsistenStore && !!document.querySelector('[data-testid="rail-asisten"]')`).catch(() => false)), 600, 'home with the assistant toggle');
  await ev(`document.querySelector('[data-testid="rail-asisten"]').click(); return true`);
  await tungguSampai(() => ev(`return !!document.querySelector('[data-testid="asisten-dok"]')`), 300, 'docked panel');
  // The engine's floor: a frame asked for by a script with nothing changed.
  const kosong = [];
  for (let i = 0; i < N; i++) kosong.push(await ev(`return await new Promise((ok) => { const t0 = performance.now(); requestAnimationFrame(() => ok(performance.now() - t0)); })`));
  const ketikSedikit = [];
  for (let i = 0; i < N; i++) ketikSedikit.push(await ev(KETIK(String.fromCharCode(97 + (i % 26)))));
  await ev(`window.__kovraAkar.useAsistenStore.getState().setDraf(''); return true`);
  // 300 messages, half of them Markdown answers with a list and bold text.
  await ev(`const st = window.__kovraAkar.useAsistenStore;
    const pesan = [st.getState().pesan[0]];
    for (let i = 0; i < ${N_PESAN - 1}; i++)
      pesan.push(i % 2
        ? { id: 'b' + i, role: 'assistant', timestamp: i, content: '**Jawaban ' + i + '**\\n\\n- satu\\n- dua \\u0060kode\\u0060\\n\\nLihat [laporan](/store/reports/pos).' }
        : { id: 'b' + i, role: 'user', timestamp: i, content: 'Pertanyaan nomor ' + i });
    st.setState({ pesan }); return true`);
  await tungguSampai(() => ev(`return document.querySelectorAll('[data-testid="pesan-asisten"]').length >= ${Math.floor(N_PESAN / 2)}`), 300, '300 messages drawn');
  const ketik = [];
  for (let i = 0; i < N; i++) ketik.push(await ev(KETIK(String.fromCharCode(97 + (i % 26)))));
  let render = null;
  if (hitung) {
    const n = 10;
    await ev(`window.__hitungRender.mulai(); return true`);
    for (let i = 0; i < n; i++) await ev(KETIK('z'));
    render = await ev(`const h = window.__hitungRender.selesai(); return { percakapan: h.percakapan / ${n}, lain: h.lain / ${n}, commit: h.commit / ${n} }`);
    // The counter's own check, and what one more answer re-renders with 300 messages: its own bubble, not the list.
    await ev(`window.__hitungRender.mulai(); const st = window.__kovraAkar.useAsistenStore;
      st.setState((s) => ({ pesan: [...s.pesan, { id: 'hitung', role: 'assistant', timestamp: 1, content: 'Satu jawaban lagi.' }] })); return true`);
    await tungguSampai(() => ev(`return [...document.querySelectorAll('[data-testid="pesan-asisten"]')].some((e) => e.textContent.includes('Satu jawaban lagi.'))`), 300, 'one more answer');
    render = { per_ketik: render, jawaban_baru: await ev(`return window.__hitungRender.selesai()`) };
    await ev(`window.__kovraAkar.useAsistenStore.setState((s) => ({ pesan: s.pesan.slice(0, -1) })); return true`);
  }
  const satuTabel = (i, tata) => ev(`return await new Promise((ok) => {
      const st = window.__kovraAkar.useAsistenStore;
      const ada = () => { const g = document.querySelector('[data-testid="md-tabel"]'); return !!g && g.textContent.includes('Barang 99') && g.querySelectorAll('[data-testid="md-tabel-baris"]').length === 101; };
      let dom = 0;
      const mo = new MutationObserver(() => {
        if (dom || !ada()) return;
        ${tata ? `void document.querySelector('[data-testid="md-tabel"]').offsetHeight;` : ''}
        dom = performance.now() - t0;
        mo.disconnect();
      });
      mo.observe(document.body, { subtree: true, childList: true });
      const t0 = performance.now();
      st.setState({ pesan: [st.getState().pesan[0], { id: 't${i}', role: 'assistant', timestamp: 1, content: ${JSON.stringify(TABEL(i))} }] });
      const semua = (r) => requestAnimationFrame(() => {
        const g = document.querySelector('[data-testid="md-tabel"]');
        if ([...g.querySelectorAll('.md-tabel-blok')].some((b) => b.style.display === 'none')) return semua(r);
        void g.offsetHeight;
        ok({ ...r, semua: performance.now() - t0 });
      });
      const cek = () => (ada() ? (mo.disconnect(), semua({ dom: dom || performance.now() - t0, bingkai: performance.now() - t0 })) : requestAnimationFrame(cek));
      cek();
    })`);
  const tabel = [];
  const tata = [];
  for (let i = 0; i < N; i++) {
    tabel.push(await satuTabel(i, false));
    await ev(`window.__kovraAkar.useAsistenStore.setState((s) => ({ pesan: [s.pesan[0]] })); return true`);
    tata.push(await satuTabel(N + i, true));
    await ev(`window.__kovraAkar.useAsistenStore.setState((s) => ({ pesan: [s.pesan[0]] })); return true`);
  }
  // The panel's share of any answer: a one-line answer appended the same way, until its bubble is there.
  const pendek = [];
  for (let i = 0; i < N; i++) {
    pendek.push(await ev(`return await new Promise((ok) => {
      const st = window.__kovraAkar.useAsistenStore;
      const ada = () => [...document.querySelectorAll('[data-testid="pesan-asisten"]')].some((e) => e.textContent.includes('Jawaban pendek ${i}.'));
      const mo = new MutationObserver(() => { if (ada()) { mo.disconnect(); ok(performance.now() - t0); } });
      mo.observe(document.body, { subtree: true, childList: true, characterData: true });
      const t0 = performance.now();
      st.setState({ pesan: [st.getState().pesan[0], { id: 'p${i}', role: 'assistant', timestamp: 1, content: 'Jawaban pendek ${i}.' }] });
    })`));
    await ev(`window.__kovraAkar.useAsistenStore.setState((s) => ({ pesan: [s.pesan[0]] })); return true`);
  }
  const belah = [];
  for (let i = 0; i < N; i++)
    belah.push(await ev(`const t = ${JSON.stringify(TABEL(2 * N + i))}; const t0 = performance.now(); window.__kovraAkar.belahBlok(t); return performance.now() - t0`));
  // The engine's floor for a keystroke: a bare text area outside the page's components, its value changed.
  await ev(`const el = document.createElement('textarea'); el.id = 'bangku-polos'; el.style.cssText = 'position:fixed;left:8px;bottom:8px;width:200px;height:60px;z-index:9999'; document.body.appendChild(el); el.focus(); return true`);
  const polos = [];
  for (let i = 0; i < N; i++)
    polos.push(await ev(`return await new Promise((ok) => { const el = document.getElementById('bangku-polos'); const t0 = performance.now(); el.value += 'x'; requestAnimationFrame(() => ok(performance.now() - t0)); })`));
  await ev(`document.getElementById('bangku-polos').remove(); return true`);
  return {
    bingkai_kosong: stat(kosong),
    ketik_sapaan: stat(ketikSedikit.map((k) => k.bingkai)),
    ketik_300_pesan: stat(ketik.map((k) => k.bingkai)),
    ketik_300_pesan_dom: stat(ketik.map((k) => k.dom)),
    ketik_kolom_polos: stat(polos),
    tabel_100x6: stat(tabel.map((t) => t.bingkai)),
    tabel_100x6_dom: stat(tabel.map((t) => t.dom)),
    tabel_100x6_tata: stat(tata.map((t) => t.dom)),
    tabel_100x6_semua: stat(tabel.map((t) => t.semua)),
    tabel_belah: stat(belah),
    jawaban_polos_dom: stat(pendek),
    ...(render ? { render } : {}),
  };
}

async function chromium() {
  return denganChromium({ awalan: 'bench-asisten-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const sesi = await siapkan(url);
    const omzet = await ukurOmzet(url, sesi);
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    await page.addInitScript(pasangPenghitung);
    await page.addInitScript((isi) => {
      if (sessionStorage.getItem('bench')) return;
      sessionStorage.setItem('bench', '1');
      localStorage.clear();
      for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
    }, isiSesi(sesi));
    await page.goto(`${url}/kasir/`);
    const halaman = await ukurHalaman((b) => jalankanDiHalaman(page, b), true);
    return { ...halaman, omzet_bulan_ini_50k: omzet };
  });
}

async function webkitgtk() {
  const s = await bukaShell({ awalan: 'bench-asisten-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const sesi = await siapkan(s.url);
    const omzet = await ukurOmzet(s.url, sesi);
    await s.ev(`for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(sesi))})) localStorage.setItem(k, v); location.reload(); return true`).catch(() => null);
    await s.ctl('window', { label: 'main', op: 'resize', width: 1440, height: 900, force: true });
    const halaman = await ukurHalaman(s.ev);
    return { ...halaman, omzet_bulan_ini_50k: omzet };
  } finally {
    await s.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'targets: ketik_300_pesan p95 ≤ 50, tabel_100x6 ≤ 30, omzet_bulan_ini_50k ≤ 300 ms');
