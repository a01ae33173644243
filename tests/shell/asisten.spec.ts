// The store assistant in the real shell (WebKitGTK) on the demo store, the whole road a user takes: the rail's
// toggle opens the docked panel; "omzet hari ini" answers the store's own sales of today with its chart drawn by
// the stand-in; a Markdown answer with a table, a safe and an unsafe link; proposals saved only by their button
// (a customer pressed twice records one, an expense waits for its type); "Jadikan tugas"; an outage and a refused
// answer; an answer arriving after a store switch dropped; a busy cashier refused with the help's toast; the pin
// across a reload; dictation hidden (the web view has no recogniser); and "Asisten Toko" saved, read back, a
// configuration added, edited and deleted by retyping. Screenshots light and dark.
import { expect } from '@playwright/test';
import { test, type Shell } from '../lib/shell';
import { isiSesi, type Sesi } from '../lib/jual';
import { masukDemoShell } from '../lib/masuk-shell';
import { addFault, clearFaults, seedQiro, setRights } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';

const js = (shell: Shell, skrip: string) => shell.evaluate('main', skrip);
async function tunggu(shell: Shell, skrip: string, apa: string, ms = 30_000) {
  await shell.until(() => js(shell, skrip).catch(() => false), (v) => v === true, apa, ms);
}
const ada = (id: string) => `return !!document.querySelector('[data-testid="${id}"]')`;
const tiada = (id: string) => `return !document.querySelector('[data-testid="${id}"]')`;
const klik = (sel: string) => `document.querySelector(${JSON.stringify(sel)}).click(); return true`;
const isi = (sel: string, nilai: string) => `const el = document.querySelector(${JSON.stringify(sel)});
  const set = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set; set.call(el, ${JSON.stringify(nilai)});
  el.dispatchEvent(new Event('input', { bubbles: true })); return true`;
const isiId = (id: string, nilai: string) => isi(`[data-testid="${id}"]`, nilai);
const nilai = (id: string) => `return document.querySelector('[data-testid="${id}"]').value`;
// A visible control by its accessible name (its label, else its text), inside a container when given; the last
// of several, as a confirmation dialog's button stands after the screen's own.
const kendali = (nama: string, dalam?: string) => `[...(${dalam ? `document.querySelector('[data-testid="${dalam}"]')` : 'document'}).querySelectorAll('[role="button"],[role="switch"],[role="radio"],[role="link"],button')]
  .filter((e) => (e.getAttribute('aria-label') || e.innerText.trim()) === ${JSON.stringify(nama)} && e.getClientRects().length > 0 && !e.closest('[aria-hidden="true"]')).at(-1)`;
const adaKendali = (nama: string, dalam?: string) => `return !!${kendali(nama, dalam)}`;
const tekan = (nama: string, dalam?: string) => `const e = ${kendali(nama, dalam)}; if (!e) return false; e.click(); return true`;
const terakhir = `[...document.querySelectorAll('[data-testid="pesan-asisten"]')].at(-1)`;
const jawaban = `return ${terakhir}?.innerText ?? ''`;
const jawabanBerisi = (t: string) => `return !!${terakhir}?.innerText.includes(${JSON.stringify(t)})`;
const toastBerisi = (t: string) => `return [...document.querySelectorAll('[data-testid="toast-pesan"]')].some((e) => e.innerText.includes(${JSON.stringify(t)}))`;

