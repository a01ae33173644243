import { describe, expect, it } from 'vitest';
import { kvSegar } from '@/lib/uji/palsu';

async function segar() {
  const { kv, storage } = await kvSegar();
  const ui = await import('./useUiStore');
  return { kv, storage, ui };
}

describe('onboarding flag', () => {
  it.each([
    ['1', true],
    ['0', false],
    ['true', false],
    [null, false],
  ])('stored %s reads as done: %s', async (nilai, harap) => {
    const { storage, ui } = await segar();
    if (nilai !== null) storage.setItem('qiro_onboarding_done', nilai);
    await ui.useUiStore.getState().checkOnboarding();
    expect(ui.useUiStore.getState().onboardingDone).toBe(harap);
  });

  it('finishing the intro stores "1" and a failed write still keeps the intro away for this page load', async () => {
    const { storage, ui } = await segar();
    await ui.useUiStore.getState().completeOnboarding();
    expect(storage.isi.get('qiro_onboarding_done')).toBe('1');

    storage.setItem = () => {
      throw new Error('penuh');
    };
    ui.useUiStore.setState({ onboardingDone: false });
    await ui.useUiStore.getState().completeOnboarding();
    expect(ui.useUiStore.getState().onboardingDone).toBe(true);
  });
});
