// Starts and stops the stand-in server `qiro` for end-to-end tests: each run gets its own data folder, a free
// port (QIRO_PORT=0, read back from the ready line) and the settings a test asks for.
import { spawn, type ChildProcess } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { APP_DIR, QIRO } from './paths';

export interface QiroOptions {
  /** Extra environment variables (QIRO_BOOT_DELAY_MS, QIRO_BACKUP_MODE, ...); undefined unsets one. */
  env?: Record<string, string | undefined>;
  /** QIRO_TEST_CONTROL=1 (the /api/_test/ surface); default true. */
  testControl?: boolean;
  /** QIRO_SEED_DEMO=1 (the demo store "Toko Demo" and its owner); default false. */
  seedDemo?: boolean;
  /** A fixed port; default: a free one. */
  port?: number;
  /** The folder standing in for APPDATA; default: a new temp folder. Reuse it to restart on the same data. */
  home?: string;
  /** The exported pages; default: the program folder's build/kasir. */
  pagesDir?: string;
  readyTimeoutMs?: number;
}

export interface QiroDemoAccount {
  email: string;
  password: string;
}

export interface Qiro {
  /** http://127.0.0.1:<port> */
  url: string;
  port: number;
  /** The APPDATA stand-in; the data folder is <home>/QIRO. */
  home: string;
  dataDir: string;
  proc: ChildProcess;
  stdout: string[];
  stderr: string[];
  /** The demo owner, when QIRO_SEED_DEMO printed it on this start (first start of a data folder only). */
  demo?: QiroDemoAccount;
  /** Resolves with the exit code (or null) and signal once the process has ended. */
  exited: Promise<{ code: number | null; signal: NodeJS.Signals | null }>;
}

function lineReader(stream: NodeJS.ReadableStream, sink: string[], onLine: (line: string) => void) {
  let pending = '';
  stream.setEncoding('utf8');
  stream.on('data', (chunk: string) => {
    pending += chunk;
    let nl: number;
    while ((nl = pending.indexOf('\n')) >= 0) {
      const line = pending.slice(0, nl).replace(/\r$/, '');
      pending = pending.slice(nl + 1);
      sink.push(line);
      onLine(line);
    }
  });
}

function qiroEnv(home: string, options: QiroOptions): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = {};
  for (const [k, v] of Object.entries(process.env)) if (!k.startsWith('QIRO_')) env[k] = v;
  env.APPDATA = home;
  env.LOCALAPPDATA = home;
  delete env.PROGRAMDATA;
  env.QIRO_PORT = String(options.port ?? 0);
  if (options.testControl ?? true) env.QIRO_TEST_CONTROL = '1';
  if (options.seedDemo) env.QIRO_SEED_DEMO = '1';
  if (options.pagesDir) env.QIRO_PAGES_DIR = options.pagesDir;
  for (const [k, v] of Object.entries(options.env ?? {})) {
    if (v === undefined) delete env[k];
    else env[k] = v;
  }
  return env;
}

/** Starts qiro and waits for "[boot] Siap. http://127.0.0.1:<port>". */
export async function startQiro(options: QiroOptions = {}): Promise<Qiro> {
  const home = options.home ?? mkdtempSync(join(tmpdir(), 'qiro-e2e-'));
  const proc = spawn(QIRO, [], { cwd: APP_DIR, env: qiroEnv(home, options), stdio: ['pipe', 'pipe', 'pipe'] });
  const stdout: string[] = [];
  const stderr: string[] = [];
  const exited = new Promise<{ code: number | null; signal: NodeJS.Signals | null }>((resolve) =>
    proc.on('exit', (code, signal) => resolve({ code, signal })),
  );
  let demoEmail: string | undefined;
  let demoPassword: string | undefined;

  const port = await new Promise<number>((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`qiro not ready after ${options.readyTimeoutMs ?? 20_000} ms\n${stdout.join('\n')}\n${stderr.join('\n')}`)),
      options.readyTimeoutMs ?? 20_000,
    );
    // The demo owner's one-time password comes on standard error; either stream is read.
    const demoDari = (line: string) => {
      const demo = /^\[demo\] .*?email: (\S+).*?kata sandi: (\S+)/.exec(line);
      if (demo) {
        demoEmail = demo[1];
        demoPassword = demo[2];
      }
    };
    lineReader(proc.stdout!, stdout, (line) => {
      demoDari(line);
      if (line.includes('[boot] Siap.')) {
        const m = /http:\/\/127\.0\.0\.1:(\d+)/.exec(line);
        clearTimeout(timer);
        if (m) resolve(Number(m[1]));
        else reject(new Error(`ready line without a port: ${line}`));
      }
    });
    lineReader(proc.stderr!, stderr, demoDari);
    exited.then(({ code, signal }) => {
      clearTimeout(timer);
      reject(new Error(`qiro ended before ready (code ${code}, signal ${signal})\n${stderr.join('\n')}`));
    });
  });

  const dataDir = join(home, 'QIRO');
  return {
    url: `http://127.0.0.1:${port}`,
    port,
    home,
    dataDir,
    proc,
    stdout,
    stderr,
    demo: demoEmail && demoPassword ? { email: demoEmail, password: demoPassword } : undefined,
    exited,
  };
}

