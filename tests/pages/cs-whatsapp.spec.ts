// The WhatsApp CS screen in Chromium (no shell) against the stand-in: the server's view of the gateway as it is
// registered, beats and pairs; the bot settings and templates saved to the stand-in's tables; read-only with the
// settings viewing right, and a save refused by the server after the rights were lowered; the /api/cs/ rights.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { seedQiro, setRights, type Qiro } from '../lib/qiro';
import { bukaHalaman, pasangSesi, type Sesi } from '../lib/jual';
import { unik } from './sesi';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { gantiTema, temaAwal } from '../lib/tema';

interface Toko {
  owner: Sesi;
  staf: Sesi;
  lain: Sesi;
}

async function tokoBaru(qiro: Qiro, levelStaf = 1): Promise<Toko> {
  const o = `${unik('o')}@uji.id`;
  const s = `${unik('s')}@uji.id`;
  const l = `${unik('l')}@uji.id`;
  const r = await seedQiro(qiro, {
    users: [
      { email: o, password: 'sandi-uji-123', name: 'Pemilik CS' },
      { email: s, password: 'sandi-uji-123', name: 'Staf CS' },
      { email: l, password: 'sandi-uji-123', name: 'Toko Lain' },
    ],
    stores: [
      {
        name: 'Toko WA',
        slug: unik('wa'),
        storeType: 'RETAIL',
        owner: o,
        members: [{ email: s, role: 'KASIR', rights: { levels: { SETTINGS: levelStaf, POS: 1 }, submenus: {}, actions: {} } }],
      },
      { name: 'Toko Sebelah', slug: unik('sb'), storeType: 'RETAIL', owner: l },
    ],
  });
  const [uo, us, ul] = r.users;
  const [ta, tb] = r.stores;
  const sesi = (u: any, t: any): Sesi => ({ token: u.token, userId: u.id, nama: u.name, storeId: t.id, storeName: t.name });
  return { owner: sesi(uo, ta), staf: sesi(us, ta), lain: sesi(ul, tb) };
}

async function api(qiro: Qiro, s: Sesi, method: string, path: string, body?: unknown, headers: Record<string, string> = {}) {
  const res = await fetch(`${qiro.url}${path}`, {
    method,
    headers: { authorization: `Bearer ${s.token}`, 'content-type': 'application/json', ...headers },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, body: await res.json().catch(() => null) };
}

const detak = (qiro: Qiro, secret: string) =>
  fetch(`${qiro.url}/api/cs/webhook`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-webhook-secret': secret },
    body: JSON.stringify({ type: 'detak' }),
  });

async function buka(page: Page, qiro: Qiro, s: Sesi) {
  await pasangSesi(page, s);
  await bukaHalaman(page, qiro, '/settings-cs-whatsapp');
  await expect(page.getByTestId('layar-cs-whatsapp')).toBeVisible({ timeout: 30_000 });
}

const lencana = (page: Page) => page.getByTestId('lencana-status-cs');

test('without the shell: the server-side card follows registration, heartbeat and pairing; no install buttons', async ({ page, qiro, consoleErrors }) => {
  test.setTimeout(120_000);
  const t = await tokoBaru(qiro);
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, t.owner);
  await expect(page.getByText('Bot & template — pemindaian di PC toko')).toBeVisible();
  await expect(lencana(page)).toHaveText('Belum dipasang');
  await expect(page.getByTestId('keterangan-status-cs')).toHaveText(
    'Buka aplikasi Kovra PoS di PC toko → Pengaturan → WhatsApp CS → "Aktifkan di PC ini", lalu pindai kode QR dari sana.',
  );
  for (const id of ['cs-aktifkan', 'cs-hubungkan', 'cs-lepas']) await expect(page.getByTestId(id)).toHaveCount(0);

  const d = await api(qiro, t.owner, 'POST', `/api/cs/gateway-jauh/${t.owner.storeId}/daftar`);
  expect(d.status).toBe(200);
  expect(Object.keys(d.body)).toEqual(['storeId', 'token', 'webhookSecret']);
  expect(d.body.token).toMatch(/^[0-9a-f]{64}$/);
  await page.reload();
  await expect(lencana(page)).toHaveText('PC toko sedang mati', { timeout: 30_000 });

  // A heartbeat with a wrong secret is refused and changes nothing; the registered one makes it alive.
  expect((await detak(qiro, 'salah')).status).toBe(401);
  expect((await detak(qiro, d.body.webhookSecret)).status).toBe(200);
  await page.reload();
  await expect(lencana(page)).toHaveText('Belum tersambung', { timeout: 30_000 });

  const c = await api(qiro, t.owner, 'POST', `/api/cs/session/${t.owner.storeId}/connect`);
  expect(c.body.status).toBe('QR_PENDING');
  expect(typeof c.body.qr).toBe('string');
  await fetch(`${qiro.url}/api/_test/cs/scan`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId: t.owner.storeId, number: '6281234567890' }),
  });
  await detak(qiro, d.body.webhookSecret);
  await page.reload();
  await expect(lencana(page)).toHaveText('Tersambung', { timeout: 30_000 });
  await expect(page.getByTestId('nomor-cs')).toHaveText('Nomor: 6281234567890');

  // A running gateway keeps beating; the stand-in counts it alive for 10 s after a beat, and the screenshots of both
  // themes take longer than that on a loaded machine.
  const denyut = setInterval(() => void detak(qiro, d.body.webhookSecret).catch(() => {}), 2_000);
  try {
    for (const tema of TEMA_POTRET) {
      await gantiTema(page, tema);
      await expect(lencana(page)).toHaveText('Tersambung', { timeout: 30_000 });
      for (const lebar of LEBAR_POTRET) {
        await page.setViewportSize({ width: lebar, height: 900 });
        await potretChromium(page, `cs-whatsapp-tanpa-shell-${tema}-${lebar}`);
      }
    }
  } finally {
    clearInterval(denyut);
  }
  // Registering again replaces the secret: the old one no longer counts as the gateway.
  await api(qiro, t.owner, 'POST', `/api/cs/gateway-jauh/${t.owner.storeId}/daftar`);
  expect((await detak(qiro, d.body.webhookSecret)).status).toBe(401);
  // No credential ever reached the page's storage or console.
  const simpanan = await page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }));
  expect(simpanan).not.toContain(d.body.token);
  expect(simpanan).not.toContain(d.body.webhookSecret);
  expect(consoleErrors.filter((e) => !/Failed to load resource/.test(e))).toEqual([]);
});

