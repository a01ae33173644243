import { post, type Rec } from './bantu';

export const BATAS_WAKTU_ASISTEN_MS = 60_000;
export const BATAS_WAKTU_TRANSKRIPSI_MS = 30_000;

export const aiApi = {
  chat: (body: Rec) => post('/api/ai/chat', body, { timeoutMs: BATAS_WAKTU_ASISTEN_MS }),
  transkripsiSuara: (audioBase64: string, mimetype: string) =>
    post('/api/ai/suara/transkripsi', { audioBase64, mimetype }, { timeoutMs: BATAS_WAKTU_TRANSKRIPSI_MS }),
  logSuara: (entri: Rec[]) => post('/api/ai/suara/log', { entri }),
};
