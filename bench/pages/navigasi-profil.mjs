#!/usr/bin/env node
// Where a navigation's time goes in the frame: Chromium's CPU profile of one route change (from the home screen
// to ROUTE, by default the shifts screen), taken N times from a freshly loaded page, summed per function. Prints
// the functions with the most time of their own and the most time including what they call. Read it from pages
// exported without minifying, so the names are the source's:
//   (cd kasir && npx expo export --platform web --no-minify --output-dir /tmp/prof-dist)
//   QIRO_PAGES_DIR=/tmp/prof-dist BUILD_DIR=/work/main/build node bench/pages/navigasi-profil.mjs [ROUTE] [SELECTOR]
// SELECTOR (a CSS selector, default [data-testid="kartu-jadwal"] or the screen's first header) ends the measure.
// With GULIR=<text of a row> the screen is opened first and the measure is its list scrolled to the end until
// the text SELECTOR shows (a next page); N_NOTA seeds that many purchase notes.
import { denganChromium } from './bersama.mjs';

const RUTE = process.argv[2] ?? '/(app)/shifts';
const PEMILIH = process.argv[3] ?? '[data-testid="shifts-screen"], [data-testid="kartu-jadwal"]';
const N = Number(process.env.N_ULANG ?? 5);
const PERLAMBAT = Number(process.env.PERLAMBAT ?? 1);

