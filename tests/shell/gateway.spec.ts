// The WhatsApp gateway from the cashier pages of the real shell: cs_gateway_pasang, cs_gateway_lepas and
// cs_gateway_keadaan through the bridge, the stand-in wa-gateway they start (its start lines in gateway.log
// show the environment it got), the watchdog's restarts and the start at boot.
import { expect } from '@playwright/test';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { test, gatewayPids, isAlive, makeHome, Shell, type Launcher, type ShellOptions } from '../lib/shell';
import { redactedSecret } from '../lib/qiro';

const TOKEN = 'token-awan-UJI-0123456789';
const SECRET = 'rahasia-webhook-UJI-0123456789';
const STATUS_KEYS = ['tersedia', 'terpasang', 'berjalan', 'store_id'];

type Start = { wa_gateway: 'mulai'; ms: number; pid: number; mode: string; env: Record<string, string> };

async function onlineShell(launch: Launcher, opts: ShellOptions = {}): Promise<Shell> {
  const shell = await launch({ withServer: false, withGateway: true, ...opts, env: { QIRO_SKU: 'online', ...opts.env } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  return shell;
}

// Calls a command from the page: {ok: answer} or {err: the rejection as the page sees it}.
function call(shell: Shell, cmd: string, args: unknown = {}): Promise<{ ok?: unknown; err?: unknown }> {
  return shell.evaluate('main', `
    try { return { ok: (await window.shellBridge.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})) ?? null }; }
    catch (e) { return { err: e }; }`);
}

// The status as the page receives it, keys in the order of the answer's text.
async function keadaan(shell: Shell): Promise<[string[], Record<string, unknown>]> {
  const r = await shell.evaluate('main', `
    const v = await window.shellBridge.invoke('cs_gateway_keadaan', {});
    return { keys: Object.keys(v), v };`);
  return [r.keys, r.v];
}

async function expectStatus(shell: Shell, want: Record<string, unknown>) {
  const [keys, value] = await keadaan(shell);
  expect(keys).toEqual(STATUS_KEYS);
  expect(value).toEqual(want);
}

const pair = (shell: Shell, storeId: string) => call(shell, 'cs_gateway_pasang', { storeId, token: TOKEN, webhookSecret: SECRET });

const folderOf = (shell: Shell) => join(shell.dir.home, '.local/share/QIRO/cs-gateway');

function starts(shell: Shell): Start[] {
  const log = join(folderOf(shell), 'gateway.log');
  if (!existsSync(log)) return [];
  return readFileSync(log, 'utf8').split('\n').filter((l) => l.startsWith('{"wa_gateway":"mulai"')).map((l) => JSON.parse(l));
}

async function waitStarts(shell: Shell, n: number, timeoutMs = 30_000): Promise<Start[]> {
  return shell.until(async () => starts(shell), (s) => s.length >= n, `${n} gateway start(s)`, timeoutMs);
}

// What the stand-in shows for a variable: credentials by their fingerprint only.
const shown = (name: string, value: string) => (/TOKEN|SECRET|PASSWORD|KEY/i.test(name) ? redactedSecret(value) : value);

test('cs_gateway_pasang refusals, each with its own text and nothing written', async ({ launch }) => {
  const shell = await onlineShell(launch);
  const t20 = 'abcdefghij0123456789';
  const b19 = 'é'.repeat(9) + 'a'; // ten characters, nineteen bytes
  const cases: [unknown, string][] = [
    [{ storeId: '', token: t20, webhookSecret: t20 }, 'Kredensial gateway tidak lengkap.'],
    [{ storeId: ' \t\u3000', token: t20, webhookSecret: t20 }, 'Kredensial gateway tidak lengkap.'],
    [{ storeId: 'toko', token: b19, webhookSecret: t20 }, 'Kredensial gateway tidak lengkap.'],
    [{ storeId: 'toko', token: t20, webhookSecret: b19 }, 'Kredensial gateway tidak lengkap.'],
    [{ storeId: 'toko', token: t20.slice(1), webhookSecret: t20 }, 'Kredensial gateway tidak lengkap.'],
    [{}, 'command cs_gateway_pasang missing required key storeId'],
    [{ storeId: 'toko' }, 'command cs_gateway_pasang missing required key token'],
    [{ storeId: 'toko', token: t20 }, 'command cs_gateway_pasang missing required key webhookSecret'],
    [{ storeId: 7, token: t20, webhookSecret: t20 },
      'invalid args `storeId` for command `cs_gateway_pasang`: invalid type: integer `7`, expected a string'],
  ];
  for (const [args, text] of cases) {
    expect(await call(shell, 'cs_gateway_pasang', args), JSON.stringify(args)).toEqual({ err: text });
  }
  expect(existsSync(folderOf(shell))).toBe(false);
  expect(gatewayPids(shell.dir)).toEqual([]);
  await expectStatus(shell, { tersedia: true, terpasang: false, berjalan: false, store_id: null });

  // Counted in bytes: ten two-byte characters are enough.
  expect(await call(shell, 'cs_gateway_pasang', { storeId: 'toko', token: 'é'.repeat(10), webhookSecret: 'é'.repeat(10) })).toEqual({ ok: null });
  await expectStatus(shell, { tersedia: true, terpasang: true, berjalan: true, store_id: 'toko' });
});

test('cs_gateway_pasang without the gateway program: configured, not running', async ({ launch }) => {
  const shell = await onlineShell(launch, { withGateway: false });
  await expectStatus(shell, { tersedia: false, terpasang: false, berjalan: false, store_id: null });
  expect(await pair(shell, 'toko')).toEqual({ err: 'Installer ini tidak membawa gateway WhatsApp.' });
  await expectStatus(shell, { tersedia: false, terpasang: true, berjalan: false, store_id: 'toko' });
});

test('without a data folder: pairing refused, removal and status still answer', async ({ launch }) => {
  // No APPDATA, no XDG_DATA_HOME, an empty HOME: no data folder. The pages' own storage goes to LOCALAPPDATA.
  const home = makeHome({ withServer: false, withGateway: true });
  const again = await launch({ reuse: home, env: { QIRO_SKU: 'online', HOME: '', LOCALAPPDATA: join(home.root, 'local') } });
  await again.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  expect(await pair(again, 'toko')).toEqual({ err: 'Folder data tidak ditemukan.' });
  expect(await call(again, 'cs_gateway_lepas')).toEqual({ ok: null });
  await expectStatus(again, { tersedia: true, terpasang: false, berjalan: false, store_id: null });
  expect(gatewayPids(again.dir)).toEqual([]);
});

test('pairing starts the gateway with exactly the environment it is owed; no secret shows anywhere', async ({ launch }) => {
  const extra = {
    DATABASE_URL: 'postgres://pengguna:sandi@db/qiro',
    SQLITE_PATH: '/tidak/dipakai.db',
    WEBHOOK_PATH: '/lama',
    UJI_TETAP: 'nilai tetap = ya',
    QIRO_CLOUD_URL: 'http://awan.uji:8080',
  };
  const shell = await onlineShell(launch, { env: extra });
  await expectStatus(shell, { tersedia: true, terpasang: false, berjalan: false, store_id: null });
  expect(await pair(shell, ' toko-a ')).toEqual({ ok: null });
  await expectStatus(shell, { tersedia: true, terpasang: true, berjalan: true, store_id: ' toko-a ' });

  const [start] = await waitStarts(shell, 1);
  const folder = folderOf(shell);
  const own = Shell.environment(shell.dir, { QIRO_SKU: 'online', ...extra });
  const want: Record<string, string> = {};
  for (const [k, v] of Object.entries(own)) if (k !== 'DATABASE_URL' && v !== undefined) want[k] = shown(k, v);
  Object.assign(want, {
    SQLITE_PATH: join(folder, 'wa-gateway.db'),
    LISTEN_ADDR: '127.0.0.1:0',
    WEBHOOK_URL: 'http://awan.uji:8080',
    WEBHOOK_PATH: '/api/cs/webhook',
    WEBHOOK_SECRET: redactedSecret(SECRET),
    CLOUD_TOKEN: redactedSecret(TOKEN),
    TUNNEL_STORE_ID: ' toko-a ',
  });
  const { GATEWAY_TOKEN: gatewayToken, ...rest } = start.env;
  delete want.GATEWAY_TOKEN;
  expect(rest).toEqual(want);
  expect(gatewayToken).toMatch(/^\[disaring:[0-9a-f]{12}\]$/);
  expect(gatewayPids(shell.dir)).toEqual([start.pid]);

  // The secrets at rest are sealed, and no log, console line or journal of the shell holds them.
  const config = readFileSync(join(folder, 'config.json'), 'utf8');
  expect(JSON.parse(config).store_id).toBe(' toko-a ');
  const journal = JSON.stringify(await shell.journal());
  for (const secret of [TOKEN, SECRET]) {
    for (const [where, text] of Object.entries({ config, log: readFileSync(join(folder, 'gateway.log'), 'utf8'),
      stdout: shell.stdout, stderr: shell.stderr, journal })) {
      expect(text.includes(secret), `${where} holds a secret`).toBe(false);
    }
  }
});

test('re-pairing: the same store keeps its database, another store gets a fresh one; one gateway at a time', async ({ launch }) => {
  const shell = await onlineShell(launch);
  const db = join(folderOf(shell), 'wa-gateway.db');
  expect(await pair(shell, 'toko-a')).toEqual({ ok: null });
  const [first] = await waitStarts(shell, 1);
  expect(readFileSync(db, 'utf8')).toBe('store=toko-a\n');

  expect(await pair(shell, 'toko-a')).toEqual({ ok: null });
  const second = (await waitStarts(shell, 2))[1];
  expect(second.pid).not.toBe(first.pid);
  expect(isAlive(first.pid)).toBe(false);
  expect(readFileSync(db, 'utf8')).toBe('store=toko-a\nstore=toko-a\n');
  expect(second.env.GATEWAY_TOKEN).toBe(first.env.GATEWAY_TOKEN);

  expect(await pair(shell, 'toko-b')).toEqual({ ok: null });
  const third = (await waitStarts(shell, 3))[2];
  expect(readFileSync(db, 'utf8')).toBe('store=toko-b\n');
  for (const companion of ['-wal', '-shm']) expect(existsSync(db + companion)).toBe(true);
  expect(third.env.TUNNEL_STORE_ID).toBe('toko-b');
  expect(third.env.GATEWAY_TOKEN).toBe(first.env.GATEWAY_TOKEN);
  expect(gatewayPids(shell.dir)).toEqual([third.pid]);
  await expectStatus(shell, { tersedia: true, terpasang: true, berjalan: true, store_id: 'toko-b' });
});

test('cs_gateway_lepas ends the gateway and removes its configuration; the log stays and nothing restarts', async ({ launch }) => {
  const shell = await onlineShell(launch);
  const folder = folderOf(shell);
  expect(await pair(shell, 'toko')).toEqual({ ok: null });
  const [start] = await waitStarts(shell, 1);
  expect(await call(shell, 'cs_gateway_lepas')).toEqual({ ok: null });
  // Answered once the gateway has ended.
  expect(isAlive(start.pid)).toBe(false);
  expect(gatewayPids(shell.dir)).toEqual([]);
  for (const f of ['config.json', 'wa-gateway.db', 'wa-gateway.db-wal', 'wa-gateway.db-shm']) expect(existsSync(join(folder, f)), f).toBe(false);
  expect(existsSync(join(folder, 'gateway.log'))).toBe(true);
  await expectStatus(shell, { tersedia: true, terpasang: false, berjalan: false, store_id: null });
  // Longer than the watchdog's tick and first back-off together.
  await new Promise((r) => setTimeout(r, 3_500));
  expect(starts(shell)).toHaveLength(1);
  expect(gatewayPids(shell.dir)).toEqual([]);
  expect(await call(shell, 'cs_gateway_lepas')).toEqual({ ok: null });
});

test('a gateway that keeps ending is restarted after 2 s, then 4 s, never after a removal', async ({ launch }) => {
  const shell = await onlineShell(launch, { env: { WA_GATEWAY_MODE: 'exit' } });
  expect(await pair(shell, 'toko')).toEqual({ ok: null });
  const [a] = await waitStarts(shell, 1);
  // Between restarts: configured, not running.
  await shell.until(() => keadaan(shell), ([, v]) => v.berjalan === false, 'the ended gateway seen');
  await expectStatus(shell, { tersedia: true, terpasang: true, berjalan: false, store_id: 'toko' });
  const [, b, c] = await waitStarts(shell, 3, 30_000);
  // Each restart follows the 1 s tick that notices the end and then the back-off: 1 + 2, then 1 + 4.
  const gaps = [b.ms - a.ms, c.ms - b.ms];
  expect(gaps[0]).toBeGreaterThanOrEqual(2_900);
  expect(gaps[0]).toBeLessThan(4_500);
  expect(gaps[1]).toBeGreaterThanOrEqual(4_900);
  expect(gaps[1]).toBeLessThan(6_500);
  // Removed during the 8 s back-off: the restart due 9 s after the last start never comes.
  expect(await call(shell, 'cs_gateway_lepas')).toEqual({ ok: null });
  await new Promise((r) => setTimeout(r, Math.max(0, c.ms + 10_500 - Date.now())));
  expect(starts(shell)).toHaveLength(3);
  expect(gatewayPids(shell.dir)).toEqual([]);
});

test('a gateway that ignores termination never holds up the window', async ({ launch }) => {
  const shell = await onlineShell(launch, { env: { WA_GATEWAY_MODE: 'ignore-term' } });
  expect(await pair(shell, 'toko')).toEqual({ ok: null });
  const [start] = await waitStarts(shell, 1);
  const began = Date.now();
  await shell.evaluate('main', `
    window.__lepas = window.shellBridge.invoke('cs_gateway_lepas', {}).then((v) => ({ ok: v ?? null }), (e) => ({ err: e }));
    window.__lepasSelesai = false;
    window.__lepas.then(() => { window.__lepasSelesai = true; });
    return true;`);
  // The stop is under way (the gateway got its SIGTERM and lives on), and the window answers meanwhile.
  await shell.until(async () => readFileSync(join(folderOf(shell), 'gateway.log'), 'utf8'),
    (log) => log.includes('{"wa_gateway":"sinyal","nomor":15,"diabaikan":true}'), 'the ignored SIGTERM', 5_000);
  const asked = Date.now();
  const during = await shell.evaluate('main', `
    return { selesai: window.__lepasSelesai, keadaan: await window.shellBridge.invoke('cs_gateway_keadaan', {}) };`);
  await shell.windows();
  expect(Date.now() - asked).toBeLessThan(1_000);
  expect(during).toEqual({ selesai: false, keadaan: { tersedia: true, terpasang: true, berjalan: false, store_id: 'toko' } });
  expect(isAlive(start.pid)).toBe(true);

  expect(await shell.evaluate('main', 'return await window.__lepas;')).toEqual({ ok: null });
  const took = Date.now() - began;
  expect(took).toBeGreaterThanOrEqual(1_800);
  expect(took).toBeLessThan(8_000);
  expect(isAlive(start.pid)).toBe(false);
  expect(gatewayPids(shell.dir)).toEqual([]);
});

test('at boot: a configured gateway starts, strays of this installation end, the orderly exit stops it', async ({ launch }) => {
  const first = await onlineShell(launch);
  expect(await pair(first, 'toko')).toEqual({ ok: null });
  const [orphanStart] = await waitStarts(first, 1);
  // A crash leaves the gateway running on its own.
  first.proc.kill('SIGKILL');
  await first.exited;
  expect(isAlive(orphanStart.pid)).toBe(true);
  // Another program of the same name elsewhere is none of the shell's business.
  const elsewhere = join(first.dir.root, 'lain');
  mkdirSync(elsewhere);
  copyFileSync(join(first.dir.app, 'wa-gateway'), join(elsewhere, 'wa-gateway'));
  const stranger = spawn(join(elsewhere, 'wa-gateway'), [], { stdio: 'ignore', env: { WA_GATEWAY_MODE: 'stay' } });
  try {
    const second = await onlineShell(launch, { reuse: first.dir });
    const [, boot] = await waitStarts(second, 2);
    await second.until(async () => gatewayPids(second.dir), (p) => p.length === 1 && p[0] === boot.pid, 'only the new gateway');
    expect(isAlive(orphanStart.pid)).toBe(false);
    expect(isAlive(stranger.pid!)).toBe(true);
    expect(boot.env.TUNNEL_STORE_ID).toBe('toko');
    expect(boot.env.GATEWAY_TOKEN).toBe(orphanStart.env.GATEWAY_TOKEN);
    await expectStatus(second, { tersedia: true, terpasang: true, berjalan: true, store_id: 'toko' });

    second.proc.kill('SIGTERM');
    expect((await second.waitExit(30_000)).code).toBe(0);
    expect(isAlive(boot.pid)).toBe(false);

    // The program gone from the folder: the boot says why on the console and carries on.
    rmSync(join(first.dir.app, 'wa-gateway'));
    const third = await onlineShell(launch, { reuse: first.dir, withGateway: false });
    await third.until(async () => third.stderr, (e) => e.includes('[cs-gateway] gagal dihidupkan saat boot: Installer ini tidak membawa gateway WhatsApp.\n'),
      'the boot failure line', 10_000);
    await expectStatus(third, { tersedia: false, terpasang: true, berjalan: false, store_id: 'toko' });
  } finally {
    stranger.kill('SIGKILL');
  }
});
