// What the page benchmarks share: the program folder, the local server for Chromium runs, and the shell
// started with a private home and driven over its test control channel (one JSON request a line, answered by id).
import { spawn } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, rmSync, symlinkSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const BUILD = process.env.BUILD_DIR ?? join(root, 'build');
export const APP = join(BUILD, 'app');

export const tidur = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls `cek` until it answers truthy; throws `pesan` after `batas` tries. */
export async function tungguSampai(cek, batas, pesan, jeda = 100) {
  for (let i = 0; ; i++) {
    if (await cek()) return;
    if (i >= batas) throw new Error(pesan);
    await tidur(jeda);
  }
}

export function portBebas() {
  return new Promise((ok, gagal) => {
    const s = createServer();
    s.once('error', gagal);
    s.listen(0, '127.0.0.1', () => {
      const p = s.address().port;
      s.close(() => ok(p));
    });
  });
}

/** The local server alone, on a port of its own choosing; `url` resolves once it says it is ready. */
export function startQiro(home, extra = {}) {
  const q = spawn(join(APP, 'qiro'), [], { cwd: APP, env: { ...process.env, APPDATA: home, LOCALAPPDATA: home, QIRO_PORT: '0', ...extra } });
  return { q, url: new Promise((ok) => q.stdout.on('data', (b) => { const m = /Siap\. (http\S+)/.exec(String(b)); if (m) ok(m[1]); })) };
}

