// A tile of the service catalogue: kind, the "Order" badge of a scheduled service with its two buttons, name,
// and its price (margin kinds) or fee.
import { memo } from 'react';
import { Pressable, View } from 'react-native';
import { Txt, Uang } from '@/components/kit';
import { isMarginJenis, JENIS_LABEL } from './estimasi';
import { presetBerjadwal, type SumberKlik } from './rute';
import type { PresetLayanan } from './jenis';

function Lencana({ teks, nada }: { teks: string; nada: 'brand' | 'info' }) {
  return (
    <View className={nada === 'brand' ? 'rounded-full bg-primary-50' : 'rounded-full bg-info-50'} style={{ paddingHorizontal: 8, paddingVertical: 2 }}>
      <Txt v="labelMungil" className={nada === 'brand' ? 'text-primary-700' : 'text-info-700'}>
        {teks}
      </Txt>
    </View>
  );
}

function TombolKartu({ label, tegas, onPress, testID }: { label: string; tegas: boolean; onPress: () => void; testID?: string }) {
  return (
    <Pressable
      testID={testID}
      role="button"
      accessibilityLabel={label}
      onPress={onPress}
      className={tegas ? 'rounded-lg bg-primary-500 dark:bg-primary-300' : 'rounded-lg border border-outline-200 bg-background-0'}
      style={{ flex: 1, height: 34, alignItems: 'center', justifyContent: 'center' }}
    >
      <Txt v="tombolKecil" className={tegas ? 'text-white' : 'text-typography-700'}>
        {label}
      </Txt>
    </Pressable>
  );
}

export const ServiceCard = memo(function ServiceCard({
  preset,
  judul,
  harga,
  menagih,
  onPilih,
}: {
  preset: PresetLayanan;
  /** The tile's own title (a credit nominal's tile reads "Pulsa <nominal>"). */
  judul?: string;
  harga?: number;
  menagih: boolean;
  onPilih: (sumber: SumberKlik) => void;
}) {
  const jadwal = presetBerjadwal(preset);
  const margin = isMarginJenis(preset.jenis);
  const nama = judul ?? preset.nama;
  return (
    <Pressable
      testID={`kartu-layanan-${preset.id}`}
      role="button"
      accessibilityLabel={nama}
      onPress={() => onPilih('kartu')}
      className="rounded-2xl border border-outline-200 bg-background-0 active:opacity-80"
      style={{ padding: 12, gap: 8, minHeight: 120 }}
    >
      <View className="flex-row flex-wrap" style={{ gap: 6 }}>
        <Lencana teks={JENIS_LABEL[preset.jenis] ?? 'Jasa'} nada="brand" />
        {jadwal ? <Lencana teks="Order" nada="info" /> : null}
      </View>
      <Txt v="judulKartu" numberOfLines={2} style={{ flex: 1 }}>
        {nama}
      </Txt>
      <View>
        <Txt v="mungil">{margin ? 'Harga' : 'Fee'}</Txt>
        <Uang nilai={harga ?? (margin ? preset.hargajual : preset.fee)} v="uangTegas" className="text-primary-600" />
      </View>
      {jadwal ? (
        <View className="flex-row" style={{ gap: 6 }}>
          <TombolKartu label="Jadwal" tegas={!menagih} onPress={() => onPilih('jadwal')} testID={`jadwal-${preset.id}`} />
          <TombolKartu label="Keranjang" tegas={menagih} onPress={() => onPilih('keranjang')} testID={`keranjang-${preset.id}`} />
        </View>
      ) : null}
    </Pressable>
  );
});
