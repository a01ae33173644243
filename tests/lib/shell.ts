// Launches the real shell from a private copy of the program folder, with a private home, data folders and
// runtime folder, and talks to it through its test control channel (KOVRA_TEST_CONTROL).
import { test as base } from '@playwright/test';
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect, createServer, type Socket } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { APP_DIR, QIRO, SHELL, WA_GATEWAY } from './paths';

/** A loopback port free right now, for a shell (or a server it starts) that must use a known port. */
export function portBebas(): Promise<number> {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const p = (s.address() as { port: number }).port;
      s.close(() => resolve(p));
    });
  });
}

export type JournalEntry = { seq: number; kind: string; ms: number; [key: string]: any };
export type Exit = { code: number | null; signal: NodeJS.Signals | null };

export interface ShellOptions {
  // Extra environment (undefined removes a variable). QIRO_PORT defaults to 0 (a free port).
  env?: Record<string, string | undefined>;
  // sku.json in the program folder: an object is written as JSON, a string as it is.
  sku?: object | string;
  // Whether the program folder holds build/kasir/index.html (default true).
  withKasir?: boolean;
  // Whether the program folder holds the server program (default true).
  withServer?: boolean;
  // A script standing in for the server program instead of the stand-in (written as app/qiro).
  serverScript?: string;
  // Reuse the folders of an earlier run (its home, data and runtime folders): a restart.
  reuse?: ShellHome;
  // Whether the program folder holds the stand-in WhatsApp gateway (default false). A copy, so that this
  // test's gateways are told apart from every other test's by their executable's path.
  withGateway?: boolean;
  // The host names the shell resolves: the content of /etc/hosts as the shell (and its web views) see it,
  // in a mount namespace of its own. Needs `unshare -m` (see canResolveOwnHosts).
  hosts?: string;
}

export interface ShellHome {
  root: string;
  app: string;
  home: string;
  runtime: string;
}

// Whether a shell can be given hosts of its own (a private mount namespace: root, or a user namespace).
export function canResolveOwnHosts(): boolean {
  return spawnSync('unshare', ['-m', 'sh', '-c', 'mount --bind /etc/hosts /etc/hosts'], { stdio: 'ignore' }).status === 0;
}

export function makeHome(opts: ShellOptions = {}): ShellHome {
  const root = mkdtempSync(join(tmpdir(), 'kvs-'));
  const home: ShellHome = { root, app: join(root, 'app'), home: join(root, 'home'), runtime: join(root, 'rt') };
  mkdirSync(home.app, { recursive: true });
  mkdirSync(home.home, { recursive: true });
  mkdirSync(home.runtime, { recursive: true, mode: 0o700 });
  chmodSync(home.runtime, 0o700);
  // A copy, not a link: the shell finds its program folder through /proc/self/exe.
  copyFileSync(SHELL, join(home.app, 'qiro-desktop'));
  chmodSync(join(home.app, 'qiro-desktop'), 0o755);
  if (opts.serverScript !== undefined) writeFileSync(join(home.app, 'qiro'), opts.serverScript, { mode: 0o755 });
  else if (opts.withServer ?? true) symlinkSync(QIRO, join(home.app, 'qiro'));
  if (opts.withKasir ?? true) symlinkSync(join(APP_DIR, 'build'), join(home.app, 'build'));
  if (opts.withGateway) {
    copyFileSync(WA_GATEWAY, join(home.app, 'wa-gateway'));
    chmodSync(join(home.app, 'wa-gateway'), 0o755);
  }
  if (opts.sku !== undefined) {
    writeFileSync(join(home.app, 'sku.json'), typeof opts.sku === 'string' ? opts.sku : JSON.stringify(opts.sku));
  }
  return home;
}

export class Shell {
  readonly proc: ChildProcess;
  readonly dir: ShellHome;
  readonly controlPath: string;
  stdout = '';
  stderr = '';
  readonly exited: Promise<Exit>;
  private exitInfo: Exit | null = null;
  private socket: Socket | null = null;
  private pending = new Map<number, { resolve: (v: any) => void; reject: (e: any) => void }>();
  private nextId = 0;
  private buffer = '';

