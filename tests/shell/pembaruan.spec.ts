// Updates in the real shell: the tray's check and prompt, the install with its gates, failures that leave
// the till running, a verified package installed over a temporary installation, and the nightly window.
import { expect } from '@playwright/test';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { isAlive, serverPids, test, type JournalEntry, type Shell } from '../lib/shell';
import { controlOnce, installerFolders, pidsOf, releaseFolder, startFeed, type FeedStandIn } from '../lib/updates';

const WARNING = 'Aplikasi akan DITUTUP untuk memasang pembaruan. Pastikan tidak ada transaksi yang sedang berjalan.';

let feed: FeedStandIn;
test.beforeEach(async () => {
  feed = await startFeed();
});
test.afterEach(() => feed.stop());

const feedEnv = (f: FeedStandIn) => ({ KOVRA_TEST_UPDATE_FEED: f.feedUrl, KOVRA_TEST_UPDATE_CA: f.ca });

async function ready(shell: Shell): Promise<number> {
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  const [server] = serverPids(shell.dir);
  expect(server).toBeGreaterThan(0);
  return server;
}

async function nextMessage(shell: Shell, since: number): Promise<JournalEntry> {
  return shell.waitFor((e) => e.seq > since && e.kind === 'message', 'a message box', 60_000);
}

async function lastSeq(shell: Shell): Promise<number> {
  const j = await shell.journal();
  return j.length ? j[j.length - 1].seq : 0;
}

// The tray's check up to its prompt; answers it as told.
async function promptAndAnswer(shell: Shell, response: 'ok' | 'cancel' | 'close'): Promise<JournalEntry> {
  const since = await lastSeq(shell);
  await shell.control('tray', { item: 'periksa-pembaruan' });
  const prompt = await shell.waitFor((e) => e.seq > since && e.kind === 'prompt', 'the update prompt');
  await shell.control('answer', { dialog: prompt.dialog, response });
  return prompt;
}

test('the prompt names both versions and the trimmed notes; "Nanti" and closing ask nothing more', async ({ launch }) => {
  await feed.publish({ version: '0.15.0', notes: ' \u00a0Struk lebih cepat.\nPrinter baru.\n\n' });
  const shell = await launch({ env: feedEnv(feed) });
  await ready(shell);

  const withNotes = await promptAndAnswer(shell, 'cancel');
  expect(withNotes.title).toBe('Pembaruan tersedia');
  expect(withNotes.buttons).toEqual(['Pasang sekarang', 'Nanti']);
  expect(withNotes.text).toBe(`Versi 0.15.0 tersedia (sekarang 0.14.0).\n\nStruk lebih cepat.\nPrinter baru.\n\n\n${WARNING}`);

  await feed.publish({ version: '0.15.0', notes: ' \n ' });
  const withoutNotes = await promptAndAnswer(shell, 'close');
  expect(withoutNotes.text).toBe(`Versi 0.15.0 tersedia (sekarang 0.14.0).\n\n\n${WARNING}`);

  await shell.waitFor((e) => e.kind === 'prompt-answer' && e.seq > withoutNotes.seq, 'the answer');
  await new Promise((r) => setTimeout(r, 1500));
  const answers = (await shell.journal()).filter((e) => e.kind === 'prompt-answer').map((e) => e.accepted);
  expect(answers).toEqual([false, false]);
  // One feed request per check, and never a package.
  expect((await feed.requests()).map((r) => r.path)).toEqual(['/unduh/desktop/latest.json', '/unduh/desktop/latest.json']);
  expect((await shell.journal()).filter((e) => e.kind === 'message')).toEqual([]);
});

test('checks that end in a box: nothing newer, the feed unreachable, an offline edition', async ({ launch }) => {
  await feed.publish({ version: '0.14.0' });
  const shell = await launch({ env: feedEnv(feed) });
  await ready(shell);

  let since = await lastSeq(shell);
  await shell.control('tray', { item: 'periksa-pembaruan' });
  let box = await nextMessage(shell, since);
  expect([box.title, box.text]).toEqual(['Pembaruan', 'Aplikasi sudah versi terbaru (0.14.0).']);

  // Installed offline after start: the item stays, the gate refuses without a request.
  writeFileSync(join(shell.dir.app, 'sku.json'), JSON.stringify({ sku: 'offline' }));
  const before = (await feed.requests()).length;
  since = await lastSeq(shell);
  await shell.control('tray', { item: 'periksa-pembaruan' });
  box = await nextMessage(shell, since);
  expect([box.title, box.text]).toEqual([
    'Pembaruan',
    'Edisi Offline tidak memeriksa pembaruan lewat internet. Mintalah installer terbaru ke penjual.',
  ]);
  expect((await feed.requests()).length).toBe(before);
});

