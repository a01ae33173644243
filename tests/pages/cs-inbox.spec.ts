// Inbox CS and the chat in Chromium against the stand-in: a webhook message reaching the open chat through
// the event stream, replies with a template, an image and a PDF landing in the stand-in's rows, the 502 of a
// silenced gateway, a javascript: media link that opens nothing, the composer that stays with its
// conversation, old web chats read-only, and the customer panel.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { seedQiro, type Qiro } from '../lib/qiro';
import { bukaHalaman, pasangSesi, type Sesi } from '../lib/jual';
import { unik } from './sesi';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { gantiTema } from '../lib/tema';

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);
const PDF = Buffer.from('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n');

async function kontrol(qiro: Qiro, path: string, body: unknown) {
  const r = await fetch(`${qiro.url}/api/_test/cs/${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  return r.json();
}

async function tokoAktif(qiro: Qiro) {
  const o = `${unik('o')}@uji.id`;
  const r = await seedQiro(qiro, {
    users: [{ email: o, password: 'sandi-uji-123', name: 'Pemilik' }],
    stores: [{ name: 'Toko Inbox', slug: unik('ib'), storeType: 'RETAIL', owner: o }],
  });
  const s: Sesi = { token: r.users[0].token, userId: r.users[0].id, nama: 'Pemilik', storeId: r.stores[0].id, storeName: 'Toko Inbox' };
  const api = async (method: string, path: string, body?: unknown) => {
    const res = await fetch(`${qiro.url}${path}`, {
      method,
      headers: { authorization: `Bearer ${s.token}`, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: res.status, body: await res.json().catch(() => null) };
  };
  return { s, api };
}

/** Registers the store's gateway and keeps it beating; answers the webhook sender and a stop. */
async function gateway(qiro: Qiro, api: (m: string, p: string, b?: unknown) => Promise<any>, store: string) {
  const d = (await api('POST', `/api/cs/gateway-jauh/${store}/daftar`)).body;
  const kirim = (body: unknown) =>
    fetch(`${qiro.url}/api/cs/webhook`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-webhook-secret': d.webhookSecret },
      body: JSON.stringify(body),
    }).then((r) => r.json());
  await kirim({ type: 'detak' });
  const t = setInterval(() => void kirim({ type: 'detak' }).catch(() => {}), 2_000);
  return { kirim, henti: () => clearInterval(t) };
}

async function buka(page: Page, qiro: Qiro, s: Sesi, path = '/cs-inbox') {
  await pasangSesi(page, s);
  await bukaHalaman(page, qiro, path);
}

async function potret(page: Page, nama: string, siap: () => Promise<void>) {
  for (const tema of TEMA_POTRET) {
    await gantiTema(page, tema);
    await siap();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await potretChromium(page, `${nama}-${tema}-${lebar}`);
    }
  }
  await gantiTema(page, 'light');
  await page.setViewportSize({ width: 1280, height: 900 });
}

test('inactive, then empty, then a conversation: stream, reply, template, attachments, 502, unsafe link', async ({ page, qiro }) => {
  test.setTimeout(240_000);
  const { s, api } = await tokoAktif(qiro);
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.addInitScript(() => {
    (window as any).__dibuka = [];
    window.open = ((u: string) => ((window as any).__dibuka.push(u), null)) as any;
  });
  await buka(page, qiro, s);
  // Without a registered gateway the route's gate keeps the inbox closed.
  await expect(page.getByText('Halaman terkunci')).toBeVisible({ timeout: 30_000 });
  await potret(page, 'cs-inbox-tidak-aktif', () => expect(page.getByText('Halaman terkunci')).toBeVisible({ timeout: 30_000 }));

  const gw = await gateway(qiro, api, s.storeId);
  try {
    await api('POST', `/api/cs/pengaturan/${s.storeId}`, { intent: 'template-create', title: 'Salam', body: 'Halo {nama}, ini {toko}.', sortOrder: 1 });
    await page.reload();
    await expect(page.getByText('Belum ada percakapan')).toBeVisible({ timeout: 30_000 });
    await potret(page, 'cs-inbox-kosong', () => expect(page.getByText('Belum ada percakapan')).toBeVisible({ timeout: 30_000 }));

    const a = await gw.kirim({ type: 'pesan', jid: '6281234567@s.whatsapp.net', name: 'Budi', text: 'Stok beras ada?' });
    await gw.kirim({ type: 'pesan', jid: '6289900001@s.whatsapp.net', text: 'Halo kak' });
    const web = await kontrol(qiro, 'percakapan', { storeId: s.storeId, channel: 'WEB', jid: 'web-77', name: 'Tamu Web', text: 'Chat lama' });
    await expect(page.getByTestId(`cs-baris-${a.conversationId}`)).toBeVisible({ timeout: 15_000 });
    await page.getByTestId(`cs-baris-${a.conversationId}`).click();
    await expect(page.getByTestId('cs-chat-nama')).toHaveText('Budi');

    // A message from the customer shows in the open chat through the stream, well before any poll.
    const mulai = Date.now();
    await gw.kirim({ type: 'pesan', jid: '6281234567@s.whatsapp.net', name: 'Budi', text: 'Yang 5 kg' });
    await expect(page.getByTestId('cs-pesan-daftar').getByText('Yang 5 kg')).toBeVisible({ timeout: 1_000 });
    expect(Date.now() - mulai).toBeLessThan(1_000);

    // Template and a reply sent with Enter.
    await page.getByTestId(`cs-tpl-${(await api('GET', `/api/cs/templates/${s.storeId}`)).body.templates[0].id}`).click();
    await expect(page.getByTestId('cs-balasan')).toHaveValue('Halo Budi, ini Toko Inbox.');
    await page.getByTestId('cs-balasan').press('Enter');
    await expect(page.getByTestId('cs-balasan')).toHaveValue('');
    // An image and a PDF.
    for (const [nama, mime, isi] of [['foto.png', 'image/png', PNG], ['nota.pdf', 'application/pdf', PDF]] as const) {
      const pilih = page.waitForEvent('filechooser');
      await page.getByTestId('cs-lampirkan').click();
      await (await pilih).setFiles({ name: nama, mimeType: mime, buffer: isi });
      await expect(page.getByTestId('cs-lampiran')).toContainText(nama);
      if (nama === 'foto.png') {
        // The waiting attachment lives in the pane of this page only (a reload or a narrow layout drops the
        // pane): light shots at the wide widths.
        for (const lebar of [1280, 1440]) {
          await page.setViewportSize({ width: lebar, height: 900 });
          await potretChromium(page, `cs-chat-lampiran-light-${lebar}`);
        }
        await page.setViewportSize({ width: 1280, height: 900 });
      }
      await page.getByTestId('cs-kirim').click();
      await expect(page.getByTestId('cs-lampiran')).toHaveCount(0);
    }
    const rows = (await api('GET', `/api/cs/conversations/${s.storeId}/${a.conversationId}/messages`)).body.messages;
    const keluar = rows.filter((m: any) => m.direction === 'OUT');
    expect(keluar.map((m: any) => [m.body, m.mediaType, m.mediaName])).toEqual([
      ['Halo Budi, ini Toko Inbox.', null, null],
      [null, 'image', 'foto.png'],
      [null, 'document', 'nota.pdf'],
    ]);
    // The stored attachment is served back byte for byte, typed by its content.
    const media = await fetch(keluar[2].mediaUrl);
    expect(media.headers.get('content-type')).toBe('application/pdf');
    expect(media.headers.get('x-content-type-options')).toBe('nosniff');
    expect(Buffer.from(await media.arrayBuffer()).equals(PDF)).toBe(true);
    await potret(page, 'cs-chat-grup', async () => {
      await page.getByTestId(`cs-baris-${a.conversationId}`).click();
      await expect(page.getByTestId('cs-pesan-daftar').getByText('Yang 5 kg')).toBeVisible();
    });

    // A javascript: link in a message opens nothing.
    await gw.kirim({ type: 'pesan', jid: '6281234567@s.whatsapp.net', name: 'Budi', media: { url: 'javascript:alert(1)', type: 'document', name: 'jahat' } });
    await page.getByTestId(`cs-baris-${a.conversationId}`).click();
    await expect(page.getByText('Dokumen: jahat')).toBeVisible({ timeout: 5_000 });
    await page.getByText('Dokumen: jahat').click();
    await page.getByText('Dokumen: nota.pdf').click();
    expect(await page.evaluate(() => (window as any).__dibuka)).toEqual([keluar[2].mediaUrl]);

    // The composer belongs to its conversation.
    await page.getByTestId('cs-balasan').fill('Draf untuk Budi');
    const lain = (await api('GET', `/api/cs/conversations/${s.storeId}`)).body.conversations.find((c: any) => c.customerJid.startsWith('62899'));
    await page.getByTestId(`cs-baris-${lain.id}`).click();
    await expect(page.getByTestId('cs-chat-nama')).toHaveText('+62 89900001');
    await expect(page.getByTestId('cs-balasan')).toHaveValue('');

    // Old web chat: read-only.
    await page.getByTestId(`cs-baris-${web.id}`).click();
    await expect(page.getByTestId('cs-tak-bisa-balas')).toHaveText('Percakapan chat web lama — hanya bisa dibaca.');
    await potret(page, 'cs-chat-web', async () => {
      await page.getByTestId(`cs-baris-${web.id}`).click();
      await expect(page.getByTestId('cs-tak-bisa-balas')).toBeVisible();
    });

    // Closed, then the customer panel with a linked customer.
    await page.getByTestId(`cs-baris-${a.conversationId}`).click();
    await page.getByTestId('cs-selesai').click();
    await expect(page.getByTestId('cs-chat-status')).toHaveText('Selesai');
    await expect(page.getByText('Percakapan ini ditandai selesai. Membalas akan membukanya kembali.')).toBeVisible();
    await page.getByTestId('cs-crm-toggle').click();
    await expect(page.getByText('Nomor ini belum tertaut ke pelanggan mana pun.')).toBeVisible();
    await page.getByTestId('cs-tautkan').click();
    await expect(page.getByTestId('cs-crm-nama')).toHaveText('Budi');
    await expect(page.getByTestId('cs-crm')).toContainText('Rp 0');
    await potret(page, 'cs-chat-selesai-crm', async () => {
      await page.getByTestId(`cs-baris-${a.conversationId}`).click();
      await page.getByTestId('cs-crm-toggle').click();
      await expect(page.getByTestId('cs-crm-nama')).toHaveText('Budi');
    });

    // Filtered list.
    await page.getByTestId('cs-filter-CLOSED').click();
    await expect(page.getByTestId(`cs-baris-${lain.id}`)).toHaveCount(0);
    await expect(page.getByTestId(`cs-baris-${a.conversationId}`)).toBeVisible();
    await page.getByPlaceholder('Cari nama, nomor, atau isi pesan…').fill('0899');
    await expect(page.getByText('Tidak ada percakapan yang cocok.')).toBeVisible();

    // The gateway goes silent: the reply fails with the 502 text and is kept, then the reason replaces the composer.
    await page.getByPlaceholder('Cari nama, nomor, atau isi pesan…').fill('');
    await page.getByTestId('cs-filter-SEMUA').click();
    gw.henti();
    await kontrol(qiro, 'gateway', { storeId: s.storeId, diam: true });
    await page.getByTestId(`cs-baris-${lain.id}`).click();
    await page.getByTestId('cs-balasan').fill('Baik kak');
    await page.getByTestId('cs-kirim').click();
    await expect(page.getByText(/^Balasan tidak terkirim\. Balasan dikirim lewat PC toko/)).toBeVisible();
    await expect(page.getByTestId('cs-tak-bisa-balas')).toHaveText(
      'Balasan dikirim lewat PC toko, dan PC itu sedang tidak menyala. Riwayatnya tetap bisa dibaca; balasan bisa dikirim begitu PC toko hidup lagi.',
      { timeout: 10_000 },
    );
  } finally {
    gw.henti();
  }
});

test('narrow layout: a row opens the conversation screen; a stream answer 401 leaves polling on', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const { s, api } = await tokoAktif(qiro);
  const gw = await gateway(qiro, api, s.storeId);
  try {
    const a = await gw.kirim({ type: 'pesan', jid: '6281234567@s.whatsapp.net', text: 'Halo' });
    await page.setViewportSize({ width: 390, height: 800 });
    await buka(page, qiro, s);
    await page.getByTestId(`cs-baris-${a.conversationId}`).click();
    await expect(page).toHaveURL(/\/cs-chat\?id=/);
    await expect(page.getByTestId('cs-chat-nama')).toHaveText('+62 81234567');
    await potret(page, 'cs-chat-sempit', () => expect(page.getByTestId('cs-chat-nama')).toBeVisible({ timeout: 30_000 }));
    await page.setViewportSize({ width: 390, height: 800 });
    await kontrol(qiro, 'kontrol', { stream: '401' });
    await page.reload();
    await gw.kirim({ type: 'pesan', jid: '6281234567@s.whatsapp.net', text: 'Masih ada?' });
    // Without the stream the 4-second poll brings it.
    await expect(page.getByText('Masih ada?')).toBeVisible({ timeout: 10_000 });
  } finally {
    gw.henti();
    await kontrol(qiro, 'kontrol', { stream: '' });
  }
});

test('stand-in attachments: up to 10 MiB by content, 415 for other content, 413 beyond; served under an unguessable id', async ({ qiro }) => {
  const { s } = await tokoAktif(qiro);
  const unggah = async (nama: string, isi: Buffer, tipe = 'image/png') => {
    const form = new FormData();
    form.append('file', new Blob([new Uint8Array(isi)], { type: tipe }), nama);
    const r = await fetch(`${qiro.url}/api/cs/conversations/${s.storeId}/upload`, { method: 'POST', headers: { authorization: `Bearer ${s.token}` }, body: form });
    return { status: r.status, body: await r.json().catch(() => null) };
  };
  // A 9.5 MB picture: more than the 8 MB of the image uploads, within the page's 10 MB.
  const besar = Buffer.concat([PNG, Buffer.alloc(9_500_000, 1)]);
  const ok = await unggah('besar.png', besar);
  expect(ok.status).toBe(200);
  expect(ok.body.mediaUrl).toMatch(new RegExp(`^${qiro.url}/api/cs/media/[0-9a-f]{48}$`));
  expect((await unggah('batas.pdf', Buffer.concat([PDF, Buffer.alloc(10_485_760 - PDF.length, 32)]), 'application/pdf')).status).toBe(200);
  expect(await unggah('teks.png', Buffer.from('bukan gambar'), 'image/png')).toEqual({
    status: 415,
    body: { message: 'Jenis berkas tidak didukung.', error: 'Jenis berkas tidak didukung.', code: 'UNSUPPORTED_MEDIA' },
  });
  expect((await unggah('raksasa.png', Buffer.concat([PNG, Buffer.alloc(10_485_761, 1)]))).status).toBe(413);
  await kontrol(qiro, 'kontrol', { uploadTanpaUrl: true });
  try {
    expect((await unggah('kecil.png', PNG)).body).toEqual({ mediaType: 'image', mediaName: 'kecil.png' });
  } finally {
    await kontrol(qiro, 'kontrol', { uploadTanpaUrl: false });
  }
  const media = await fetch(ok.body.mediaUrl);
  expect(media.status).toBe(200);
  expect((await fetch(`${qiro.url}/api/cs/media/${'0'.repeat(48)}`)).status).toBe(404);
});

test('stand-in event stream: a ping at once, an event per change, still open past the 60 s answer limit', async ({ qiro }) => {
  test.setTimeout(120_000);
  const { s, api } = await tokoAktif(qiro);
  const gw = await gateway(qiro, api, s.storeId);
  const ctl = new AbortController();
  try {
    const res = await fetch(`${qiro.url}/api/cs/conversations/${s.storeId}/stream`, {
      headers: { authorization: `Bearer ${s.token}`, accept: 'text/event-stream' },
      signal: ctl.signal,
    });
    expect(res.status).toBe(200);
    expect(res.headers.get('content-type')).toBe('text/event-stream');
    const r = res.body!.getReader();
    const dek = new TextDecoder();
    let teks = '';
    const tunggu = async (pola: RegExp) => {
      while (!pola.test(teks)) {
        const { value, done } = await r.read();
        if (done) throw new Error(`stream ended: ${teks}`);
        teks += dek.decode(value, { stream: true });
      }
    };
    await tunggu(/^: ping\n\n/);
    const a = await gw.kirim({ type: 'pesan', jid: '6281234567@s.whatsapp.net', text: 'Satu' });
    await tunggu(/data: \{"conversationId":"[^"]+"\}\n\n/);
    expect(teks).toContain(`data: {"conversationId":"${a.conversationId}"}\n\n`);
    await new Promise((ok) => setTimeout(ok, 65_000));
    teks = '';
    await gw.kirim({ type: 'pesan', jid: '6281234567@s.whatsapp.net', text: 'Dua' });
    await tunggu(/data: \{"conversationId"/);
  } finally {
    ctl.abort();
    gw.henti();
  }
  // Another store's member is refused.
  const lain = await tokoAktif(qiro);
  const r403 = await fetch(`${qiro.url}/api/cs/conversations/${s.storeId}/stream`, { headers: { authorization: `Bearer ${lain.s.token}` } });
  expect(r403.status).toBe(403);
});

test('screenshots of states a reload would lose: the filtered narrow list and the waiting attachment, light and dark', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const { s, api } = await tokoAktif(qiro);
  const gw = await gateway(qiro, api, s.storeId);
  try {
    const a = await gw.kirim({ type: 'pesan', jid: '6281234567@s.whatsapp.net', name: 'Budi', text: 'Stok beras ada?' });
    await gw.kirim({ type: 'pesan', jid: '6289900001@s.whatsapp.net', name: 'Sari', text: 'Halo kak' });
    // The theme is set before the page loads, so nothing needs a reload once the state is on screen.
    await pasangSesi(page, s);
    for (const tema of TEMA_POTRET) {
      await page.addInitScript((t) => localStorage.setItem('qiro_theme_mode', t), tema);
      await page.setViewportSize({ width: 390, height: 800 });
      await bukaHalaman(page, qiro, '/cs-inbox');
      await expect(page.getByTestId(`cs-baris-${a.conversationId}`)).toBeVisible({ timeout: 30_000 });
      await page.getByPlaceholder('Cari nama, nomor, atau isi pesan…').fill('budi');
      await expect(page.getByTestId('cs-daftar')).toHaveAttribute('aria-label', '1 percakapan');
      for (const lebar of [390, 768]) {
        await page.setViewportSize({ width: lebar, height: 900 });
        await potretChromium(page, `cs-inbox-saring-${tema}-${lebar}`);
      }
      await page.setViewportSize({ width: 1280, height: 900 });
      await page.getByPlaceholder('Cari nama, nomor, atau isi pesan…').fill('');
      await page.getByTestId(`cs-baris-${a.conversationId}`).click();
      await expect(page.getByTestId('cs-chat-nama')).toHaveText('Budi');
      const pilih = page.waitForEvent('filechooser');
      await page.getByTestId('cs-lampirkan').click();
      await (await pilih).setFiles({ name: 'foto.png', mimeType: 'image/png', buffer: PNG });
      await expect(page.getByTestId('cs-lampiran')).toContainText('foto.png');
      for (const lebar of [1280, 1440]) {
        await page.setViewportSize({ width: lebar, height: 900 });
        await potretChromium(page, `cs-chat-lampiran-tunggu-${tema}-${lebar}`);
      }
    }
  } finally {
    gw.henti();
  }
});
