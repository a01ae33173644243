import { describe, expect, it } from 'vitest';
import { aturRute, diagnosisBoot, rutePerluDiluruskan, type GerbangBoot, type KeadaanRute } from './boot';
import { hitungLencanaKasir, slotTengah, susunTabBawah, teksLencana } from './tab';
import { ringkasTumpukan } from './ringkas';

describe('bottom tabs', () => {
  it.each([
    [{ kasir: true, layanan: false, meja: false, absensi: true }, 'kasir history index attendance settings'],
    [{ kasir: true, layanan: false, meja: false, absensi: false }, 'kasir history index notifications settings'],
    [{ kasir: true, layanan: true, meja: false }, 'kasir layanan index history settings'],
    [{ kasir: true, layanan: false, meja: true }, 'kasir meja index history settings'],
    [{ kasir: true, layanan: true, meja: true }, 'kasir meja index layanan settings'],
    [{ kasir: false, layanan: false, meja: false, absensi: true }, 'notifications history index attendance settings'],
    [{ kasir: false, layanan: false, meja: false, absensi: false }, 'attendance history index notifications settings'],
    [{ kasir: false, layanan: true, meja: false, absensi: true }, 'attendance layanan index history settings'],
    [{ kasir: false, layanan: true, meja: false, absensi: false }, 'notifications layanan index history settings'],
    [{ kasir: false, layanan: true, meja: true }, 'history meja index layanan settings'],
  ])('%j', (bendera, harap) => {
    const tabs = susunTabBawah(bendera);
    expect(tabs.join(' ')).toBe(harap);
    expect(slotTengah(tabs)).toBe('index');
  });

  it('counts a weighed line as its shown quantity rounded up, whole lines as their quantity', () => {
    expect(hitungLencanaKasir([])).toBe(0);
    expect(hitungLencanaKasir([{ qty: 15, skala: 10 }])).toBe(2);
    expect(hitungLencanaKasir([{ qty: 250, skala: 1000 }, { qty: 3, skala: 1 }, { qty: 20, skala: 10 }])).toBe(6);
    expect(hitungLencanaKasir([{ qty: 100, skala: 1 }, { qty: 50, skala: 1 }])).toBe(150);
  });

  it.each([[0, null], [1, '1'], [99, '99'], [100, '99+'], [150, '99+']])('badge %d', (n, harap) => {
    expect(teksLencana(n)).toBe(harap);
  });
});

const siap: GerbangBoot = { sessionReady: true, onboardingDone: true, fontsLoaded: true, themeHydrated: true, terminalHydrated: true, layarHydrated: true };

describe('boot diagnosis', () => {
  const tunggu = { ...siap, fontsLoaded: false, sessionReady: false, layarHydrated: false };
  it('shows nothing before 8 s, the pending labels in table order from 8 s, the reload from 20 s', () => {
    expect(diagnosisBoot(7, tunggu)).toBeNull();
    expect(diagnosisBoot(8, tunggu)).toEqual({ tertunda: ['memulihkan sesi (database lokal)', 'huruf', 'mode Layar Toko'], bolehMuatUlang: false });
    expect(diagnosisBoot(19, tunggu)?.bolehMuatUlang).toBe(false);
    expect(diagnosisBoot(20, tunggu)?.bolehMuatUlang).toBe(true);
    expect(diagnosisBoot(30, siap)).toBeNull();
  });

  it.each([
    ['index.html', true],
    ['/kasir/index.html', true],
    ['/index.html', true],
    ['/xindex.html', false],
    ['/index.htm', false],
    [undefined, false],
  ])('%s needs straightening: %s', (p, harap) => {
    expect(rutePerluDiluruskan(p)).toBe(harap);
  });
});