test('a feed nobody answers: "Gagal memeriksa pembaruan: …"', async ({ launch }) => {
  const gone = feed.feedUrl;
  feed.stop();
  feed = await startFeed();
  const shell = await launch({ env: { KOVRA_TEST_UPDATE_FEED: gone, KOVRA_TEST_UPDATE_CA: feed.ca } });
  await ready(shell);
  const since = await lastSeq(shell);
  await shell.control('tray', { item: 'periksa-pembaruan' });
  const box = await nextMessage(shell, since);
  expect(box.title).toBe('Pembaruan');
  expect(box.text).toMatch(/^Gagal memeriksa pembaruan: server pembaruan tidak dapat dihubungi \(.+\)$/);
});

test('install refusals leave the till as it was: nothing newer any more, a bad signature, an oversized package', async ({ launch }) => {
  await feed.publish({ version: '0.15.0' });
  const shell = await launch({ env: feedEnv(feed) });
  const server = await ready(shell);

  const cases: [string, () => Promise<void>, RegExp][] = [
    ['withdrawn after the prompt', () => feed.publish({ version: '0.14.0' }), /^Tidak ada pembaruan yang tersedia\.$/],
    ['signed by another key', () => feed.publish({ version: '0.15.0', sign: 'stranger' }),
      /^Gagal mengunduh pembaruan: tanda tangan dibuat dengan kunci lain \([0-9A-F]{16}, seharusnya [0-9A-F]{16}\)$/],
    ['signature over other bytes', () => feed.publish({ version: '0.15.0', sign: 'other-bytes' }),
      /^Gagal mengunduh pembaruan: tanda tangan paket tidak cocok$/],
    ['larger than announced', () => feed.publish({ version: '0.15.0', size: 5 }), /^Gagal mengunduh pembaruan: jawaban melebihi 5 bita$/],
  ];
  for (const [name, between, text] of cases) {
    await feed.publish({ version: '0.15.0' });
    const since = await lastSeq(shell);
    await shell.control('tray', { item: 'periksa-pembaruan' });
    const prompt = await shell.waitFor((e) => e.seq > since && e.kind === 'prompt', `prompt (${name})`);
    await between();
    await shell.control('answer', { dialog: prompt.dialog, response: 'ok' });
    const box = await nextMessage(shell, prompt.seq);
    expect(box.title, name).toBe('Pembaruan gagal');
    expect(box.text, name).toMatch(text);
    expect(serverPids(shell.dir), name).toEqual([server]);
    expect(isAlive(server), name).toBe(true);
    expect(installerFolders(shell.dir.runtime), name).toEqual([]);
  }
  expect(shell.stderr).not.toContain('sidecar berhenti');
  expect((await shell.window('main'))?.visible).toBe(true);
});

test('a feed that offers an older signed release under a newer version: refused, nothing installed', async ({ launch }) => {
  const release = releaseFolder('rilis-lama-0.0.1');
  try {
    // A real package of 0.0.1 from the release script, its real signature, and a feed that calls it 9.9.9.
    await feed.publish({ version: '0.0.1', app: release, feedVersion: '9.9.9' });
    const shell = await launch({ env: feedEnv(feed) });
    const server = await ready(shell);
    const prompt = await promptAndAnswer(shell, 'ok');
    expect(prompt.text).toContain('Versi 9.9.9 tersedia (sekarang 0.14.0).');
    const box = await nextMessage(shell, prompt.seq);
    expect([box.title, box.text]).toEqual(['Pembaruan gagal', 'Gagal mengunduh pembaruan: paket bertanda tangan untuk versi 0.0.1, bukan 9.9.9']);
    // The package was fetched and refused: nothing written, the server untouched, the old program in place.
    expect((await feed.requests()).some((r) => r.path.endsWith('kovra-pos-0.0.1-linux-x86_64.run'))).toBe(true);
    expect(installerFolders(shell.dir.runtime)).toEqual([]);
    expect(serverPids(shell.dir)).toEqual([server]);
    expect(existsSync(join(shell.dir.app, 'RILIS'))).toBe(false);
    expect((await shell.journal()).some((e) => e.kind === 'installer-started')).toBe(false);
    expect(shell.stderr).not.toContain('sidecar berhenti');
  } finally {
    rmSync(release, { recursive: true, force: true });
  }
});

