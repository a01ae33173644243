import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({
  authApi: { signIn: vi.fn(), signUp: vi.fn(), signInWithGoogle: vi.fn(), getSession: vi.fn(), signOut: vi.fn() },
  storeApi: { switchStore: vi.fn() },
  adminApi: { meta: vi.fn() },
  posApi: { releaseDevice: vi.fn() },
}));
const urutan = vi.hoisted(() => [] as string[]);
const sinkron = vi.hoisted(() => {
  const s = {
    dijeda: false,
    jedaSync: (v: boolean) => {
      s.dijeda = v;
      urutan.push(`jeda:${v}`);
    },
    tungguSyncSelesai: async () => void urutan.push('tunggu'),
    performFullSync: async () => {
      urutan.push('sync');
      return { txSuccess: 0, txFailed: 0 };
    },
    sinkronkanSekarang: () => void urutan.push('sync'),
    tahanSinkronSampai: () => {},
  };
  return s;
});
const google = vi.hoisted(() => ({ getGoogleIdToken: async (): Promise<string> => 'id-token' }));

vi.mock('../api', async (asli) => ({ ...(await asli<object>()), ...api }));
vi.mock('../sync/penuh', () => sinkron);
vi.mock('../shell/jembatan', async (asli) => ({
  ...(await asli<object>()),
  getGoogleIdToken: () => google.getGoogleIdToken(),
  signOutGoogle: async () => {},
}));

import { ApiError, NetworkError } from '../api/errors';
import * as req from '../api/request';
import * as cache from '../cache/klien';
import * as db from '../db';
import { pakaiDbNode } from '../db/uji/sqliteNode';
import * as kv from '../kv/penyimpan';
import { kunciUji, storagePalsu } from '../uji/palsu';
import { useSyncStore } from '../sync/store';
import * as auth from '.';

const KUNCI = {
  token: 'qiro_session_token',
  user: 'qiro_user_id',
  userName: 'qiro_user_name',
  store: 'qiro_store_id',
  storeName: 'qiro_store_name',
};

const masukA = { token: 'tok-a', user: { id: 'u-a', name: 'Ani', email: 'a@x.id' } };
const masukB = { token: 'tok-b', user: { id: 'u-b', name: 'Budi', email: 'b@x.id' } };
const metaPemilik = { levels: { POS: 5, PRODUCTS: 4 }, submenus: {}, actions: { 'pos.new:checkout': true }, storeRole: 'OWNER', canCreateStore: true, menuMaturity: 'LENGKAP' };

const awal = auth.useAuthStore.getState();
const lepasan: Array<() => void> = [];

// Each test as a fresh page load on a fresh device: empty storage, an empty database, a signed-out store.
async function muat() {
  const storage = storagePalsu();
  kv.pasangPenyimpanAmanWeb(kv.buatPenyimpanWeb(storage));
  const kunci = await kunciUji();
  kv.pasangSumberKunci(async () => kunci);
  pakaiDbNode();
  req.setCachedAuthToken(null);
  req.setCachedStoreId(null);
  cache.queryClient.clear();
  auth.useAuthStore.setState(awal, true);
  const daftarkanLangkahReset: typeof auth.daftarkanLangkahReset = (l, fn) => {
    const lepas = auth.daftarkanLangkahReset(l, fn);
    lepasan.push(lepas);
    return lepas;
  };
  return { kv, storage, db, auth: { ...auth, daftarkanLangkahReset }, store: auth.useAuthStore, req, cache, useSyncStore };
}

afterEach(() => {
  for (const f of lepasan.splice(0)) f();
});

beforeEach(() => {
  urutan.length = 0;
  sinkron.dijeda = false;
  for (const g of Object.values(api)) for (const f of Object.values(g)) (f as any).mockReset();
  api.authApi.signIn.mockResolvedValue(masukA);
  api.authApi.signOut.mockImplementation(async () => void urutan.push('server-keluar'));
  api.posApi.releaseDevice.mockImplementation(async () => void urutan.push('lepas-kursi'));
  api.storeApi.switchStore.mockImplementation(async (id: string) => void urutan.push(`switch:${id}`));
  api.adminApi.meta.mockResolvedValue(metaPemilik);
  google.getGoogleIdToken = async () => 'id-token';
});

