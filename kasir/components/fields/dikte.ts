// A field's offer to voice dictation: registered when it gains focus, read through the current value (not the
// one at focus time), released when the field goes away.
import { useCallback, useEffect, useRef } from 'react';
import { idTargetBaru } from '@/lib/suara/store';
import { sambungan } from '@/components/ui/sambungan';
import { bolehDikte, jenisTarget } from './aturan';

export interface PropsDikte {
  awalan: string;
  nilai: unknown;
  onChangeText?: (t: string) => void;
  label: string;
  editable?: boolean;
  secureTextEntry?: boolean;
  keyboardType?: string;
  /** A kind fixed by the field (an amount field is numeric whatever its keyboard). */
  jenis?: 'angka' | 'teks';
}

export function useTargetDikte(p: PropsDikte): () => void {
  const ref = useRef(p);
  ref.current = p;
  const id = useRef<string | null>(null);
  if (id.current === null) id.current = idTargetBaru(p.awalan);
  useEffect(() => () => sambungan.lepasDikte(id.current!), []);
  return useCallback(() => {
    const q = ref.current;
    if (!bolehDikte(q)) return;
    sambungan.tawarkanDikte({
      id: id.current!,
      read: () => (typeof ref.current.nilai === 'string' ? ref.current.nilai : ''),
      write: (t) => ref.current.onChangeText?.(t),
      label: q.label,
      kind: q.jenis ?? jenisTarget(q.keyboardType),
    });
  }, []);
}