  private constructor(dir: ShellHome, env: NodeJS.ProcessEnv, hosts?: string) {
    this.dir = dir;
    this.controlPath = env.KOVRA_TEST_CONTROL!;
    const program = join(dir.app, 'qiro-desktop');
    if (hosts === undefined) {
      this.proc = spawn(program, [], { env, cwd: dir.root, stdio: ['ignore', 'pipe', 'pipe'] });
    } else {
      // unshare and sh exec in place: the process is the shell itself, with its own view of /etc/hosts.
      const file = join(dir.root, 'hosts');
      writeFileSync(file, hosts);
      this.proc = spawn('unshare', ['-m', 'sh', '-c', 'mount --bind "$0" /etc/hosts && exec "$1"', file, program],
        { env, cwd: dir.root, stdio: ['ignore', 'pipe', 'pipe'] });
    }
    this.proc.stdout!.on('data', (d) => (this.stdout += d.toString()));
    this.proc.stderr!.on('data', (d) => (this.stderr += d.toString()));
    this.exited = new Promise((resolve) => {
      this.proc.on('exit', (code, signal) => {
        this.exitInfo = { code, signal };
        resolve(this.exitInfo);
      });
    });
  }

  static environment(dir: ShellHome, extra: Record<string, string | undefined> = {}): NodeJS.ProcessEnv {
    const env: NodeJS.ProcessEnv = {};
    for (const [k, v] of Object.entries(process.env)) {
      if (/^(QIRO_|KOVRA_|XDG_)/.test(k) || ['APPDATA', 'LOCALAPPDATA', 'PROGRAMDATA', 'HOME'].includes(k)) continue;
      env[k] = v;
    }
    env.HOME = dir.home;
    env.XDG_RUNTIME_DIR = dir.runtime;
    env.KOVRA_TEST_CONTROL = join(dir.root, 'control.sock');
    env.QIRO_PORT = '0';
    env.NO_AT_BRIDGE = '1';
    env.GTK_A11Y = 'none';
    // The nightly update runs by itself between 00:00 and 00:15: a shell started in that window by the
    // system clock would install whatever the test's feed offers. Every shell gets a stopped daytime clock
    // for that pass unless its test sets one (or removes it with undefined).
    env.KOVRA_TEST_CLOCK = '2026-03-01T12:00:00';
    for (const [k, v] of Object.entries(extra)) {
      if (v === undefined) delete env[k];
      else env[k] = v;
    }
    return env;
  }

  static async launch(opts: ShellOptions = {}): Promise<Shell> {
    const dir = opts.reuse ?? makeHome(opts);
    const shell = new Shell(dir, Shell.environment(dir, opts.env), opts.hosts);
    await shell.connect();
    return shell;
  }

  // Starts the program without waiting for its control channel (for launches that end on their own).
  static start(opts: ShellOptions = {}): Shell {
    const dir = opts.reuse ?? makeHome(opts);
    return new Shell(dir, Shell.environment(dir, opts.env), opts.hosts);
  }

  get exit(): Exit | null {
    return this.exitInfo;
  }

