// A private X display for a test that types real keys. The keyboard focus of a shared display is anyone's:
// a parallel test's shell that brings its window forward takes it, and keys typed meanwhile land in that
// other window. On a display of its own only this test's shell is there to receive them.
import { spawn, type ChildProcess } from 'node:child_process';

export interface Layar {
  /** The value for DISPLAY, e.g. ":3". */
  display: string;
  stop(): void;
}

export async function layarSendiri(ukuran = '1600x1000x24', batasMs = 30_000): Promise<Layar> {
  // -displayfd: the server picks a free number itself and writes it on fd 3 once it accepts connections.
  const x: ChildProcess = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', ukuran, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let galat = '';
  x.stderr!.on('data', (d) => (galat += d.toString()));
  const nomor = await new Promise<string>((resolve, reject) => {
    let buf = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb gave no display in ${batasMs} ms\n${galat}`)), batasMs);
    (x.stdio[3] as NodeJS.ReadableStream).on('data', (d) => {
      buf += d.toString();
      if (buf.includes('\n')) {
        clearTimeout(timer);
        resolve(buf.trim());
      }
    });
    x.once('error', (e) => {
      clearTimeout(timer);
      reject(e);
    });
    x.once('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb ended (${code ?? signal})\n${galat}`));
    });
  });
  return {
    display: `:${nomor}`,
    stop: () => {
      if (x.exitCode === null && x.signalCode === null) x.kill('SIGTERM');
    },
  };
}