describe('saved rights', () => {
  it.each([
    ['nothing saved', '', 's1', null],
    ['no store', '{"storeId":"s1"}', null, null],
    ['not JSON', '{', 's1', null],
    ['not a record', '[1]', 's1', null],
    ['another store', '{"storeId":"s2","levels":{}}', 's1', null],
    [
      'fields kept only in their own type',
      '{"storeId":"s1","levels":{"PRODUCTS":3},"submenus":[],"actions":"x","storeRole":5,"canCreateStore":"ya","menuMaturity":"PRO"}',
      's1',
      { storeId: 's1', levels: { PRODUCTS: 3 }, submenus: null, actions: null, storeRole: null, canCreateStore: null, menuMaturity: null },
    ],
  ])('%s', async (_, teks, storeId, hasil) => {
    const { auth } = await muat();
    expect(auth.bacaIzinUntukToko(teks, storeId)).toEqual(hasil);
  });

  it('a serialised record reads back; the products level defaults to 0', async () => {
    const { auth } = await muat();
    const r = { storeId: 's1', levels: { PRODUCTS: 2 }, submenus: { a: 1 }, actions: {}, storeRole: 'KASIR', canCreateStore: false, menuMaturity: 'AHLI' as const };
    expect(auth.bacaIzinUntukToko(auth.serialkanIzin(r), 's1')).toEqual(r);
    expect(auth.levelBarangDari(r.levels)).toBe(2);
    expect(auth.levelBarangDari({})).toBe(0);
    expect(auth.levelBarangDari(null)).toBe(0);
  });
});

describe('sign-in', () => {
  it.each([
    ['signIn', () => api.authApi.signIn, (s: any) => s.signIn('a@x.id', 'rahasia'), 'Login gagal'],
    ['signUp', () => api.authApi.signUp, (s: any) => s.signUp('Ani', 'a@x.id', 'rahasia12'), 'Pendaftaran gagal'],
    ['signInWithGoogle', () => api.authApi.signInWithGoogle, (s: any) => s.signInWithGoogle(), 'Masuk dengan Google gagal'],
  ])('%s: the server message, or the default without one', async (_, fn, jalan, bawaan) => {
    const { store } = await muat();
    fn().mockRejectedValueOnce(new ApiError('Email atau password salah.', 401));
    await expect(jalan(store.getState())).rejects.toThrow('Email atau password salah.');
    expect(store.getState()).toMatchObject({ error: 'Email atau password salah.', isLoading: false, isAuthenticated: false });
    fn().mockRejectedValueOnce(new ApiError('', 500));
    await expect(jalan(store.getState())).rejects.toThrow();
    expect(store.getState().error).toBe(bawaan);
  });

  it('a session is kept in storage and memory; the token is sealed at rest', async () => {
    const { store, storage, req } = await muat();
    await store.getState().signIn('a@x.id', 'rahasia');
    expect(store.getState()).toMatchObject({ user: { id: 'u-a', name: 'Ani', email: 'a@x.id' }, isAuthenticated: true, isLoading: false });
    expect(req.getCachedAuthToken()).toBe('tok-a');
    expect(storage.isi.get(KUNCI.user)).toBe('u-a');
    expect(storage.isi.get(KUNCI.userName)).toBe('Ani');
    expect(storage.isi.get(KUNCI.token)).toMatch(/^kvr1:/);
  });

  it('an answer without a token is a failure, not a session', async () => {
    const { store } = await muat();
    api.authApi.signIn.mockResolvedValueOnce({ user: masukA.user });
    await expect(store.getState().signIn('a@x.id', 'x')).rejects.toThrow();
    expect(store.getState()).toMatchObject({ isAuthenticated: false, error: 'Login gagal' });
  });

  it('a cancelled Google sign-in ends silently', async () => {
    const { store } = await muat();
    google.getGoogleIdToken = async () => {
      throw Object.assign(new Error('Dibatalkan'), { name: 'GoogleSignInCancelled' });
    };
    await store.getState().signInWithGoogle();
    expect(store.getState()).toMatchObject({ isLoading: false, error: null, isAuthenticated: false });
    expect(api.authApi.signInWithGoogle).not.toHaveBeenCalled();
  });

  it('Google: the id token goes to the server', async () => {
    const { store } = await muat();
    api.authApi.signInWithGoogle.mockResolvedValueOnce(masukB);
    await store.getState().signInWithGoogle();
    expect(api.authApi.signInWithGoogle).toHaveBeenCalledWith('id-token');
    expect(store.getState().user?.id).toBe('u-b');
  });
});