test('bot settings and templates reach the stand-in; a blank title cannot be submitted', async ({ page, qiro, browser }) => {
  test.setTimeout(120_000);
  const t = await tokoBaru(qiro);
  await page.setViewportSize({ width: 768, height: 1000 });
  await buka(page, qiro, t.owner);
  const simpan = page.getByTestId('cs-simpan');
  await expect(simpan).toBeVisible({ timeout: 30_000 });
  await expect(simpan).toHaveAttribute('aria-disabled', 'true');
  await page.getByTestId('peran-ASSIST').click();
  await expect(simpan).not.toHaveAttribute('aria-disabled', 'true');
  await page.getByTestId('peran-GREETER').click();
  await expect(simpan).toHaveAttribute('aria-disabled', 'true');
  await page.getByTestId('peran-FULL').click();
  await page.getByTestId('cs-retensi').fill('0');
  await page.getByTestId('cs-maks-foto').fill('9');
  await simpan.click();
  await expect(page.getByText('Pengaturan CS tersimpan')).toBeVisible();
  const baca = await api(qiro, t.owner, 'GET', `/api/cs/pengaturan/${t.owner.storeId}`);
  expect(baca.body.config).toMatchObject({ botMode: 'FULL', msgRetentionDays: 1, maxCatalogImages: 5, handoffEnabled: true, menuEnabled: false });
  await expect(page.getByTestId('cs-retensi')).toHaveValue('1');
  await expect(simpan).toHaveAttribute('aria-disabled', 'true');

  await page.getByLabel('Aktifkan CS WhatsApp').click();
  await expect(page.getByText('CS WhatsApp diaktifkan')).toBeVisible();
  expect((await api(qiro, t.owner, 'GET', `/api/cs/pengaturan/${t.owner.storeId}`)).body.config.menuEnabled).toBe(true);

  await expect(page.getByText('Belum ada template.')).toBeVisible();
  await page.getByTestId('cs-template-tambah').click();
  await page.getByTestId('cs-template-judul').fill('   ');
  await page.getByTestId('cs-template-isi').fill('Halo {nama}, toko kami buka 08:00.');
  const kirim = page.getByRole('button', { name: 'Simpan', exact: true });
  await expect(kirim).toHaveAttribute('aria-disabled', 'true');
  await page.getByTestId('cs-template-judul').fill('Jam buka');
  await page.getByTestId('cs-template-pintasan').fill('jam');
  await kirim.click();
  await expect(page.getByText('Template ditambahkan')).toBeVisible();
  await expect(page.getByText('/jam')).toBeVisible();
  const tpl = (await api(qiro, t.owner, 'GET', `/api/cs/pengaturan/${t.owner.storeId}`)).body.templates;
  expect(tpl).toEqual([{ id: expect.any(String), title: 'Jam buka', body: 'Halo {nama}, toko kami buka 08:00.', shortcut: 'jam', sortOrder: 0, active: true }]);
  // The server's own check: a blank title is refused with its message.
  const kosong = await api(qiro, t.owner, 'POST', `/api/cs/pengaturan/${t.owner.storeId}`, { intent: 'template-create', title: ' ', body: 'x' });
  expect(kosong.body).toEqual({ success: false, message: 'Judul template wajib diisi.' });

  // Each theme in a device of its own: a reload would show the page's saved snapshot of the settings first.
  for (const tema of TEMA_POTRET) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const p2 = await ctx.newPage();
    await temaAwal(p2, tema);
    await buka(p2, qiro, t.owner);
    await p2.getByTestId(`cs-template-${tpl[0].id}`).click();
    await expect(p2.getByTestId('cs-template-judul')).toHaveValue('Jam buka');
    for (const lebar of LEBAR_POTRET) {
      await p2.setViewportSize({ width: lebar, height: 900 });
      await potretChromium(p2, `cs-template-form-${tema}-${lebar}`);
    }
    await p2.keyboard.press('Escape');
    await p2.getByTestId('cs-template-form').waitFor({ state: 'detached' }).catch(() => {});
    for (const lebar of LEBAR_POTRET) {
      await p2.setViewportSize({ width: lebar, height: 900 });
      await p2.getByText('Persona & Perilaku').scrollIntoViewIfNeeded();
      await potretChromium(p2, `cs-bot-${tema}-${lebar}`);
    }
    await ctx.close();
  }
  await page.getByTestId(`cs-template-${tpl[0].id}`).click();
  await page.getByTestId('cs-template-hapus').click();
  await expect(page.getByText('"Jam buka" akan dihapus dan tidak bisa dipakai lagi di Inbox.')).toBeVisible();
  await page.getByRole('button', { name: 'Hapus', exact: true }).click();
  await expect(page.getByText('Template dihapus')).toBeVisible();
  await expect(page.getByText('Belum ada template.')).toBeVisible();

});

