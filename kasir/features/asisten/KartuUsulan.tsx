// A proposal of the assistant: what would be recorded, with the guessed values marked, a pending choice, the
// warning, and the one button that records it. Nothing is saved before that button is pressed.
import { View } from 'react-native';
import { Button, Chip, Txt } from '@/components/kit';
import { useColors } from '@/components/theme';
import type { RingkasUsulan } from './logika';

export const CATATAN_TEBAKAN = '* diisi otomatis dari data toko — periksa sebelum menyimpan.';
export const CATATAN_BELUM_SIMPAN = 'Belum tersimpan sampai Anda menekan tombol di bawah.';

export function KartuUsulan({
  ringkas,
  sibuk = false,
  onPilih,
  onSimpan,
  onBatal,
}: {
  ringkas: RingkasUsulan;
  sibuk?: boolean;
  onPilih: (nilai: string) => void;
  onSimpan: () => void;
  onBatal?: () => void;
}) {
  const w = useColors();
  const adaTebakan = ringkas.baris.some((b) => b.ditebak);
  const pilihan = ringkas.pilihan;
  return (
    <View testID="kartu-usulan" role="group" aria-label={ringkas.judul} style={{ backgroundColor: w.warnBg, borderColor: w.warnBorder, borderWidth: 1, borderRadius: 12, padding: 12, gap: 6, marginTop: 6 }}>
      <Txt v="judulKartu" style={{ color: w.warnText }}>
        {ringkas.judul}
      </Txt>
      {ringkas.baris.map((b) => (
        <View key={b.label} style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 12 }}>
          <Txt v="sekunder">{b.label}</Txt>
          <Txt v="badanTegas" numberOfLines={2} style={{ flexShrink: 1, textAlign: 'right' }}>
            {b.nilai}
            {b.ditebak ? <Txt v="badanTegas" style={{ color: w.warning }}>{' *'}</Txt> : null}
          </Txt>
        </View>
      ))}
      {adaTebakan ? <Txt v="redup">{CATATAN_TEBAKAN}</Txt> : null}
      {pilihan ? (
        <View style={{ gap: 6 }}>
          <Txt v="sekunder">{`Pilih ${pilihan.label.toLowerCase()}:`}</Txt>
          <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 6 }}>
            {pilihan.opsi.map((o) => (
              <Chip key={o} label={o} aksesLabel={`${pilihan.label}: ${o}`} disabled={sibuk} onPress={() => onPilih(o)} />
            ))}
          </View>
        </View>
      ) : null}
      {ringkas.peringatan ? (
        <Txt v="sekunder" style={{ color: w.error }}>
          {ringkas.peringatan}
        </Txt>
      ) : null}
      <Txt v="redup">{CATATAN_BELUM_SIMPAN}</Txt>
      <View style={{ flexDirection: 'row', justifyContent: 'flex-end', gap: 8 }}>
        {onBatal ? <Button label="Batal" size="sm" variant="ghost" fullWidth={false} onPress={onBatal} disabled={sibuk} /> : null}
        <Button label={ringkas.tombol} size="sm" fullWidth={false} onPress={onSimpan} disabled={sibuk || Boolean(pilihan)} testID="usulan-simpan" />
      </View>
    </View>
  );
}
