// The voice HUD: a card above the bottom of the window that shows what is heard, what runs, and the result
// with its buttons. Hidden while idle.
import { useEffect, useRef } from 'react';
import { ActivityIndicator, Animated, Pressable, ScrollView, useWindowDimensions, View } from 'react-native';
import { Button, Txt } from '@/components/kit';
import { useColors } from '@/components/theme';
import { rencanaKeUcapan, type Rencana } from '@/lib/suara';
import type { Balasan, KeadaanSuara } from './hasil';
import { KartuUsulanHud, TeksJawabanHud } from './SambunganAsisten';
import type { PengendaliSuara } from './pengendali';

export type AksiHud = Pick<
  PengendaliSuara,
  | 'tutup'
  | 'pilihSaran'
  | 'pilihProduk'
  | 'jalankanRencana'
  | 'batalRencana'
  | 'setuju'
  | 'tanyakan'
  | 'bukaAsisten'
  | 'batalUsulan'
  | 'pilihUsulan'
  | 'simpanUsulan'
>;

export function statusHud(k: KeadaanSuara): string | null {
  if (k.fase === 'dengar') return k.tujuan ? `Dikte ke ${k.tujuan}` : 'Mendengarkan';
  if (k.fase === 'pikir') return k.lokal ? 'Menjalankan perintah' : 'Bertanya ke Kovra';
  return null;
}

function Tombol2({ kiri, kanan }: { kiri: React.ReactNode; kanan: React.ReactNode }) {
  return (
    <View style={{ flexDirection: 'row', gap: 8 }}>
      <View style={{ flex: 1 }}>{kiri}</View>
      <View style={{ flex: 1 }}>{kanan}</View>
    </View>
  );
}

function Blok({ b, aksi, rencana }: { b: Balasan; aksi: AksiHud; rencana: (pesanId: string) => Rencana | null }) {
  const w = useColors();
  const { height } = useWindowDimensions();
  switch (b.jenis) {
    case 'info':
      return (
        <View style={{ gap: 2 }}>
          <Txt v="redup">{b.judul}</Txt>
          <Txt v="badanTegas">{b.teks}</Txt>
        </View>
      );
    case 'galat':
      return (
        <Txt v="badanTegas" style={{ color: w.error }} accessibilityRole="alert">
          {b.teks}
        </Txt>
      );
    case 'saran':
      return (
        <View style={{ gap: 8 }}>
          <Txt v="judulKartu">Maksud Anda?</Txt>
          {b.pilihan.map((k) => (
            <Button key={k.key} label={k.label} variant="secondary" size="sm" onPress={() => aksi.pilihSaran(k)} suara={false} />
          ))}
          <Txt v="sekunder">Sebutkan nama halamannya lebih lengkap, misalnya “buka laporan kasir”.</Txt>
        </View>
      );
    case 'pilih-produk':
      return (
        <View style={{ gap: 8 }}>
          <Txt v="judulKartu">Barang mana?</Txt>
          {b.pilihan.map((p) => (
            <Button key={p.id} label={p.label} variant="secondary" size="sm" onPress={() => aksi.pilihProduk(p.id)} suara={false} />
          ))}
          <Txt v="sekunder">Sebutkan nama barangnya lebih lengkap, misalnya “tambah dua kopi susu”.</Txt>
        </View>
      );
    case 'rencana': {
      const r = rencana(b.pesanId);
      const frasa = rencanaKeUcapan(r) ?? [];
      return (
        <View style={{ gap: 8, borderRadius: 12, borderWidth: 1, borderColor: w.border, padding: 12, backgroundColor: w.surface }}>
          <Txt v="judulKartu">{r?.ringkasan?.trim() || 'Rencana Kovra'}</Txt>
          {frasa.map((f, i) => (
            <Txt key={i} v="badan">
              {`${i + 1}. ${f}`}
            </Txt>
          ))}
          <Txt v="sekunder">Tiap langkah diperiksa lagi di layar; simpan/hapus tetap meminta ketukan.</Txt>
          <Tombol2
            kiri={<Button label="Batal" variant="secondary" size="sm" onPress={() => aksi.batalRencana(b.pesanId)} suara={false} />}
            kanan={<Button label="Jalankan" size="sm" disabled={!frasa.length} onPress={() => void aksi.jalankanRencana(b.pesanId)} suara={false} />}
          />
        </View>
      );
    }
    case 'konfirmasi': {
      const bahaya = b.nada === 'bahaya';
      const ket = b.keterangan ?? (bahaya ? 'Perintah ini tidak bisa diurungkan.' : 'Tombol ini menyimpan atau mengirim. Tekan Jalankan bila benar.');
      return (
        <View
          style={{
            gap: 8,
            borderRadius: 12,
            borderWidth: 1,
            padding: 12,
            borderColor: bahaya ? w.error : w.border,
            backgroundColor: bahaya ? 'rgba(239, 68, 68, 0.08)' : w.surface,
          }}
        >
          <Txt v="judulKartu">{b.label}</Txt>
          <Txt v="sekunder">{ket}</Txt>
          <Tombol2
            kiri={<Button label="Batal" variant="secondary" size="sm" onPress={() => aksi.tutup()} suara={false} />}
            kanan={<Button label="Jalankan" variant={bahaya ? 'danger' : 'primary'} size="sm" onPress={() => aksi.setuju()} suara={false} />}
          />
        </View>
      );
    }
    case 'tawar-tanya':
      return (
        <View style={{ gap: 8 }}>
          <Txt v="badanTegas">Bukan perintah layar. Tanyakan ke Kovra?</Txt>
          <Tombol2
            kiri={<Button label="Tutup" variant="secondary" size="sm" onPress={() => aksi.tutup()} suara={false} />}
            kanan={<Button label="Tanyakan" size="sm" onPress={() => aksi.tanyakan()} suara={false} />}
          />
        </View>
      );
    case 'jawaban':
      return (
        <View style={{ gap: 8 }}>
          <ScrollView style={{ maxHeight: height * 0.45 }}>
            <TeksJawabanHud teks={b.teks} onNavigasi={() => aksi.tutup()} />
          </ScrollView>
          <Tombol2
            kiri={<Button label="Buka di asisten" variant="secondary" size="sm" onPress={() => aksi.bukaAsisten()} suara={false} />}
            kanan={<Button label="Tutup" size="sm" onPress={() => aksi.tutup()} suara={false} />}
          />
        </View>
      );
    case 'usulan':
      return <KartuUsulanHud pesanId={b.pesanId} onBatal={() => aksi.batalUsulan(b.pesanId)} onSimpan={() => void aksi.simpanUsulan(b.pesanId)} />;
  }
}

