// The screens a voice command can name: the visible registry entries of the signed-in user.
import { useMemo } from 'react';
import { layarTerlihat, type MenuAccess } from '@/lib/akses';
import { useAksesSesi } from '@/lib/akses/konteks';
import type { KandidatLayar } from './jenis';

export function kandidatDari(c: MenuAccess): KandidatLayar[] {
  return layarTerlihat(c).map((e) => ({ key: e.key, label: e.labelSuara ?? e.label, route: e.route }));
}

export function useKandidatSuara(): KandidatLayar[] {
  const c = useAksesSesi();
  return useMemo(() => kandidatDari(c), [c]);
}
