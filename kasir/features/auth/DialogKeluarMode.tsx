// Leaving a device mode (attendance terminal, store display) with an owner's or admin's sign-in: the server revokes
// the device, and a device it already counts as revoked is released all the same.
import { useState } from 'react';
import { View } from 'react-native';
import { AppSheet, Button, Field, Txt } from '@/components/kit';

export interface DialogKeluarModeProps {
  visible: boolean;
  onClose: () => void;
  judul: string;
  petunjuk: string;
  keluar: (nama: string, sandi: string) => Promise<unknown>;
  lepas: () => Promise<unknown>;
  sudahDicabut: (e: unknown) => boolean;
  pesanGagal: (e: unknown) => string;
  testID?: string;
  idNama?: string;
  idSandi?: string;
  idGalat: string;
  idKirim?: string;
}

export function DialogKeluarMode(p: DialogKeluarModeProps) {
  const [nama, setNama] = useState('');
  const [sandi, setSandi] = useState('');
  const [galat, setGalat] = useState<string | null>(null);
  const [sibuk, setSibuk] = useState(false);
  const tutup = () => {
    setNama('');
    setSandi('');
    setGalat(null);
    p.onClose();
  };
  const keluar = async () => {
    if (!nama.trim() || !sandi || sibuk) return;
    setSibuk(true);
    setGalat(null);
    try {
      await p.keluar(nama.trim(), sandi);
      tutup();
      await p.lepas();
    } catch (e) {
      if (p.sudahDicabut(e)) {
        tutup();
        await p.lepas();
      } else setGalat(p.pesanGagal(e));
    } finally {
      setSibuk(false);
    }
  };
  return (
    <AppSheet visible={p.visible} onClose={tutup} title={p.judul} testID={p.testID}>
      <Txt v="sekunder" style={{ marginBottom: 12 }}>
        {p.petunjuk}
      </Txt>
      <Field label="Email / username" value={nama} onChangeText={setNama} autoCapitalize="none" autoCorrect={false} testID={p.idNama} />
      <Field label="Password" value={sandi} onChangeText={setSandi} secureTextEntry onSubmitEditing={() => void keluar()} testID={p.idSandi} />
      {galat ? (
        <Txt v="sekunder" className="text-error-600" role="alert" testID={p.idGalat}>
          {galat}
        </Txt>
      ) : null}
      <View style={{ flexDirection: 'row', gap: 8, marginTop: 16 }}>
        <View style={{ flex: 1 }}>
          <Button label="Batal" variant="secondary" onPress={tutup} />
        </View>
        <View style={{ flex: 1 }}>
          <Button label="Keluar" variant="danger" onPress={() => void keluar()} loading={sibuk} disabled={sibuk || !nama.trim() || !sandi} testID={p.idKirim} />
        </View>
      </View>
    </AppSheet>
  );
}