  private async connect(timeoutMs = 30_000): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      if (this.exitInfo) throw new Error(`shell ended before its control channel opened: ${JSON.stringify(this.exitInfo)}\n${this.stderr}`);
      if (existsSync(this.controlPath)) {
        try {
          this.socket = await new Promise<Socket>((resolve, reject) => {
            const s = connect(this.controlPath, () => resolve(s));
            s.once('error', reject);
          });
          break;
        } catch {
          /* not listening yet */
        }
      }
      if (Date.now() > deadline) throw new Error(`control channel did not open\n${this.stderr}`);
      await new Promise((r) => setTimeout(r, 50));
    }
    this.socket.on('data', (d) => {
      this.buffer += d.toString();
      let nl: number;
      while ((nl = this.buffer.indexOf('\n')) >= 0) {
        const line = this.buffer.slice(0, nl);
        this.buffer = this.buffer.slice(nl + 1);
        const m = JSON.parse(line);
        const p = this.pending.get(m.id);
        if (!p) continue;
        this.pending.delete(m.id);
        if (m.ok) p.resolve(m.result);
        else p.reject(new Error(typeof m.error === 'string' ? m.error : JSON.stringify(m.error)));
      }
    });
    const fail = () => {
      for (const p of this.pending.values()) p.reject(new Error('control channel closed'));
      this.pending.clear();
    };
    this.socket.on('close', fail);
    this.socket.on('error', fail);
  }

  // A call that never answers fails on its own, naming itself, instead of using up the whole test's time
  // and leaving no clue about which step hung.
  control(cmd: string, args: Record<string, unknown> = {}, timeoutMs = 90_000): Promise<any> {
    if (!this.socket || this.socket.destroyed) return Promise.reject(new Error('control channel closed'));
    const id = ++this.nextId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`control call "${cmd}" got no answer in ${timeoutMs} ms: ${JSON.stringify(args).slice(0, 200)}`));
      }, timeoutMs);
      const settle = <T>(f: (v: T) => void) => (v: T) => {
        clearTimeout(timer);
        f(v);
      };
      this.pending.set(id, { resolve: settle(resolve), reject: settle(reject) });
      this.socket!.write(JSON.stringify({ id, cmd, ...args }) + '\n');
    });
  }

  journal(since = 0): Promise<JournalEntry[]> {
    return this.control('journal', { since });
  }

  windows(): Promise<any[]> {
    return this.control('windows');
  }

  async window(label: string): Promise<any | undefined> {
    return (await this.windows()).find((w) => w.label === label);
  }

  // Evaluates a function body (may use await) in the page of a window; answers its JSON result.
  evaluate(window: string, script: string): Promise<any> {
    return this.control('eval', { window, script });
  }

  // Polls the journal until an entry satisfies the predicate; answers it.
  async waitFor(pred: (e: JournalEntry) => boolean, what: string, timeoutMs = 60_000): Promise<JournalEntry> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      if (this.exitInfo) throw new Error(`shell ended while waiting for ${what}: ${JSON.stringify(this.exitInfo)}\n${this.stderr}`);
      const hit = (await this.journal()).find(pred);
      if (hit) return hit;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}\n${this.stderr}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // Polls a condition over the control channel until it holds.
  async until<T>(probe: () => Promise<T>, ok: (v: T) => boolean, what: string, timeoutMs = 60_000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const v = await probe();
      if (ok(v)) return v;
      if (this.exitInfo) throw new Error(`shell ended while waiting for ${what}\n${this.stderr}`);
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(v)}\n${this.stderr}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  async waitExit(timeoutMs = 60_000): Promise<Exit> {
    let timer: NodeJS.Timeout | undefined;
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new Error(`shell did not end within ${timeoutMs} ms\n${this.stderr}`)), timeoutMs);
    });
    try {
      return await Promise.race([this.exited, timeout]);
    } finally {
      clearTimeout(timer);
    }
  }

  // Ends the shell at once and any server it left behind (tests of the orderly exit ask for it themselves).
  async close(): Promise<void> {
    this.socket?.destroy();
    if (!this.exitInfo) {
      this.proc.kill('SIGKILL');
      await this.exited;
    }
    for (const pid of [...serverPids(this.dir), ...gatewayPids(this.dir)]) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        /* gone */
      }
    }
  }

  // The journal the shell wrote when it ended.
  finalJournal(): JournalEntry[] {
    return JSON.parse(readFileSync(this.controlPath + '.journal.json', 'utf8'));
  }

  // The saved window states.
  windowState(): Record<string, any> {
    return JSON.parse(readFileSync(join(this.dir.home, '.local/share/id.kovrapos.qiro.desktop/.window-state.json'), 'utf8'));
  }

  cleanup(): void {
    rmSync(this.dir.root, { recursive: true, force: true });
  }
}

// The server this test's shell started: its program path is the command or, for a script, the script.
export function serverPids(dir: ShellHome): number[] {
  const out: number[] = [];
  const program = join(dir.app, 'qiro');
  for (const pid of listPids()) {
    try {
      const argv = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      if (argv[0] === program || argv[1] === program) out.push(pid);
    } catch {
      /* gone */
    }
  }
  return out;
}

// The stand-in gateways running from this test's program folder (a zombie has no executable and is left out).
export function gatewayPids(dir: ShellHome): number[] {
  const program = join(dir.app, 'wa-gateway');
  return listPids().filter((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`).replace(/ \(deleted\)$/, '') === program;
    } catch {
      return false;
    }
  });
}

function listPids(): number[] {
  return readdirSync('/proc').filter((n) => /^\d+$/.test(n)).map(Number);
}

export function isAlive(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return !/\) Z /.test(stat);
  } catch {
    return false;
  }
}

// Starts shells for one test and, when the test is over, ends each of them (and any server it left behind)
// and removes its folders. `launch` waits for the control channel; `launch.start` does not.
export interface Launcher {
  (opts?: ShellOptions): Promise<Shell>;
  start(opts?: ShellOptions): Shell;
}

export const test = base.extend<{ launch: Launcher }>({
  launch: async ({}, use) => {
    const shells: Shell[] = [];
    const track = (shell: Shell) => {
      shells.push(shell);
      return shell;
    };
    const launch: Launcher = Object.assign(async (opts: ShellOptions = {}) => track(await Shell.launch(opts)), {
      start: (opts: ShellOptions = {}) => track(Shell.start(opts)),
    });
    await use(launch);
    for (const s of shells) {
      await s.close();
      s.cleanup();
    }
  },
});