test('settings level 1 reads only; rights lowered after loading make a save fail with the server message', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const t = await tokoBaru(qiro, 1);
  await page.setViewportSize({ width: 1280, height: 900 });
  await buka(page, qiro, t.staf);
  await expect(page.getByTestId('cs-hanya-lihat')).toHaveText('Anda hanya bisa melihat — mengubah pengaturan butuh izin Pengaturan (ubah).', {
    timeout: 30_000,
  });
  await expect(page.getByTestId('cs-simpan')).toHaveCount(0);
  await expect(page.getByTestId('cs-template-tambah')).toHaveCount(0);
  await expect(page.getByTestId('cs-retensi')).not.toBeEditable();
  // The server refuses what the page hides.
  const w = await api(qiro, t.staf, 'POST', `/api/cs/pengaturan/${t.staf.storeId}`, { intent: 'toggle-cs', menuEnabled: true });
  expect(w).toEqual({ status: 403, body: { message: 'Anda tidak punya izin mengubah pengaturan.', error: 'Forbidden', code: 'FORBIDDEN' } });
  expect((await api(qiro, t.staf, 'POST', `/api/cs/gateway-jauh/${t.staf.storeId}/daftar`)).status).toBe(403);

  await setRights(qiro, { storeId: t.staf.storeId, userId: t.staf.userId, levels: { SETTINGS: 3 } });
  await page.reload();
  const simpan = page.getByTestId('cs-simpan');
  await expect(simpan).toBeVisible({ timeout: 30_000 });
  await page.getByTestId('peran-ASSIST').click();
  await setRights(qiro, { storeId: t.staf.storeId, userId: t.staf.userId, levels: { SETTINGS: 1 } });
  await simpan.click();
  await expect(page.getByText('Anda tidak punya izin mengubah pengaturan.')).toBeVisible();
  expect((await api(qiro, t.owner, 'GET', `/api/cs/pengaturan/${t.owner.storeId}`)).body.config.botMode).toBeUndefined();
});

test('the /api/cs/ rights: another store 403, no settings right 403, no inbox right 403', async ({ qiro }) => {
  const t = await tokoBaru(qiro, 0);
  const s = t.owner.storeId;
  const cases: [Sesi, string, string, number][] = [
    [t.lain, 'GET', `/api/cs/gateway-jauh/${s}/keadaan`, 403],
    [t.lain, 'GET', `/api/cs/conversations/${s}`, 403],
    [t.lain, 'GET', `/api/cs/pengaturan/${s}`, 403],
    [t.staf, 'GET', `/api/cs/gateway-jauh/${s}/keadaan`, 403],
    [t.staf, 'GET', `/api/cs/pengaturan/${s}`, 403],
    [t.staf, 'GET', `/api/cs/conversations/${s}`, 403],
    [t.staf, 'GET', `/api/cs/templates/${s}`, 403],
    [t.owner, 'GET', `/api/cs/gateway-jauh/${s}/keadaan`, 200],
    [t.owner, 'GET', `/api/cs/conversations/${s}`, 200],
  ];
  for (const [who, m, p, want] of cases) expect((await api(qiro, who, m, p)).status, `${who.nama} ${m} ${p}`).toBe(want);
  expect((await api(qiro, t.lain, 'GET', `/api/cs/pengaturan/${s}`)).body.message).toBe('Anda tidak punya akses ke toko ini.');
  // The inbox right alone opens the gateway state too.
  await setRights(qiro, { storeId: s, userId: t.staf.userId, levels: { CUSTOMERS: 1 }, actions: { 'customers.cs_inbox:open': true } });
  expect((await api(qiro, t.staf, 'GET', `/api/cs/gateway-jauh/${s}/keadaan`)).body).toEqual({ terdaftar: false, hidup: false });
  expect((await api(qiro, t.staf, 'GET', `/api/cs/pengaturan/${s}`)).status).toBe(403);
});
