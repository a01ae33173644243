#!/usr/bin/env node
// Table-service server benchmark: a store of 200 tables with 150 open bills (4 lines each, one round sent),
// five devices polling the board: the full board (no version held), the full board right after a change (each
// device changes its own bill's guests, untimed, then reads the board: built anew, not the answer kept for
// the version) and the unchanged answer (the held version) timed per request, median and p95. Usage: BUILD_DIR=/work/main/build node bench/pages/meja-bench.mjs
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startQiro } from './bersama.mjs';

const home = mkdtempSync(join(tmpdir(), 'bench-meja-'));
const { q, url: siap } = startQiro(home, { QIRO_TEST_CONTROL: '1' });
try {
  const url = await siap;
  const kirim = async (method, path, body, h = {}) => {
    const r = await fetch(url + path, { method, headers: { 'content-type': 'application/json', ...h }, body: body === undefined ? undefined : JSON.stringify(body) });
    return r.json();
  };
  const meja = Array.from({ length: 200 }, (_, i) => ({ kode: `M${i + 1}`, area: i < 100 ? 'Dalam' : 'Teras' }));
  const s = await kirim('POST', '/api/_test/seed', {
    users: [{ email: 'o@bench.id', password: 'pemilik-123', name: 'Pemilik' }],
    stores: [{ name: 'Resto Bench', owner: 'o@bench.id', settings: { layananMejaMode: 'MEJA' }, meja: { area: [{ nama: 'Dalam' }, { nama: 'Teras' }], meja, stasiun: [{ nama: 'Dapur', bawaan: true }] },
      products: [{ kode: 'A', nama: 'Nasi', kategori: 'Makanan', hargajual: 20000, sisa: 1 }, { kode: 'B', nama: 'Teh', kategori: 'Minuman', hargajual: 5000, sisa: 1 }] }],
  });
  const h = (dev) => ({ authorization: `Bearer ${s.users[0].token}`, 'x-store-id': s.stores[0].id, 'x-device-id': dev });
  const papan = (await kirim('GET', '/api/mobile/pos/meja/papan', undefined, h('d0'))).papan;
  const bills = [];
  for (let i = 0; i < 150; i++) {
    const o = (await kirim('POST', '/api/mobile/pos/meja/buka', { id: `b${i}`, jenis: 'DINE_IN', mejaId: papan.meja[i].id, pax: 2 }, h('d0'))).pesanan;
    for (let j = 0; j < 4; j++) await kirim('POST', `/api/mobile/pos/meja/${o.id}/item`, { id: `l${i}-${j}`, kode: j % 2 ? 'B' : 'A', qty: 1 + j }, h('d0'));
    const ids = (await kirim('GET', `/api/mobile/pos/meja/${o.id}`, undefined, h('d0'))).bill.items.slice(0, 2).map((x) => x.id);
    const k = await kirim('POST', `/api/mobile/pos/meja/${o.id}/kirim`, { id: `k${i}`, itemIds: ids }, h('d0'));
    bills.push({ id: o.id, versi: k.versi ?? (await kirim('GET', `/api/mobile/pos/meja/${o.id}`, undefined, h('d0'))).bill.pesanan.versi });
  }
  const stat = (xs) => { const a = [...xs].sort((x, y) => x - y); return { median_ms: +a[a.length >> 1].toFixed(2), p95_ms: +a[Math.floor(a.length * 0.95)].toFixed(2), n: a.length }; };
  const ukur = async (path, ubah = false) => {
    const t = [];
    await Promise.all(Array.from({ length: 5 }, async (_, d) => {
      for (let i = 0; i < 60; i++) {
        if (ubah) {
          const b = bills[d];
          const r = await kirim('POST', `/api/mobile/pos/meja/${b.id}/pax`, { versi: b.versi, pax: 1 + (i % 6), label: null }, h(`poll-${d}`));
          if (!r.ok) throw new Error(`guests not changed: ${JSON.stringify(r)}`);
          b.versi = r.versi;
        }
        const t0 = performance.now();
        const r = await fetch(url + path, { headers: h(`poll-${d}`) });
        await r.arrayBuffer();
        t.push(performance.now() - t0);
      }
    }));
    return stat(t);
  };
  const v = (await kirim('GET', '/api/mobile/pos/meja/papan', undefined, h('d0'))).papan.versi;
  console.log(JSON.stringify({ papan_penuh: await ukur('/api/mobile/pos/meja/papan'), papan_setelah_ubah: await ukur('/api/mobile/pos/meja/papan', true), papan_tidak_berubah: await ukur(`/api/mobile/pos/meja/papan?versi=${v}`) }));
} finally {
  q.kill();
  rmSync(home, { recursive: true, force: true });
}
