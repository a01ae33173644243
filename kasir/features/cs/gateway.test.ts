import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  aksiTersedia,
  kartuKoneksiJauh,
  kartuLangkah,
  langkahPairing,
  PENJELASAN,
  PenyegarGateway,
  type KeadaanAwan,
  type KeadaanGateway,
} from './gateway';

const sh = (o: Partial<KeadaanGateway> = {}): KeadaanGateway => ({ tersedia: true, terpasang: true, berjalan: true, store_id: 'A', ...o });
const aw = (terdaftar: boolean, hidup: boolean): KeadaanAwan => ({ terdaftar, hidup });

describe('langkahPairing', () => {
  it.each<[string, Parameters<typeof langkahPairing>[0], string]>([
    ['no shell state', { shell: null, cloud: aw(true, true), sesi: 'CONNECTED', storeId: 'A' }, 'TANPA_SHELL'],
    ['shell without the gateway program', { shell: sh({ tersedia: false }), cloud: aw(true, true), sesi: null, storeId: 'A' }, 'TANPA_GATEWAY'],
    ['installed for another store', { shell: sh({ store_id: 'B' }), cloud: aw(true, true), sesi: 'CONNECTED', storeId: 'A' }, 'TOKO_LAIN'],
    ['installed and running, no registration', { shell: sh(), cloud: aw(false, false), sesi: null, storeId: 'A' }, 'BELUM_DIPASANG'],
    ['no cloud state counts as unregistered', { shell: sh(), cloud: null, sesi: null, storeId: 'A' }, 'BELUM_DIPASANG'],
    ['not installed here', { shell: sh({ terpasang: false, store_id: null }), cloud: aw(true, true), sesi: null, storeId: 'A' }, 'BELUM_DIPASANG'],
    ['registered, not yet alive', { shell: sh(), cloud: aw(true, false), sesi: null, storeId: 'A' }, 'MENYALAKAN'],
    ['alive, process not running', { shell: sh({ berjalan: false }), cloud: aw(true, true), sesi: null, storeId: 'A' }, 'MENYALAKAN'],
    ['connected', { shell: sh(), cloud: aw(true, true), sesi: 'CONNECTED', storeId: 'A' }, 'TERSAMBUNG'],
    ['waiting for the scan', { shell: sh(), cloud: aw(true, true), sesi: 'QR_PENDING', storeId: 'A' }, 'MENUNGGU_SCAN'],
    ['ready', { shell: sh(), cloud: aw(true, true), sesi: 'DISCONNECTED', storeId: 'A' }, 'SIAP_PAIRING'],
    ['ready, session unread', { shell: sh(), cloud: aw(true, true), sesi: null, storeId: 'A' }, 'SIAP_PAIRING'],
  ])('%s', (_, p, want) => expect(langkahPairing(p)).toBe(want));
});

describe('status cards', () => {
  it('with the shell: label, tone and the step explanation', () => {
    expect(kartuLangkah('TERSAMBUNG')).toEqual({ label: 'Tersambung', tone: 'success', keterangan: PENJELASAN.TERSAMBUNG, tersambung: true });
    expect(kartuLangkah('MENUNGGU_SCAN')).toMatchObject({ label: 'Menunggu scan', tone: 'warning', tersambung: false });
    expect(kartuLangkah('MENYALAKAN')).toMatchObject({ label: 'Menyalakan', tone: 'warning' });
    for (const l of ['TANPA_SHELL', 'TANPA_GATEWAY', 'TOKO_LAIN', 'BELUM_DIPASANG', 'SIAP_PAIRING'] as const)
      expect(kartuLangkah(l)).toEqual({ label: 'Belum aktif', tone: 'neutral', keterangan: PENJELASAN[l], tersambung: false });
  });

  it.each<[KeadaanAwan | null, string | null, string, string, boolean]>([
    [null, 'CONNECTED', 'Belum diketahui', 'neutral', false],
    [aw(false, true), null, 'Belum dipasang', 'neutral', false],
    [aw(true, false), 'CONNECTED', 'PC toko sedang mati', 'warning', false],
    [aw(true, true), 'CONNECTED', 'Tersambung', 'success', true],
    [aw(true, true), 'QR_PENDING', 'Belum tersambung', 'neutral', false],
  ])('without the shell: %j %s → %s', (cloud, sesi, label, tone, tersambung) => {
    expect(kartuKoneksiJauh(cloud, sesi)).toMatchObject({ label, tone, tersambung });
  });

  it('the not-installed text quotes the install button', () => {
    expect(kartuKoneksiJauh(aw(false, false), null).keterangan).toBe(
      'Buka aplikasi Kovra PoS di PC toko → Pengaturan → WhatsApp CS → "Aktifkan di PC ini", lalu pindai kode QR dari sana.',
    );
  });
});