export async function bukaChromium(args = []) {
  const { chromium } = await import(join(root, 'tests/node_modules/playwright-core/index.mjs'));
  return chromium.launch({ executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium', args: ['--no-sandbox', ...args] });
}

/** Starts the local server in a throw-away data folder and Chromium, runs `fn({ url, browser, home })`, then ends both. */
export async function denganChromium({ awalan = 'bench-qiro-', env = {}, args = [] }, fn) {
  const home = mkdtempSync(join(tmpdir(), awalan));
  const { q, url } = startQiro(home, env);
  try {
    const browser = await bukaChromium(args);
    try {
      return await fn({ url: await url, browser, home });
    } finally {
      await browser.close();
    }
  } finally {
    q.kill('SIGTERM');
    rmSync(home, { recursive: true, force: true });
  }
}

/** Seeds users and stores through the server's test control and answers its reply ({ users, stores }). */
export async function seedToko(url, fixture) {
  const r = await fetch(`${url}/api/_test/seed`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(fixture) });
  if (!r.ok) throw new Error(`seed ${r.status} ${await r.text()}`);
  return r.json();
}

/** What signing in leaves in the page's localStorage for that user and store (with the test flag). */
export const sesiLokal = ({ token, userId, nama, storeId, storeName }) => ({
  kovra_uji: '1',
  qiro_onboarding_done: '1',
  qiro_session_token: token,
  qiro_user_id: userId,
  qiro_user_name: nama,
  qiro_store_id: storeId,
  qiro_store_name: storeName,
});

/** Chromium: the session written into localStorage once per tab, before the page's own scripts run. */
export function sesiSekali(page, isi) {
  return page.addInitScript((x) => {
    if (sessionStorage.getItem('bench_sesi')) return;
    sessionStorage.setItem('bench_sesi', '1');
    for (const [k, v] of Object.entries(x)) localStorage.setItem(k, v);
  }, isi);
}

/**
 * The shell: the session written, the page reloaded, and back once the reloaded page satisfies `siap` (an
 * expression that may await; by default, signed in) within `batas` checks.
 */
export async function muatUlangShell(sh, isi, siap = 'Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', batas = 600) {
  await sh.ev(`for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v); window.__lama = true; location.reload(); return true`).catch(() => null);
  await tungguSampai(async () => (await sh.ev(`return !window.__lama && (${siap})`).catch(() => false)) === true, batas, 'the page did not load again');
}

/** In the page: an expression true once the device's catalogue holds at least `n` products. */
export const katalogAda = (n) => `((await window.__kovraAkar?.db.getProductCount().catch(() => 0)) ?? 0) >= ${n}`;

/** Runs a script body (it may await and return) in a Playwright page. */
export const jalankanDiHalaman = (page, body) => page.evaluate((b) => new Function(`return (async () => {${b}})()`)(), body);

// The caller's own settings must not leak into the shell: its data folders, its display session's runtime
// folder and its printing system are all private to the run.
const bocor = (k) => /^(QIRO_|KOVRA_|XDG_|CUPS_)/.test(k) || ['APPDATA', 'LOCALAPPDATA', 'PROGRAMDATA', 'HOME', 'LPDEST', 'PRINTER'].includes(k);

/**
 * Starts the shell from a copy of the program folder (the shell finds the server beside itself) and waits until
 * its main page has loaded. `siapkan(dir)` runs before the start and answers extra environment; `bereskan(dir)`
 * runs after the shell has ended. Answers { dir, proc, port, url, ctl, ev, tutup }.
 */
export async function bukaShell({ awalan = 'bench-shell-', env: tambahan = {}, siapkan, bereskan } = {}) {
  const dir = mkdtempSync(join(tmpdir(), awalan));
  const app = join(dir, 'app');
  for (const d of [app, join(dir, 'home'), join(dir, 'rt')]) mkdirSync(d, { recursive: true, mode: 0o700 });
  copyFileSync(join(APP, 'qiro-desktop'), join(app, 'qiro-desktop'));
  chmodSync(join(app, 'qiro-desktop'), 0o755);
  symlinkSync(join(APP, 'qiro'), join(app, 'qiro'));
  symlinkSync(join(APP, 'build'), join(app, 'build'));
  const port = await portBebas();
  const sock = join(dir, 'control.sock');
  const env = {};
  for (const [k, v] of Object.entries(process.env)) if (!bocor(k)) env[k] = v;
  Object.assign(env, { HOME: join(dir, 'home'), XDG_RUNTIME_DIR: join(dir, 'rt'), KOVRA_TEST_CONTROL: sock, QIRO_PORT: String(port), NO_AT_BRIDGE: '1', GTK_A11Y: 'none' });
  Object.assign(env, tambahan, siapkan ? siapkan(dir) : {});
  const proc = spawn(join(app, 'qiro-desktop'), [], { env, cwd: dir, stdio: 'ignore' });
  let soket = null;
  const tutup = async () => {
    soket?.destroy();
    if (proc.exitCode === null && proc.signalCode === null) {
      proc.kill('SIGTERM');
      await new Promise((r) => proc.once('exit', r));
    }
    try {
      bereskan?.(dir);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  };
  try {
    for (let i = 0; i < 300 && !soket; i++) {
      soket = await new Promise((ok) => { const s = connect(sock, () => ok(s)); s.once('error', () => ok(null)); });
      if (!soket) await tidur(100);
    }
    if (!soket) throw new Error('shell control channel did not open');
    let buf = '';
    let id = 0;
    const menunggu = new Map();
    soket.on('data', (b) => {
      buf += b;
      let nl;
      while ((nl = buf.indexOf('\n')) >= 0) {
        const m = JSON.parse(buf.slice(0, nl));
        buf = buf.slice(nl + 1);
        const w = menunggu.get(m.id);
        menunggu.delete(m.id);
        if (w) (m.ok ? w.ok(m.result) : w.gagal(new Error(`${JSON.stringify(m.error)} from ${w.apa}`)));
      }
    });
    const ctl = (cmd, a = {}) => new Promise((ok, gagal) => {
      const n = ++id;
      menunggu.set(n, { ok, gagal, apa: `${cmd} ${String(a.script ?? '').slice(0, 160)}` });
      soket.write(JSON.stringify({ id: n, cmd, ...a }) + '\n');
    });
    const ev = (script) => ctl('eval', { window: 'main', script });
    await tungguSampai(async () => (await ctl('journal', { since: 0 })).some((e) => e.kind === 'page-loaded' && e.label === 'main'), 600, 'main page did not load');
    return { dir, proc, port, url: `http://127.0.0.1:${port}`, ctl, ev, tutup };
  } catch (e) {
    await tutup();
    throw e;
  }
}

/** Runs the engines named by the first argument ("chromium", "webkitgtk" or "all") and prints their figures. */
export async function jalankan(mesin, sasaran) {
  const pilihan = process.argv[2] ?? 'all';
  const hasil = {};
  for (const [nama, fn] of Object.entries(mesin)) if (pilihan === nama || pilihan === 'all') hasil[nama] = await fn();
  console.log(JSON.stringify(hasil, null, 2));
  console.log(sasaran);
}
