// Share as PDF, print and (optionally) thermal print of an A4 document. One action at a time.
import { useState } from 'react';
import { ActivityIndicator, Pressable, View } from 'react-native';
import { Button, IkonBagikan, IkonCetak, IkonCetakStruk, useToast, type IkonKomponen } from '@/components/kit';
import { bagikanHtmlSebagaiPdf, cetakHtmlSistem } from '@/features/cetak/dokumen';

export interface DokumenSiap {
  html: string;
  fileName: string;
  title: string;
}

type Aksi = 'bagikan' | 'cetak' | 'termal';

function pesan(e: unknown): string {
  if (typeof e === 'string' && e.trim() !== '') return e;
  if (e instanceof Error && e.message) return e.message;
  return 'Gagal memproses dokumen';
}

function TombolBulat({ icon: Ikon, label, onPress, sibuk, mati }: { icon: IkonKomponen; label: string; onPress: () => void; sibuk: boolean; mati: boolean }) {
  return (
    <Pressable
      role="button"
      accessibilityLabel={label}
      aria-disabled={mati}
      disabled={mati}
      onPress={onPress}
      style={({ pressed }) => ({
        width: 36,
        height: 36,
        borderRadius: 18,
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: `rgba(255, 255, 255, ${pressed ? 0.3 : 0.18})`,
        opacity: mati && !sibuk ? 0.5 : 1,
      })}
    >
      {sibuk ? <ActivityIndicator size="small" color="#FFFFFF" /> : <Ikon size={20} color="#FFFFFF" />}
    </Pressable>
  );
}

export function DocumentActions({
  buildHtml,
  onPrintThermal,
  printThermalLabel = 'Cetak Struk',
  compact,
}: {
  buildHtml: () => DokumenSiap | Promise<DokumenSiap>;
  onPrintThermal?: () => unknown | Promise<unknown>;
  printThermalLabel?: string;
  compact?: boolean;
}) {
  const toast = useToast();
  const [sibuk, setSibuk] = useState<Aksi | null>(null);
  const jalan = async (aksi: Aksi) => {
    if (sibuk) return;
    setSibuk(aksi);
    try {
      if (aksi === 'termal') {
        await onPrintThermal?.();
        return;
      }
      const d = await buildHtml();
      const r = aksi === 'bagikan' ? await bagikanHtmlSebagaiPdf({ html: d.html, fileName: d.fileName, dialogTitle: d.title }) : await cetakHtmlSistem(d.html);
      if (!r.ok) toast.show(r.message || 'Gagal memproses dokumen', 'error');
    } catch (e) {
      toast.show(pesan(e), 'error');
    } finally {
      setSibuk(null);
    }
  };
  const tombol: { aksi: Aksi; label: string; icon: IkonKomponen }[] = [
    { aksi: 'bagikan', label: 'Bagikan PDF', icon: IkonBagikan },
    { aksi: 'cetak', label: 'Cetak', icon: IkonCetak },
    ...(onPrintThermal ? [{ aksi: 'termal' as const, label: printThermalLabel, icon: IkonCetakStruk }] : []),
  ];
  if (compact)
    return (
      <View style={{ flexDirection: 'row', gap: 8 }}>
        {tombol.map((t) => (
          <TombolBulat key={t.aksi} icon={t.icon} label={t.label} onPress={() => void jalan(t.aksi)} sibuk={sibuk === t.aksi} mati={sibuk !== null} />
        ))}
      </View>
    );
  return (
    <View style={{ gap: 8 }}>
      {tombol.map((t, i) => (
        <Button
          key={t.aksi}
          label={t.label}
          icon={t.icon}
          variant={i === 0 ? 'primary' : 'secondary'}
          fullWidth
          loading={sibuk === t.aksi}
          disabled={sibuk !== null && sibuk !== t.aksi}
          onPress={() => void jalan(t.aksi)}
        />
      ))}
    </View>
  );
}
