import { describe, expect, it } from 'vitest';
import { SCREEN_REGISTRY } from '@/lib/akses';
import { kandidatDari } from './kandidat';

describe('kandidatDari', () => {
  const modul = ['POS', 'PRODUCTS', 'INVENTORY', 'EXPENSES', 'CUSTOMERS', 'PURCHASES', 'REPORTS', 'SALES', 'TOOLS', 'USER_MANAGEMENT', 'SETTINGS'];
  const pemilik = { levels: Object.fromEntries(modul.map((k) => [k, 5])), submenus: null, actions: null, storeRole: 'OWNER' } as never;

  it('names a screen by its voice label where it has one, else by its label, with its route', () => {
    const k = kandidatDari(pemilik);
    expect(k.length).toBeGreaterThan(10);
    const dengarLain = SCREEN_REGISTRY.find((e) => e.labelSuara && k.some((x) => x.key === e.key))!;
    expect(k.find((x) => x.key === dengarLain.key)).toEqual({ key: dengarLain.key, label: dengarLain.labelSuara, route: dengarLain.route });
    const kasir = SCREEN_REGISTRY.find((e) => e.key === 'kasir')!;
    expect(k.find((x) => x.key === 'kasir')).toEqual({ key: 'kasir', label: kasir.label, route: kasir.route });
  });

  it('leaves out what the user may not see', () => {
    const tanpaHak = kandidatDari({ levels: Object.fromEntries(modul.map((k) => [k, 0])), submenus: null, actions: null, storeRole: 'KASIR' } as never);
    expect(tanpaHak.length).toBeLessThan(kandidatDari(pemilik).length);
  });
});
