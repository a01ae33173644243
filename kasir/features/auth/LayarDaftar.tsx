// Registration: Google where the shell offers it, else (or folded behind it) the e-mail form. A password under
// eight characters is refused here, before anything is sent.
import { useRef, useState } from 'react';
import { View, type TextInput } from 'react-native';
import { useRouter } from 'expo-router';
import { Button, Txt } from '@/components/ui';
import { LayarPeta } from '@/components/peta/kait';
import { useAuthStore } from '@/lib/auth';
import { useGoogleAuthAvailable } from '@/lib/shell';
import { simpanNomorPendaftaran } from '@/features/buat-toko/draf';
import { AuthShell } from './AuthShell';
import { AuthInput } from './AuthInput';
import { BarisTautan, BlokGoogle, KolomEmail } from './bagian';
import { bolehDaftar, galatDaftar } from './aturan';
import { IkonKunci, IkonOrang, IkonTelepon } from './ikon';

export function LayarDaftar() {
  const router = useRouter();
  const google = useGoogleAuthAvailable();
  const { signUp, signInWithGoogle, isLoading, error, clearError } = useAuthStore();
  const [formBuka, setFormBuka] = useState(false);
  const [nama, setNama] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [hp, setHp] = useState('');
  const [galatSendiri, setGalatSendiri] = useState<string | null>(null);
  const kolom = { email: useRef<TextInput>(null), password: useRef<TextInput>(null), hp: useRef<TextInput>(null) };
  const formTampil = !google || formBuka;
  const boleh = bolehDaftar(nama, email, password) && !isLoading;

  const daftar = async () => {
    if (!boleh) return;
    const g = galatDaftar(password);
    setGalatSendiri(g);
    if (g) return;
    const nomor = hp.trim();
    if (nomor) await simpanNomorPendaftaran(nomor);
    await signUp(nama.trim(), email.trim(), password).catch(() => {});
  };

  return (
    <LayarPeta nama="Daftar">
      <AuthShell
        testID="layar-daftar"
        title="Buat akun baru"
        subtitle="Gratis. Siapkan toko Anda langsung dari HP dalam beberapa menit."
        error={galatSendiri ?? error}
        onDismissError={() => {
          setGalatSendiri(null);
          clearError();
        }}
        footer={
          <View style={{ gap: 12 }}>
            <BarisTautan teks="Sudah punya akun? " tautan="Masuk" onPress={() => router.replace('/(auth)/login')} />
            <Txt v="mungil" style={{ textAlign: 'center' }}>
              Dengan mendaftar Anda menyetujui ketentuan layanan Kovra PoS.
            </Txt>
          </View>
        }
      >
        {google ? (
          <BlokGoogle
            label="Daftar dengan Google"
            catatan="Satu ketukan — nama & email terisi otomatis."
            labelEmail="Daftar dengan email"
            formBuka={formBuka}
            onToggleForm={() => setFormBuka((b) => !b)}
            formTampil={formTampil}
            disabled={isLoading}
            onPress={() => void signInWithGoogle().catch(() => {})}
          />
        ) : null}
        {formTampil ? (
          <View>
            <AuthInput
              label="Nama lengkap"
              icon={IkonOrang}
              value={nama}
              onChangeText={setNama}
              autoCapitalize="words"
              autoComplete="name"
              placeholder="Nama Anda"
              editable={!isLoading}
              onSubmitEditing={() => kolom.email.current?.focus()}
              testID="daftar-nama"
            />
            <KolomEmail
              ref={kolom.email}
              value={email}
              onChangeText={setEmail}
              editable={!isLoading}
              onSubmitEditing={() => kolom.password.current?.focus()}
              testID="daftar-email"
            />
            <AuthInput
              ref={kolom.password}
              label="Password"
              icon={IkonKunci}
              secure
              value={password}
              onChangeText={setPassword}
              autoCapitalize="none"
              autoComplete="new-password"
              placeholder="Minimal 8 karakter"
              editable={!isLoading}
              onSubmitEditing={() => kolom.hp.current?.focus()}
              testID="daftar-password"
            />
            <AuthInput
              ref={kolom.hp}
              label="No. HP (opsional)"
              icon={IkonTelepon}
              value={hp}
              onChangeText={setHp}
              keyboardType="phone-pad"
              autoComplete="tel"
              placeholder="08xxxxxxxxxx"
              editable={!isLoading}
              onSubmitEditing={() => void daftar()}
              testID="daftar-hp"
            />
            <View style={{ marginTop: 4 }}>
              <Button label="Daftar" onPress={() => void daftar()} disabled={!boleh} loading={isLoading} testID="daftar-kirim" />
            </View>
          </View>
        ) : null}
      </AuthShell>
    </LayarPeta>
  );
}
