// The WhatsApp CS screen in the real shell (WebKitGTK) with the stand-in server and the stand-in wa-gateway:
// install through cs_gateway_pasang, the gateway's heartbeat making it alive, the QR read back from the
// screenshot equal to the server's code, the scan, the removal whose server steps fail and is then finished
// from this PC, and a PC installed for another store. The credentials appear in no page storage or log line.
import { expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, gatewayPids, portBebas, type Shell } from '../lib/shell';
import { isiSesi, masukApi, type Sesi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { addFault, clearFaults } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';
import { bacaQr } from '../lib/qr';

const js = (shell: Shell, skrip: string) => shell.evaluate('main', skrip);
async function tunggu(shell: Shell, skrip: string, apa: string, ms = 60_000) {
  await shell.until(() => js(shell, skrip).catch(() => false), (v) => v === true, apa, ms);
}
const ada = (id: string) => `return !!document.querySelector('[data-testid="${id}"]')`;
const klik = (id: string) => `document.querySelector('[data-testid="${id}"]').click(); return true`;
const lencana = `return document.querySelector('[data-testid="lencana-status-cs"]')?.textContent ?? null`;
const teks = 'return document.body.innerText';
const bingkai = 'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true';

async function getJson(url: string, token: string) {
  const r = await fetch(url, { headers: { authorization: `Bearer ${token}` } });
  return r.json();
}

async function bukaLayar(launch: (o: any) => Promise<Shell>) {
  const port = await portBebas();
  const url = `http://127.0.0.1:${port}`;
  const shell = await launch({
    withGateway: true,
    env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1', QIRO_PORT: String(port), QIRO_CLOUD_URL: url },
  });
  await shell.until(() => shell.window('main'), (w) => !!w && w.visible && w.url.startsWith(url), 'main window on the local server');
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const sesi: Sesi = await masukApi({ url }, 'demo@kovra.local', m![1]!);
  await masukHalamanShell(shell, isiSesi(sesi));
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/settings-cs-whatsapp'); return true`);
  await tunggu(shell, ada('layar-cs-whatsapp'), 'the WhatsApp CS screen');
  return { shell, url, sesi };
}

// Every badge text the screen shows, in order, without repeats.
const catatLencana = `
  window.__lencana = [];
  const catat = () => {
    const t = document.querySelector('[data-testid="lencana-status-cs"]')?.textContent;
    if (t && window.__lencana[window.__lencana.length - 1] !== t) window.__lencana.push(t);
  };
  catat();
  new MutationObserver(catat).observe(document.body, { subtree: true, childList: true, characterData: true });
  return true`;

async function potretSemua(shell: Shell, nama: string, siap: string) {
  for (const tema of TEMA_POTRET) {
    await js(shell, 'window.__lama = true; return true');
    await gantiTemaShell(shell, tema);
    await tunggu(shell, `return !window.__lama && ${siap.replace(/^return /, '')}`, `${nama} in ${tema}`);
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(shell, lebar);
      await js(shell, bingkai);
      await potretShell(shell, `${nama}-${tema}-${lebar}`);
    }
  }
}

