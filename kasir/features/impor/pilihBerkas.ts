// Picks one import file through the document picker, copied to the page's cache.
import * as DocumentPicker from 'expo-document-picker';
import { TIPE_BERKAS_IMPOR } from './logika';

export interface BerkasImpor {
  uri: string;
  nama: string;
  tipe: string;
  ukuran: number | null;
}

export async function pilihBerkasImpor(): Promise<BerkasImpor | null> {
  const r = await DocumentPicker.getDocumentAsync({ type: TIPE_BERKAS_IMPOR, multiple: false, copyToCacheDirectory: true });
  if (r.canceled || !r.assets?.length) return null;
  const a = r.assets[0]!;
  return {
    uri: a.uri,
    nama: a.name,
    tipe: a.mimeType || 'application/octet-stream',
    ukuran: typeof a.size === 'number' && Number.isFinite(a.size) ? a.size : null,
  };
}
