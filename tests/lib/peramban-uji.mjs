// Stands in for the system browser during sign-in tests: the shell opens the authorization URL with it through
// the desktop's default https handler. It asks the Google stand-in (trusting the stand-in's CA), follows the
// redirect to the shell's loopback listener as a browser would, and appends what happened to a log as one JSON
// line. UJI_PERAMBAN_MODE=diam only writes down the URL.
import { appendFileSync, readFileSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';

const url = process.argv[2];
const log = process.env.UJI_PERAMBAN_LOG;
const mode = process.env.UJI_PERAMBAN_MODE ?? 'ikuti';

function get(mod, target, options = {}) {
  return new Promise((resolve, reject) => {
    const req = mod.get(target, { ...options, timeout: 20_000 }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString('utf8') }));
      res.on('error', reject);
    });
    req.on('timeout', () => req.destroy(new Error('timeout')));
    req.on('error', reject);
  });
}

const entry = { url };
try {
  if (mode !== 'diam') {
    const ca = readFileSync(process.env.UJI_PERAMBAN_CA);
    const auth = await get(https, url, { ca });
    entry.authorize = auth.status;
    entry.lokasi = auth.headers.location ?? null;
    if (auth.status === 302 && entry.lokasi) {
      const back = await get(http, entry.lokasi);
      entry.callback = { status: back.status, contentLength: back.headers['content-length'], length: Buffer.byteLength(back.body), body: back.body };
    } else {
      entry.page = auth.body;
    }
  }
} catch (e) {
  entry.error = String(e);
}
appendFileSync(log, JSON.stringify(entry) + '\n');