test('install, QR pairing, scan, removal with failing server steps, another store: the main road in WebKitGTK', async ({ launch }) => {
  test.setTimeout(300_000);
  const { shell, url, sesi } = await bukaLayar(launch);
  const store = sesi.storeId;
  await tunggu(shell, ada('cs-aktifkan'), 'the install button');
  expect(await js(shell, lencana)).toBe('Belum aktif');
  expect(await js(shell, teks)).toContain('Nomor WhatsApp toko akan tersambung lewat PC ini, dan hanya aktif selama aplikasi ini menyala.');
  expect(await js(shell, teks)).toContain('Nomor toko untuk melayani pelanggan');
  await potretSemua(shell, 'cs-gateway-belum-dipasang', ada('cs-aktifkan'));
  await ukurShell(shell, 1280);

  // The gateway's heartbeats held back at first, so the starting step stays long enough to be seen.
  const diam = (on: boolean) =>
    fetch(`${url}/api/_test/cs/gateway`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ storeId: store, diam: on }) });
  await diam(true);
  await js(shell, catatLencana);
  await js(shell, klik('cs-aktifkan'));
  await tunggu(shell, `return document.body.innerText.includes('Gateway WhatsApp dipasang di PC ini')`, 'install toast');
  // The credentials as the gateway received them (its configuration file holds them sealed).
  const [pid] = await shell.until(async () => gatewayPids(shell.dir), (p) => p.length === 1, 'the gateway process');
  const lingkungan = Object.fromEntries(
    readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').filter(Boolean).map((e) => [e.slice(0, e.indexOf('=')), e.slice(e.indexOf('=') + 1)]),
  );
  expect(lingkungan.TUNNEL_STORE_ID).toBe(store);
  expect(lingkungan.WEBHOOK_URL).toBe(url);
  await tunggu(shell, `return document.querySelector('[data-testid="lencana-status-cs"]')?.textContent === 'Menyalakan'`, 'starting');
  expect(await js(shell, teks)).toContain('Menyalakan gateway WhatsApp di PC ini…');
  expect(await shell.evaluate('main', `return await window.shellBridge.invoke('cs_gateway_keadaan', {})`)).toEqual({
    tersedia: true, terpasang: true, berjalan: true, store_id: store,
  });
  expect(await js(shell, 'return window.__lencana')).toEqual(['Belum aktif', 'Menyalakan']);
  await potretSemua(shell, 'cs-gateway-menyalakan', ada('lencana-status-cs'));
  await ukurShell(shell, 1280);
  await diam(false);
  await tunggu(shell, ada('cs-hubungkan'), 'ready for pairing', 30_000);
  expect(await getJson(`${url}/api/cs/gateway-jauh/${store}/keadaan`, sesi.token)).toEqual({ terdaftar: true, hidup: true });
  expect(await js(shell, teks)).toContain('Gateway siap. Hubungkan nomor WhatsApp toko dengan memindai kode QR.');

  await js(shell, klik('cs-hubungkan'));
  await tunggu(shell, ada('kode-qr'), 'the QR code');
  expect(await js(shell, lencana)).toBe('Menunggu scan');
  await js(shell, bingkai);
  const png = await potretShell(shell, 'cs-gateway-qr-baca');
  const server = await getJson(`${url}/api/cs/session/${store}/status`, sesi.token);
  expect(server.status).toBe('QR_PENDING');
  expect(await bacaQr(png)).toEqual([server.qr]);
  await potretSemua(shell, 'cs-gateway-menunggu-scan', ada('kode-qr'));
  await ukurShell(shell, 1280);

  const scan = await fetch(`${url}/api/_test/cs/scan`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId: store, number: '6281234567890' }),
  });
  expect(scan.status).toBe(200);
  await tunggu(shell, `return document.querySelector('[data-testid="nomor-cs"]')?.innerText === 'Nomor: 6281234567890'`, 'connected with the number', 20_000);
  expect(await js(shell, lencana)).toBe('Tersambung');
  expect(await js(shell, ada('kode-qr'))).toBe(false);
  await potretSemua(shell, 'cs-gateway-tersambung', ada('nomor-cs'));
  await ukurShell(shell, 1280);

  // The credentials went from the server's answer into the shell only.
  const simpanan = await js(shell, `return JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage })`);
  for (const rahasia of [lingkungan.CLOUD_TOKEN, lingkungan.WEBHOOK_SECRET]) {
    expect(rahasia).toMatch(/^[0-9a-f]{64}$/);
    expect(simpanan).not.toContain(rahasia);
    expect(shell.stdout + shell.stderr).not.toContain(rahasia);
    expect(readFileSync(join(shell.dir.home, '.local/share/QIRO/cs-gateway/gateway.log'), 'utf8')).not.toContain(rahasia);
  }

  // A customer writes: the conversation opens in the inbox beside the list, and the next message arrives in
  // the open chat through the event stream (WebKitGTK's streamed fetch).
  const kirimWa = (body: unknown) =>
    fetch(`${url}/api/cs/webhook`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-webhook-secret': lingkungan.WEBHOOK_SECRET! },
      body: JSON.stringify(body),
    }).then((r) => r.json());
  const a = await kirimWa({ type: 'pesan', jid: '6281234567@s.whatsapp.net', name: 'Budi', text: 'Halo toko' });
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/cs-inbox'); return true`);
  await tunggu(shell, ada(`cs-baris-${a.conversationId}`), 'the conversation row');
  await js(shell, klik(`cs-baris-${a.conversationId}`));
  await tunggu(shell, `return document.body.innerText.includes('Halo toko') && ${ada('cs-chat-pane').replace('return ', '')}`, 'the chat pane');
  await shell.until(
    async () => (await (await fetch(`${url}/api/_test/requests?path=/api/cs/conversations/${store}/stream`)).json()).requests,
    (r: any[]) => r.some((x) => x.status === 200),
    'the event stream open',
  );
  const mulai = Date.now();
  await kirimWa({ type: 'pesan', jid: '6281234567@s.whatsapp.net', name: 'Budi', text: 'Pesan kedua lewat stream' });
  await tunggu(shell, `return document.body.innerText.includes('Pesan kedua lewat stream')`, 'the message through the stream', 1_000);
  expect(Date.now() - mulai).toBeLessThan(1_000);
  await js(shell, `document.querySelector('[data-testid="cs-balasan"]').focus(); return true`);
  await js(shell, bingkai);
  await potretShell(shell, 'cs-inbox-lebar-light-1280');
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/settings-cs-whatsapp'); return true`);
  await tunggu(shell, ada('cs-lepas'), 'back on the gateway screen');

  // Removal while the server refuses logout and unregistration: this PC is freed, the toast says the server
  // still holds it, and the removal can be finished from here.
  await addFault({ url }, { method: 'POST', path: `/api/cs/session/${store}/logout`, mode: 'status', status: 503 });
  await addFault({ url }, { method: 'POST', path: `/api/cs/gateway-jauh/${store}/cabut`, mode: 'status', status: 503 });
  await js(shell, klik('cs-lepas'));
  await tunggu(shell, `return !!document.querySelector('[role="button"][aria-label="Lepas"]')`, 'the confirmation');
  expect(await js(shell, teks)).toContain('Lepas WhatsApp CS dari PC ini?');
  await js(shell, `document.querySelector('[role="button"][aria-label="Lepas"]').click(); return true`);
  await tunggu(shell, `return document.body.innerText.includes('Gateway dihapus dari PC ini, tetapi server belum melepasnya. Coba lagi saat tersambung.')`, 'the info toast');
  expect(await js(shell, teks)).not.toContain('WhatsApp CS dilepas dari PC ini');
  expect(await shell.evaluate('main', `return await window.shellBridge.invoke('cs_gateway_keadaan', {})`)).toMatchObject({ terpasang: false, berjalan: false });
  expect((await getJson(`${url}/api/cs/gateway-jauh/${store}/keadaan`, sesi.token)).terdaftar).toBe(true);
  await tunggu(shell, `return ${ada('cs-lepas').replace('return ', '')} && ${ada('cs-aktifkan').replace('return ', '')}`, 'server-only removal offered');
  await clearFaults({ url });
  await js(shell, klik('cs-lepas'));
  await tunggu(shell, `return !!document.querySelector('[role="button"][aria-label="Lepas"]')`, 'the confirmation again');
  await js(shell, `document.querySelector('[role="button"][aria-label="Lepas"]').click(); return true`);
  await tunggu(shell, `return document.body.innerText.includes('WhatsApp CS dilepas dari PC ini')`, 'the success toast');
  expect(await getJson(`${url}/api/cs/gateway-jauh/${store}/keadaan`, sesi.token)).toEqual({ terdaftar: false, hidup: false });
  await tunggu(shell, `return !${ada('cs-lepas').replace('return ', '')}`, 'no removal left to do');

  // A PC installed for another store: only the removal is offered.
  await shell.evaluate('main', `await window.shellBridge.invoke('cs_gateway_pasang', { storeId: 'toko-lain', token: 'x'.repeat(32), webhookSecret: 'y'.repeat(32) }); return true`);
  await tunggu(shell, `return document.body.innerText.includes('PC ini sudah dipasang untuk toko lain.')`, 'another store', 20_000);
  expect(await js(shell, `return [...document.querySelectorAll('[data-testid^="cs-"][role="button"]')].map((b) => b.dataset.testid).filter((t) => ['cs-aktifkan', 'cs-hubungkan', 'cs-lepas'].includes(t))`)).toEqual(['cs-lepas']);
  await potretSemua(shell, 'cs-gateway-toko-lain', ada('cs-lepas'));
});
