import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { QIRO } from '../lib/paths';

// One stand-in server per worker, with a data folder of its own and a port the system picks.
export interface Server {
  base: string;
  dataDir: string;
  /** Everything the server printed so far. */
  output: () => string;
  stop: () => Promise<void>;
}

export async function startServer(env: Record<string, string> = {}): Promise<Server> {
  const dataDir = mkdtempSync(join(tmpdir(), 'kovra-pages-'));
  const child: ChildProcess = spawn(QIRO, [], {
    env: { ...process.env, APPDATA: dataDir, QIRO_PORT: '0', ...env },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let out = '';
  const base = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`qiro did not report ready:\n${out}`)), 60_000);
    const onData = (chunk: Buffer) => {
      out += chunk.toString();
      const m = /\[boot\] Siap\.[^\n]*?(http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    child.stdout!.on('data', onData);
    child.stderr!.on('data', (c: Buffer) => (out += c.toString()));
    child.on('error', (e) => {
      clearTimeout(timer);
      reject(e);
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`qiro ended (${code}) before ready:\n${out}`));
    });
  });
  return {
    base,
    dataDir,
    output: () => out,
    stop: async () => {
      if (child.exitCode === null) {
        const ended = new Promise<void>((r) => child.once('exit', () => r()));
        child.stdin!.write('shutdown\n');
        const t = setTimeout(() => child.kill('SIGKILL'), 15_000);
        await ended;
        clearTimeout(t);
      }
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