test('an installer that cannot start: the server comes back through the boot road', async ({ launch }) => {
  // Signed, so it passes every check, but not a program.
  await feed.publish({ version: '0.15.0', bytes: Buffer.from('bukan program\n') });
  const shell = await launch({ env: feedEnv(feed) });
  const server = await ready(shell);
  const prompt = await promptAndAnswer(shell, 'ok');
  const box = await nextMessage(shell, prompt.seq);
  expect(box.title).toBe('Pembaruan gagal');
  expect(box.text).toMatch(/^Gagal memasang pembaruan: tidak dapat menjalankan pemasang: .+/);
  expect(shell.stderr).toContain('[qiro] sidecar berhenti: exit code: 0');
  expect(isAlive(server)).toBe(false);
  // A new server, and the cashier pages back on its port. While no server runs the main window is kept
  // without a page ("about:blank"), and that load may finish after the box: it is a step on the way back,
  // so the wait is for the first load of a real page, which must be the cashier pages.
  const back = await shell.waitFor(
    (e) => e.seq > box.seq && e.kind === 'page-loaded' && e.label === 'main' && e.url !== 'about:blank',
    'main page again',
    60_000,
  ).catch(async (e) => {
    // The road back, step by step, to tell where it stopped.
    const jalan = (await shell.journal()).filter((j) => j.seq > prompt.seq).map((j) => [j.seq, j.kind, j.label, j.url ?? j.pid ?? ''].join(' '));
    console.log('after the prompt:\n' + jalan.join('\n'));
    throw e;
  });
  expect(back.url).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/kasir\//);
  const [again] = serverPids(shell.dir);
  expect(again).toBeGreaterThan(0);
  expect(again).not.toBe(server);
  await shell.until(() => shell.window('splash'), (w) => w === undefined, 'the splash closes');
  // Blanked before the cashier pages came back, never after.
  const loads = (await shell.journal()).filter((e) => e.seq > prompt.seq && e.kind === 'window-load' && e.label === 'main').map((e) => e.url);
  expect(loads.length).toBeGreaterThanOrEqual(2);
  expect(new Set(loads.slice(0, -1))).toEqual(new Set(['about:blank']));
  expect(loads[loads.length - 1]).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/kasir\//);
  expect(installerFolders(shell.dir.runtime)).toEqual([]);
});

test('a verified package: the server is told "shutdown", the installer swaps the program folder, the new shell starts', async ({ launch }) => {
  const release = releaseFolder('rilis-uji-0.15.0');
  let started: number[] = [];
  try {
    await feed.publish({ version: '0.15.0', app: release, notes: 'Rilis uji' });
    // A clock outside the nightly window: the new shell inherits it and must not update itself again.
    const shell = await launch({ env: { ...feedEnv(feed), KOVRA_TEST_CLOCK: '2026-03-01T12:00:00' }, sku: { sku: 'lokal', build: 'uji' } });
    const server = await ready(shell);
    await promptAndAnswer(shell, 'ok');
    const exit = await shell.waitExit(90_000);
    expect(exit.code).toBe(0);
    expect(shell.stderr).toContain('[qiro] sidecar berhenti: exit code: 0');
    expect(isAlive(server)).toBe(false);
    const installed = shell.finalJournal().find((e) => e.kind === 'installer-started');
    expect(installed).toMatchObject({ version: '0.15.0', mode: 'passive' });
    expect(shell.finalJournal().filter((e) => e.kind === 'message')).toEqual([]);

    // The installer (passive: it asks nothing) waits for the shell, swaps the folder and starts the new shell.
    await expect.poll(() => shell.stderr, { timeout: 60_000 }).toContain('[pemasang] program baru berjalan');
    expect(shell.stderr).toContain('[pemasang] menunggu aplikasi ditutup');
    expect(shell.stderr).not.toContain('Lanjutkan?');
    expect(readFileSync(join(shell.dir.app, 'RILIS'), 'utf8')).toBe('rilis-uji-0.15.0');
    expect(JSON.parse(readFileSync(join(shell.dir.app, 'sku.json'), 'utf8'))).toEqual({ sku: 'lokal', build: 'uji' });
    started = pidsOf(join(shell.dir.app, 'qiro-desktop'));
    expect(started).toHaveLength(1);
    // The new shell answers on the same control channel and boots its own server from the new folder.
    await expect
      .poll(async () => (await controlOnce(shell.controlPath, 'journal').catch(() => [])).some((e: any) => e.kind === 'page-loaded' && e.label === 'main'), {
        timeout: 60_000,
      })
      .toBe(true);
    expect(serverPids(shell.dir).length).toBe(1);
    await expect.poll(() => shell.stderr, { timeout: 30_000 }).toContain('[pemasang] selesai');
    expect(installerFolders(shell.dir.runtime)).toEqual([]);
  } finally {
    for (const pid of started) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        /* gone */
      }
    }
    rmSync(release, { recursive: true, force: true });
  }
});

