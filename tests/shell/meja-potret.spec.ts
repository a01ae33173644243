// The table-service screens in the real shell's web view (WebKitGTK): board, bill, the add-line sheet,
// split, charge and the kitchen hub at every width, light and dark, on the demo restaurant with a few bills.
import { expect } from '@playwright/test';
import { test, type Shell } from '../lib/shell';
import { startCups } from '../cups/cups';
import { isiSesi, masukApi, type Sesi } from '../lib/jual';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';

const M = '/api/mobile/pos/meja';
const js = (shell: Shell, kode: string) => shell.evaluate('main', kode);
const tunggu = (shell: Shell, kode: string, apa: string, ms = 60_000) =>
  shell.until(() => js(shell, kode).catch(() => null), (v) => Boolean(v), apa, ms);
// Screens that were left may stay mounted out of sight: only the one shown counts.
const tampak = (sel: string) => `[...document.querySelectorAll('${sel}')].find((e) => e.getClientRects().length > 0 && !e.closest('[aria-hidden="true"]'))`;
const adaTampak = (sel: string) => `return !!${tampak(sel)}`;
const klikTampak = (sel: string) => `const e = ${tampak(sel)}; if (!e) return false; e.click(); return true`;

async function api(server: { url: string }, s: Sesi, method: string, path: string, body?: unknown) {
  const r = await fetch(`${server.url}${path}`, {
    method,
    headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'x-device-id': 'uji-api', 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: r.status, body: await r.json() };
}

test('table-service screens in WebKitGTK at every width, light and dark', async ({ launch }) => {
  test.setTimeout(420_000);
  const cups = startCups(['--default', 'Dapur', 'Dapur']);
  try {
    const shell = await launch({ env: { ...cups.env, QIRO_SEED_DEMO: '1' } });
    const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
    const server = { url: new URL(w.url).origin };
    const m = await shell.until(async () => /resto@kovra\.local — kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'restaurant demo password on the console');
    const awal = await masukApi(server, 'resto@kovra.local', m![1]!);
    const toko = (await (await fetch(`${server.url}/api/store`, { headers: { authorization: `Bearer ${awal.token}` } })).json()) as any[];
    const resto = toko.find((t) => t.name === 'Demo Resto');
    const sesi: Sesi = { ...awal, storeId: resto.id, storeName: resto.name };

    // Three tables taken: one sent and waiting, one with a draft, one with a long bill; and a take-away.
    const papan = (await api(server, sesi, 'GET', `${M}/papan`)).body.papan;
    const buka = async (kode: string | null, pax: number) => {
      const mejaId = kode ? papan.meja.find((t: any) => t.kode === kode).id : null;
      const r = await api(server, sesi, 'POST', `${M}/buka`, { id: `buka-${kode}`, jenis: kode ? 'DINE_IN' : 'TAKEAWAY', mejaId, label: kode ? null : 'Pak Budi', pax });
      expect(r.status).toBeLessThan(300);
      return r.body.pesanan.id as string;
    };
    const tambah = (id: string, n: string, kode: string, qty: number, catatan?: string) =>
      api(server, sesi, 'POST', `${M}/${id}/item`, { id: `${id}-${n}`, kode, qty, ...(catatan ? { catatan } : {}) });
    const kirim = async (id: string, n: string) => {
      const drafts = (await api(server, sesi, 'GET', `${M}/${id}`)).body.bill.items.filter((i: any) => i.status === 'DRAFT').map((i: any) => i.id);
      expect((await api(server, sesi, 'POST', `${M}/${id}/kirim`, { id: `${id}-${n}`, itemIds: drafts })).status).toBe(200);
    };
    const a1 = await buka('A1', 4);
    await tambah(a1, '1', 'MKN-NASGOR', 2, 'Tidak pedas, telur dadar');
    await tambah(a1, '2', 'MNM-KOPI', 3);
    await tambah(a1, '3', 'MNM-TEH', 4);
    await kirim(a1, 'k1');
    await tambah(a1, '4', 'MKN-SATE', 1);
    await kirim(a1, 'k2');
    await tambah(a1, '5', 'MNM-TEH', 1);
    const a2 = await buka('A2', 2);
    await tambah(a2, '1', 'MNM-KOPI', 1);
    const bawa = await buka(null, 1);
    await tambah(bawa, '1', 'MKN-NASGOR', 1);
    await kirim(bawa, 'k1');

    await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
    await tunggu(shell, `return location.pathname.endsWith('/onboarding')`, 'the intro of a new device');
    const isi = { ...isiSesi(sesi), paired_printer_mac: 'Dapur', paired_printer_name: 'Dapur', paired_printer_width: '58mm' };
    await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v); return true`);

    const ke = async (rute: string, params: Record<string, string>, id: string) => {
      await js(shell, `window.__kovraAkar.router.navigate({ pathname: '${rute}', params: ${JSON.stringify(params)} }); return true`);
      await tunggu(shell, adaTampak(`[data-testid="${id}"]`), id);
    };
    const jeda = (ms: number) => new Promise((r) => setTimeout(r, ms));
    for (const tema of TEMA_POTRET) {
      // The old page is marked before it goes, so the wait never answers from the page being left.
      await js(shell, `window.__lama = true; localStorage.setItem('qiro_theme_mode', '${tema}'); location.reload(); return true`).catch(() => null);
      await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in');
      for (const lebar of LEBAR_POTRET) {
        const nama = (layar: string) => `meja-${layar}-${lebar}-${tema}`;
        await ukurShell(shell, lebar);
        await ke('/(app)/meja', {}, 'meja-A1');
        await tunggu(shell, adaTampak('[data-testid="pesanan-' + (await api(server, sesi, 'GET', `${M}/${bawa}`)).body.bill.pesanan.kode + '"]'), 'take-away');
        await jeda(1_000);
        await potretShell(shell, nama('papan'));

        await ke('/(app)/meja-bill', { id: a1 }, 'ronde-2');
        await jeda(1_000);
        await potretShell(shell, nama('bill'));

        await ke('/(app)/meja-pilih-item', { id: a2 }, 'produk-MNM-KOPI');
        await tunggu(shell, klikTampak('[data-testid="produk-MNM-KOPI"]'), 'the coffee');
        await tunggu(shell, klikTampak('[data-testid="opsi-gula-kurang"]'), 'less sugar');
        await tunggu(shell, klikTampak('[data-testid="opsi-tambah-shot"]'), 'an extra shot');
        await jeda(800);
        await potretShell(shell, nama('opsi'));
        await tunggu(shell, klikTampak('[data-testid="opsi-tambah"]'), 'options chosen');
        await tunggu(shell, adaTampak('[data-testid="sheet-baris"]'), 'the line sheet');
        await jeda(800);
        await potretShell(shell, nama('tambah-baris'));
        await tunggu(shell, klikTampak('[role="button"][aria-label="Tutup Kopi Susu"]'), 'close the line sheet');
        await tunggu(shell, `return !document.querySelector('[aria-modal]')`, 'line sheet closed');

        await ke('/(app)/meja-split', { id: a1 }, 'layar-pisah');
        await jeda(1_000);
        await potretShell(shell, nama('pisah'));

        await ke('/(app)/meja-tagih', { id: bawa }, 'tagih-terbitkan');
        await jeda(1_000);
        await potretShell(shell, nama('tagih'));

        await ke('/(app)/meja-hub', {}, 'stasiun-Dapur');
        await jeda(1_000);
        await potretShell(shell, nama('hub'));
      }
    }
  } finally {
    cups.stop();
  }
});
