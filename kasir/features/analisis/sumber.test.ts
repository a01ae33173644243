// The rating of a finding takes its run and index from the source reference; any other form fails before a
// request is made (the screen then toasts "Gagal menyimpan penilaian").
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fetchPalsu, kvSegar } from '@/lib/uji/palsu';

afterEach(() => vi.unstubAllGlobals());

describe('sourceRef forms', () => {
  it.each([
    ['analisis:demo-1#0', { runId: 'demo-1', indeks: 0 }],
    ['analisis:run:7#12', { runId: 'run:7', indeks: 12 }],
    ['analisis:demo-1#0.2', null],
    ['analisis:#1', null],
    ['analisis:demo-1#', null],
    ['analisis:demo-1#-1', null],
    ['demo-1#0', null],
    ['', null],
  ])('%j', async (sourceRef, hasil) => {
    await kvSegar();
    const f = fetchPalsu(() => ({ body: { ok: true } }));
    vi.stubGlobal('fetch', f.fn);
    const { analysisApi } = await import('@/lib/api');
    const kirim = analysisApi.umpanBalik({ sourceRef, judul: 'Stok tipis' }, false);
    if (!hasil) {
      await expect(kirim).rejects.toThrow('Temuan tidak lengkap');
      expect(f.panggilan).toHaveLength(0);
      return;
    }
    await kirim;
    expect(f.panggilan).toHaveLength(1);
    expect(JSON.parse(String(f.panggilan[0]!.body))).toEqual({ intent: 'umpan-balik', ...hasil, relevan: false, judul: 'Stok tipis', catatan: null });
  });
});