async function bukaDemo(launch: (o: any) => Promise<Shell>) {
  const shell = await launch({ env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  return { shell, ...(await masukDemoShell(shell)) };
}

async function tanya(shell: Shell, teks: string, tunggTeks: string) {
  await js(shell, isiId('asisten-input', teks));
  await tunggu(shell, `return document.querySelector('[data-testid="asisten-kirim"]').getAttribute('aria-disabled') !== 'true'`, 'send enabled');
  await js(shell, klik('[data-testid="asisten-kirim"]'));
  await tunggu(shell, jawabanBerisi(tunggTeks), `answer to ${teks}`);
}

async function bukaPanel(shell: Shell) {
  await tunggu(shell, ada('rail-asisten'), 'the assistant toggle');
  // The toggle closes a panel that is open already (a pinned one stays open across screens).
  if (await js(shell, ada('asisten-dok'))) return;
  await js(shell, klik('[data-testid="rail-asisten"]'));
  await tunggu(shell, ada('asisten-dok'), 'docked panel');
}

// The sheet slides in and changes height over time: settled once its box is the same over two looks 250 ms apart.
async function diamLembar(shell: Shell) {
  let lalu = '';
  await shell.until(
    async () => {
      const kini = String(await js(shell, `const r = document.querySelector('[data-testid="asisten-lembar"]').getBoundingClientRect(); return [r.y, r.height].map(Math.round).join(',')`));
      const diam = kini === lalu;
      lalu = kini;
      await new Promise((r) => setTimeout(r, 250));
      return diam;
    },
    (v) => v,
    'the sheet at rest',
  );
}

const antreJawaban = (server: { url: string }, jawaban: unknown[]) =>
  fetch(`${server.url}/api/_test/ai`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ jawaban }) });