describe('another user on the same device', () => {
  async function tokoAktifLaluKeluar(m: Awaited<ReturnType<typeof muat>>) {
    await m.store.getState().signIn('a@x.id', 'x');
    await m.store.getState().selectStore('toko-a', 'Toko A');
    await m.db.insertPendingTransaction('N1-1', 'N1', { total: 5000 });
    m.cache.queryClient.setQueryData(['my-stores'], [{ id: 'toko-a' }]);
    await m.store.getState().signOut();
  }

  it('B after A signed out: reset, no store, A’s unsent sale still queued for A’s store', async () => {
    const m = await muat();
    const keranjang = vi.fn();
    m.auth.daftarkanLangkahReset('kosongkanKeranjang', keranjang);
    await tokoAktifLaluKeluar(m);
    expect(m.storage.isi.has(KUNCI.user)).toBe(false);
    const versi = m.useSyncStore.getState().catalogVersion;
    m.cache.queryClient.setQueryData(['my-stores'], [{ id: 'toko-a' }]);
    api.authApi.signIn.mockResolvedValueOnce(masukB);
    await m.store.getState().signIn('b@x.id', 'x');
    expect(keranjang).toHaveBeenCalledTimes(1);
    expect(m.useSyncStore.getState().catalogVersion).toBe(versi + 1);
    expect(m.cache.queryClient.getQueryData(['my-stores'])).toBeUndefined();
    expect(m.store.getState()).toMatchObject({ storeId: null, storeName: null, menuLevels: null, productsLevel: 0 });
    expect(m.storage.isi.has(KUNCI.store)).toBe(false);
    expect(await m.db.getSyncMeta('izin_menu_terakhir')).toBe('');
    expect(await m.db.getUnsentQueueCount()).toBe(1);
    expect(await m.db.getSyncMeta('pemilik_data_toko')).toBe('toko-a');
    // B's own store is refused while A's sale is unsent: it never goes out under B's session.
    await expect(m.store.getState().selectStore('toko-b', 'Toko B')).rejects.toMatchObject({ name: 'DataTokoLainBelumTerkirim', belumTerkirim: 1 });
    expect(urutan).not.toContain('switch:toko-b');
    expect(await m.db.getSyncMeta('pemilik_data_toko')).toBe('toko-a');
  });

  it('the same user again keeps the active store and its data', async () => {
    const m = await muat();
    const keranjang = vi.fn();
    m.auth.daftarkanLangkahReset('kosongkanKeranjang', keranjang);
    await m.store.getState().signIn('a@x.id', 'x');
    await m.store.getState().selectStore('toko-a', 'Toko A');
    await m.store.getState().signIn('a@x.id', 'x');
    expect(keranjang).not.toHaveBeenCalled();
    expect(m.store.getState().storeId).toBe('toko-a');
    expect(m.storage.isi.get(KUNCI.store)).toBe('toko-a');
  });
});

