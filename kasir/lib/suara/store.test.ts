import { beforeEach, describe, expect, it } from 'vitest';
import { aksiMasihAda, useSuaraStore } from './store';

const target = (id: string) => ({ id, baca: () => '', tulis: () => {}, label: 'Harga', jenis: 'angka' as const });

describe('useSuaraStore', () => {
  beforeEach(() => useSuaraStore.setState({ target: null, aksiPerLayar: {} }));

  it('a field releases the target only when it is still its own', () => {
    const s = useSuaraStore.getState();
    s.daftar(target('nominal-1'));
    s.daftar(target('nominal-2'));
    s.lepas('nominal-1');
    expect(useSuaraStore.getState().target?.id).toBe('nominal-2');
    s.lepas('nominal-2');
    expect(useSuaraStore.getState().target).toBeNull();
  });

  it('keeps a copy of a screen\'s actions and knows when they are gone', () => {
    const daftar = [{ kunci: 'kosongkan', label: 'Kosongkan', frasa: ['kosongkan'], jalankan: () => {} }];
    useSuaraStore.getState().daftarAksi('kasir', daftar);
    daftar.pop();
    expect(useSuaraStore.getState().aksiPerLayar.kasir).toHaveLength(1);
    expect(aksiMasihAda('kasir', 'kosongkan')).toBe(true);
    useSuaraStore.getState().lepasAksi('kasir');
    expect(aksiMasihAda('kasir', 'kosongkan')).toBe(false);
    expect(aksiMasihAda(null, 'kosongkan')).toBe(false);
  });
});
