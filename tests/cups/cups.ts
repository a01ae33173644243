// A private cupsd for end-to-end tests (tests/cups/cupsd.sh): raw queues whose capture backend writes each
// job to <dir>/out/<queue>/job-<id>.bin. `env` points libcups (and so the shell) at it.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const SCRIPT = resolve(import.meta.dirname, 'cupsd.sh');

export interface PrivateCups {
  dir: string;
  env: Record<string, string | undefined>;
  /** The finished jobs of a queue, oldest first. */
  jobs(queue: string): { data: Buffer; title: string }[];
  /** Waits (bounded) until the queue has at least n finished jobs and answers them. */
  waitJobs(queue: string, n: number, timeoutMs?: number): Promise<{ data: Buffer; title: string }[]>;
  /**
   * Starts the daemon again with other queue arguments (e.g. `--reject <queue>`). Job numbers start again, so a
   * later job replaces the finished job of its number: read what you need before.
   */
  restart(args: string[]): void;
  stop(): void;
}

export function startCups(args: string[]): PrivateCups {
  const dir = mkdtempSync(join(tmpdir(), 'kovra-cups-'));
  execFileSync('bash', [SCRIPT, 'start', dir, ...args], { stdio: 'pipe' });
  // LPDEST and PRINTER would name a user default of their own: unset for the shell.
  const env = { CUPS_SERVER: join(dir, 'cups.sock'), CUPS_SERVERROOT: join(dir, 'client'), LPDEST: undefined, PRINTER: undefined };
  const jobs = (queue: string) => {
    const out = join(dir, 'out', queue);
    if (!existsSync(out)) return [];
    return readdirSync(out)
      .filter((f) => f.endsWith('.bin'))
      .map((f) => Number(f.slice(4, -4)))
      .sort((a, b) => a - b)
      .map((id) => ({
        data: readFileSync(join(out, `job-${id}.bin`)),
        title: readFileSync(join(out, `job-${id}.title`), 'utf8'),
      }));
  };
  return {
    dir,
    env,
    jobs,
    async waitJobs(queue, n, timeoutMs = 20_000) {
      const until = Date.now() + timeoutMs;
      for (;;) {
        const list = jobs(queue);
        if (list.length >= n || Date.now() > until) return list;
        await new Promise((r) => setTimeout(r, 50));
      }
    },
    restart(args) {
      execFileSync('bash', [SCRIPT, 'start', dir, ...args], { stdio: 'pipe' });
    },
    stop() {
      execFileSync('bash', [SCRIPT, 'stop', dir], { stdio: 'pipe' });
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
