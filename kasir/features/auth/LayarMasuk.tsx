// The sign-in screen: Google where the shell offers it, else (or folded behind it) the e-mail form.
import { useRef, useState } from 'react';
import { View, type TextInput } from 'react-native';
import { useRouter } from 'expo-router';
import { Button } from '@/components/ui';
import { LayarPeta } from '@/components/peta/kait';
import { useAuthStore } from '@/lib/auth';
import { useGoogleAuthAvailable } from '@/lib/shell';
import { AuthShell } from './AuthShell';
import { AuthInput } from './AuthInput';
import { BarisTautan, BlokGoogle, KolomEmail, Pemisah, TombolPerangkat } from './bagian';
import { bolehMasuk } from './aturan';
import { IkonAbsensi, IkonKunci, IkonLayarToko } from './ikon';

export function LayarMasuk() {
  const router = useRouter();
  const google = useGoogleAuthAvailable();
  const { signIn, signInWithGoogle, isLoading, error, clearError } = useAuthStore();
  const [formBuka, setFormBuka] = useState(false);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const kolomPassword = useRef<TextInput>(null);
  const formTampil = !google || formBuka;
  const boleh = bolehMasuk(email, password) && !isLoading;
  // The store keeps the failure's message for the error box; the promise's rejection needs no more.
  const masuk = () => {
    if (boleh) void signIn(email.trim(), password).catch(() => {});
  };

  return (
    <LayarPeta nama="Masuk">
      <AuthShell
        testID="layar-login"
        title="Selamat datang kembali"
        subtitle="Masuk untuk membuka kasir dan mengelola toko Anda."
        error={error}
        onDismissError={clearError}
        footer={
          <View>
            <BarisTautan teks="Belum punya akun? " tautan="Daftar gratis" onPress={() => router.push('/(auth)/register')} />
            <Pemisah label="PERANGKAT TOKO" />
            <View style={{ flexDirection: 'row', justifyContent: 'center', gap: 24 }}>
              <TombolPerangkat
                icon={IkonAbsensi}
                caption="Absensi"
                label="Jadikan perangkat ini terminal absensi"
                onPress={() => router.push('/(auth)/terminal-pair')}
              />
              <TombolPerangkat
                icon={IkonLayarToko}
                caption="Layar Toko"
                label="Jadikan perangkat ini Layar Toko"
                onPress={() => router.push('/(auth)/layar-pair' as never)}
              />
            </View>
          </View>
        }
      >
        {google ? (
          <BlokGoogle
            label="Masuk dengan Google"
            catatan="Cara tercepat — tanpa mengingat password."
            labelEmail="Masuk dengan email"
            formBuka={formBuka}
            onToggleForm={() => setFormBuka((b) => !b)}
            formTampil={formTampil}
            disabled={isLoading}
            onPress={() => void signInWithGoogle().catch(() => {})}
          />
        ) : null}
        {formTampil ? (
          <View>
            <KolomEmail
              value={email}
              onChangeText={setEmail}
              editable={!isLoading}
              onSubmitEditing={() => kolomPassword.current?.focus()}
              testID="masuk-email"
            />
            <AuthInput
              ref={kolomPassword}
              label="Password"
              icon={IkonKunci}
              secure
              value={password}
              onChangeText={setPassword}
              autoCapitalize="none"
              autoComplete="current-password"
              placeholder="••••••••"
              editable={!isLoading}
              onSubmitEditing={masuk}
              testID="masuk-password"
            />
            <View style={{ marginTop: 4 }}>
              <Button label="Masuk" onPress={masuk} disabled={!boleh} loading={isLoading} testID="masuk-kirim" />
            </View>
          </View>
        ) : null}
      </AuthShell>
    </LayarPeta>
  );
}