describe('sign-out', () => {
  it('runs in order and keeps only the device keys', async () => {
    const m = await muat();
    await m.store.getState().signIn('a@x.id', 'x');
    await m.store.getState().selectStore('toko-a', 'Toko A');
    for (const k of ['qiro_device_id', 'qiro_theme_mode', 'qiro_asisten_pin', 'qiro_onboarding_done', 'qiro_kas_sesi_id'])
      m.storage.isi.set(k, '1');
    const asisten = vi.fn(() => void urutan.push('asisten'));
    m.auth.daftarkanLangkahReset('bersihkanAsisten', asisten);
    urutan.length = 0;
    await m.store.getState().signOut();
    expect(urutan).toEqual(['lepas-kursi', 'server-keluar', 'asisten']);
    expect([...m.storage.isi.keys()].filter((k) => k.startsWith('qiro_')).sort()).toEqual([
      'qiro_asisten_pin',
      'qiro_device_id',
      'qiro_theme_mode',
    ]);
    expect(m.req.getCachedAuthToken()).toBeNull();
    expect(m.store.getState()).toMatchObject({ user: null, storeId: null, isAuthenticated: false, menuLevels: null, storeRole: null });
    expect(await m.db.getSyncMeta('izin_menu_terakhir')).toBe('');
  });

  it('never rejects when the server is gone', async () => {
    const m = await muat();
    await m.store.getState().signIn('a@x.id', 'x');
    api.posApi.releaseDevice.mockRejectedValueOnce(new NetworkError());
    api.authApi.signOut.mockRejectedValueOnce(new NetworkError());
    await m.store.getState().signOut();
    expect(m.store.getState().isAuthenticated).toBe(false);
  });

  it('a sign-out the user chose says nothing, also when requests still out are refused by the ended session', async () => {
    const m = await muat();
    await m.store.getState().signIn('a@x.id', 'x');
    const asli = globalThis.fetch;
    globalThis.fetch = (async () => new Response('{"message":"x"}', { status: 401 })) as typeof fetch;
    try {
      // The heartbeat of the frame answered after the server ended the session, before the page forgot its token.
      api.authApi.signOut.mockImplementationOnce(async () => {
        await expect(m.req.request('/api/mobile/pos/device/heartbeat')).rejects.toMatchObject({ status: 401 });
      });
      // Whatever runs on the refusal has its own requests to wait for.
      api.posApi.releaseDevice.mockImplementationOnce(async () => {}).mockImplementationOnce(() => new Promise((r) => setTimeout(r, 100)));
      await m.store.getState().signOut();
      await new Promise((r) => setTimeout(r, 300));
      expect(m.store.getState()).toMatchObject({ isAuthenticated: false, error: null });
      // The next session's own refusal is still told.
      globalThis.fetch = asli;
      await m.store.getState().signIn('a@x.id', 'x');
      globalThis.fetch = (async () => new Response('{"message":"x"}', { status: 401 })) as typeof fetch;
      await expect(m.req.request('/api/apa-saja')).rejects.toMatchObject({ status: 401 });
      await vi.waitFor(() => expect(m.store.getState().error).toBe('Sesi berakhir. Silakan masuk kembali.'));
    } finally {
      globalThis.fetch = asli;
    }
  });

  it('the first refused session signs out and says why', async () => {
    const m = await muat();
    await m.store.getState().signIn('a@x.id', 'x');
    const asli = globalThis.fetch;
    globalThis.fetch = (async () => new Response('{"message":"x"}', { status: 401 })) as typeof fetch;
    try {
      await expect(m.req.request('/api/apa-saja')).rejects.toMatchObject({ status: 401 });
      await vi.waitFor(() => expect(m.store.getState().error).toBe('Sesi berakhir. Silakan masuk kembali.'));
      expect(m.store.getState().isAuthenticated).toBe(false);
    } finally {
      globalThis.fetch = asli;
    }
  });
});

