// The store assistant in the real shell (WebKitGTK) on the demo store: the rail's toggle opens the docked panel,
// "omzet hari ini" answers the store's own sales of today with its chart drawn by the stand-in, a proposal
// pressed twice records one customer, dictation is hidden (the web view has no recogniser), and the
// "Asisten Toko" screen; screenshots light and dark.
import { expect } from '@playwright/test';
import { test, type Shell } from '../lib/shell';
import { isiSesi, masukApi } from '../lib/jual';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';

const js = (shell: Shell, skrip: string) => shell.evaluate('main', skrip);
async function tunggu(shell: Shell, skrip: string, apa: string, ms = 30_000) {
  await shell.until(() => js(shell, skrip).catch(() => false), (v) => v === true, apa, ms);
}
const ada = (id: string) => `return !!document.querySelector('[data-testid="${id}"]')`;
const klik = (sel: string) => `document.querySelector(${JSON.stringify(sel)}).click(); return true`;
const isi = (id: string, nilai: string) => `const el = document.querySelector('[data-testid="${id}"]');
  const set = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set; set.call(el, ${JSON.stringify(nilai)});
  el.dispatchEvent(new Event('input', { bubbles: true })); return true`;
const jawaban = `const p = [...document.querySelectorAll('[data-testid="pesan-asisten"]')]; return p.length ? p[p.length - 1].innerText : ''`;
const jawabanBerisi = (t: string) =>
  `const p = [...document.querySelectorAll('[data-testid="pesan-asisten"]')]; return p.length > 0 && p[p.length - 1].innerText.includes(${JSON.stringify(t)})`;

async function bukaDemo(launch: (o: any) => Promise<Shell>) {
  const shell = await launch({ env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const sesi = await masukApi(server, 'demo@kovra.local', m![1]!);
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await tunggu(shell, `return location.pathname.endsWith('/onboarding')`, 'the intro of a new device');
  await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(sesi))})) localStorage.setItem(k, v);
    window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in');
  return { shell, server, sesi };
}

async function tanya(shell: Shell, teks: string, tunggTeks: string) {
  await js(shell, isi('asisten-input', teks));
  await tunggu(shell, `return document.querySelector('[data-testid="asisten-kirim"]').getAttribute('aria-disabled') !== 'true'`, 'send enabled');
  await js(shell, klik('[data-testid="asisten-kirim"]'));
  await tunggu(shell, jawabanBerisi(tunggTeks), `answer to ${teks}`);
}

test('assistant panel, chart, one customer from a proposal and Asisten Toko in WebKitGTK', async ({ launch }) => {
  test.setTimeout(420_000);
  const { shell, server, sesi } = await bukaDemo(launch);
  await ukurShell(shell, 1280);
  const hari = new Date();
  const hariIni = `${hari.getFullYear()}-${String(hari.getMonth() + 1).padStart(2, '0')}-${String(hari.getDate()).padStart(2, '0')}`;
  const semua = ((await (await fetch(`${server.url}/api/_test/sales`)).json()) as any).sales ?? [];
  const hariItu = (semua as any[]).filter((s) => {
    const d = new Date(s.createdAt);
    return s.storeId === sesi.storeId && !s.deletedAt && `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}` === hariIni;
  });
  const total = hariItu.reduce((n, s) => n + Number(s.total), 0);

  for (const tema of TEMA_POTRET) {
    await js(shell, 'window.__lama = true; return true');
    await gantiTemaShell(shell, tema);
    await tunggu(shell, `return !window.__lama && !!document.querySelector('[data-testid="rail-asisten"]')`, `home in ${tema}`);
    await js(shell, klik('[data-testid="rail-asisten"]'));
    await tunggu(shell, ada('asisten-dok'), 'docked panel');
    expect(await js(shell, `return !!document.querySelector('[aria-label="Mulai dikte suara"]')`)).toBe(false);
    await js(shell, klik('[aria-label="Sertakan grafik di jawaban"]'));
    await tanya(shell, 'omzet hari ini', 'transaksi.');
    expect(await js(shell, jawaban)).toContain(`Rp${total.toLocaleString('id-ID')} dari ${hariItu.length} transaksi`);
    await tunggu(shell, `const i = document.querySelector('[data-testid="gambar-asisten"] img'); return !!i && i.complete && i.naturalWidth === 640`, 'chart image decoded');
    await js(shell, klik('[aria-label="Berhenti menyertakan grafik"]'));
    for (const lebar of [1280, 1440]) {
      await ukurShell(shell, lebar);
      await shell.evaluate('main', 'await new Promise((r) => setTimeout(r, 600)); return true');
      await potretShell(shell, `asisten-dok-jawaban-${tema}-${lebar}`);
    }
    await ukurShell(shell, 1280);
  }

  await tanya(shell, 'daftarkan pelanggan Pelanggan Shell 081277770000', 'Belum tersimpan');
  await js(shell, `const b = document.querySelector('[data-testid="usulan-simpan"]'); b.click(); b.click(); return true`);
  await tunggu(shell, jawabanBerisi('Sudah dicatat.'), 'recorded');
  const cari = await (await fetch(`${server.url}/api/mobile/customers?search=${encodeURIComponent('Pelanggan Shell')}`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId } })).json();
  expect((cari as any).customers).toHaveLength(1);

  await js(shell, `window.__kovraAkar.router.navigate('/(app)/settings-assistant'); return true`);
  await tunggu(shell, ada('ai-jam'), 'Asisten Toko');
  for (const tema of TEMA_POTRET) {
    await js(shell, 'window.__lama = true; return true');
    await gantiTemaShell(shell, tema);
    await tunggu(shell, `return !window.__lama && !!document.querySelector('[data-testid="ai-jam"]')`, `settings in ${tema}`);
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(shell, lebar);
      await shell.evaluate('main', 'await new Promise((r) => setTimeout(r, 600)); return true');
      await potretShell(shell, `asisten-pengaturan-${tema}-${lebar}`);
    }
  }
});
