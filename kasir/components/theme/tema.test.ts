import { afterEach, describe, expect, it, vi } from 'vitest';
import { storagePalsu } from '@/lib/uji/palsu';
import { DARK, LIGHT, lapisIkon } from './warna';
import { FONTS, gayaTeks, kelasTeks, TEKS } from './teks';
import { pasangVarsTema, VARS_TEMA } from './vars';

describe('palettes and icons', () => {
  it('LIGHT and DARK carry the same keys', () => {
    expect(Object.keys(DARK).sort()).toEqual(Object.keys(LIGHT).sort());
  });
  it('lapisIkon', () => {
    expect(lapisIkon(LIGHT, '#059669')).toBe('#34D399');
    expect(lapisIkon(DARK, '#34d399')).toBe('#10B981');
    expect(lapisIkon(LIGHT, '#123456')).toBe('#123456');
  });
});

describe('text roles', () => {
  it('money and code roles are set in the monospaced family', () => {
    for (const [nama, p] of Object.entries(TEKS)) {
      if (nama.startsWith('uang') || nama.startsWith('kode')) expect(FONTS[p.font]).toMatch(/^JetBrainsMono_/);
      else expect(FONTS[p.font]).toMatch(/^Rubik_/);
    }
  });
  it('gayaTeks', () => {
    expect(gayaTeks('uangTotal')).toEqual({ fontSize: 17, lineHeight: 24, fontFamily: 'JetBrainsMono_700Bold' });
    expect(gayaTeks('labelBagian')).toEqual({ fontSize: 13, lineHeight: 18, fontFamily: 'Rubik_700Bold', letterSpacing: 0.6 });
  });
  it.each([
    ['badan', '', 'text-typography-800'],
    ['badan', 'mt-2', 'text-typography-800 mt-2'],
    ['badan', 'text-error-600 mt-2', 'text-error-600 mt-2'],
    ['badan', 'text-lg', 'text-typography-800 text-lg'],
    ['badan', 'dark:text-white', 'dark:text-white'],
    ['labelIsian', '', 'text-typography-500 uppercase'],
  ] as const)('kelasTeks(%s, %j)', (peran, tambahan, want) => expect(kelasTeks(peran, tambahan)).toBe(want));
});

describe('colour variables', () => {
  it('light and dark follow the palette rules', () => {
    const L = VARS_TEMA.light;
    const D = VARS_TEMA.dark;
    expect(L['--color-primary-0']).toBe('236 253 245'); // emerald 50
    expect(L['--color-primary-600']).toBe('4 120 87'); // emerald 700
    expect(L['--color-primary-950']).toBe('2 30 24');
    expect(L['--color-success-950']).toBe('2 44 34');
    expect(L['--color-typography-0']).toBe('255 255 255');
    expect(L['--color-typography-900']).toBe('15 23 42');
    expect(L['--color-error-0']).toBe('254 245 245');
    expect(L['--color-info-950']).toBe('23 37 84');
    expect(D['--color-typography-0']).toBe('2 6 23');
    expect(D['--color-typography-950']).toBe('255 255 255');
    expect(D['--color-background-800']).toBe('248 250 252');
    expect(D['--color-primary-400']).toBe(D['--color-primary-500']);
    expect(D['--color-warning-900']).toBe('255 251 235');
    expect(D['--color-error-950']).toBe('254 245 245');
    expect(D['--color-background-info']).toBe('23 37 65');
    expect(Object.keys(L)).toHaveLength(10 * 12 + 8);
    expect(Object.keys(D).sort()).toEqual(Object.keys(L).sort());
  });

  it('switching schemes rewrites every variable and toggles the dark class', () => {
    const props = new Map<string, string>();
    const kelas = new Set<string>();
    const el = {
      style: { setProperty: (n: string, v: string) => void props.set(n, v) },
      classList: { add: (c: string) => void kelas.add(c), remove: (c: string) => void kelas.delete(c) } as unknown as DOMTokenList,
    };
    expect(pasangVarsTema('dark', el)).toBe(128);
    expect(kelas.has('dark')).toBe(true);
    expect(props.get('--color-typography-0')).toBe('2 6 23');
    pasangVarsTema('light', el);
    expect(kelas.has('dark')).toBe(false);
    expect(props.get('--color-typography-0')).toBe('255 255 255');
  });
});

describe('theme mode store', () => {
  afterEach(() => vi.resetModules());
  it.each([
    ['dark', 'dark'],
    ['system', 'system'],
    ['biru', 'light'],
    [null, 'light'],
  ])('a stored %j loads as %s', async (tersimpan, want) => {
    vi.resetModules();
    const kv = await import('@/lib/kv/penyimpan');
    const s = storagePalsu();
    if (tersimpan !== null) s.isi.set('qiro_theme_mode', tersimpan);
    kv.pasangPenyimpanAmanWeb(kv.buatPenyimpanWeb(s));
    const { useThemeStore } = await import('./useThemeStore');
    await useThemeStore.getState().load();
    expect(useThemeStore.getState()).toMatchObject({ mode: want, hydrated: true });
  });
});
