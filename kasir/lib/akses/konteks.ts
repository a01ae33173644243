// The access contexts the screens build from the session (and, for some, the store's table mode and the CS
// inbox flag). Which screens use which: the rail, module screen, home and route guard the full one; the
// command palette and page help leave out the CS flag; list-screen module links leave out the table mode;
// `useBolehLayar` and voice commands leave out both.
import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useAuthStore } from '@/lib/auth';
import type { MenuAccess } from './cek';
import { entriTerlihat, SCREEN_REGISTRY } from './registri';

type Peta = Record<string, unknown> | null;

const petaAngka = (m: Peta) => m as MenuAccess['levels'];
const petaBool = (m: Peta) => m as MenuAccess['submenus'];

function useHakSesi() {
  return useAuthStore(
    useShallow((s) => ({ levels: s.menuLevels, submenus: s.menuSubmenus, actions: s.menuActions, storeRole: s.storeRole })),
  );
}

/** A hook answering the current store's receipt profile (or the part of it these contexts read). */
export type PakaiTokoStruk = () => { layananMejaMode?: string | null };

// The store's table mode comes from its receipt profile (written by the catalogue pull), which the receipt
// feature keeps; it registers its hook here once, before the first render, so that this layer never imports
// a feature. Until then no table mode is known.
let pakaiTokoStruk: PakaiTokoStruk = () => ({});

/** Registers the receipt store's hook; called once at start-up, before anything renders. */
export function daftarkanTokoStruk(hook: PakaiTokoStruk): void {
  pakaiTokoStruk = hook;
}

function useLayananMejaMode(): string | null {
  return pakaiTokoStruk().layananMejaMode ?? null;
}
// The CS flag comes from the inbox's state, which the inbox feature keeps; it registers its hook here once,
// before the first render (this layer imports no feature). Until then the flag reads as off, which hides the
// inbox entry.
let pakaiCsAktif: () => boolean = () => false;

/** Registers the inbox's `useCsAktif`; called once at start-up, before anything renders. */
export function daftarkanCsAktif(hook: () => boolean): void {
  pakaiCsAktif = hook;
}

function useCsAktifBendera(): boolean {
  return pakaiCsAktif();
}

function buat(h: ReturnType<typeof useHakSesi>, meja: string | null | undefined, cs: boolean | undefined): MenuAccess {
  return {
    levels: petaAngka(h.levels as Peta),
    submenus: petaBool(h.submenus as Peta),
    actions: petaBool(h.actions as Peta),
    storeRole: h.storeRole,
    ...(meja !== undefined ? { layananMejaMode: meja } : {}),
    ...(cs !== undefined ? { csAktif: cs } : {}),
  };
}

/** Levels, submenus, actions, role, table mode and CS flag. */
export function useAksesPenuh(): MenuAccess {
  const h = useHakSesi();
  const meja = useLayananMejaMode();
  const cs = useCsAktifBendera();
  return useMemo(() => buat(h, meja, cs), [h, meja, cs]);
}

export function useAksesTanpaCs(): MenuAccess {
  const h = useHakSesi();
  const meja = useLayananMejaMode();
  return useMemo(() => buat(h, meja, undefined), [h, meja]);
}

export function useAksesTanpaMeja(): MenuAccess {
  const h = useHakSesi();
  const cs = useCsAktifBendera();
  return useMemo(() => buat(h, undefined, cs), [h, cs]);
}

export function useAksesSesi(): MenuAccess {
  const h = useHakSesi();
  return useMemo(() => buat(h, undefined, undefined), [h]);
}

/** Whether the signed-in user may see the registry entry with that key (session rights only). */
export function useBolehLayar(key: string): boolean {
  const c = useAksesSesi();
  const entri = SCREEN_REGISTRY.find((x) => x.key === key);
  return entri ? entriTerlihat(entri, c) : false;
}
