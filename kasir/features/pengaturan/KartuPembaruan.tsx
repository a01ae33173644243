// The update card of the settings hub and its release-notes sheet.
import { useState } from 'react';
import { Pressable, View } from 'react-native';
import { AppSheet, Button, Txt } from '@/components/kit';
import { catatanPembaruan, judulPembaruan, type KeputusanPembaruan } from '@/lib/pembaruan';
import { barisCatatan } from './aturan';
import { jalankanPembaruan } from '@/features/pembaruan/usePembaruan';

export function CatatanRilis({ teks }: { teks: string }) {
  const baris = barisCatatan(teks);
  if (!baris.length) return <Txt v="badan">Versi baru aplikasi sudah tersedia.</Txt>;
  return (
    <View style={{ gap: 6 }}>
      {baris.map((b, i) =>
        b.jenis === 'judul' ? (
          <Txt key={i} v="judulKartu" role="heading" aria-level={3} style={{ marginTop: i ? 6 : 0 }}>
            {b.teks}
          </Txt>
        ) : b.jenis === 'butir' ? (
          <View key={i} style={{ flexDirection: 'row', gap: 8 }}>
            <Txt v="badan">•</Txt>
            <Txt v="badan" style={{ flex: 1 }}>
              {b.teks}
            </Txt>
          </View>
        ) : (
          <Txt key={i} v="badan">
            {b.teks}
          </Txt>
        ),
      )}
    </View>
  );
}

export function KartuPembaruan({ keputusan }: { keputusan: KeputusanPembaruan }) {
  const [buka, setBuka] = useState(false);
  if (keputusan.status === 'diam') return null;
  const wajib = keputusan.status === 'wajib';
  const judul = judulPembaruan(keputusan);
  return (
    <>
      <Pressable
        role="button"
        accessibilityLabel={judul}
        onPress={() => setBuka(true)}
        testID="kartu-pembaruan"
        className={`rounded-2xl border p-4 active:opacity-80 ${wajib ? 'border-warning-300 bg-warning-50' : 'border-primary-200 bg-primary-50'}`}
      >
        <Txt v="judulKartu" className={wajib ? 'text-warning-800' : 'text-primary-700'}>
          {judul}
        </Txt>
        <Txt v="redup">Ketuk untuk melihat yang baru & memperbarui</Txt>
      </Pressable>
      <AppSheet visible={buka} onClose={() => setBuka(false)} title={judul} subtitle={keputusan.jalur === 'play' ? 'Lewat Google Play' : 'Lewat situs unduhan Kovra'}>
        <CatatanRilis teks={catatanPembaruan(keputusan)} />
        <View style={{ marginTop: 16 }}>
          <Button
            label="Perbarui sekarang"
            onPress={() => {
              setBuka(false);
              void jalankanPembaruan(keputusan);
            }}
          />
        </View>
      </AppSheet>
    </>
  );
}
