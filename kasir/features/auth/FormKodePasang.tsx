// The one-time pairing code form a device enters to become an attendance terminal or a store display: both pair
// the same way (six digits, one press, the server's refusal shown above the form), only the words differ.
import { useState } from 'react';
import { View } from 'react-native';
import { Button, Txt } from '@/components/ui';
import { LayarPeta } from '@/components/peta/kait';
import { AuthShell } from './AuthShell';
import { AuthInput } from './AuthInput';
import { BarisTautan } from './bagian';
import { bolehPasang, kodePasang } from './aturan';
import { IkonKodePasang } from './ikon';

export interface FormKodePasangProps {
  judul: string;
  subjudul: string;
  petunjuk: string;
  pasangkan: (kode: string) => Promise<unknown>;
  pesanGagal: (e: unknown) => string;
  onKembali: () => void;
  testID: string;
  idKode: string;
  idKirim: string;
}

export function FormKodePasang({ judul, subjudul, petunjuk, pasangkan, pesanGagal, onKembali, testID, idKode, idKirim }: FormKodePasangProps) {
  const [kode, setKode] = useState('');
  const [sibuk, setSibuk] = useState(false);
  const [galat, setGalat] = useState<string | null>(null);
  const boleh = bolehPasang(kode, sibuk);

  const pasang = async () => {
    if (!boleh) return;
    setSibuk(true);
    setGalat(null);
    try {
      await pasangkan(kode);
    } catch (e) {
      setGalat(pesanGagal(e));
    } finally {
      setSibuk(false);
    }
  };

  return (
    <LayarPeta nama={judul}>
      <AuthShell
        testID={testID}
        title={judul}
        subtitle={subjudul}
        error={galat}
        onDismissError={() => setGalat(null)}
        footer={<BarisTautan teks="" tautan="Kembali ke layar masuk" onPress={onKembali} />}
      >
        <AuthInput
          label="Kode pemasangan"
          icon={IkonKodePasang}
          value={kode}
          onChangeText={(t) => setKode(kodePasang(t))}
          keyboardType="number-pad"
          maxLength={6}
          placeholder="6 digit"
          autoFocus
          editable={!sibuk}
          onSubmitEditing={() => void pasang()}
          style={kode ? { fontSize: 20, letterSpacing: 6, fontFamily: 'JetBrainsMono_600SemiBold' } : { fontSize: 16 }}
          testID={idKode}
        />
        <Button label="Pasangkan" onPress={() => void pasang()} disabled={!boleh} loading={sibuk} testID={idKirim} />
        <View className="rounded-xl bg-background-50" style={{ padding: 12, marginTop: 16 }}>
          <Txt v="sekunder">{petunjuk}</Txt>
        </View>
      </AuthShell>
    </LayarPeta>
  );
}
