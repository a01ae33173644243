// The assistant's own pieces as the HUD shows them: the answer as Markdown, and the proposal card of the
// conversation's message (its pending choice goes to the assistant's store, as in the panel).
import { useMemo } from 'react';
import { TeksMarkdown } from '@/features/asisten/TeksMarkdown';
import { KartuUsulan } from '@/features/asisten/KartuUsulan';
import { ringkasUsulan } from '@/features/asisten/logika';
import { useAsistenStore } from '@/features/asisten/useAsistenStore';

export function TeksJawabanHud({ teks, onNavigasi }: { teks: string; onNavigasi?: () => void }) {
  return <TeksMarkdown teks={teks} onNavigasi={onNavigasi} />;
}

export function KartuUsulanHud({ pesanId, onBatal, onSimpan }: { pesanId: string; onBatal: () => void; onSimpan: () => void }) {
  const usulan = useAsistenStore((s) => s.pesan.find((p) => p.id === pesanId)?.usulan ?? null);
  const sibuk = useAsistenStore((s) => s.sedangMemuat);
  const ringkas = useMemo(() => (usulan ? ringkasUsulan(usulan) : null), [usulan]);
  if (!ringkas) return null;
  return (
    <KartuUsulan
      ringkas={ringkas}
      sibuk={sibuk}
      onPilih={(v) => useAsistenStore.getState().pilihUsulan(pesanId, v)}
      onSimpan={onSimpan}
      onBatal={onBatal}
    />
  );
}
