// The one session store of the pages: who is signed in, which store is active, and what the user may open there.
import { create } from 'zustand';
import {
  adminApi,
  aturPenanganTakSah,
  authApi,
  keluarAtasKehendak,
  getCachedAuthToken,
  posApi,
  setCachedAuthToken,
  setCachedStoreId,
  storageKeys,
  storeApi,
} from '../api';
import type { JawabanMasuk } from '../api/kelompok/auth';
import { adalahGantiToko, hapusCacheKueri } from '../cache';
import { bersihkanSaatKeluar } from '../cache/sesi';
import { queryClient } from '../cache/klien';
import { getSyncMeta, KUNCI_IZIN_TERSIMPAN, setSyncMeta } from '../db';
import { ambilAman, hapusAman, simpanAman } from '../kv/penyimpan';
import { getGoogleIdToken, signOutGoogle } from '../shell/jembatan';
import { jedaSync, sinkronkanSekarang, tungguSyncSelesai } from '../sync/penuh';
import { klaimDataLokalSetelahRestore, periksaKlaim, klaimUntukPilihan } from './klaim';
import { adalahRekaman, bacaIzinUntukToko, levelBarangDari, maturityDari, serialkanIzin, type IzinTersimpan, type MenuMaturity, type Rekaman } from './izin';
import { jalankanLangkahTerdaftar, resetUntukTokoLain } from './reset';

export interface PenggunaSesi {
  id: string;
  name: string;
  email: string;
}

export interface AuthState {
  user: PenggunaSesi | null;
  storeId: string | null;
  storeName: string | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  error: string | null;
  menuLevels: Rekaman | null;
  menuSubmenus: Rekaman | null;
  menuActions: Rekaman | null;
  productsLevel: number;
  storeRole: string | null;
  canCreateStore: boolean | null;
  menuMaturity: MenuMaturity | null;

  signIn: (email: string, password: string) => Promise<void>;
  signUp: (name: string, email: string, password: string) => Promise<void>;
  signInWithGoogle: () => Promise<void>;
  signInWithApple: () => Promise<void>;
  signOut: () => Promise<void>;
  refreshPermissions: (opsi?: { segar?: boolean }) => Promise<void>;
  selectStore: (id: string, name: string) => Promise<void>;
  restoreSession: () => Promise<boolean>;
  clearError: () => void;
}

export const PESAN_LOGIN_GAGAL = 'Login gagal';
export const PESAN_DAFTAR_GAGAL = 'Pendaftaran gagal';
export const PESAN_GOOGLE_GAGAL = 'Masuk dengan Google gagal';
export const PESAN_APPLE_GAGAL = 'Masuk dengan Apple gagal';
export const PESAN_PILIH_TOKO_GAGAL = 'Gagal memilih toko';
export const PESAN_SESI_BERAKHIR = 'Sesi berakhir. Silakan masuk kembali.';

/**
 * The user who last signed in on this device. Sign-out removes `USER_ID` with the other session keys, so the
 * comparison that decides whether a new sign-in is another person needs a key that outlives sign-out.
 */
export const KUNCI_PENGGUNA_TERAKHIR = 'pengguna_terakhir';

const TANPA_HAK = {
  menuLevels: null,
  menuSubmenus: null,
  menuActions: null,
  productsLevel: 0,
  storeRole: null,
  canCreateStore: null,
  menuMaturity: null,
} as const;

const AWAL = {
  user: null,
  storeId: null,
  storeName: null,
  isAuthenticated: false,
  isLoading: false,
  error: null,
  ...TANPA_HAK,
} as const;

export function pesanGalat(e: unknown, bawaan: string): string {
  const m = (e as { message?: unknown } | null)?.message;
  if (typeof m === 'string' && m.trim() !== '') return m;
  if (typeof e === 'string' && e.trim() !== '') return e;
  return bawaan;
}

function adalahPembatalanGoogle(e: unknown): boolean {
  return (e as { name?: unknown } | null)?.name === 'GoogleSignInCancelled';
}

const baca = (k: string) => ambilAman(k).catch(() => null);

