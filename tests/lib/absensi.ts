// Attendance tests: a store with an owner and a member who has a username, terminals created and paired over
// the API, and what the stand-in recorded.
import { requests, type Qiro } from './qiro';

async function json(url: string, init?: RequestInit): Promise<any> {
  const r = await fetch(url, init);
  const body = await r.json().catch(() => null);
  if (!r.ok) throw new Error(`${init?.method ?? 'GET'} ${url}: ${r.status} ${JSON.stringify(body)}`);
  return body;
}
const kirim = (url: string, body: unknown, headers: Record<string, string> = {}) =>
  json(url, { method: 'POST', headers: { 'content-type': 'application/json', ...headers }, body: JSON.stringify(body) });

export interface TokoAbsen {
  storeId: string;
  storeName: string;
  owner: { email: string; password: string; token: string; id: string; name: string };
  member: { email: string; username: string; name: string; token: string; id: string };
  /** Calls as the owner (x-store-id set). */
  pemilik: (path: string, body?: unknown) => Promise<any>;
}

let urut = 0;
export async function tokoAbsen(q: Pick<Qiro, 'url'>, o: { pin?: string; fotoWajib?: boolean } = {}): Promise<TokoAbsen> {
  const n = `${Date.now().toString(36)}${(urut++).toString(36)}`;
  const owner = { email: `pemilik-${n}@absen.id`, password: 'pemilik-123', name: 'Sari Pemilik' };
  const member = { email: `budi-${n}@absen.id`, username: `budi${n}`, name: 'Budi Santoso' };
  const s = await kirim(`${q.url}/api/_test/seed`, {
    users: [
      { ...owner },
      { email: member.email, password: 'kasir-1234', name: member.name, username: member.username, tgllahir: '1990-03-14' },
    ],
    stores: [{ name: 'Toko Absen', slug: `toko-absen-${n}`, owner: owner.email, settings: { fotoWajibAbsen: o.fotoWajib ?? false }, members: [{ email: member.email, role: 'KASIR', jabatan: 'Kasir' }] }],
  });
  const storeId = s.stores[0].id;
  const h = { authorization: `Bearer ${s.users[0].token}`, 'x-store-id': storeId };
  const pemilik = (path: string, body?: unknown) => (body === undefined ? json(`${q.url}${path}`, { headers: h }) : kirim(`${q.url}${path}`, body, h));
  if (o.pin) await pemilik('/api/mobile/settings/attendance-terminals', { intent: 'pin-set', userId: member.username, pin: o.pin });
  return {
    storeId,
    storeName: 'Toko Absen',
    owner: { ...owner, token: s.users[0].token, id: s.users[0].id },
    member: { ...member, token: s.users[1].token, id: s.users[1].id },
    pemilik,
  };
}

/** A new terminal's pairing code. */
export async function terminalBaru(t: TokoAbsen, label = 'Tablet depan', locationMode = 'OFF'): Promise<string> {
  const j = await t.pemilik('/api/mobile/settings/attendance-terminals', { intent: 'terminal-create', label, locationMode });
  return j.kode;
}

export async function aturToko(q: Pick<Qiro, 'url'>, storeId: string, set: Record<string, unknown>) {
  await kirim(`${q.url}/api/_test/store-settings`, { storeId, set });
}

export async function catatanAbsen(q: Pick<Qiro, 'url'>, storeId: string): Promise<any[]> {
  return json(`${q.url}/api/_test/attendance?storeId=${encodeURIComponent(storeId)}`);
}

/** HH:mm of a moment in WIB, as the kiosk shows it. */
export function jamWib(ms: number): string {
  return new Date(ms).toLocaleTimeString('en-GB', { timeZone: 'Asia/Jakarta', hour: '2-digit', minute: '2-digit', hour12: false });
}

/** What the stand-in logged for one store: the server is shared by the tests of a worker. */
export async function permintaanToko(q: Pick<Qiro, 'url'>, storeId: string, filter: { path?: string; method?: string }): Promise<any[]> {
  return (await requests(q, filter)).filter((r) => r.headers['x-store-id'] === storeId);
}