test('the assistant road in WebKitGTK: answers, proposals, refusals, a busy cashier, the pin and Asisten Toko', async ({ launch }) => {
  test.setTimeout(600_000);
  const { shell, server, sesi } = await bukaDemo(launch);
  const api = async (path: string, init: RequestInit = {}) =>
    (await fetch(`${server.url}${path}`, { ...init, headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId, 'content-type': 'application/json' } })).json() as Promise<any>;
  await ukurShell(shell, 1280);
  // The stand-in counts a day by its own local date, the machine's zone (the test's too); two sales at noon UTC of
  // today besides the demo's.
  const tanggalLokal = (d: Date) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  const hariIni = tanggalLokal(new Date());
  await fetch(`${server.url}/api/_test/report-sales`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ storeId: sesi.storeId, start: hariIni, count: 2, days: 1, total: 12_345 }) });
  const semua = ((await (await fetch(`${server.url}/api/_test/sales`)).json()) as any).sales ?? [];
  const hariItu = (semua as any[]).filter((s) => s.storeId === sesi.storeId && !s.deletedAt && tanggalLokal(new Date(s.createdAt)) === hariIni);
  expect(hariItu.length).toBeGreaterThanOrEqual(2);
  const total = hariItu.reduce((n, s) => n + Number(s.total), 0);

  for (const tema of TEMA_POTRET) {
    await js(shell, 'window.__lama = true; return true');
    await gantiTemaShell(shell, tema);
    await tunggu(shell, `return !window.__lama && !!document.querySelector('[data-testid="rail-asisten"]')`, `home in ${tema}`);
    await bukaPanel(shell);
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
    // Narrow windows: the open panel becomes the sheet, at half height, then full from its handle.
    for (const lebar of [390, 768]) {
      await ukurShell(shell, lebar, lebar === 390 ? 844 : 1024);
      await tunggu(shell, ada('asisten-lembar'), `the sheet at ${lebar}`);
      await diamLembar(shell);
      // The sheet sits on the tab bar inside the window: its text box taking focus while the sheet was still
      // sliding in from below must not have scrolled the page.
      const letak = (await js(shell, `const r = document.querySelector('[data-testid="asisten-lembar"]').getBoundingClientRect();
        return { bawah: Math.round(r.bottom), tinggi: innerHeight, geser: [document.scrollingElement, ...document.querySelectorAll('body *')].filter((e) => e.scrollTop > 0 && !e.closest('[data-testid="asisten-lembar"]')).length }`)) as { bawah: number; tinggi: number; geser: number };
      expect(letak.geser).toBe(0);
      expect(letak.bawah).toBeLessThanOrEqual(letak.tinggi);
      expect(letak.bawah).toBeGreaterThan(letak.tinggi - 100);
      const setengah = (await js(shell, `return document.querySelector('[data-testid="asisten-lembar"]').getBoundingClientRect().height`)) as number;
      await potretShell(shell, `asisten-lembar-setengah-${lebar}-${tema}`);
      await js(shell, tekan('Perbesar asisten jadi penuh'));
      await tunggu(shell, adaKendali('Perkecil asisten jadi setengah layar'), 'the sheet at full height');
      await diamLembar(shell);
      expect(await js(shell, `return document.querySelector('[data-testid="asisten-lembar"]').getBoundingClientRect().height`)).toBeGreaterThan(setengah);
      await potretShell(shell, `asisten-lembar-penuh-${lebar}-${tema}`);
      await js(shell, tekan('Perkecil asisten jadi setengah layar'));
      await tunggu(shell, adaKendali('Perbesar asisten jadi penuh'), 'the sheet back at half height');
    }
    await ukurShell(shell, 1280);
    await tunggu(shell, ada('asisten-dok'), 'docked again on a wide window');
  }

  await test.step('Markdown: bold, code, a list renumbered, a grid table, an unsafe link as text, an app link that opens its screen', async () => {
    await antreJawaban(server, [
      { available: true, response: '**Tebal** dan `kode`\n\n3. satu\n7. dua\n\n| Barang | Stok |\n|---|---|\n| Gula | 3 |\n\nBuka [Barang](/store/products) atau [ini](javascript:alert(1)).' },
    ]);
    await tanya(shell, 'format', 'Tebal');
    const rincian = await js(shell, `const p = ${terakhir};
      const tebal = [...p.querySelectorAll('*')].find((e) => e.childElementCount === 0 && e.textContent === 'Tebal');
      const kode = [...p.querySelectorAll('*')].find((e) => e.childElementCount === 0 && e.textContent === 'kode');
      return { tebal: getComputedStyle(tebal).fontFamily, kode: getComputedStyle(kode).fontFamily, teks: p.innerText,
        sel: p.querySelector('[data-testid="md-tabel"]')?.innerText ?? '', tautan: [...p.querySelectorAll('[role="link"]')].map((e) => e.textContent) }`);
    expect(rincian.tebal).toMatch(/SemiBold/);
    expect(rincian.kode).toMatch(/mono/i);
    expect(rincian.teks).toMatch(/1\.\s*satu/);
    expect(rincian.teks).toMatch(/2\.\s*dua/);
    expect(rincian.sel).toContain('Gula');
    expect(rincian.teks).toContain('ini (javascript:alert(1))');
    expect(rincian.tautan).toEqual(['Barang']);
    await js(shell, `${terakhir}.querySelector('[role="link"]').click(); return true`);
    await tunggu(shell, `return location.pathname.endsWith('/products')`, 'the products screen from the answer link');
    await tunggu(shell, tiada('asisten-dok'), 'an in-app link closes the panel');
    await js(shell, `window.__kovraAkar.router.navigate('/'); return true`);
    await bukaPanel(shell);
  });

  await test.step('a long table comes in blocks with the columns of its head; a proposal corrected in its card records the correction', async () => {
    const baris = Array.from({ length: 60 }, (_, i) => `| ${i ? `Barang ${i}` : '<b>mentah</b>'} | ${i} | Rp${i} |`).join('\n');
    await antreJawaban(server, [{ available: true, response: `Daftar panjang:\n\n| Barang | Stok | Harga |\n|---|---|---|\n${baris}` }]);
    await tanya(shell, 'tabel panjang', 'Daftar panjang');
    const t = `${terakhir}.querySelector('[data-testid="md-tabel"]')`;
    const sel = (teks: string) => `[...${t}.querySelectorAll('td,th')].find((e) => e.textContent === ${JSON.stringify(teks)})`;
    expect(await js(shell, `return ${t}.querySelectorAll('[data-testid="md-tabel-baris"]').length`)).toBe(61);
    // Rows the window has not reached yet are in the document (their layout waits, not their text).
    expect(await js(shell, `return ${t}.textContent`)).toContain('Barang 59');
    expect(await js(shell, `return !!${sel('<b>mentah</b>')}`)).toBe(true);
    await js(shell, `${sel('Rp59')}.scrollIntoView(); return true`);
    const kotak = (await js(shell, `const a = ${sel('Rp59')}.getBoundingClientRect(), b = ${sel('Rp1')}.getBoundingClientRect(), h = ${sel('Harga')}.getBoundingClientRect();
      return { a: a.x, b: b.x, h: h.x, tinggi: a.height, lebar: a.width }`)) as { a: number; b: number; h: number; tinggi: number; lebar: number };
    expect(kotak.tinggi).toBeGreaterThan(10);
    expect(Math.abs(kotak.a - kotak.b)).toBeLessThan(1);
    expect(Math.abs(kotak.a - kotak.h)).toBeLessThan(1);

    await tanya(shell, 'daftarkan pelanggan Koreksi Shell 081266660000', 'Belum tersimpan');
    await js(shell, tekan('Ubah isian'));
    await tunggu(shell, ada('usulan-isian-nama'), 'the proposal fields');
    await js(shell, isiId('usulan-isian-nama', ''));
    await tunggu(shell, `return document.querySelector('[data-testid="usulan-kesiapan"]')?.innerText === 'Lengkapi dulu: nama.' && document.querySelector('[data-testid="usulan-simpan"]').getAttribute('aria-disabled') === 'true'`, 'a blank name holds the button');
    await js(shell, isiId('usulan-isian-nama', 'Koreksi Shell Baru'));
    await tunggu(shell, tiada('usulan-kesiapan'), 'the name back');
    await js(shell, klik('[data-testid="usulan-simpan"]'));
    await tunggu(shell, jawabanBerisi('Sudah dicatat.'), 'the corrected proposal recorded');
    const baru = (await api(`/api/mobile/customers?search=${encodeURIComponent('Koreksi Shell')}`)).customers as { nama: string }[];
    expect(baru.map((c) => c.nama)).toEqual(['Koreksi Shell Baru']);
  });

  await test.step('a customer proposal is saved only by its button, once however often it is pressed', async () => {
    const cari = async () =>
      (await api(`/api/mobile/customers?search=${encodeURIComponent('Pelanggan Shell')}`)).customers as unknown[];
    await tanya(shell, 'daftarkan pelanggan Pelanggan Shell 081277770000', 'Belum tersimpan');
    expect(await js(shell, `return ${terakhir}.querySelector('[data-testid="kartu-usulan"]').innerText`)).toContain('Daftarkan pelanggan baru');
    expect(await cari()).toHaveLength(0);
    await js(shell, `const b = document.querySelector('[data-testid="usulan-simpan"]'); b.click(); b.click(); return true`);
    await tunggu(shell, jawabanBerisi('Sudah dicatat.'), 'recorded');
    expect(await js(shell, `return document.querySelectorAll('[data-testid="kartu-usulan"]').length`)).toBe(0);
    expect(await cari()).toHaveLength(1);
  });

  await test.step('"Jadikan tugas" keeps the answer as a task from this screen', async () => {
    await js(shell, `const b = [...${terakhir}.querySelectorAll('[role="button"]')].find((e) => e.innerText.trim() === 'Jadikan tugas'); b.click(); return true`);
    await tunggu(shell, toastBerisi('Tersimpan sebagai tugas'), 'task toast');
    const tugas = ((await api('/api/mobile/tasks')).tasks as any[]).filter((t) => t.title === 'Sudah dicatat.' && t.source === 'ASISTEN');
    expect(tugas).toHaveLength(1);
    expect(tugas[0].sourcePath).toMatch(/^\//);
  });

  await test.step('an expense waits for its type, then one row with the chosen type', async () => {
    for (const nama of ['Operasional Shell', 'Gaji Shell']) await api('/api/mobile/expense-types', { method: 'POST', body: JSON.stringify({ intent: 'create', nama }) });
    await tanya(shell, 'catat biaya sewa tenda 250rb', 'Belum tersimpan');
    const kartu = `${terakhir}.querySelector('[data-testid="kartu-usulan"]')`;
    expect(await js(shell, `return ${kartu}.innerText`)).toContain('Rp250.000');
    expect(await js(shell, `return ${kartu}.querySelector('[data-testid="usulan-simpan"]').getAttribute('aria-disabled')`)).toBe('true');
    const opsi = (await js(shell, `return [...${kartu}.querySelectorAll('[role="radio"]')].map((e) => e.getAttribute('aria-label'))`)) as string[];
    expect(opsi).toContain('Tipe biaya: Gaji Shell');
    await js(shell, `${kartu}.scrollIntoView({ block: 'end' }); return true`);
    await potretShell(shell, `asisten-dok-usulan-${TEMA_POTRET.at(-1)}-1280`);
    await js(shell, `[...${kartu}.querySelectorAll('[role="radio"]')].find((e) => e.getAttribute('aria-label') === 'Tipe biaya: Gaji Shell').click(); return true`);
    await tunggu(shell, `return ${kartu}.querySelector('[data-testid="usulan-simpan"]').getAttribute('aria-disabled') !== 'true'`, 'the expense button once a type is chosen');
    await js(shell, `${kartu}.querySelector('[data-testid="usulan-simpan"]').click(); return true`);
    await tunggu(shell, jawabanBerisi('Sudah dicatat.'), 'expense recorded');
    const biaya = ((await api('/api/mobile/admin/expenses')).expenses as any[]).filter((b) => b.nama === 'sewa tenda');
    expect(biaya).toHaveLength(1);
    expect(biaya[0]).toMatchObject({ biaya: 250000, tipe: 'Gaji Shell' });
  });

  await test.step('an outage shows the offline text; a refused answer shows its message and never its proposal or image', async () => {
    await addFault(server, { path: '/api/ai/chat', mode: 'cut', times: 1 });
    await tanya(shell, 'stok gula', 'Asisten AI membutuhkan koneksi ke cloud. Periksa internet lalu coba lagi.');
    await clearFaults(server);
    await antreJawaban(server, [{ available: false, message: 'Kuota asisten habis.', usulan: { tool: 'customers.create', args: { nama: 'X' } }, gambar: [{ url: '/resources/image?src=x' }] }]);
    await tanya(shell, 'stok gula', 'Kuota asisten habis.');
    expect(await js(shell, `const p = ${terakhir}; return [p.querySelectorAll('[data-testid="kartu-usulan"]').length, p.querySelectorAll('[data-testid="gambar-asisten"]').length]`)).toEqual([0, 0]);
    await potretShell(shell, `asisten-dok-percakapan-${TEMA_POTRET.at(-1)}-1280`);
  });

  let cabang = '';
  let staf: Sesi | null = null;
  await test.step('an answer that arrives after a store switch is dropped', async () => {
    const tag = `${process.pid}-${Date.now()}`;
    const r = await seedQiro(server, {
      users: [{ email: `staf-shell-${tag}@uji.id`, password: 'sandi-uji-123', name: 'Sari Shell' }],
      stores: [{ name: 'Toko Cabang Shell', slug: `cabang-shell-${tag}`, owner: 'demo@kovra.local', members: [{ email: `staf-shell-${tag}@uji.id`, role: 'ADMIN' }] }],
    });
    cabang = r.stores[0].id as string;
    staf = { token: r.users[0].token, userId: r.users[0].id, nama: 'Sari Shell', storeId: cabang, storeName: 'Toko Cabang Shell' };
    await setRights(server, { storeId: cabang, email: `staf-shell-${tag}@uji.id`, levels: { SETTINGS: 1 } });
    // The chat request's end, seen by the page itself.
    await js(shell, `if (!window.__chatSelesai) { window.__chatSelesai = 0; const f = window.fetch;
      window.fetch = async (...a) => { const res = await f(...a); if (String(a[0]?.url ?? a[0]).includes('/api/ai/chat')) res.clone().text().finally(() => window.__chatSelesai++); return res; }; }
      window.__chatAwal = window.__chatSelesai; return true`);
    await addFault(server, { path: '/api/ai/chat', mode: 'delay', delayMs: 2_500, times: 1 });
    await js(shell, isiId('asisten-input', 'omzet bulan ini'));
    await tunggu(shell, `return document.querySelector('[data-testid="asisten-kirim"]').getAttribute('aria-disabled') !== 'true'`, 'send enabled');
    await js(shell, klik('[data-testid="asisten-kirim"]'));
    await tunggu(shell, `return document.body.innerText.includes('Membaca panduan halaman ini…')`, 'the question running');
    await js(shell, `window.__kovraAkar.useAuthStore.getState().selectStore(${JSON.stringify(cabang)}, 'Toko Cabang Shell'); return true`);
    await tunggu(shell, 'return window.__chatSelesai > window.__chatAwal', 'the late answer read by the page', 20_000);
    await js(shell, 'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true');
    expect(await js(shell, 'const s = window.__kovraAkar.useAsistenStore.getState(); return s.pesan.map((p) => p.id)')).toEqual(['welcome']);
    await clearFaults(server);
    await js(shell, `window.__kovraAkar.useAuthStore.getState().selectStore(${JSON.stringify(sesi.storeId)}, ${JSON.stringify(sesi.storeName)}); return true`);
    await tunggu(shell, `return window.__kovraAkar.useAuthStore.getState().storeId === ${JSON.stringify(sesi.storeId)}`, 'back on the demo store');
  });

  await test.step('a busy cashier: the panel closes, its toggle goes, the help sheet refuses with a toast', async () => {
    await js(shell, `window.__kovraAkar.router.navigate('/(app)/kasir'); return true`);
    await tunggu(shell, `return location.pathname.endsWith('/kasir')`, 'the cashier screen');
    await bukaPanel(shell);
    await js(shell, `window.__kovraAkar.useCartStore.getState().addItem({ kode: 'SHELL-1', nama: 'Barang Shell', harga: 5000, hargabeli: 0, sisa: 9, skalaQty: 1 }); return true`);
    await tunggu(shell, tiada('asisten-dok'), 'a filled cart closes the panel');
    await tunggu(shell, tiada('rail-asisten'), 'the toggle absent while serving');
    const tampakInfo = `[...document.querySelectorAll('[data-testid="tombol-info"]')].find((e) => e.getClientRects().length > 0 && !e.closest('[aria-hidden="true"]'))`;
    await tunggu(shell, `return !!${tampakInfo}`, 'the help button');
    await js(shell, `${tampakInfo}.click(); return true`);
    await tunggu(shell, adaKendali('Tanya Kovra'), 'the help sheet offers the assistant');
    await js(shell, tekan('Tanya Kovra'));
    await tunggu(shell, toastBerisi('Asisten disembunyikan selama ada keranjang aktif di kasir.'), 'the busy toast');
    expect(await js(shell, ada('asisten-dok'))).toBe(false);
    await js(shell, 'window.__kovraAkar.useCartStore.setState({ items: [] }); return true');
    await tunggu(shell, ada('rail-asisten'), 'the toggle back with an empty cart');
    await js(shell, `${tampakInfo}.click(); return true`);
    await tunggu(shell, adaKendali('Tanya Kovra'), 'the help sheet again');
    await js(shell, tekan('Tanya Kovra'));
    await tunggu(shell, ada('asisten-dok'), 'the help sheet opens the panel');
  });

  await test.step('the pin survives a reload', async () => {
    await js(shell, tekan('Lepas sematan asisten'));
    await tunggu(shell, adaKendali('Sematkan asisten'), 'unpinned');
    await js(shell, 'window.__lama = true; location.reload(); return true').catch(() => null);
    await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in after reload');
    await bukaPanel(shell);
    await tunggu(shell, adaKendali('Sematkan asisten'), 'still unpinned after the reload');
    await js(shell, tekan('Sematkan asisten'));
    await tunggu(shell, adaKendali('Lepas sematan asisten'), 'pinned again');
    expect(await js(shell, `return localStorage.getItem('qiro_asisten_pin')`)).toBe('1');
  });

  await test.step('Asisten Toko: saved and read back; a configuration added, edited and deleted by retyping', async () => {
    await js(shell, `window.__kovraAkar.router.navigate('/(app)/settings-assistant'); return true`);
    await tunggu(shell, ada('ai-jam'), 'Asisten Toko');
    const mingguan = (await api('/api/mobile/settings/ai')).weeklyAnalysis as boolean;
    await js(shell, isiId('ai-jam', '07:30'));
    await js(shell, tekan('Analisis toko mingguan'));
    await js(shell, klik('[data-testid="ai-simpan"]'));
    await tunggu(shell, toastBerisi('Pengaturan asisten disimpan'), 'settings saved');
    expect(await api('/api/mobile/settings/ai')).toMatchObject({ reportTime: '07:30', weeklyAnalysis: !mingguan });
    await js(shell, 'window.__lama = true; location.reload(); return true').catch(() => null);
    await tunggu(shell, `return !window.__lama && document.querySelector('[data-testid="ai-jam"]')?.value === '07:30'`, 'read back after a reload');

    const kartu = `[...document.querySelectorAll('[data-testid="konfig-kartu"]')].find((e) => e.innerText.includes('Barang Murah Shell'))`;
    await js(shell, klik('[data-testid="konfig-tambah"]'));
    await tunggu(shell, ada('konfig-nama'), 'the configuration form');
    await js(shell, isiId('konfig-nama', 'Barang Murah Shell'));
    await js(shell, isiId('konfig-maks', '20abc000'));
    await js(shell, isiId('konfig-buffer', '1.2.3'));
    await tunggu(shell, `return document.querySelector('[data-testid="konfig-maks"]').value === '20.000' && document.querySelector('[data-testid="konfig-buffer"]').value === '1.23'`, 'the typed amounts tidied');
    await js(shell, tekan('Simpan', 'lembar-konfig'));
    await tunggu(shell, toastBerisi('Konfigurasi optimasi disimpan'), 'configuration saved');
    await tunggu(shell, `return !!${kartu}?.innerText.includes('Harga 0 – 20.000 · buffer ×1.23')`, 'the configuration listed');
    await potretShell(shell, `asisten-pengaturan-konfig-${TEMA_POTRET.at(-1)}-1280`);
    await js(shell, `[...${kartu}.querySelectorAll('[role="button"]')].find((e) => (e.getAttribute('aria-label') || e.innerText.trim()) === 'Ubah').click(); return true`);
    await tunggu(shell, `return document.querySelector('[data-testid="konfig-maks"]')?.value === '20.000'`, 'the form with its values');
    await js(shell, isiId('konfig-maks', ''));
    await js(shell, tekan('Simpan', 'lembar-konfig'));
    await tunggu(shell, `return !!${kartu}?.innerText.includes('Harga 0 – ∞')`, 'no upper price after the edit');
    await js(shell, `[...${kartu}.querySelectorAll('[role="button"]')].find((e) => (e.getAttribute('aria-label') || e.innerText.trim()) === 'Hapus').click(); return true`);
    await tunggu(shell, adaKendali('Lanjut'), 'the delete confirmation');
    await js(shell, tekan('Lanjut'));
    await tunggu(shell, `return !!document.querySelector('[aria-label="Nama konfigurasi"]')`, 'the retype field');
    await js(shell, isi('[aria-label="Nama konfigurasi"]', '  barang murah shell '));
    await js(shell, tekan('Hapus'));
    await tunggu(shell, `return !${kartu}`, 'the configuration deleted');
    expect(((await api('/api/mobile/settings/ai')).stockOptConfigs ?? []).filter((c: any) => c.name === 'Barang Murah Shell')).toHaveLength(0);
  });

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

  await test.step('an admin with the settings module at level 1 sees the values and no way to change them', async () => {
    await ukurShell(shell, 1280);
    await js(shell, `localStorage.clear(); for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(staf!))})) localStorage.setItem(k, v);
      window.__lama = true; location.reload(); return true`).catch(() => null);
    await tunggu(shell, `return !window.__lama && window.__kovraAkar?.useAuthStore.getState().storeId === ${JSON.stringify(cabang)}`, 'signed in as the admin');
    await js(shell, `window.__kovraAkar.router.navigate('/(app)/settings-assistant'); return true`);
    await tunggu(shell, ada('layar-asisten-toko'), 'Asisten Toko for the admin');
    await tunggu(shell, `return !!document.querySelector('[data-testid="ai-jam"]')?.value`, 'the values shown');
    expect(await js(shell, `return [${['ai-simpan', 'konfig-tambah'].map((id) => `!!document.querySelector('[data-testid="${id}"]')`).join(', ')}]`)).toEqual([false, false]);
  });
});
