// The store display and the store settings screens in the real shell (WebKitGTK): a display paired with a
// one-time code shows its slides (images from WebKit's Cache Storage), every slide kind at 1280×720, 1920×1080 and
// 1080×1920, and a revocation sends it back to sign-in; the payment, device, drawer, selling-mode and loyalty
// screens at every width, light and dark; the owner's main road through them: a payment method added and deleted
// with its retype, the drawer switch taking its menu entry away and back, goods switched off once services are
// sold, and field sales held by a salesman's consigned stock with the server's reason.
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
const klik = (id: string) => `document.querySelector('[data-testid="${id}"]').click(); return true`;
const isi = (id: string, nilai: string) => `const el = document.querySelector('[data-testid="${id}"]');
  const set = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set; set.call(el, ${JSON.stringify(nilai)});
  el.dispatchEvent(new Event('input', { bubbles: true })); return true`;

async function bukaDemo(launch: (o: any) => Promise<Shell>) {
  const shell = await launch({ env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const sesi = await masukApi(server, 'demo@kovra.local', m![1]!);
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await tunggu(shell, `return location.pathname.endsWith('/onboarding')`, 'the intro of a new device');
  return { shell, server, sesi };
}

async function kontrol(server: { url: string }, path: string, body: unknown) {
  const r = await fetch(`${server.url}/api/_test/${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  expect(r.status, path).toBe(200);
  return r.json();
}

test('a paired display shows every slide kind from its cache and leaves for sign-in when revoked, in WebKitGTK', async ({ launch }) => {
  test.setTimeout(300_000);
  const { shell, server, sesi } = await bukaDemo(launch);
  const storeId = sesi.storeId;
  const img = await kontrol(server, 'signage/image', { storeId, lebar: 1600, tinggi: 900, warna: '#1d4ed8', warna2: '#0f172a' });
  const foto = await kontrol(server, 'signage/image', { storeId, lebar: 960, tinggi: 960, warna: '#f59e0b', warna2: '#7c2d12' });
  const produk = (await (await fetch(`${server.url}/api/mobile/products`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': storeId } })).json()).products;
  const kode = produk.slice(0, 6).map((p: any) => p.kode);
  const slides = [
    { id: 'gambar', jenis: 'GAMBAR', gambar: img.path, judul: 'Promo Akhir Tahun' },
    { id: 'teks', jenis: 'TEKS', judul: 'Selamat datang', isi: 'Buka setiap hari 08.00–21.00' },
    { id: 'poster', jenis: 'POSTER', gambar: foto.path, label: 'Hemat', judul: kode.length ? 'Harga spesial' : 'Poster', subjudul: 'Minggu ini saja', latar: 'MERAH', latarTemplate: 'kota', produk: kode.slice(0, 1) },
    { id: 'produk', jenis: 'PRODUK', catatan: 'Stok terbatas', produk: kode.slice(1, 2) },
    { id: 'harga', jenis: 'HARGA', judul: 'Daftar harga', kolom: 2, produk: kode },
  ];
  await kontrol(server, 'store-settings', { storeId, set: { layarToko: { intervalPollMs: 5000, transisi: 'NONE' } } });
  await kontrol(server, 'signage/slides', { storeId, slides: [slides[0]] });
  const { kode: pasang } = await kontrol(server, 'signage/code', { storeId });

  await js(shell, `localStorage.setItem('qiro_onboarding_done', '1'); localStorage.setItem('kovra_uji', '1'); window.__lama = true; location.replace('/kasir/layar-pair'); return true`).catch(() => null);
  await tunggu(shell, `return !window.__lama && !!document.querySelector('[data-testid="pasang-layar-kode"]')`, 'pairing screen');
  await js(shell, isi('pasang-layar-kode', pasang));
  await js(shell, klik('pasang-layar-kirim'));
  await tunggu(shell, ada('gambar-slide'), 'the first slide with its image', 60_000);
  // The image is drawn from the display's own cache (an object URL), never from the server.
  await tunggu(shell, `return document.querySelector('[data-testid="gambar-slide"]').outerHTML.includes('blob:')`, 'the image from an object URL');
  expect(await js(shell, `return document.querySelector('[data-testid="gambar-slide"]').outerHTML.includes('/resources/image')`)).toBe(false);
  expect(await js(shell, `return (await caches.open('kovra-layar')).keys().then((k) => k.length)`)).toBeGreaterThan(0);
  // While lit the display holds the screen awake and the window full screen.
  await shell.waitFor((e) => e.kind === 'fullscreen' && e.label === 'main' && e.on === true, 'main window full screen');
  await shell.waitFor((e) => e.kind === 'display' && e.keepAwake === true, 'display kept awake');
  // The screenshots need a window of a given size: full screen is left for them.
  await js(shell, `await window.shellBridge.invoke('display_mode', { keepAwake: true, fullscreen: false }); return true`);
  await shell.waitFor((e) => e.kind === 'fullscreen' && e.on === false, 'full screen left for the screenshots');

  for (const s of slides) {
    await kontrol(server, 'signage/slides', { storeId, slides: [s] });
    await tunggu(shell, ada(`slide-${s.id}`), `slide ${s.id}`, 30_000);
    for (const [w, h] of [[1280, 720], [1920, 1080], [1080, 1920]] as const) {
      await ukurShell(shell, w, h);
      await shell.evaluate('main', 'await new Promise((r) => setTimeout(r, 400)); return true');
      await potretShell(shell, `layar-${s.id}-${w}x${h}`);
    }
  }

  await kontrol(server, 'signage/revoke', { storeId });
  await tunggu(shell, `return location.pathname.endsWith('/login')`, 'sign-in after the revocation', 30_000);
  // Leaving the display releases the screen.
  await shell.waitFor((e) => e.kind === 'display' && e.keepAwake === false, 'display released');
});

test('payment, devices, drawer, selling modes and loyalty screens at every width, light and dark, in WebKitGTK', async ({ launch }) => {
  test.setTimeout(600_000);
  const { shell, sesi } = await bukaDemo(launch);
  await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(sesi))})) localStorage.setItem(k, v);
    window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in');
  const layar = [
    ['/(app)/settings-payment', 'layar-pengaturan-pembayaran', 'pengaturan-pembayaran'],
    ['/(app)/settings-devices', 'layar-pengaturan-perangkat', 'pengaturan-perangkat'],
    ['/(app)/settings-laci', 'layar-pengaturan-laci', 'pengaturan-laci'],
    ['/(app)/settings-layanan', 'layar-pengaturan-layanan', 'pengaturan-layanan'],
    ['/(app)/settings-layanan-meja', 'layar-pengaturan-layanan-meja', 'pengaturan-layanan-meja'],
    ['/(app)/settings-layanan-jasa', 'layar-pengaturan-layanan-jasa', 'pengaturan-layanan-jasa'],
    ['/(app)/settings-layanan-sales', 'layar-pengaturan-layanan-sales', 'pengaturan-layanan-sales'],
    ['/(app)/settings-loyalitas', 'layar-pengaturan-loyalitas', 'pengaturan-loyalitas'],
  ] as const;
  for (const tema of TEMA_POTRET) {
    await js(shell, 'window.__lama = true; return true');
    await gantiTemaShell(shell, tema);
    await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', `signed in, ${tema}`);
    for (const [rute, siap, nama] of layar) {
      await js(shell, `window.__kovraAkar.router.navigate(${JSON.stringify(rute)}); return true`);
      await tunggu(shell, `return !!document.querySelector('[data-testid="${siap}"]') && !document.querySelector('[aria-busy="true"]')`, rute);
      for (const lebar of LEBAR_POTRET) {
        await ukurShell(shell, lebar);
        await shell.evaluate('main', 'await new Promise((r) => setTimeout(r, 500)); return true');
        await potretShell(shell, `${nama}-${tema}-${lebar}`);
      }
    }
  }
  expect(await js(shell, `return document.body.innerText.includes('Program Loyalitas')`)).toBe(true);
});

// Finds a visible element by its accessible name (and role); a switch is answered as its checkbox.
const CARI = `const cari = (nama, peran) => {
  const el = [...document.querySelectorAll('[aria-label]')].find((e) => e.getAttribute('aria-label') === nama && (!peran || e.getAttribute('role') === peran) && e.getClientRects().length > 0);
  return el && peran === 'switch' && el.tagName !== 'INPUT' ? el.querySelector('input') ?? el : el;
};
const tombolTeks = (akar, t) => [...akar.querySelectorAll('[role="button"]')].find((e) => e.innerText.trim() === t && e.getClientRects().length > 0);
const isiNilai = (el, v) => { Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, v); el.dispatchEvent(new Event('input', { bubbles: true })); };`;
const diHalaman = (shell: Shell, badan: string) => js(shell, `${CARI}\n${badan}`);
const sakelar = (nama: string) => `const s = cari(${JSON.stringify(nama)}, 'switch'); return s ? { on: s.checked ?? s.getAttribute('aria-checked') === 'true', mati: s.disabled || s.getAttribute('aria-disabled') === 'true' } : null`;

test('the owner adds and deletes a payment method, switches the cash drawer and its menu entry, a selling mode, and field sales held by consigned stock, in WebKitGTK', async ({ launch }) => {
  test.setTimeout(300_000);
  const { shell, server, sesi } = await bukaDemo(launch);
  const storeId = sesi.storeId;
  const api = async (method: string, path: string, body?: unknown) => {
    const r = await fetch(`${server.url}${path}`, {
      method,
      headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': storeId, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    expect(r.status, path).toBe(200);
    return r.json();
  };
  await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(sesi))})) localStorage.setItem(k, v);
    window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in');
  await ukurShell(shell, 1280);
  const ke = async (rute: string, siap: string) => {
    await js(shell, `window.__kovraAkar.router.navigate(${JSON.stringify(rute)}); return true`);
    await tunggu(shell, `return !!document.querySelector('[data-testid="${siap}"]') && !document.querySelector('[aria-busy="true"]')`, rute);
  };
  const teks = (t: string) => `return document.body.innerText.includes(${JSON.stringify(t)})`;
  const tungguSakelar = (nama: string, mau: { on: boolean; mati: boolean }) =>
    shell.until(() => diHalaman(shell, sakelar(nama)), (v: any) => v?.on === mau.on && v?.mati === mau.mati, `"${nama}" ${JSON.stringify(mau)}`);
  // Presses a control by its accessible name once it is on screen.
  const tekan = async (nama: string, peran?: string) => {
    const q = `cari(${JSON.stringify(nama)}${peran ? `, ${JSON.stringify(peran)}` : ''})`;
    await shell.until(() => diHalaman(shell, `return !!${q}`), (v) => v === true, `"${nama}" on screen`);
    await diHalaman(shell, `${q}.click(); return true`);
  };

  // Payment: a method added through the form reaches the server; its delete asks for the retyped name.
  await ke('/(app)/settings-payment', 'layar-pengaturan-pembayaran');
  await tekan('Tambah metode pembayaran');
  await shell.until(() => diHalaman(shell, `return !!cari('Nama')`), (v) => v === true, 'the method form');
  await diHalaman(shell, `isiNilai(cari('Nama'), 'OVO Bisnis'); return true`);
  await diHalaman(shell, `tombolTeks(document, 'Simpan').click(); return true`);
  await tunggu(shell, `return [...document.querySelectorAll('[data-testid^="metode-"]')].some((e) => e.innerText.includes('OVO Bisnis'))`, 'the new method listed');
  expect((await api('GET', '/api/mobile/settings/payment')).methods.map((m: any) => m.nama)).toContain('OVO Bisnis');
  await tekan('Hapus metode OVO Bisnis');
  await tunggu(shell, teks('Ketik ulang nama metode.'), 'the retype question');
  const dialog = `const d = [...document.querySelectorAll('[role="dialog"]')].find((e) => e.innerText.includes('Ketik ulang nama metode.'));`;
  expect(await diHalaman(shell, `${dialog} const b = tombolTeks(d, 'Hapus'); return b.getAttribute('aria-disabled') === 'true' || b.disabled === true`)).toBe(true);
  await diHalaman(shell, `${dialog} isiNilai(d.querySelector('input'), 'OVO Bisnis'); return true`);
  await shell.until(() => diHalaman(shell, `${dialog} return tombolTeks(d, 'Hapus').getAttribute('aria-disabled') !== 'true'`), (v) => v === true, 'Hapus enabled by the retype');
  await diHalaman(shell, `${dialog} tombolTeks(d, 'Hapus').click(); return true`);
  await tunggu(shell, `return ![...document.querySelectorAll('[data-testid^="metode-"]')].some((e) => e.innerText.includes('OVO Bisnis'))`, 'the method gone');
  expect((await api('GET', '/api/mobile/settings/payment')).methods.map((m: any) => m.nama)).not.toContain('OVO Bisnis');

  // Cash drawer: off hides the drawer entry of the selling module at once, on brings it back.
  const menuKas = async (ada: boolean) => {
    await ke('/(app)/module?m=pos', 'layar-modul');
    await tunggu(shell, `return !!document.querySelector('[data-testid^="baris-"]')`, 'the module rows');
    await tunggu(shell, `return !!document.querySelector('[data-testid="baris-kas"]') === ${ada}`, `the drawer entry ${ada ? 'shown' : 'hidden'}`);
  };
  await menuKas(true);
  await ke('/(app)/settings-laci', 'layar-pengaturan-laci');
  await tungguSakelar('Laci Kasir aktif', { on: true, mati: false });
  await tekan('Laci Kasir aktif', 'switch');
  // With sessions open on the demo store the owner is asked first.
  await shell.until(() => diHalaman(shell, `const b = tombolTeks(document, 'Ya, matikan'); if (b) b.click(); return document.body.innerText.includes('Menu Laci Kasir disembunyikan.')`), (v) => v === true, 'the drawer switched off');
  expect((await api('GET', '/api/mobile/settings/devices')).cashDrawerEnabled).toBe(false);
  await menuKas(false);
  await ke('/(app)/settings-laci', 'layar-pengaturan-laci');
  await tekan('Laci Kasir aktif', 'switch');
  await tunggu(shell, teks('Menu Laci Kasir tampil'), 'the drawer switched on');
  await menuKas(true);

  // Selling modes: goods may go once services are sold, and come back.
  await ke('/(app)/settings-layanan-jasa', 'layar-pengaturan-layanan-jasa');
  await shell.until(() => diHalaman(shell, sakelar('Jual jasa')), (v: any) => v !== null, '"Jual jasa" on screen');
  if (!((await diHalaman(shell, sakelar('Jual jasa'))) as any).on) await tekan('Jual jasa', 'switch');
  await tunggu(shell, teks('Menu Layanan Jasa dan Preset Layanan aktif.'), 'services on');
  await ke('/(app)/settings-layanan', 'layar-pengaturan-layanan');
  await tungguSakelar('Jual barang', { on: true, mati: false });
  await tekan('Jual barang', 'switch');
  await shell.until(() => diHalaman(shell, sakelar('Jual barang')), (v: any) => v?.on === false, 'goods off');
  await expect.poll(async () => (await api('GET', '/api/mobile/settings/cara-berjualan')).jualBarang).toBe(false);
  await tekan('Jual barang', 'switch');
  await expect.poll(async () => (await api('GET', '/api/mobile/settings/cara-berjualan')).jualBarang).toBe(true);

  // Field sales: a salesman's consigned stock holds the switch with the server's reason and the summary line.
  const produk = (await api('GET', '/api/mobile/products')).products[0].kode;
  const muat = (qty: number) => kontrol(server, 'consigned-stock', { storeId, email: 'demo@kovra.local', items: [{ kode: produk, qty, harga: 1000 }] });
  await muat(3);
  await ke('/(app)/settings-layanan-sales', 'layar-pengaturan-layanan-sales');
  await tunggu(shell, teks('Masih ada stok titipan di 1 salesman. Tarik kembali stoknya sebelum mematikan penjualan lapangan.'), 'the refusal as the hint');
  expect(await js(shell, teks('Stok titipan: 1 item di 1 salesman'))).toBe(true);
  await tungguSakelar('Penjualan lapangan (salesman keliling)', { on: true, mati: true });
  await potretShell(shell, 'pengaturan-layanan-sales-titipan-1280');
  await muat(0);
  await ke('/(app)/settings-layanan', 'layar-pengaturan-layanan');
  await ke('/(app)/settings-layanan-sales', 'layar-pengaturan-layanan-sales');
  await tunggu(shell, teks('Mematikan menyembunyikan mode Sales, Monitoring Sales, dan Stok Sales. Data lama tetap tersimpan.'), 'the switch free again');
  await tekan('Penjualan lapangan (salesman keliling)', 'switch');
  await expect.poll(async () => (await api('GET', '/api/mobile/settings/sales-lapangan')).aktif).toBe(false);
  await tunggu(shell, teks('Menyalakan membuka mode Sales, Monitoring Sales, dan Stok Sales untuk pemilik dan salesman.'), 'field sales off');
});
