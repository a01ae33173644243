import { ambil, post, type Rec } from './bantu';

export interface JawabanMasuk {
  token: string;
  user: { id: string; name: string; email: string };
}

export const authApi = {
  signIn: (email: string, password: string) =>
    post<JawabanMasuk>('/api/auth/sign-in/email', { email, password }, { skipAuth: true }),
  signUp: (name: string, email: string, password: string) =>
    post<JawabanMasuk>('/api/auth/sign-up/email', { name, email, password }, { skipAuth: true }),
  signInWithGoogle: (idToken: string) =>
    post<JawabanMasuk>('/api/auth/sign-in/social', { provider: 'google', idToken: { token: idToken } }, { skipAuth: true }),
  signInWithApple: (idToken: string, nonce: string) =>
    post<JawabanMasuk>(
      '/api/auth/sign-in/social',
      { provider: 'apple', idToken: { token: idToken, nonce } },
      { skipAuth: true },
    ),
  updateName: async (name: string): Promise<void> => {
    await post('/api/auth/update-user', { name });
  },
  getSession: () => ambil<{ user?: Rec | null; session?: { activeStoreId?: string | null } | null } | null>('/api/auth/get-session'),
  signOut: async (): Promise<void> => {
    await post('/api/auth/sign-out');
  },
  ajukanHapusAkun: (alasan: string | null) => post('/api/mobile/akun/hapus', { alasan: alasan ?? null }),
};

export const storeApi = {
  listStores: () => ambil<Array<{ id: string; name: string; role: string; jabatan?: string }>>('/api/store'),
  switchStore: async (storeId: string): Promise<void> => {
    await post('/api/store/switch', { storeId });
  },
};

export const meApi = {
  capabilities: () =>
    ambil<{ mode: 'KASIR' | 'SALES'; availableModes: string[]; isSalesman: boolean; salesDimatikan: boolean }>(
      '/api/mobile/me/capabilities',
    ),
};

export const profileApi = {
  get: () => ambil('/api/mobile/me/profile'),
  update: (fields: Rec) => post('/api/mobile/me/profile', { intent: 'update_profile', ...fields }),
  changePassword: (currentPassword: string, newPassword: string) =>
    post('/api/mobile/me/profile', { intent: 'change_password', currentPassword, newPassword }),
};

export const onboardingApi = {
  meta: () => ambil('/api/mobile/onboarding'),
  checkSlug: (slug: string) => ambil<{ available: boolean }>(`/api/mobile/onboarding?slug=${encodeURIComponent(slug)}`),
  createStore: (fields: Rec) => post<{ storeId: string; storeName: string }>('/api/mobile/onboarding', fields),
  waStart: () => post<{ token: string; chatbot: { phone: string } }>('/api/mobile/onboarding/wa-verify', { intent: 'start' }),
  waStatus: (token: string) => ambil(`/api/mobile/onboarding/wa-verify?token=${encodeURIComponent(token)}`),
  waConfirm: (token: string, code: string) =>
    post<{ ok: boolean; phone?: string; error?: string }>('/api/mobile/onboarding/wa-verify', {
      intent: 'confirm',
      token,
      code,
    }),
};