describe('selectStore', () => {
  async function diTokoA(m: Awaited<ReturnType<typeof muat>>) {
    await m.store.getState().signIn('a@x.id', 'x');
    await m.store.getState().selectStore('toko-a', 'Toko A');
    urutan.length = 0;
  }

  it('a first selection: no pause, release nor reset; the full synchronisation starts at once, under the chosen store', async () => {
    const m = await muat();
    await m.store.getState().signIn('a@x.id', 'x');
    let tokoSaatSinkron: string | null = null;
    const asli = sinkron.sinkronkanSekarang;
    sinkron.sinkronkanSekarang = () => {
      tokoSaatSinkron = m.store.getState().storeId;
      asli();
    };
    try {
      await m.store.getState().selectStore('toko-a', 'Toko A');
    } finally {
      sinkron.sinkronkanSekarang = asli;
    }
    expect(urutan).toEqual(['switch:toko-a', 'sync']);
    expect(tokoSaatSinkron).toBe('toko-a');
    expect((await req.sesiPermintaan()).storeId).toBe('toko-a');
    expect(m.store.getState()).toMatchObject({ storeId: 'toko-a', storeName: 'Toko A', storeRole: 'OWNER', productsLevel: 4, isLoading: false });
    expect(api.adminApi.meta).toHaveBeenLastCalledWith({ segar: false });
    expect(await m.db.getSyncMeta('pemilik_data_toko')).toBe('toko-a');
    expect(m.auth.bacaIzinUntukToko(await m.db.getSyncMeta('izin_menu_terakhir'), 'toko-a')?.storeRole).toBe('OWNER');
  });

  it('selecting the active store again is no switch', async () => {
    const m = await muat();
    await diTokoA(m);
    await m.store.getState().selectStore('toko-a', 'Toko A');
    expect(urutan).toEqual(['switch:toko-a', 'sync']);
  });

  it('a switch: pause, wait, release, server, then the claim, reset and a fresh refresh', async () => {
    const m = await muat();
    const keranjang = vi.fn(() => void urutan.push('keranjang'));
    m.auth.daftarkanLangkahReset('kosongkanKeranjang', keranjang);
    await diTokoA(m);
    await m.db.upsertCategories(['Minuman']);
    await m.store.getState().selectStore('toko-b', 'Toko B');
    expect(urutan).toEqual(['jeda:true', 'tunggu', 'lepas-kursi', 'switch:toko-b', 'keranjang', 'jeda:false', 'sync']);
    expect(api.adminApi.meta).toHaveBeenLastCalledWith({ segar: true });
    expect(await m.db.getCategories()).toEqual([]);
    expect(await m.db.getSyncMeta('pemilik_data_toko')).toBe('toko-b');
    expect(m.storage.isi.get(KUNCI.store)).toBe('toko-b');
  });

  it.each([
    ['the server refuses', new ApiError('Anda tidak punya akses ke toko ini.', 403), 'Anda tidak punya akses ke toko ini.'],
    ['no connection', new NetworkError(), 'Tidak ada koneksi ke server'],
    ['no message', new ApiError('', 500), 'Gagal memilih toko'],
  ])('%s: the local data stays the old store’s, the old store stays active, sync resumed', async (_, galat, pesan) => {
    const m = await muat();
    await diTokoA(m);
    await m.db.upsertCategories(['Minuman']);
    api.storeApi.switchStore.mockRejectedValueOnce(galat);
    await expect(m.store.getState().selectStore('toko-b', 'Toko B')).rejects.toBe(galat);
    expect(await m.db.getSyncMeta('pemilik_data_toko')).toBe('toko-a');
    expect(await m.db.getCategories()).toEqual(['Minuman']);
    expect(m.store.getState()).toMatchObject({ storeId: 'toko-a', storeName: 'Toko A', error: pesan, isLoading: false });
    expect(m.storage.isi.get(KUNCI.store)).toBe('toko-a');
    expect(sinkron.dijeda).toBe(false);
    // The old store sells on; its sale then keeps the device from going to the other store.
    await m.db.insertPendingTransaction('N1-1', 'N1', { total: 1 });
    await expect(m.store.getState().selectStore('toko-b', 'Toko B')).rejects.toMatchObject({ name: 'DataTokoLainBelumTerkirim' });
    expect(await m.db.getSyncMeta('pemilik_data_toko')).toBe('toko-a');
  });

  it('unsent sales of the active store refuse the switch before anything is touched', async () => {
    const m = await muat();
    await diTokoA(m);
    await m.db.insertPendingTransaction('N1-1', 'N1', { total: 1 });
    await m.db.insertPendingTransaction('N2-1', 'N2', { total: 1 });
    await expect(m.store.getState().selectStore('toko-b', 'Toko B')).rejects.toMatchObject({
      name: 'DataTokoLainBelumTerkirim',
      belumTerkirim: 2,
    });
    expect(urutan).toEqual(['jeda:true', 'tunggu', 'jeda:false']);
    expect(m.store.getState().storeId).toBe('toko-a');
    expect(m.store.getState().error).toMatch(/^Perangkat ini masih menyimpan 2 transaksi/);
  });

  it('sales queued while the server switched: the claim refuses and the server goes back', async () => {
    const m = await muat();
    await diTokoA(m);
    api.storeApi.switchStore.mockImplementationOnce(async (id: string) => {
      urutan.push(`switch:${id}`);
      await m.db.insertPendingTransaction('N9-1', 'N9', { total: 1 });
    });
    await expect(m.store.getState().selectStore('toko-b', 'Toko B')).rejects.toMatchObject({ name: 'DataTokoLainBelumTerkirim' });
    expect(urutan).toContain('switch:toko-a');
    expect(await m.db.getSyncMeta('pemilik_data_toko')).toBe('toko-a');
    expect(m.store.getState().storeId).toBe('toko-a');
  });
});

