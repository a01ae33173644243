// Raw printing end to end: a page in the real shell calls print_raw and list_printers; a private cupsd's
// capture backend receives the jobs. The bytes are made in the page and compared here byte for byte.
import { expect } from '@playwright/test';
import { createServer, type Socket } from 'node:net';
import { test, Shell, type Launcher } from '../lib/shell';
import { startCups, type PrivateCups } from '../cups/cups';

let cupses: PrivateCups[] = [];
test.afterEach(() => {
  for (const c of cupses) c.stop();
  cupses = [];
});

async function shellWithCups(launch: Launcher, cupsArgs: string[]) {
  const cups = startCups(cupsArgs);
  cupses.push(cups);
  const shell = await launch({ env: cups.env });
  await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url),
    'main window on the server pages');
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  return { cups, shell };
}

// Calls a command from the page: {ok: answer} or {err: the rejection as the page sees it}.
function call(shell: Shell, window: string, cmd: string, argsJs: string) {
  return shell.evaluate(window, `
    const args = ${argsJs};
    try { return { ok: await window.shellBridge.invoke(${JSON.stringify(cmd)}, args) }; }
    catch (e) { return { err: e, type: typeof e }; }`);
}

// The same byte pattern in the page and here: every value 0-255, 1 MiB long.
const PATTERN_JS = `Array.from({ length: 1 << 20 }, (_, i) => (i * 7 + (i >> 8)) & 255)`;
function pattern(): Buffer {
  const b = Buffer.alloc(1 << 20);
  for (let i = 0; i < b.length; i++) b[i] = (i * 7 + (i >> 8)) & 255;
  return b;
}
const TITLE = 'Kovra PoS \u2014 struk';

test('print_raw from a page: small and 1 MiB jobs arrive unchanged; empty is refused', async ({ launch }) => {
  const { cups, shell } = await shellWithCups(launch, ['--default', 'Kasir', 'Kasir', 'Dapur']);

  const small = [0x1b, 0x40, 0x4b, 0x6f, 0x76, 0x72, 0x61, 0x0a, 0x00, 0xff, 0x1d, 0x56, 0x41, 0x10];
  expect(await call(shell, 'main', 'print_raw', `{ printer: 'Dapur', data: ${JSON.stringify(small)} }`)).toEqual({ ok: null });
  const dapur = await cups.waitJobs('Dapur', 1);
  expect(dapur).toHaveLength(1);
  expect(dapur[0].data.equals(Buffer.from(small))).toBe(true);
  expect(dapur[0].title).toBe(TITLE);

  // No printer named: the default printer.
  expect(await call(shell, 'main', 'print_raw', `{ data: ${PATTERN_JS} }`)).toEqual({ ok: null });
  const kasir = await cups.waitJobs('Kasir', 1);
  expect(kasir).toHaveLength(1);
  expect(kasir[0].data.length).toBe(1 << 20);
  expect(kasir[0].data.equals(pattern())).toBe(true);
  expect(new Set(kasir[0].data).size).toBe(256);

  // Blank and null names fall back to the default too.
  expect(await call(shell, 'main', 'print_raw', `{ printer: '   ', data: [1, 2, 3] }`)).toEqual({ ok: null });
  expect(await call(shell, 'main', 'print_raw', `{ printer: null, data: [4] }`)).toEqual({ ok: null });
  const more = await cups.waitJobs('Kasir', 3);
  expect(more.slice(1).map((j) => [...j.data])).toEqual([[1, 2, 3], [4]]);

  expect(await call(shell, 'main', 'print_raw', `{ printer: 'Kasir', data: [] }`))
    .toEqual({ err: 'Tidak ada data untuk dicetak.', type: 'string' });
  expect(await call(shell, 'main', 'list_printers', '{}')).toEqual({
    ok: [{ name: 'Dapur', is_default: false }, { name: 'Kasir', is_default: true }],
  });
  // The page sees each entry's keys in the written order (the control channel's own JSON would sort them).
  expect(await shell.evaluate('main', `
    const list = await window.shellBridge.invoke('list_printers');
    return list.map((p) => Object.keys(p).join(','));`)).toEqual(['name,is_default', 'name,is_default']);
  expect(cups.jobs('Dapur')).toHaveLength(1);
  expect(cups.jobs('Kasir')).toHaveLength(3);
});

