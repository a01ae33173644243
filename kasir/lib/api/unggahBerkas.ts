import type { OpsiUnggah } from './unggahNama';
export type { OpsiUnggah } from './unggahNama';

export async function unggahBerkas(_uri: string, _url: string, _opsi: OpsiUnggah): Promise<{ status: number; body: string }> {
  throw new Error('Unggah berkas tidak didukung di platform ini.');
}

export function hapusBerkasCache(_uri: string): void {}