describe('refreshPermissions', () => {
  it('offline without rights in memory takes the saved ones; with rights in memory keeps them', async () => {
    const m = await muat();
    await m.store.getState().signIn('a@x.id', 'x');
    await m.store.getState().selectStore('toko-a', 'Toko A');
    api.adminApi.meta.mockRejectedValue(new NetworkError());
    m.store.setState({ menuLevels: { POS: 1 } });
    await m.store.getState().refreshPermissions();
    expect(m.store.getState().menuLevels).toEqual({ POS: 1 });
    m.store.setState({ menuLevels: null, storeRole: null, productsLevel: 0 });
    await m.store.getState().refreshPermissions();
    expect(m.store.getState()).toMatchObject({ menuLevels: metaPemilik.levels, storeRole: 'OWNER', productsLevel: 4, menuMaturity: 'LENGKAP' });
    await m.db.setSyncMeta('izin_menu_terakhir', '');
    m.store.setState({ menuLevels: null });
    await m.store.getState().refreshPermissions();
    expect(m.store.getState()).toMatchObject({ menuLevels: null, storeRole: null, productsLevel: 0, canCreateStore: null });
  });

  it('an answer that arrives after a switch is dropped', async () => {
    const m = await muat();
    await m.store.getState().signIn('a@x.id', 'x');
    await m.store.getState().selectStore('toko-a', 'Toko A');
    let lepas!: (v: unknown) => void;
    api.adminApi.meta.mockImplementationOnce(() => new Promise((r) => (lepas = r)));
    const lama = m.store.getState().refreshPermissions();
    api.adminApi.meta.mockResolvedValueOnce({ ...metaPemilik, storeRole: 'KASIR' });
    await m.store.getState().selectStore('toko-b', 'Toko B');
    lepas({ ...metaPemilik, storeRole: 'OWNER' });
    await lama;
    expect(m.store.getState().storeRole).toBe('KASIR');
  });

  it('an unknown maturity counts as none', async () => {
    const m = await muat();
    await m.store.getState().signIn('a@x.id', 'x');
    api.adminApi.meta.mockResolvedValue({ ...metaPemilik, menuMaturity: 'PRO', canCreateStore: 'ya' });
    await m.store.getState().selectStore('toko-a', 'Toko A');
    expect(m.store.getState()).toMatchObject({ menuMaturity: null, canCreateStore: null });
  });
});

