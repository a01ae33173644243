// Stand-ins for the assistant panel's pieces that the HUD shows (the answer as Markdown and the proposal card):
// those belong to the assistant; until they are in this tree the HUD shows the answer's plain text and a
// plain proposal card with the same buttons.
import { View } from 'react-native';
import { Button, Txt } from '@/components/kit';

export function TeksJawabanHud({ teks }: { teks: string }) {
  return (
    <Txt v="badan" selectable>
      {teks}
    </Txt>
  );
}

export function KartuUsulanHud({ onBatal, onSimpan }: { pesanId: string; onBatal: () => void; onSimpan: () => void }) {
  return (
    <View style={{ gap: 8 }}>
      <Txt v="judulKartu">Usulan Kovra</Txt>
      <View style={{ flexDirection: 'row', gap: 8 }}>
        <View style={{ flex: 1 }}>
          <Button label="Batal" variant="secondary" size="sm" onPress={onBatal} suara={false} />
        </View>
        <View style={{ flex: 1 }}>
          <Button label="Simpan" size="sm" onPress={onSimpan} suara={false} />
        </View>
      </View>
    </View>
  );
}