test.describe('the nightly update', () => {
  const lines = (shell: Shell) => shell.stderr.split('\n').filter((l) => l.startsWith('[qiro] pembaruan harian'));
  const passes = async (shell: Shell) => (await shell.journal()).filter((e) => e.kind === 'daily-pass');

  for (const [start, runs] of [
    ['2026-03-01T00:07:00', true],
    ['2026-03-01T00:14:59', true],
    ['2026-03-01T00:15:00', false],
    ['2026-03-01T23:59:59', false],
  ] as const) {
    test(`started at ${start.slice(11)}: ${runs ? 'runs at once' : 'waits for the next night'}`, async ({ launch }) => {
      await feed.publish({ version: '0.14.0' });
      const shell = await launch({ env: { ...feedEnv(feed), KOVRA_TEST_CLOCK: start } });
      const [first] = await shell.until(() => passes(shell), (p) => p.length > 0, 'the first pass');
      expect(first).toMatchObject({ time: start, run: runs });
      if (runs) {
        await expect.poll(() => lines(shell)).toEqual(['[qiro] pembaruan harian: sudah versi terbaru (0.14.0)']);
      } else {
        await new Promise((r) => setTimeout(r, 1500));
        expect(lines(shell)).toEqual([]);
        expect(await feed.requests()).toEqual([]);
      }
      expect((await shell.journal()).filter((e) => e.kind === 'message' || e.kind === 'prompt')).toEqual([]);
    });
  }

  test('three passes in one window give one run; the next night runs again', async ({ launch }) => {
    await feed.publish({ version: '0.14.0' });
    const shell = await launch({ env: { ...feedEnv(feed), KOVRA_TEST_CLOCK: '2026-03-01T00:00:00' } });
    await shell.until(() => passes(shell), (p) => p.length === 1, 'the first pass');
    for (let n = 2; n <= 4; n++) {
      await shell.until(() => shell.control('clock'), (c) => c.sleeping === 1, 'the thread asleep');
      await shell.control('clock', { advance: 300 });
      await shell.until(() => passes(shell), (p) => p.length === n, `pass ${n}`);
    }
    expect((await passes(shell)).map((p) => [p.time, p.run])).toEqual([
      ['2026-03-01T00:00:00', true],
      ['2026-03-01T00:05:00', false],
      ['2026-03-01T00:10:00', false],
      ['2026-03-01T00:15:00', false],
    ]);
    await shell.until(() => shell.control('clock'), (c) => c.sleeping === 1, 'the thread asleep');
    await shell.control('clock', { advance: 24 * 3600 - 900 });
    await shell.until(() => passes(shell), (p) => p.length === 5, 'the next night');
    await expect.poll(() => lines(shell)).toEqual([
      '[qiro] pembaruan harian: sudah versi terbaru (0.14.0)',
      '[qiro] pembaruan harian: sudah versi terbaru (0.14.0)',
    ]);
  });

  test('an update that fails to download: two lines, no dialog, the server untouched', async ({ launch }) => {
    await feed.publish({ version: '0.15.0', sign: 'stranger' });
    const shell = await launch({ env: { ...feedEnv(feed), KOVRA_TEST_CLOCK: '2026-03-01T00:01:00' } });
    const server = await ready(shell);
    await expect.poll(() => lines(shell).length, { timeout: 30_000 }).toBe(2);
    expect(lines(shell)[0]).toBe('[qiro] pembaruan harian: memasang 0.15.0');
    expect(lines(shell)[1]).toMatch(
      /^\[qiro\] pembaruan harian gagal: Gagal mengunduh pembaruan: tanda tangan dibuat dengan kunci lain \(/,
    );
    expect(isAlive(server)).toBe(true);
    expect((await shell.journal()).filter((e) => e.kind === 'message' || e.kind === 'prompt')).toEqual([]);
  });

  test('no thread in the offline or the online edition', async ({ launch }) => {
    for (const opts of [{ sku: { sku: 'offline' } }, { env: { QIRO_SKU: 'online' } }]) {
      const shell = await launch({ ...opts, env: { ...feedEnv(feed), KOVRA_TEST_CLOCK: '2026-03-01T00:07:00', ...(opts as any).env } });
      await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
      await new Promise((r) => setTimeout(r, 1000));
      expect(await passes(shell)).toEqual([]);
      expect(lines(shell)).toEqual([]);
      await shell.close();
    }
    expect(await feed.requests()).toEqual([]);
  });
});