function hakDari(izin: Omit<IzinTersimpan, 'storeId'>) {
  return {
    menuLevels: izin.levels,
    menuSubmenus: izin.submenus,
    menuActions: izin.actions,
    productsLevel: levelBarangDari(izin.levels),
    storeRole: izin.storeRole,
    canCreateStore: izin.canCreateStore,
    menuMaturity: izin.menuMaturity,
  };
}

async function bacaIzinTersimpan(storeId: string | null): Promise<IzinTersimpan | null> {
  if (!storeId) return null;
  try {
    return bacaIzinUntukToko(await getSyncMeta(KUNCI_IZIN_TERSIMPAN), storeId);
  } catch {
    return null;
  }
}

export const useAuthStore = create<AuthState>((set, get) => {
  // A fresh session after a sign-in of any kind. Another person than the last one on this device starts with
  // nothing of theirs: no store, no cached lists, no cart, no saved rights.
  async function tetapkanSesi(j: JawabanMasuk | null | undefined): Promise<void> {
    const token = j?.token;
    const u = j?.user;
    if (typeof token !== 'string' || token === '' || !u || typeof u.id !== 'string' || u.id === '')
      throw new Error('');
    const sebelumnya = (await baca(storageKeys.USER_ID)) || (await baca(KUNCI_PENGGUNA_TERAKHIR));
    if (sebelumnya && sebelumnya !== u.id) {
      await resetUntukTokoLain();
      await Promise.all([hapusAman(storageKeys.STORE_ID), hapusAman(storageKeys.STORE_NAME)]);
      setCachedStoreId(null);
      set({ storeId: null, storeName: null, ...TANPA_HAK });
    }
    await simpanAman(storageKeys.SESSION_TOKEN, token);
    await simpanAman(storageKeys.USER_ID, u.id);
    await simpanAman(storageKeys.USER_NAME, typeof u.name === 'string' ? u.name : '');
    await simpanAman(KUNCI_PENGGUNA_TERAKHIR, u.id).catch(() => {});
    setCachedAuthToken(token);
    set({
      user: { id: u.id, name: typeof u.name === 'string' ? u.name : '', email: typeof u.email === 'string' ? u.email : '' },
      isAuthenticated: true,
      isLoading: false,
    });
  }

  async function masuk(panggil: () => Promise<JawabanMasuk | null>, bawaan: string): Promise<void> {
    set({ isLoading: true, error: null });
    try {
      const j = await panggil();
      if (j === null) {
        set({ isLoading: false });
        return;
      }
      await tetapkanSesi(j);
    } catch (e) {
      set({ error: pesanGalat(e, bawaan), isLoading: false });
      throw e;
    }
  }

  function terapkanMeta(m: Rekaman) {
    const levels = adalahRekaman(m.levels) ? m.levels : null;
    const izin = {
      levels,
      submenus: adalahRekaman(m.submenus) ? m.submenus : null,
      actions: adalahRekaman(m.actions) ? m.actions : null,
      storeRole: typeof m.storeRole === 'string' ? m.storeRole : null,
      canCreateStore: typeof m.canCreateStore === 'boolean' ? m.canCreateStore : null,
      menuMaturity: maturityDari(m.menuMaturity),
    };
    set(hakDari(izin));
    return izin;
  }

  return {
    ...AWAL,

    signIn: (email, password) => masuk(() => authApi.signIn(email, password), PESAN_LOGIN_GAGAL),

    signUp: (name, email, password) => masuk(() => authApi.signUp(name, email, password), PESAN_DAFTAR_GAGAL),

    signInWithGoogle: async () => {
      set({ isLoading: true, error: null });
      let idToken: string;
      try {
        idToken = await getGoogleIdToken();
      } catch (e) {
        if (adalahPembatalanGoogle(e)) {
          set({ isLoading: false });
          return;
        }
        set({ error: pesanGalat(e, PESAN_GOOGLE_GAGAL), isLoading: false });
        throw e;
      }
      await masuk(() => authApi.signInWithGoogle(idToken), PESAN_GOOGLE_GAGAL);
    },

    // Phones only: the desktop and the web never offer it.
    signInWithApple: async () => {
      const e = new Error(PESAN_APPLE_GAGAL);
      set({ error: e.message, isLoading: false });
      throw e;
    },

    signOut: async () => {
      // The requests still out with this session are refused once the server has ended it: that 401 says
      // nothing about a session running out.
      keluarAtasKehendak();
      // 1. Neither is waited for: the user is leaving whatever they answer.
      void setSyncMeta(KUNCI_IZIN_TERSIMPAN, '').catch(() => {});
      void hapusCacheKueri().catch(() => {});
      // 2-3. Still with the session: give the cashier seat back and end the session on the server.
      try {
        await posApi.releaseDevice();
      } catch {
        /* the seat is freed by the server after a while */
      }
      try {
        await authApi.signOut();
      } catch {
        /* offline: the token stays valid on the server until it expires */
      }
      try {
        await signOutGoogle();
      } catch {
        /* nothing to undo */
      }
      // 4. Session keys (and with them the in-memory seat, secret and cash session), the cache in memory.
      try {
        await bersihkanSaatKeluar(queryClient);
      } catch {
        /* every key is removed on its own */
      }
      // 5-7.
      setCachedAuthToken(null);
      setCachedStoreId(null);
      try {
        await jalankanLangkahTerdaftar('bersihkanAsisten');
      } catch {
        /* the assistant's own failure */
      }
      set({ user: null, storeId: null, storeName: null, isAuthenticated: false, error: null, ...TANPA_HAK });
    },

    refreshPermissions: async ({ segar = false } = {}) => {
      const storeId = get().storeId;
      let m: unknown;
      try {
        m = await adminApi.meta({ segar });
      } catch {
        if (get().storeId !== storeId || get().menuLevels) return;
        const tersimpan = await bacaIzinTersimpan(storeId);
        if (get().storeId !== storeId || get().menuLevels) return;
        set(tersimpan ? hakDari(tersimpan) : { ...TANPA_HAK });
        return;
      }
      // An answer that arrives after a store switch belongs to the old store.
      if (get().storeId !== storeId) return;
      const izin = terapkanMeta(adalahRekaman(m) ? m : {});
      if (storeId) void setSyncMeta(KUNCI_IZIN_TERSIMPAN, serialkanIzin({ storeId, ...izin })).catch(() => {});
    },

    selectStore: async (id, name) => {
      set({ isLoading: true, error: null });
      const aktif = get().storeId;
      const ganti = adalahGantiToko(aktif, id);
      let dijeda = false;
      try {
        if (ganti) {
          jedaSync(true);
          dijeda = true;
          await tungguSyncSelesai();
        }
        const tersimpan = await baca(storageKeys.STORE_ID);
        // The local data is claimed only once the server has taken the switch: a refused switch must leave
        // it owned by the store that stays active, or that store's next sales would go out under the new one.
        await periksaKlaim(id, tersimpan);
        if (ganti) {
          try {
            await posApi.releaseDevice();
          } catch {
            /* the seat is freed by the server after a while */
          }
        }
        await storeApi.switchStore(id);
        try {
          await klaimUntukPilihan(id, tersimpan);
        } catch (e) {
          // Sales of the old store were queued between the check and the claim: the server goes back too.
          if (aktif) await storeApi.switchStore(aktif).catch(() => {});
          throw e;
        }
        await simpanAman(storageKeys.STORE_ID, id);
        await simpanAman(storageKeys.STORE_NAME, name);
        setCachedStoreId(id);
        if (ganti) await resetUntukTokoLain();
        set({
          storeId: id,
          storeName: name,
          isLoading: false,
          ...(ganti
            ? { menuLevels: null, menuSubmenus: null, menuActions: null, storeRole: null, menuMaturity: null, productsLevel: 0 }
            : {}),
        });
        // A first choice (after a sign-in) synchronises at once, beside the rights: the till lists its
        // catalogue, and a sale left waiting while no store was chosen goes out now, under this store.
        if (!ganti) sinkronkanSekarang();
        await get().refreshPermissions({ segar: ganti });
        if (ganti) {
          jedaSync(false);
          dijeda = false;
          sinkronkanSekarang();
        }
      } catch (e) {
        if (dijeda) jedaSync(false);
        set({ error: pesanGalat(e, PESAN_PILIH_TOKO_GAGAL), isLoading: false });
        throw e;
      }
    },

    restoreSession: async () => {
      set({ isLoading: true });
      const token = await baca(storageKeys.SESSION_TOKEN);
      if (!token) {
        set({ isLoading: false });
        return false;
      }
      setCachedAuthToken(token);
      const [userId, userName, storeId, storeName] = await Promise.all([
        baca(storageKeys.USER_ID),
        baca(storageKeys.USER_NAME),
        baca(storageKeys.STORE_ID),
        baca(storageKeys.STORE_NAME),
      ]);
      setCachedStoreId(storeId || null);
      const masihSesiIni = () => getCachedAuthToken() === token;

      // Asks the server in the background (or, without a stored user, in the foreground) and fills in what it
      // confirms; an answer for a session that has since ended changes nothing.
      const tanyaServer = async (): Promise<boolean> => {
        const s = await authApi.getSession();
        if (!masihSesiIni()) return false;
        const u = s?.user;
        if (!adalahRekaman(u) || typeof u.id !== 'string') {
          await get().signOut();
          return false;
        }
        let toko = get().storeId;
        const tokoServer = s?.session?.activeStoreId;
        if (!toko && typeof tokoServer === 'string' && tokoServer) {
          try {
            await klaimDataLokalSetelahRestore(tokoServer, storeId || null);
            toko = tokoServer;
          } catch {
            toko = null;
          }
        }
        if (!masihSesiIni()) return false;
        setCachedStoreId(toko);
        set({
          user: { id: u.id, name: typeof u.name === 'string' ? u.name : '', email: typeof u.email === 'string' ? u.email : '' },
          storeId: toko,
          isAuthenticated: true,
        });
        return Boolean(toko);
      };

      if (userId) {
        // The claim starts before the frame opens: the frame's first pull then waits for it instead of
        // writing a catalogue that the claim may wipe.
        const klaim = storeId ? klaimDataLokalSetelahRestore(storeId, storeId) : null;
        set({
          user: { id: userId, name: userName ?? '', email: '' },
          storeId: storeId || null,
          storeName: storeName || null,
          isAuthenticated: true,
          isLoading: false,
        });
        void klaim?.catch(() => {
          if (get().storeId === storeId) {
            setCachedStoreId(null);
            set({ storeId: null, storeName: null });
          }
        });
        if (storeId && !get().menuLevels) {
          const tersimpan = await bacaIzinTersimpan(storeId);
          if (tersimpan && !get().menuLevels && get().storeId === storeId) set(hakDari(tersimpan));
        }
        void tanyaServer()
          .then((adaToko) => (adaToko && masihSesiIni() ? get().refreshPermissions() : undefined))
          .catch(() => {});
        return true;
      }

      try {
        const s = await authApi.getSession();
        if (!masihSesiIni()) {
          set({ isLoading: false });
          return false;
        }
        const u = s?.user;
        if (!adalahRekaman(u) || typeof u.id !== 'string') {
          await get().signOut();
          set({ isLoading: false });
          return false;
        }
        let toko: string | null = storeId || null;
        const tokoServer = s?.session?.activeStoreId;
        if (!toko && typeof tokoServer === 'string' && tokoServer) {
          try {
            await klaimDataLokalSetelahRestore(tokoServer, null);
            toko = tokoServer;
          } catch {
            toko = null;
          }
        }
        setCachedStoreId(toko);
        set({
          user: { id: u.id, name: typeof u.name === 'string' ? u.name : '', email: typeof u.email === 'string' ? u.email : '' },
          storeId: toko,
          storeName: toko && toko === storeId ? storeName || null : null,
          isAuthenticated: true,
          isLoading: false,
        });
        if (toko) await get().refreshPermissions();
        return true;
      } catch {
        set({ isLoading: false });
        return false;
      }
    },

    clearError: () => set({ error: null }),
  };
});

// The first refused session of a page load ends it; the sign-in screen then says why.
aturPenanganTakSah(async () => {
  await useAuthStore.getState().signOut();
  useAuthStore.setState({ error: PESAN_SESI_BERAKHIR });
});