async function kirim(url, path, body) {
  const r = await fetch(url + path, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  if (!r.ok) throw new Error(`${path} ${r.status} ${await r.text()}`);
  return r.json();
}

await denganChromium({ awalan: 'bench-navigasi-', env: { QIRO_TEST_CONTROL: '1', ...(process.env.QIRO_PAGES_DIR ? { QIRO_PAGES_DIR: process.env.QIRO_PAGES_DIR } : {}) } }, async ({ url, browser }) => {
  const n = Date.now().toString(36);
  const s = await kirim(url, '/api/_test/seed', {
    users: [{ email: `o-${n}@bench.id`, password: 'pemilik-123', name: 'Pemilik' }],
    stores: [{ name: 'Toko Bench', slug: `bench-nav-${n}`, owner: `o-${n}@bench.id`, ...(process.env.N_NOTA ? { suppliers: [{ kode: 'SUP001', nama: 'CV Sumber Pangan' }], products: [{ kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 5 }], generatePurchases: Number(process.env.N_NOTA) } : {}) }],
  });
  const sesi = { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: s.users[0].token, qiro_user_id: s.users[0].id, qiro_user_name: 'Pemilik', qiro_store_id: s.stores[0].id, qiro_store_name: 'Toko Bench' };
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await ctx.addInitScript((isi) => { for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v); }, sesi);
  // A stand-in for the React developer tools' hook: a function component rendered in a commit when its props or
  // its hooks' state are objects no earlier commit held (a bail-out keeps both, a skipped subtree keeps its fibers),
  // counted by name while counting is on.
  await ctx.addInitScript(() => {
    const hitung = (window.__hitungRender = { aktif: false, komponen: {}, commit: 0 });
    const dilihat = new WeakSet();
    const baru = (x) => x !== null && typeof x === 'object' && !dilihat.has(x);
    const namaDari = (t) => (typeof t === 'function' ? t.displayName || t.name : t && typeof t === 'object' ? t.displayName || namaDari(t.render) || namaDari(t.type) : null);
    window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
      supportsFiber: true, renderers: new Map(), inject: () => 1, checkDCE() {}, onCommitFiberUnmount() {}, onPostCommitFiberRoot() {},
      onCommitFiberRoot(_id, root) {
        if (hitung.aktif) hitung.commit++;
        // Each fiber with the screen it belongs to (the nearest LayarPeta's name, else the frame).
        const tumpuk = [[root.current.child, 'frame']];
        while (tumpuk.length) {
          const [f, layar] = tumpuk.pop();
          if (!f) continue;
          const n = typeof f.type === 'string' ? null : namaDari(f.type);
          const di = n === 'LayarPeta' ? `layar ${f.memoizedProps?.nama}` : layar;
          if (hitung.aktif && n && (baru(f.memoizedProps) || baru(f.memoizedState))) {
            const k = `${di}: ${n}`;
            hitung.komponen[k] = (hitung.komponen[k] ?? 0) + 1;
            hitung.komponen[`${di}: (all)`] = (hitung.komponen[`${di}: (all)`] ?? 0) + 1;
            // Why a named component rendered: the props that changed, the hooks whose state changed, by index.
            if (n === hitung.mengapa && f.alternate) {
              const a = f.alternate;
              const props = Object.keys(f.memoizedProps ?? {}).filter((k) => f.memoizedProps[k] !== a.memoizedProps?.[k]);
              const hooks = [];
              for (let h = f.memoizedState, g = a.memoizedState, i = 0; h; h = h.next, g = g?.next, i++) if (h.memoizedState !== g?.memoizedState) hooks.push(i);
              (hitung.sebab ??= []).push(`commit ${hitung.commit}: props ${props.join(',') || '-'}; hooks ${hooks.join(',') || '-'}`);
            }
          }
          for (const x of [f.memoizedProps, f.memoizedState]) if (x !== null && typeof x === 'object') dilihat.add(x);
          tumpuk.push([f.sibling, layar], [f.child, di]);
        }
      },
    };
  });
  const page = await ctx.newPage();
  const cdp = await ctx.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  if (PERLAMBAT > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: PERLAMBAT });
  const diri = new Map();
  const total = new Map();
  const lama = [];
  const komit = [];
  const renders = new Map();
  for (let i = 0; i < N; i++) {
    await page.goto(`${url}/kasir/`);
    await page.waitForFunction(() => window.__kovraAkar?.useAuthStore.getState().isAuthenticated, null, { timeout: 60_000 });
    await page.waitForTimeout(3_500); // past the first catalogue pull's start
    // GULIR: the screen is opened first and the measure is its list scrolled to the end until SELECTOR's text
    // shows (a next page), instead of the navigation.
    if (process.env.GULIR) {
      await page.evaluate((r) => window.__kovraAkar.router.navigate(r), RUTE);
      await page.waitForFunction((t) => document.body.innerText.includes(t), process.env.GULIR, { timeout: 30_000 });
      await page.waitForTimeout(500);
    }
    await cdp.send('Profiler.start');
    const ms = process.env.GULIR ? await page.evaluate(
      ([teks, mengapa, sasaran]) =>
        new Promise((ok) => {
          let el = [...document.querySelectorAll('[role="button"]')].find((e) => e.innerText.includes(teks));
          while (el && !(el.scrollHeight > el.clientHeight + 1 && /(auto|scroll)/.test(getComputedStyle(el).overflowY))) el = el.parentElement;
          const t0 = performance.now();
          const obs = new MutationObserver(() => {
            if (document.body.innerText.includes(sasaran)) {
              obs.disconnect();
              requestAnimationFrame(() => ok(performance.now() - t0));
            }
          });
          obs.observe(document.body, { childList: true, subtree: true, characterData: true });
          Object.assign(window.__hitungRender, { aktif: true, komponen: {}, commit: 0, sebab: [], mengapa });
          el.scrollTop = el.scrollHeight;
          el.dispatchEvent(new Event('scroll'));
        }),
      [process.env.GULIR, process.env.MENGAPA ?? null, PEMILIH],
    ) : await page.evaluate(
      ([rute, pemilih, mengapa]) =>
        new Promise((ok) => {
          const t0 = performance.now();
          const obs = new MutationObserver(() => {
            if (document.querySelector(pemilih)) {
              obs.disconnect();
              requestAnimationFrame(() => ok(performance.now() - t0));
            }
          });
          obs.observe(document.body, { childList: true, subtree: true });
          Object.assign(window.__hitungRender, { aktif: true, komponen: {}, commit: 0, sebab: [], mengapa: mengapa });
          window.__kovraAkar.router.navigate(rute);
        }),
      [RUTE, PEMILIH, process.env.MENGAPA ?? null],
    );
    const { profile } = await cdp.send('Profiler.stop');
    const h = await page.evaluate(() => { const h = window.__hitungRender; h.aktif = false; return { komponen: h.komponen, commit: h.commit, sebab: h.sebab }; });
    if (h.sebab?.length) console.log(`why ${process.env.MENGAPA} rendered:\n  ${h.sebab.join('\n  ')}`);
    komit.push(h.commit);
    for (const [k, v] of Object.entries(h.komponen)) renders.set(k, (renders.get(k) ?? 0) + v);
    lama.push(+ms.toFixed(1));
    const dt = new Map();
    for (let k = 0; k < profile.samples.length; k++) dt.set(profile.samples[k], (dt.get(profile.samples[k]) ?? 0) + (profile.timeDeltas[k + 1] ?? 0) / 1000);
    const simpul = new Map(profile.nodes.map((x) => [x.id, x]));
    const induk = new Map();
    for (const x of profile.nodes) for (const c of x.children ?? []) induk.set(c, x.id);
    const nama = (x) => `${x.callFrame.functionName || '(anon)'} ${x.callFrame.url.split('/').pop().replace(/-[0-9a-f]{32}/, '')}:${x.callFrame.lineNumber + 1}`;
    for (const [id, ms] of dt) {
      const x = simpul.get(id);
      diri.set(nama(x), (diri.get(nama(x)) ?? 0) + ms);
      // Inclusive time: once per function on the stack.
      const dilihat = new Set();
      for (let p = id; p !== undefined; p = induk.get(p)) {
        const k = nama(simpul.get(p));
        if (dilihat.has(k)) continue;
        dilihat.add(k);
        total.set(k, (total.get(k) ?? 0) + ms);
      }
    }
  }
  const atas = (m, k) => [...m].sort((a, b) => b[1] - a[1]).slice(0, k).map(([f, ms]) => `${(ms / N).toFixed(1).padStart(7)} ms  ${f}`);
  console.log(`navigation to ${RUTE}, ${N} runs, CPU ×${PERLAMBAT}: ${lama.join(', ')} ms; commits ${komit.join(', ')}`);
  console.log('\ncomponents rendered per run:\n' + [...renders].sort((a, b) => b[1] - a[1]).slice(0, 80).map(([k, v]) => `${(v / N).toFixed(1).padStart(7)}  ${k}`).join('\n'));
  console.log('\nself time per run:\n' + atas(diri, 30).join('\n'));
  console.log('\ninclusive time per run:\n' + atas(total, 40).join('\n'));
  // Components and hooks by name: what re-rendered, with what it drew below it.
  const komponen = new Map([...total].filter(([f]) => /^(use[A-Z]|[A-Z])/.test(f)));
  console.log('\ncomponents and hooks, inclusive per run:\n' + atas(komponen, 60).join('\n'));
  await ctx.close();
});