/** Sends "shutdown" and waits for the end (killing it after timeoutMs); removes the data folder unless keepData. */
export async function stopQiro(q: Qiro, opts: { keepData?: boolean; timeoutMs?: number } = {}) {
  if (q.proc.exitCode === null && q.proc.signalCode === null) {
    q.proc.stdin?.write('shutdown\n');
    const timer = setTimeout(() => q.proc.kill('SIGKILL'), opts.timeoutMs ?? 15_000);
    await q.exited;
    clearTimeout(timer);
  }
  if (!opts.keepData) rmSync(q.home, { recursive: true, force: true });
  return q.exited;
}

/** Kills it at once (a crash), keeping its data folder. */
export async function killQiro(q: Qiro) {
  q.proc.kill('SIGKILL');
  return q.exited;
}

/** Stops it (gracefully unless `crash`) and starts it again on the same data folder and port. */
export async function restartQiro(q: Qiro, options: QiroOptions & { crash?: boolean } = {}): Promise<Qiro> {
  if (options.crash) await killQiro(q);
  else await stopQiro(q, { keepData: true });
  return startQiro({ ...options, home: q.home, port: q.port });
}

/** Runs `qiro --backup` on a data folder; answers its exit code and output lines. */
export async function runBackup(home: string, env: Record<string, string | undefined> = {}) {
  const proc = spawn(QIRO, ['--backup'], { cwd: APP_DIR, env: qiroEnv(home, { env, testControl: false }) });
  const stdout: string[] = [];
  const stderr: string[] = [];
  lineReader(proc.stdout!, stdout, () => {});
  lineReader(proc.stderr!, stderr, () => {});
  const { code, signal } = await new Promise<{ code: number | null; signal: NodeJS.Signals | null }>((resolve) =>
    proc.on('close', (c, s) => resolve({ code: c, signal: s })),
  );
  return { code, signal, stdout, stderr };
}

// ---- The test-control surface (/api/_test/, present with QIRO_TEST_CONTROL=1) ----

export interface QiroFault {
  /** Exact path, or a prefix ending with "*". */
  path: string;
  method?: string;
  /** delay: wait, then answer normally; drop: do the work, then close the connection without an answer;
   *  cut: close the connection without an answer and without doing the work (an outage);
   *  status: answer status/code/message without doing the work (429 gets Retry-After). */
  mode: 'delay' | 'drop' | 'cut' | 'status';
  delayMs?: number;
  status?: number;
  code?: string;
  message?: string;
  retryAfter?: number;
  /** How many matching requests it applies to; default: all until cleared. */
  times?: number;
}

export interface QiroLoggedRequest {
  seq: number;
  time: string;
  method: string;
  path: string;
  query: Record<string, string>;
  headers: Record<string, string>;
  body: unknown;
  status: number;
}

