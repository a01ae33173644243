// The home screen's update card: shown only for a decision that is not quiet, so never on the desktop page.
import { View } from 'react-native';
import { Button, Txt } from '@/components/kit';
import { catatanPembaruan, judulPembaruan } from '@/lib/pembaruan';
import { jalankanPembaruan, usePembaruan } from './usePembaruan';

export function KartuPembaruan() {
  const { keputusan } = usePembaruan();
  if (keputusan.status === 'diam') return null;
  const catatan = catatanPembaruan(keputusan);
  return (
    <View testID="kartu-pembaruan" className="rounded-2xl border border-warning-300 bg-background-warning p-4" style={{ gap: 10 }}>
      <Txt v="judulKartu">{judulPembaruan(keputusan)}</Txt>
      {catatan ? <Txt v="sekunder">{catatan}</Txt> : null}
      <Button label="Perbarui" onPress={() => void jalankanPembaruan(keputusan)} />
    </View>
  );
}