export function HudKovra({
  keadaan,
  aksi,
  ringkas,
  rencana,
  bawah,
}: {
  keadaan: KeadaanSuara;
  aksi: AksiHud;
  /** A narrow window: the HUD spans it. */
  ringkas: boolean;
  rencana: (pesanId: string) => Rencana | null;
  /** Distance from the bottom of the window (safe area and tab bar). */
  bawah: number;
}) {
  const w = useColors();
  const muncul = useRef(new Animated.Value(0)).current;
  const tampil = keadaan.fase !== 'diam';
  useEffect(() => {
    if (tampil) {
      muncul.setValue(0);
      Animated.timing(muncul, { toValue: 1, duration: 220, useNativeDriver: false }).start();
    }
  }, [tampil, muncul]);
  if (keadaan.fase === 'diam') return null;
  const status = statusHud(keadaan);
  const ucapan = keadaan.ucapan.trim();
  return (
    <Animated.View
      testID="hud-kovra"
      accessibilityLiveRegion="polite"
      style={{
        position: 'absolute',
        left: 12,
        right: 12,
        bottom: bawah,
        alignItems: 'center',
        opacity: muncul,
        transform: [{ translateY: muncul.interpolate({ inputRange: [0, 1], outputRange: [40, 0] }) }],
        zIndex: 50,
      }}
      pointerEvents="box-none"
    >
      <View
        style={{
          width: '100%',
          maxWidth: ringkas ? undefined : 560,
          borderRadius: 16,
          borderWidth: 1,
          borderColor: w.border,
          backgroundColor: w.bg,
          padding: 14,
          gap: 10,
          boxShadow: '0px 8px 24px rgba(15, 23, 42, 0.18)',
        }}
      >
        {keadaan.fase === 'hasil' ? <Blok b={keadaan.balasan} aksi={aksi} rencana={rencana} /> : null}
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: 10 }}>
          {keadaan.fase === 'pikir' ? <ActivityIndicator size="small" color={w.brand} /> : null}
          {keadaan.fase === 'dengar' ? <View style={{ width: 10, height: 10, borderRadius: 5, backgroundColor: w.error }} /> : null}
          <View style={{ flex: 1, gap: 2 }}>
            {status ? <Txt v="labelMungil">{status}</Txt> : null}
            <Txt v="sekunder" numberOfLines={3} testID="hud-ucapan">
              {ucapan ? `“${ucapan}”` : '…'}
            </Txt>
          </View>
          {keadaan.fase !== 'dengar' ? (
            <Pressable
              role="button"
              accessibilityLabel="Tutup HUD"
              onPress={() => aksi.tutup()}
              hitSlop={8}
              style={{ width: 32, height: 32, borderRadius: 16, alignItems: 'center', justifyContent: 'center', backgroundColor: w.surfaceAlt }}
            >
              <Txt v="tombolKecil">✕</Txt>
            </Pressable>
          ) : null}
        </View>
      </View>
    </Animated.View>
  );
}
