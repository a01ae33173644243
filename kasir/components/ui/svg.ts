import { useId, type ComponentType, type ReactNode } from 'react';
import { Defs as DefsAsli } from 'react-native-svg';

// The svg typings give Defs no children under React 19's types; it takes them all the same.
export const Defs = DefsAsli as unknown as ComponentType<{ children?: ReactNode }>;

/**
 * An id for a gradient or pattern of one drawing. Ids are page-wide on the web: with a shared one, `url(#…)`
 * takes the first drawing's definition, which draws nothing while that drawing's screen is hidden in the stack
 * (and carries its colours when it is shown).
 */
export function useIdSvg(awal: string): string {
  return `${awal}-${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;
}
