import { describe, expect, it } from 'vitest';
import { keputusanDari, VERSI_APLIKASI } from './keputusan';

describe('the desktop page update notice', () => {
  const manifes = { version: '9.9.9', versionCode: 999, url: 'https://cloud.kovrapos.id/unduh/kovra.apk', catatan: 'baru', wajibMinimal: 998 };
  it('is quiet with a manifest of versionCode 999, required or not: the page has no version code', () => {
    expect(VERSI_APLIKASI.versionCode).toBeNull();
    expect(keputusanDari(manifes, null, false).status).toBe('diam');
    expect(keputusanDari(manifes, null, true).status).toBe('diam');
    expect(keputusanDari(null, null, false).status).toBe('diam');
  });
  it('the same rule with a version code would offer it (the rule itself is not silenced)', () => {
    expect(keputusanDari(manifes, null, false, { versionCode: 998, version: '9.9.8' }).status).toBe('tawarkan');
    expect(keputusanDari(manifes, null, false, { versionCode: 10, version: '1.0.0' }).status).toBe('wajib');
  });
});
