// Seams where later parts of the frame plug into the kit without the kit depending on them: the page-help
// button of the header, the registry's screen icon and related screens, and the voice store's dictation target.
import type { ComponentType } from 'react';
import type { IkonKomponen } from '@/components/ikon';

export interface TautanModul {
  key: string;
  label: string;
  route: string;
  icon?: IkonKomponen;
}

export interface TargetDikte {
  id: string;
  read: () => string;
  write: (teks: string) => void;
  label: string;
  kind: 'angka' | 'teks';
}

interface Sambungan {
  /** The header's page-help button; nothing until the help texts are mounted. */
  InfoTombol: ComponentType | null;
  /** The line icon of the registry entry for a path and query. */
  ikonLayarUntuk: (path: string, query: Record<string, string | string[] | undefined>) => IkonKomponen | undefined;
  /** The other visible screens of a registry entry's module. */
  layarSeModul: (kunci: string) => TautanModul[];
  /** Offers a focused field to voice dictation. */
  tawarkanDikte: (t: TargetDikte) => void;
  /** Withdraws a field that went away (only when it is still the target). */
  lepasDikte: (id: string) => void;
}

export const sambungan: Sambungan = {
  InfoTombol: null,
  ikonLayarUntuk: () => undefined,
  layarSeModul: () => [],
  tawarkanDikte: () => {},
  lepasDikte: () => {},
};

export function pasangSambungan(s: Partial<Sambungan>) {
  Object.assign(sambungan, s);
}
