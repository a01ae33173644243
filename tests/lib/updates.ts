// The update feed stand-in (standin/updates) and the packages the tests publish on it: signed with the test
// build's key (build/test-keys, made when the test build was configured), with a key made here, or not at all.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import https from 'node:https';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { APP_DIR, BUILD_DIR } from './paths';

export const UPDATE_STANDIN = resolve(BUILD_DIR, 'standin', 'updates', 'update-standin');
export const TEST_KEY = resolve(BUILD_DIR, 'test-keys', 'update.key');
export const TEST_PUB = resolve(BUILD_DIR, 'test-keys', 'update.pub');
const ROOT = resolve(import.meta.dirname, '..', '..');
export const FEED_PATH = '/unduh/desktop/latest.json';

export interface Published {
  version: string;
  notes?: string | null;
  // The package bytes, or a program folder packed into a real installer by scripts/release.sh.
  bytes?: Buffer;
  app?: string;
  // How the package is signed: the test build's key (default), a stranger's key, or the right key over
  // other bytes. The signature's trusted comment names the version, as scripts/release.sh writes it.
  sign?: 'test' | 'stranger' | 'other-bytes';
  // The version the feed offers, when not the one the package is signed for (a feed that lies).
  feedVersion?: string;
  // The size the feed announces, when not the real one.
  size?: number;
}

export interface FeedStandIn {
  url: string;
  ca: string;
  dir: string;
  feedUrl: string;
  publish(p: Published): Promise<void>;
  requests(): Promise<{ path: string; status: number; bytes: number }[]>;
  stop(): void;
}

function minisign(args: string[]): void {
  const r = spawnSync('minisign', args, { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`minisign ${args.join(' ')}: ${r.stderr}`);
}

function get(url: string, ca: string): Promise<any> {
  return new Promise((ok, fail) => {
    https
      .get(url, { ca: readFileSync(ca) }, (res) => {
        const chunks: Buffer[] = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => ok(JSON.parse(Buffer.concat(chunks).toString('utf8'))));
      })
      .on('error', fail);
  });
}