describe('aksiTersedia', () => {
  const base = { adaShell: true, bolehUbah: true, shell: sh(), cloud: aw(true, true) };
  it.each<[string, Partial<Parameters<typeof aksiTersedia>[0]>, string[]]>([
    ['not installed', { langkah: 'BELUM_DIPASANG', cloud: aw(false, false) }, ['aktifkan']],
    ['ready', { langkah: 'SIAP_PAIRING' }, ['hubungkan', 'lepas']],
    ['another store: only removal', { langkah: 'TOKO_LAIN' }, ['lepas']],
    ['connected', { langkah: 'TERSAMBUNG' }, ['lepas']],
    ['starting', { langkah: 'MENYALAKAN' }, ['lepas']],
    ['no edit right', { langkah: 'SIAP_PAIRING', bolehUbah: false }, []],
    ['no shell', { langkah: 'TANPA_SHELL', adaShell: false }, []],
    ['no gateway program', { langkah: 'TANPA_GATEWAY' }, []],
    // A removal whose server steps failed: the PC is free, the server still holds the registration.
    ['server still registered after a local removal', { langkah: 'BELUM_DIPASANG', shell: sh({ terpasang: false, berjalan: false, store_id: null }), cloud: aw(true, false) }, ['aktifkan', 'lepas']],
  ])('%s', (_, o, want) => expect(aksiTersedia({ ...base, langkah: 'TANPA_SHELL', ...o })).toEqual(want));
});

describe('PenyegarGateway', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const tunda = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

  it('one pass in flight: ticks during a slow pass are skipped', async () => {
    let mulai = 0;
    const p = new PenyegarGateway(async () => {
      mulai += 1;
      await tunda(10_000);
    });
    p.segera();
    for (let i = 0; i < 3; i++) {
      await vi.advanceTimersByTimeAsync(3_000);
      p.detak();
    }
    expect(mulai).toBe(1);
    await vi.advanceTimersByTimeAsync(2_000);
    p.detak();
    expect(mulai).toBe(2);
  });

  it('an older pass drops its answers once an action result was applied; the asked-for pass runs after it', async () => {
    const hasil: string[] = [];
    let n = 0;
    const p = new PenyegarGateway(async (berlaku) => {
      const ke = ++n;
      await tunda(ke === 1 ? 5_000 : 100);
      if (berlaku()) hasil.push(`pass ${ke}`);
    });
    p.segera();
    await vi.advanceTimersByTimeAsync(1_000);
    // "Hubungkan WhatsApp" answered: its session is on screen; the first pass began before it.
    p.tandaiAksi();
    p.segera();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(hasil).toEqual(['pass 2']);
  });

  it('losing focus drops the answers of the pass under way and its queued repeat', async () => {
    const hasil: number[] = [];
    let n = 0;
    const p = new PenyegarGateway(async (berlaku) => {
      const ke = ++n;
      await tunda(1_000);
      if (berlaku()) hasil.push(ke);
    });
    p.segera();
    p.segera();
    p.hentikan();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(hasil).toEqual([]);
    expect(n).toBe(1);
    // Focus again while nothing runs: a fresh pass keeps its answers.
    p.segera();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(hasil).toEqual([2]);
  });

  it('focus regained while the old pass still runs: the new pass follows it', async () => {
    const hasil: number[] = [];
    let n = 0;
    const p = new PenyegarGateway(async (berlaku) => {
      const ke = ++n;
      await tunda(1_000);
      if (berlaku()) hasil.push(ke);
    });
    p.segera();
    p.hentikan();
    p.segera();
    await vi.advanceTimersByTimeAsync(3_000);
    expect(hasil).toEqual([2]);
  });
});