describe('redirect rules', () => {
  const dasar: KeadaanRute = {
    segmen: ['(app)'],
    onboardingDone: true,
    layarToken: null,
    terminalToken: null,
    terminalDicabut: false,
    signedIn: true,
    storeId: 's1',
    activeMode: 'KASIR',
    capabilities: { mode: 'KASIR', availableModes: ['KASIR'], salesDimatikan: false, isSalesman: false },
  };
  const capSales = { mode: 'SALES' as const, availableModes: ['KASIR' as const, 'SALES' as const], salesDimatikan: false, isSalesman: true };
  it.each<[string, Partial<KeadaanRute>, ReturnType<typeof aturRute>]>([
    ['fresh profile goes to the intro, even with tokens', { onboardingDone: false, layarToken: 't', terminalToken: 't', signedIn: false }, { jenis: 'ganti', ke: '/onboarding' }],
    ['the intro stays', { onboardingDone: false, segmen: ['onboarding'] }, { jenis: 'tetap' }],
    ['display token wins over terminal', { layarToken: 't', terminalToken: 'u' }, { jenis: 'ganti', ke: '/(layar)' }],
    ['display stays in its group', { layarToken: 't', segmen: ['(layar)'] }, { jenis: 'tetap' }],
    ['display group without token', { segmen: ['(layar)'], signedIn: false }, { jenis: 'ganti', ke: '/(auth)/login' }],
    ['terminal token', { terminalToken: 't', segmen: ['(auth)', 'login'] }, { jenis: 'ganti', ke: '/(absensi)' }],
    ['revoked terminal still goes to the kiosk', { terminalDicabut: true }, { jenis: 'ganti', ke: '/(absensi)' }],
    ['kiosk group without token', { segmen: ['(absensi)'] }, { jenis: 'ganti', ke: '/(auth)/login' }],
    ['signed out', { signedIn: false, segmen: ['(app)', 'products'] }, { jenis: 'ganti', ke: '/(auth)/login' }],
    ['signed out inside auth stays', { signedIn: false, segmen: ['(auth)', 'register'] }, { jenis: 'tetap' }],
    ['no store: create-store allowed', { storeId: null, segmen: ['(app)', 'create-store'] }, { jenis: 'tetap' }],
    ['no store: elsewhere to store-select', { storeId: null, segmen: ['(app)', 'products'] }, { jenis: 'ganti', ke: '/(app)/store-select' }],
    ['mode not known yet: wait', { activeMode: null, segmen: ['(auth)', 'login'] }, { jenis: 'tetap' }],
    ['sales switched off', { capabilities: { ...capSales, salesDimatikan: true }, activeMode: 'SALES' }, { jenis: 'ganti', ke: '/sales-dimatikan' }],
    ['sales switched off may choose a store', { capabilities: { ...capSales, salesDimatikan: true }, segmen: ['(app)', 'store-select'] }, { jenis: 'tetap' }],
    ['sales back on leaves the notice', { segmen: ['sales-dimatikan'], activeMode: 'SALES', capabilities: capSales }, { jenis: 'ganti', ke: '/(sales)/' }],
    ['SALES no longer available falls back without navigating', { activeMode: 'SALES', segmen: ['(sales)'] }, { jenis: 'modeKasir' }],
    ['SALES with capabilities unknown is kept', { activeMode: 'SALES', capabilities: null, segmen: ['(sales)'] }, { jenis: 'tetap' }],
    ['signed in on the sign-in screen goes home', { segmen: ['(auth)', 'login'] }, { jenis: 'ganti', ke: '/(app)/' }],
    ['sales mode home', { segmen: ['(auth)', 'login'], activeMode: 'SALES', capabilities: capSales }, { jenis: 'ganti', ke: '/(sales)/' }],
    ['sales mode outside its frame', { activeMode: 'SALES', capabilities: capSales, segmen: ['(app)', 'products'] }, { jenis: 'ganti', ke: '/(sales)/' }],
    ['cashier mode inside the sales frame', { segmen: ['(sales)', 'sell'] }, { jenis: 'ganti', ke: '/(app)/' }],
    ['unknown route stays (not-found)', { segmen: ['+not-found'] }, { jenis: 'tetap' }],
    ['test harness is left alone', { onboardingDone: false, segmen: ['__uji'] }, { jenis: 'tetap' }],
  ])('%s', (_n, ubah, harap) => {
    expect(aturRute({ ...dasar, ...ubah })).toEqual(harap);
  });
});

describe('render error report', () => {
  it('keeps the first four non-empty component-stack lines, trimmed', () => {
    expect(ringkasTumpukan('\n    at Gagal (a.js:1)\n\n    at Layar (b.js:2)\n  at Pagar\n at Bingkai\n at Akar\n')).toBe(
      'at Gagal (a.js:1)\nat Layar (b.js:2)\nat Pagar\nat Bingkai',
    );
    expect(ringkasTumpukan(undefined)).toBe('');
  });
});