async function control(q: Pick<Qiro, 'url'>, method: string, path: string, body?: unknown) {
  const res = await fetch(`${q.url}/api/_test/${path}`, {
    method,
    // Test-control changes need JSON or this header: a cross-site page can send neither.
    headers: body === undefined ? { 'x-qiro-uji': '1' } : { 'content-type': 'application/json', 'x-qiro-uji': '1' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const data = await res.json().catch(() => null);
  if (!res.ok) throw new Error(`qiro test control ${method} ${path}: ${res.status} ${JSON.stringify(data)}`);
  return data;
}

export async function addFault(q: Pick<Qiro, 'url'>, fault: QiroFault) {
  return (await control(q, 'POST', 'faults', fault)).fault;
}

export async function clearFaults(q: Pick<Qiro, 'url'>) {
  await control(q, 'DELETE', 'faults');
}

/** The logged requests, optionally filtered by path (exact or "prefix*"), method and sequence. */
export async function requests(
  q: Pick<Qiro, 'url'>,
  filter: { path?: string; method?: string; since?: number } = {},
): Promise<QiroLoggedRequest[]> {
  const qs = new URLSearchParams();
  if (filter.path) qs.set('path', filter.path);
  if (filter.method) qs.set('method', filter.method);
  if (filter.since) qs.set('since', String(filter.since));
  return (await control(q, 'GET', `requests?${qs}`)).requests;
}

export async function clearRequests(q: Pick<Qiro, 'url'>) {
  await control(q, 'DELETE', 'requests');
}

/** Empties the data (users, stores, sales, ...), the faults and the request log. */
export async function resetQiro(q: Pick<Qiro, 'url'>) {
  await control(q, 'POST', 'reset');
}

// The request log never holds credentials: a password shows as "[disaring]", a token or secret as a short
// fingerprint of its SHA-256. These give what the log shows for a value the test sent.

/** The request log's stand-in for a token or secret. */
export function redactedSecret(value: string): string {
  return `[disaring:${createHash('sha256').update(value).digest('hex').slice(0, 12)}]`;
}

const SECRET_HEADERS = ['authorization', 'cookie', 'x-device-secret', 'x-terminal-token', 'x-signage-token'];

/** A header value as the request log shows it (the scheme of an Authorization header stays readable). */
export function redactedHeader(name: string, value: string): string {
  const key = name.toLowerCase();
  if (!SECRET_HEADERS.includes(key)) return value;
  const space = value.indexOf(' ');
  if (key === 'authorization' && space >= 0) return value.slice(0, space + 1) + redactedSecret(value.slice(space + 1));
  return redactedSecret(value);
}

/** A JSON body as the request log shows it. */
export function redactedBody(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(redactedBody);
  // Only plain records: a test's asymmetric matchers pass through untouched.
  if (value === null || typeof value !== 'object' || Object.getPrototypeOf(value) !== Object.prototype) return value;
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(value)) {
    const key = k.toLowerCase();
    if (key.includes('password') && v !== null) out[k] = '[disaring]';
    else if ((key === 'token' || key === 'idtoken' || key.includes('secret')) && typeof v === 'string') out[k] = redactedSecret(v);
    else out[k] = redactedBody(v);
  }
  return out;
}

/** Changes one member's menu rights (merged into those in force; `reset` first returns to the role's own). */
export async function setRights(
  q: Pick<Qiro, 'url'>,
  change: {
    storeId: string;
    email?: string;
    userId?: string;
    levels?: Record<string, number>;
    submenus?: Record<string, boolean>;
    actions?: Record<string, boolean>;
    reset?: boolean;
  },
) {
  return (await control(q, 'POST', 'rights', change)).rights;
}

/** Seeds fixtures; see standin/server/README.md for the accepted shape. Answers what was created. */
export async function seedQiro(q: Pick<Qiro, 'url'>, fixture: unknown) {
  return control(q, 'POST', 'seed', fixture);
}

/** Adds notifications to a store's feed: [{category, severity?, title, body?, createdAt?}]; answers their ids. */
export async function tambahNotifikasi(q: Pick<Qiro, 'url'>, storeId: string, items: unknown[]): Promise<string[]> {
  return (await control(q, 'POST', 'notifications', { storeId, items })).ids;
}

/** The setup guide's test rows: steps marked done, habits, product minimums, days since the setup finished. */
export async function aturPanduan(q: Pick<Qiro, 'url'>, isi: { storeId: string; langkahSelesai?: string[]; ritme?: unknown[]; stokmin?: Record<string, number>; selesaiSejakHari?: number }) {
  await control(q, 'POST', 'panduan', isi);
}

/** Sets the phone application's update manifest, or removes it with null. */
export async function aturManifes(q: Pick<Qiro, 'url'>, manifest: unknown) {
  await control(q, 'POST', 'pembaruan', { manifest });
}