test('print_raw error texts from a page, and nothing printed for any of them', async ({ launch }) => {
  const { cups, shell } = await shellWithCups(launch, ['Kasir']);
  const cases: [string, string][] = [
    [`{ data: [1] }`, 'Tidak ada printer default di Windows. Pilih printer lebih dulu.'],
    [`{ printer: ' \\t', data: [1] }`, 'Tidak ada printer default di Windows. Pilih printer lebih dulu.'],
    [`{ data: [] }`, 'Tidak ada data untuk dicetak.'],
    [`{ printer: 'Gudang', data: [1] }`, "Printer 'Gudang' tidak bisa dibuka."],
    [`{ printer: ' Kasir ', data: [1] }`, "Printer ' Kasir ' tidak bisa dibuka."],
    [`{ printer: 'Kasir', data: [1, 256] }`,
      'invalid args `data` for command `print_raw`: invalid value: integer `256`, expected u8'],
    [`{ printer: 'Kasir', data: [-1] }`,
      'invalid args `data` for command `print_raw`: invalid value: integer `-1`, expected u8'],
    [`{ printer: 'Kasir', data: [1.5] }`,
      'invalid args `data` for command `print_raw`: invalid type: floating point `1.5`, expected u8'],
    [`{ printer: 'Kasir', data: 'ESC @' }`,
      'invalid args `data` for command `print_raw`: invalid type: string "ESC @", expected a sequence'],
    [`{ printer: 'Kasir', data: new Uint8Array([1, 2]) }`,
      'invalid args `data` for command `print_raw`: invalid type: map, expected a sequence'],
    [`{ printer: 7, data: [1] }`,
      'invalid args `printer` for command `print_raw`: invalid type: integer `7`, expected a string'],
    [`{ printer: 'Kasir' }`, 'command print_raw missing required key data'],
    [`undefined`, 'command print_raw missing required key data'],
  ];
  for (const [args, text] of cases) {
    expect(await call(shell, 'main', 'print_raw', args), args).toEqual({ err: text, type: 'string' });
  }
  expect(await call(shell, 'main', 'list_printers', '{}')).toEqual({ ok: [{ name: 'Kasir', is_default: false }] });
  await new Promise((r) => setTimeout(r, 500));
  expect(cups.jobs('Kasir')).toHaveLength(0);
});

test('the command lists: the splash may not print or list printers', async ({ launch }) => {
  const cups = startCups(['--default', 'Kasir', 'Kasir']);
  cupses.push(cups);
  const shell = await launch({ env: { ...cups.env, QIRO_BOOT_DELAY_MS: '60000' } });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'splash', 'splash page loaded');
  for (const cmd of ['print_raw', 'list_printers', 'google_tersedia']) {
    expect(await call(shell, 'splash', cmd, `{ data: [1] }`)).toEqual({ err: `Command ${cmd} not allowed by ACL`, type: 'string' });
  }
  expect(cups.jobs('Kasir')).toHaveLength(0);
});

test('the command lists: main may not quit or open logs; near-miss names are refused', async ({ launch }) => {
  const { shell: second } = await shellWithCups(launch, ['Kasir']);
  for (const cmd of ['quit_app', 'open_logs', 'Print_raw', 'print_raw ']) {
    expect(await call(second, 'main', cmd, '{}')).toEqual({ err: `Command ${cmd} not allowed by ACL`, type: 'string' });
  }
  expect(second.exit).toBeNull();
});

// How long the UI thread takes to answer the control channel, a few times over.
async function uiLatencies(shell: Shell, times = 5): Promise<number[]> {
  const out: number[] = [];
  for (let i = 0; i < times; i++) {
    const t = Date.now();
    await shell.control('ping', {}, 5_000);
    out.push(Date.now() - t);
    await new Promise((r) => setTimeout(r, 100));
  }
  return out;
}
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

test('a scheduler that accepts and never answers holds neither the window nor the page for long', async ({ launch }) => {
  // The scheduler's place taken by a socket that takes every connection and says nothing.
  const held: Socket[] = [];
  const stalled = createServer((s) => held.push(s));
  await new Promise<void>((resolve) => stalled.listen(0, '127.0.0.1', resolve));
  const port = (stalled.address() as { port: number }).port;
  try {
    const shell = await launch({ env: { CUPS_SERVER: `127.0.0.1:${port}` } });
    await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
    const asked = Date.now();
    const listing = call(shell, 'main', 'list_printers', '{}').then((r) => ({ r, ms: Date.now() - asked }));
    const printing = call(shell, 'main', 'print_raw', `{ printer: 'Kasir', data: [27, 64, 10] }`).then((r) => ({ r, ms: Date.now() - asked }));
    await new Promise((r) => setTimeout(r, 1000));
    expect(held.length).toBeGreaterThan(0);  // the spooler is waiting on the scheduler now

    const latencies = await uiLatencies(shell);
    expect(median(latencies), JSON.stringify(latencies)).toBeLessThan(100);
    expect(Math.max(...latencies), JSON.stringify(latencies)).toBeLessThan(1_000);

    const [list, print] = await Promise.all([listing, printing]);
    expect(list.r.err).toMatch(/^EnumPrinters gagal \(kode \d+\)$/);
    expect(print.r).toEqual({ err: "Printer 'Kasir' tidak bisa dibuka.", type: 'string' });
    // After the deadline (20 s from the call), not minutes later.
    for (const { ms } of [list, print]) {
      expect(ms).toBeGreaterThanOrEqual(19_000);
      expect(ms).toBeLessThan(35_000);
    }
  } finally {
    for (const s of held) s.destroy();
    stalled.close();
  }
});
