// Whether this device has been through the intro slides. "1" under ONBOARDING_DONE means done.
import { create } from 'zustand';
import { storageKeys } from '@/lib/api/config';
import { ambilAman, simpanAman } from '@/lib/kv';

export async function hasSeenOnboarding(): Promise<boolean> {
  try {
    return (await ambilAman(storageKeys.ONBOARDING_DONE)) === '1';
  } catch {
    return false;
  }
}

export async function markOnboardingDone(): Promise<void> {
  try {
    await simpanAman(storageKeys.ONBOARDING_DONE, '1');
  } catch {
    /* the flag in memory still keeps the intro away for this page load */
  }
}

interface KeadaanUi {
  onboardingDone: boolean | null;
  checkOnboarding: () => Promise<void>;
  completeOnboarding: () => Promise<void>;
}

export const useUiStore = create<KeadaanUi>((set) => ({
  onboardingDone: null,
  checkOnboarding: async () => {
    const v = await hasSeenOnboarding();
    // Finishing the intro while the flag was still being read must not be undone by the late read.
    set((s) => ({ onboardingDone: s.onboardingDone === true ? true : v }));
  },
  completeOnboarding: async () => {
    await markOnboardingDone();
    set({ onboardingDone: true });
  },
}));