describe('restoreSession', () => {
  async function tersimpan(m: Awaited<ReturnType<typeof muat>>, isi: Partial<Record<keyof typeof KUNCI, string>>) {
    for (const [k, v] of Object.entries(isi)) await m.kv.simpanAman(KUNCI[k as keyof typeof KUNCI], v!);
  }

  it('without a token: false', async () => {
    const m = await muat();
    expect(await m.store.getState().restoreSession()).toBe(false);
    expect(m.store.getState().isLoading).toBe(false);
  });

  it('offline with a stored user and store: signed in at once with the saved rights, no sign-out', async () => {
    const m = await muat();
    await tersimpan(m, { token: 'tok-a', user: 'u-a', userName: 'Ani', store: 'toko-a', storeName: 'Toko A' });
    await m.db.setSyncMeta('pemilik_data_toko', 'toko-a');
    await m.db.setSyncMeta('izin_menu_terakhir', JSON.stringify({ storeId: 'toko-a', ...metaPemilik }));
    api.authApi.getSession.mockRejectedValue(new NetworkError());
    api.adminApi.meta.mockRejectedValue(new NetworkError());
    expect(await m.store.getState().restoreSession()).toBe(true);
    expect(m.store.getState()).toMatchObject({
      user: { id: 'u-a', name: 'Ani', email: '' },
      storeId: 'toko-a',
      storeName: 'Toko A',
      isAuthenticated: true,
      isLoading: false,
      storeRole: 'OWNER',
      productsLevel: 4,
    });
    await new Promise((r) => setTimeout(r, 20));
    expect(m.store.getState().isAuthenticated).toBe(true);
    expect(api.posApi.releaseDevice).not.toHaveBeenCalled();
  });

  it('a token without a stored user, offline: false and signed out', async () => {
    const m = await muat();
    await tersimpan(m, { token: 'tok-a' });
    api.authApi.getSession.mockRejectedValue(new NetworkError());
    expect(await m.store.getState().restoreSession()).toBe(false);
    expect(m.store.getState()).toMatchObject({ isAuthenticated: false, isLoading: false });
  });

  it('a token without a stored user, online: the server’s user and active store', async () => {
    const m = await muat();
    await tersimpan(m, { token: 'tok-a' });
    api.authApi.getSession.mockResolvedValue({ user: masukA.user, session: { activeStoreId: 'toko-a' } });
    expect(await m.store.getState().restoreSession()).toBe(true);
    expect(m.store.getState()).toMatchObject({ user: masukA.user, storeId: 'toko-a', isAuthenticated: true, storeRole: 'OWNER' });
    expect(await m.db.getSyncMeta('pemilik_data_toko')).toBe('toko-a');
  });

  it('a session the server no longer knows signs out in the background', async () => {
    const m = await muat();
    await tersimpan(m, { token: 'tok-a', user: 'u-a', store: 'toko-a' });
    api.authApi.getSession.mockResolvedValue(null);
    expect(await m.store.getState().restoreSession()).toBe(true);
    await vi.waitFor(() => expect(m.store.getState().isAuthenticated).toBe(false));
    expect(m.storage.isi.has(KUNCI.token)).toBe(false);
  });

  it('a stored store whose data another store still holds unsent is not entered', async () => {
    const m = await muat();
    await tersimpan(m, { token: 'tok-a', user: 'u-a', store: 'toko-b', storeName: 'Toko B' });
    await m.db.setSyncMeta('pemilik_data_toko', 'toko-a');
    await m.db.insertPendingTransaction('N1-1', 'N1', { total: 1 });
    api.authApi.getSession.mockRejectedValue(new NetworkError());
    expect(await m.store.getState().restoreSession()).toBe(true);
    await vi.waitFor(() => expect(m.store.getState().storeId).toBeNull());
    expect(m.req.getCachedAuthToken()).toBe('tok-a');
  });
});
