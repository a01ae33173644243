// The Google stand-in (standin/google) for sign-in tests, and a private desktop set-up in a shell's home whose
// default https handler is the test browser (peramban-uji.mjs) instead of a real one.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import https from 'node:https';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { BUILD_DIR } from './paths';
import type { ShellHome } from './shell';

export const GOOGLE_STANDIN = resolve(BUILD_DIR, 'standin', 'google', 'google-standin');
const PERAMBAN = resolve(import.meta.dirname, 'peramban-uji.mjs');

export interface TokenRequest {
  content_type: string;
  user_agent: string | null;
  nama: string[];
  plus: boolean;
  pkce?: string;
  skenario?: string;
  jawaban: number | string;
  ditolak?: string;
}

export interface GoogleStandIn {
  url: string;
  ca: string;
  kunci: string;
  penerbit: string;
  clientId: string;
  authorizeUrl: string;
  tokenUrl: string;
  proc: ChildProcess;
  skenario(s: Record<string, unknown>): Promise<void>;
  catatan(): Promise<{ authorize: any[]; token: TokenRequest[] }>;
  stop(): void;
}

function request(method: string, url: string, ca: string, body?: unknown): Promise<any> {
  return new Promise((resolvePromise, reject) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const req = https.request(url, { method, ca: readFileSync(ca), headers: data ? { 'Content-Type': 'application/json' } : {} }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        if ((res.statusCode ?? 0) >= 300) reject(new Error(`${method} ${url}: ${res.statusCode} ${text}`));
        else resolvePromise(text ? JSON.parse(text) : null);
      });
    });
    req.on('error', reject);
    if (data) req.write(data);
    req.end();
  });
}

export async function startGoogle(opts: { clientId: string; clientSecret?: string }): Promise<GoogleStandIn> {
  const dir = mkdtempSync(join(tmpdir(), 'kvg-'));
  const args = ['--dir', dir, '--client-id', opts.clientId];
  if (opts.clientSecret !== undefined) args.push('--client-secret', opts.clientSecret);
  // Its standard input stays open while this test runs; the stand-in ends when it closes.
  const proc = spawn(GOOGLE_STANDIN, args, { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stderr!.on('data', (d) => (stderr += d.toString()));
  const ready = await new Promise<any>((ok, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error(`google-standin not ready\n${stderr}`)), 20_000);
    proc.stdout!.on('data', (d) => {
      out += d.toString();
      const nl = out.indexOf('\n');
      if (nl >= 0) {
        clearTimeout(timer);
        ok(JSON.parse(out.slice(0, nl)));
      }
    });
    proc.on('exit', (code) => fail(new Error(`google-standin ended (${code})\n${stderr}`)));
  });
  return {
    ...ready,
    clientId: opts.clientId,
    authorizeUrl: `${ready.url}/o/oauth2/v2/auth`,
    tokenUrl: `${ready.url}/token`,
    proc,
    skenario: async (s) => void (await request('POST', `${ready.url}/_uji/skenario`, ready.ca, s)),
    catatan: () => request('GET', `${ready.url}/_uji/catatan`, ready.ca),
    stop: () => {
      proc.kill('SIGKILL');
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export interface TestBrowser {
  env: Record<string, string>;
  log: string;
  entries(): any[];
}

// Makes the test browser the default https handler of the shell's private home (and hides the machine's own
// handlers). `works: false` leaves no handler at all, so opening a web address fails.
export function testBrowser(home: ShellHome, google: GoogleStandIn | null, opts: { works?: boolean; mode?: 'ikuti' | 'diam' } = {}): TestBrowser {
  const apps = join(home.home, '.local', 'share', 'applications');
  const config = join(home.home, '.config');
  // The system's shared data as it is (WebKit needs its GSettings schemas, MIME data, icons) but without its
  // applications, so no installed browser can be chosen.
  const systemData = join(home.root, 'xdg-data');
  mkdirSync(apps, { recursive: true });
  mkdirSync(config, { recursive: true });
  mkdirSync(systemData, { recursive: true });
  for (const name of readdirSync('/usr/share')) {
    if (name !== 'applications') symlinkSync(join('/usr/share', name), join(systemData, name));
  }
  if (opts.works ?? true) {
    writeFileSync(
      join(apps, 'kovra-uji-peramban.desktop'),
      `[Desktop Entry]\nType=Application\nName=Peramban uji\nExec=${process.execPath} ${PERAMBAN} %u\n` +
        `MimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
    );
    writeFileSync(join(config, 'mimeapps.list'), '[Default Applications]\nx-scheme-handler/https=kovra-uji-peramban.desktop\n');
  }
  const log = join(home.root, 'peramban.jsonl');
  const env: Record<string, string> = {
    XDG_DATA_DIRS: systemData,
    XDG_CONFIG_DIRS: systemData,
    UJI_PERAMBAN_LOG: log,
    UJI_PERAMBAN_MODE: opts.mode ?? 'ikuti',
    // The stand-ins are on this machine: never through a proxy.
    NO_PROXY: '127.0.0.1,localhost',
    no_proxy: '127.0.0.1,localhost',
  };
  if (google) env.UJI_PERAMBAN_CA = google.ca;
  return {
    env,
    log,
    entries: () => (existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n').filter(Boolean).map((l) => JSON.parse(l)) : []),
  };
}

// The TCP ports a process listens on at 127.0.0.1 (its own sockets only).
export function listeningPorts(pid: number): number[] {
  const inodes = new Set<string>();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      const m = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
      if (m) inodes.add(m[1]);
    } catch {
      /* closed meanwhile */
    }
  }
  const ports: number[] = [];
  for (const line of readFileSync(`/proc/${pid}/net/tcp`, 'utf8').split('\n').slice(1)) {
    const f = line.trim().split(/\s+/);
    if (f.length < 10 || f[3] !== '0A' || !inodes.has(f[9])) continue;
    const [addr, port] = f[1].split(':');
    if (addr === '0100007F') ports.push(parseInt(port, 16));
  }
  return ports;
}