export async function startFeed(): Promise<FeedStandIn> {
  const dir = mkdtempSync(join(tmpdir(), 'kvu-'));
  mkdirSync(join(dir, 'paket'));
  const proc: ChildProcess = spawn(UPDATE_STANDIN, ['--dir', dir], { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stderr!.on('data', (d) => (stderr += d.toString()));
  const ready = await new Promise<{ url: string; ca: string }>((ok, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error(`update-standin not ready\n${stderr}`)), 20_000);
    proc.stdout!.on('data', (d) => {
      out += d.toString();
      const nl = out.indexOf('\n');
      if (nl >= 0) {
        clearTimeout(timer);
        ok(JSON.parse(out.slice(0, nl)));
      }
    });
    proc.on('exit', (code) => fail(new Error(`update-standin ended (${code})\n${stderr}`)));
  });
  const work = mkdtempSync(join(tmpdir(), 'kvu-kerja-'));
  let strangerKey: string | null = null;

  const publish = async (p: Published) => {
    const name = `kovra-pos-${p.version}-linux-x86_64.run`;
    const pkg = join(dir, 'paket', name);
    const sigFile = join(work, `${name}.minisig`);
    if (p.app) {
      const out = join(work, 'rilis');
      rmSync(out, { recursive: true, force: true });
      const r = spawnSync(
        'bash',
        [join(ROOT, 'scripts', 'release.sh'), '--key', TEST_KEY, '--pubkey', TEST_PUB, '--version', p.version, '--app', p.app,
          '--out', out, '--url-base', `${ready.url}/paket`],
        { encoding: 'utf8', env: { ...process.env, BUILD_DIR } },
      );
      if (r.status !== 0) throw new Error(`release.sh failed\n${r.stdout}\n${r.stderr}`);
      cpSync(join(out, name), pkg);
      cpSync(join(out, `${name}.minisig`), sigFile);
    } else {
      writeFileSync(pkg, p.bytes ?? Buffer.from('bukan pemasang'), { mode: 0o644 });
    }
    const sign = p.sign ?? 'test';
    const comment = `kovra-pos ${p.version} linux-x86_64`;
    if (sign === 'stranger') {
      if (!strangerKey) {
        minisign(['-G', '-W', '-p', join(work, 'asing.pub'), '-s', join(work, 'asing.key')]);
        strangerKey = join(work, 'asing.key');
      }
      minisign(['-S', '-s', strangerKey, '-m', pkg, '-x', sigFile, '-t', comment]);
    } else if (sign === 'other-bytes') {
      const other = join(work, 'lain.bin');
      writeFileSync(other, Buffer.concat([readFileSync(pkg), Buffer.from('!')]));
      minisign(['-S', '-s', TEST_KEY, '-m', other, '-x', sigFile, '-t', comment]);
    } else if (!p.app) {
      minisign(['-S', '-s', TEST_KEY, '-m', pkg, '-x', sigFile, '-t', comment]);
    }
    const size = p.size ?? readFileSync(pkg).length;
    const feed = {
      version: p.feedVersion ?? p.version,
      notes: p.notes ?? null,
      pub_date: '2026-01-01T00:00:00Z',
      platforms: { 'linux-x86_64': { url: `${ready.url}/paket/${name}`, signature: readFileSync(sigFile, 'utf8'), size } },
    };
    writeFileSync(join(dir, 'latest.json'), JSON.stringify(feed));
  };

  return {
    url: ready.url,
    ca: ready.ca,
    dir,
    feedUrl: ready.url + FEED_PATH,
    publish,
    requests: () => get(`${ready.url}/_uji/catatan`, ready.ca),
    stop: () => {
      proc.stdin!.end();
      proc.kill('SIGTERM');
      rmSync(dir, { recursive: true, force: true });
      rmSync(work, { recursive: true, force: true });
    },
  };
}

// A copy of the test build's program folder as a new release, marked so the test can tell it started.
export function releaseFolder(marker: string): string {
  const dir = mkdtempSync(join(tmpdir(), 'kvu-app-'));
  for (const entry of readdirSync(APP_DIR)) {
    if (entry === 'sku.json') continue;
    cpSync(join(APP_DIR, entry), join(dir, entry), { recursive: true, dereference: true });
  }
  writeFileSync(join(dir, 'RILIS'), marker);
  return dir;
}

// Folders the shell wrote installers into (it must write none before a verified download).
export function installerFolders(runtime: string): string[] {
  if (!existsSync(runtime)) return [];
  return readdirSync(runtime).filter((n) => n.startsWith('kovra-pembaruan-'));
}

// One request on a shell's control channel that this test did not start (the shell an installer started).
export function controlOnce(socketPath: string, cmd: string, args: Record<string, unknown> = {}): Promise<any> {
  return new Promise((ok, fail) => {
    const s = connect(socketPath, () => s.write(JSON.stringify({ id: 1, cmd, ...args }) + '\n'));
    let buffer = '';
    s.on('data', (d) => {
      buffer += d.toString();
      const nl = buffer.indexOf('\n');
      if (nl < 0) return;
      const m = JSON.parse(buffer.slice(0, nl));
      s.destroy();
      if (m.ok) ok(m.result);
      else fail(new Error(String(m.error)));
    });
    s.on('error', fail);
  });
}

// Processes whose program is this file (by /proc/<pid>/exe).
export function pidsOf(program: string): number[] {
  const out: number[] = [];
  for (const n of readdirSync('/proc')) {
    if (!/^\d+$/.test(n)) continue;
    try {
      if (readlinkSync(`/proc/${n}/exe`) === program) out.push(Number(n));
    } catch {
      /* gone or not ours */
    }
  }
  return out;
}
