// The five steps of the store creation wizard, each a plain view of the answers.
import type { ReactNode } from 'react';
import { ActivityIndicator, Pressable, View } from 'react-native';
import { useColors } from '@/components/theme';
import { ISI_BRAND_BERBINGKAI } from '@/components/ui/Button';
import { Button, Card, Chip, Txt } from '@/components/ui';
import { Field, ToggleField } from '@/components/fields';
import { IkonCentang } from '@/components/ikon';
import { useElemenPeta } from '@/components/peta/kait';
import { JamBukaEditor } from './JamBukaEditor';
import { jamUntukPola, PRESET_JAM_BUKA_HP, type PolaJam } from './jam';
import {
  alamatOnline,
  barisRingkasan,
  pesanDaftar,
  pilihChip,
  ringkasanJam,
  teksStatusWa,
  tokenTampil,
  ubahNama,
  type Jawaban,
  type MetaOnboarding,
  type StatusSlug,
} from './logika';

type Ubah = (f: (j: Jawaban) => Jawaban) => void;

export function Judul({ children }: { children: ReactNode }) {
  return (
    <Txt v="judulBagian" role="heading" aria-level={2} style={{ marginBottom: 10 }}>
      {children}
    </Txt>
  );
}

function KartuPilihan({ judul, uraian, terpilih, onPress }: { judul: string; uraian?: string; terpilih: boolean; onPress: () => void }) {
  useElemenPeta({ peran: 'chip', label: judul, aktif: true, kelas: 'aman', terpilih }, onPress);
  return (
    <Pressable
      role="radio"
      aria-checked={terpilih}
      accessibilityLabel={judul}
      onPress={onPress}
      className={`flex-row items-center rounded-2xl border active:opacity-80 ${terpilih ? 'border-primary-500 bg-primary-50' : 'border-outline-200 bg-background-0'}`}
      style={{ gap: 12, padding: 14 }}
    >
      <View
        className={terpilih ? ISI_BRAND_BERBINGKAI : 'border-outline-300'}
        style={{ width: 22, height: 22, borderRadius: 11, borderWidth: 2, alignItems: 'center', justifyContent: 'center' }}
      >
        {terpilih ? <IkonCentang size={13} color="#FFFFFF" /> : null}
      </View>
      <View style={{ flex: 1 }}>
        <Txt v="badanTegas">{judul}</Txt>
        {uraian ? (
          <Txt v="sekunder" style={{ marginTop: 2 }}>
            {uraian}
          </Txt>
        ) : null}
      </View>
    </Pressable>
  );
}

// ---- Identitas ----

export function LangkahIdentitas({
  j,
  ubah,
  statusSlug,
  adaToko,
  sibuk,
}: {
  j: Jawaban;
  ubah: Ubah;
  statusSlug: StatusSlug;
  adaToko: boolean;
  sibuk: boolean;
}) {
  const w = useColors();
  const hint =
    statusSlug === 'taken'
      ? 'ID ini sudah dipakai toko lain. Coba yang lain.'
      : statusSlug === 'error'
        ? 'Tidak bisa memeriksa ketersediaan ID sekarang. Anda tetap bisa lanjut — server memeriksanya lagi saat toko dibuat.'
        : `Alamat toko online Anda: ${alamatOnline(j.slug)}`;
  return (
    <View>
      {adaToko ? null : (
        <Txt v="sekunder" style={{ marginBottom: 16 }}>
          Akun Anda sudah jadi. Sekarang isi identitas toko — jabatan, tipe harga, metode bayar, dan pengaturan lainnya disiapkan otomatis sesuai jenis usaha.
        </Txt>
      )}
      <Field
        label="Nama Toko"
        required
        value={j.name}
        onChangeText={(t) => ubah((x) => ubahNama(x, t))}
        placeholder="Toko Berkah Jaya"
        autoCapitalize="words"
        editable={!sibuk}
        testID="buat-nama"
      />
      <View style={{ marginBottom: 16 }}>
        <Field
          label="ID Toko"
          value={j.slug}
          onChangeText={(t) => ubah((x) => ({ ...x, slug: t, slugTouched: true }))}
          placeholder="toko-berkah"
          autoCapitalize="none"
          autoCorrect={false}
          editable={!sibuk}
          error={statusSlug === 'taken' ? hint : undefined}
          trailing={
            statusSlug === 'checking' ? (
              <ActivityIndicator size="small" color={w.brand} accessibilityLabel="Memeriksa ID toko" />
            ) : statusSlug === 'free' ? (
              <View accessibilityLabel="ID toko tersedia">
                <IkonCentang size={18} color={w.success} />
              </View>
            ) : undefined
          }
          testID="buat-slug"
        />
        {statusSlug === 'taken' ? null : (
          <Txt v="redup" testID="buat-slug-hint" className={statusSlug === 'error' ? 'text-warning-700' : undefined} style={{ marginTop: -10 }}>
            {hint}
          </Txt>
        )}
      </View>
      <Field
        label="Nomor Kontak Toko (opsional)"
        hint="Tercetak di struk & nota. Boleh berbeda dari nomor WhatsApp pemilik; kosongkan untuk memakai nomor pemilik yang diverifikasi di langkah berikutnya."
        value={j.notelp}
        onChangeText={(t) => ubah((x) => ({ ...x, notelp: t }))}
        placeholder="08xxxxxxxxxx"
        keyboardType="phone-pad"
        editable={!sibuk}
        testID="buat-notelp"
      />
      <Field
        label="Alamat (opsional)"
        value={j.alamat}
        onChangeText={(t) => ubah((x) => ({ ...x, alamat: t }))}
        placeholder="Jl. Merdeka No. 10, Bandung"
        multiline
        editable={!sibuk}
        testID="buat-alamat"
      />
      <Field
        label="Tagline (opsional)"
        hint="Tampil di struk dan website toko."
        value={j.tagline}
        onChangeText={(t) => ubah((x) => ({ ...x, tagline: t }))}
        placeholder="Belanja hemat, pelayanan cepat"
        editable={!sibuk}
        testID="buat-tagline"
      />
    </View>
  );
}

// ---- WhatsApp ----

export interface KeadaanWa {
  nomorChatbot: string;
  nomorTerdaftar: string;
  kode: string;
  setKode: (t: string) => void;
  galat: string | null;
  sibuk: boolean;
  memeriksa: boolean;
  mulai: () => void;
  konfirmasi: () => void;
  bukaWhatsApp: () => void;
  cobaLagi: () => void;
}

export function LangkahWhatsApp({ j, ubah, wa }: { j: Jawaban; ubah: Ubah; wa: KeadaanWa }) {
  const pakaiTerdaftar = Boolean(wa.nomorTerdaftar) && j.pakaiNomorTerdaftar && j.waVerified === null;
  return (
    <Card>
      <Txt v="judulKartu" role="heading" aria-level={2} style={{ marginBottom: 8 }}>
        Verifikasi WhatsApp
      </Txt>
      <Txt v="sekunder" style={{ marginBottom: 16 }}>
        Verifikasi nomor WhatsApp <Txt v="sekunder" style={{ fontFamily: 'Rubik_700Bold' }}>pemilik</Txt> — ke sinilah laporan harian, notifikasi, dan asisten AI toko berbicara. Wajib, dan satu nomor hanya untuk satu akun pemilik. Nomor kontak toko yang tercetak di struk boleh berbeda; itu diisi di langkah sebelumnya.
      </Txt>
      {pakaiTerdaftar ? (
        <View style={{ gap: 10 }} testID="wa-terdaftar">
          <Txt v="badanTegas">{`Memakai nomor terverifikasi Anda: ${wa.nomorTerdaftar}`}</Txt>
          <Txt v="sekunder">Nomor ini sudah Anda verifikasi di toko sebelumnya, jadi laporan dan notifikasi toko baru dikirim ke sini juga.</Txt>
          <Button label="Pakai nomor WhatsApp lain" variant="outline" onPress={() => ubah((x) => ({ ...x, pakaiNomorTerdaftar: false }))} />
        </View>
      ) : j.waVerified !== null ? (
        <View className="flex-row items-center rounded-xl bg-background-success" style={{ gap: 10, padding: 12 }} testID="wa-terverifikasi">
          <IkonCentang size={18} color="#10B981" />
          <Txt v="badanTegas" className="text-success-700" style={{ flex: 1 }}>
            {`Nomor ${j.waVerified || j.notelp.trim()} terverifikasi.`}
          </Txt>
        </View>
      ) : j.waToken ? (
        <View style={{ gap: 12 }} testID="wa-token">
          <Txt v="sekunder">Ketuk tombol di bawah — WhatsApp terbuka dengan pesan yang sudah terisi, tinggal kirim. Asisten membalas kode 6 angka; masukkan di sini.</Txt>
          <Button label="Buka WhatsApp & kirim" onPress={wa.bukaWhatsApp} />
          <Txt v="sekunder">{`Atau kirim manual ke ${wa.nomorChatbot}:`}</Txt>
          <View className="rounded-xl bg-background-50 border border-outline-200" style={{ padding: 14, alignItems: 'center' }}>
            <Txt v="kodeBesar" selectable testID="wa-pesan" style={{ fontSize: 22, lineHeight: 30, letterSpacing: 1 }}>
              {pesanDaftar(tokenTampil(j.waToken))}
            </Txt>
          </View>
          <Txt v="sekunder" testID="wa-status" className={j.waStatus === 'EXPIRED' ? 'text-error-600' : j.waStatus === 'LINKED' ? 'text-success-700' : undefined}>
            {teksStatusWa(j.waStatus)}
          </Txt>
          <Field
            label="Kode Verifikasi"
            value={wa.kode}
            onChangeText={(t) => wa.setKode(t.replace(/\D/g, '').slice(0, 6))}
            placeholder="123456"
            keyboardType="number-pad"
            maxLength={6}
            onSubmitEditing={wa.konfirmasi}
            error={wa.galat}
            style={{ letterSpacing: 8, fontFamily: 'JetBrainsMono_600SemiBold', fontSize: 18 }}
            testID="wa-kode"
          />
          <Button label="Konfirmasi Kode" onPress={wa.konfirmasi} disabled={!wa.kode.trim()} loading={wa.sibuk} testID="wa-konfirmasi" />
          <Button label="Minta kode baru" variant="ghost" size="sm" onPress={wa.mulai} disabled={wa.sibuk} />
        </View>
      ) : wa.nomorChatbot ? (
        <View style={{ gap: 8 }}>
          <Button label="Mulai Verifikasi" loadingLabel="Menyiapkan…" loading={wa.sibuk} onPress={wa.mulai} testID="wa-mulai" />
          {wa.galat ? (
            <Txt v="redup" className="text-error-600" role="alert">
              {wa.galat}
            </Txt>
          ) : null}
        </View>
      ) : (
        <View style={{ gap: 10 }}>
          <Txt v="sekunder" className="text-warning-700">
            Nomor asisten WhatsApp belum dikonfigurasi platform, padahal verifikasi wajib. Hubungi admin, lalu coba lagi.
          </Txt>
          <Button label="Coba lagi" loadingLabel="Memeriksa…" loading={wa.memeriksa} variant="outline" onPress={wa.cobaLagi} />
        </View>
      )}
    </Card>
  );
}

// ---- Jenis Usaha ----

export function LangkahJenis({ j, ubah, meta }: { j: Jawaban; ubah: Ubah; meta: MetaOnboarding | null }) {
  const jenis = meta?.storeTypes ?? [];
  const terpilih = jenis.find((t) => t.value === j.storeType);
  const bidang = meta?.bidangUsaha[j.storeType]?.find((b) => b.kode === j.bidangUsaha);
  const keterangan = bidang?.prefill?.ringkas ?? terpilih?.description;
  return (
    <View style={{ gap: 18 }}>
      {jenis.map((t) => {
        const daftar = meta?.bidangUsaha[t.value] ?? [];
        return (
          <View key={t.value}>
            <Txt v="judulKartu" style={{ marginBottom: 8 }}>
              {t.label}
            </Txt>
            <View role="radiogroup" accessibilityLabel={t.label} style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8 }}>
              {daftar.map((b) => (
                <Chip
                  key={b.kode}
                  label={b.label}
                  active={j.storeType === t.value && j.bidangUsaha === b.kode}
                  onPress={() => ubah((x) => pilihChip(x, meta, t.value, b.kode))}
                  testID={`bidang-${t.value}-${b.kode}`}
                />
              ))}
              <Chip
                label={daftar.length ? `${t.label} lainnya` : t.label}
                active={j.storeType === t.value && !j.bidangUsaha}
                onPress={() => ubah((x) => pilihChip(x, meta, t.value, null))}
                testID={`bidang-${t.value}-lainnya`}
              />
            </View>
          </View>
        );
      })}
      {keterangan ? (
        <View className="rounded-xl bg-background-info border border-info-200" style={{ padding: 12 }}>
          <Txt v="sekunder" className="text-info-800">
            {keterangan}
          </Txt>
        </View>
      ) : null}
    </View>
  );
}

// ---- Cara Berjualan ----

const POLA_LAIN: ReadonlyArray<{ kode: PolaJam; label: string }> = [
  { kode: 'per-hari', label: 'Atur per hari' },
  { kode: 'nanti', label: 'Atur nanti' },
];

export function LangkahCara({ j, ubah }: { j: Jawaban; ubah: Ubah }) {
  const pilihPola = (pola: PolaJam) =>
    ubah((x) => ({
      ...x,
      polaJam: pola,
      jamBuka: pola === 'nanti' ? null : pola === 'per-hari' ? (x.jamBuka ?? jamUntukPola('sen-sab')) : jamUntukPola(pola),
    }));
  return (
    <View>
      <Txt v="sekunder" style={{ marginBottom: 18 }}>
        Beberapa pertanyaan singkat supaya menu yang tampil hanya yang Anda pakai. Bisa diubah kapan saja di Pengaturan → Layanan.
      </Txt>
      <Judul>Siapa yang mengoperasikan toko?</Judul>
      <View role="radiogroup" accessibilityLabel="Siapa yang mengoperasikan toko?" style={{ gap: 8, marginBottom: 22 }}>
        <KartuPilihan
          judul="Saya sendiri"
          uraian="Menu jabatan, shift, dan absensi disembunyikan sampai ada karyawan."
          terpilih={j.modeOperasi === 'MANDIRI'}
          onPress={() => ubah((x) => ({ ...x, modeOperasi: 'MANDIRI', caraDisentuh: true }))}
        />
        <KartuPilihan
          judul="Saya + karyawan"
          uraian="Kasir/staf punya akun sendiri dengan jabatan bawaan."
          terpilih={j.modeOperasi === 'TIM'}
          onPress={() => ubah((x) => ({ ...x, modeOperasi: 'TIM', caraDisentuh: true }))}
        />
      </View>
      <Judul>Kapan toko buka?</Judul>
      <View role="radiogroup" accessibilityLabel="Kapan toko buka?" style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8, marginBottom: 12 }}>
        {[...PRESET_JAM_BUKA_HP.map((p) => ({ kode: p.kode as PolaJam, label: p.label })), ...POLA_LAIN].map((p) => (
          <Chip key={p.kode} label={p.label} active={j.polaJam === p.kode} onPress={() => pilihPola(p.kode)} testID={`pola-${p.kode}`} />
        ))}
      </View>
      {j.polaJam === 'per-hari' && j.jamBuka ? (
        <View style={{ marginBottom: 12 }}>
          <JamBukaEditor value={j.jamBuka} onChange={(v) => ubah((x) => ({ ...x, jamBuka: v }))} />
        </View>
      ) : null}
      <Txt v="redup" testID="cara-jam">
        {j.polaJam === 'nanti'
          ? 'Bisa diatur kapan saja di Pengaturan → Layanan.'
          : `${ringkasanJam(j)}.${j.modeOperasi === 'TIM' ? ' Shift kerja awal disiapkan dari jam ini — bisa diubah di Manajemen Shift.' : ''}`}
      </Txt>
    </View>
  );
}

// ---- Preferensi ----

export function LangkahPreferensi({
  j,
  ubah,
  meta,
  verifikasiWa,
  nomorTerdaftar,
}: {
  j: Jawaban;
  ubah: Ubah;
  meta: MetaOnboarding | null;
  verifikasiWa: boolean;
  nomorTerdaftar: string;
}) {
  const jenis = meta?.storeTypes.find((t) => t.value === j.storeType);
  return (
    <View>
      <Judul>Metode Pembayaran</Judul>
      <ToggleField label="Tunai" value={j.useCash} onChange={(v) => ubah((x) => ({ ...x, useCash: v }))} />
      <ToggleField label="Transfer Bank" value={j.useTransfer} onChange={(v) => ubah((x) => ({ ...x, useTransfer: v }))} />
      <ToggleField label="QRIS" value={j.useQris} onChange={(v) => ubah((x) => ({ ...x, useQris: v }))} />
      <View style={{ height: 8 }} />
      <Judul>Tipe Harga</Judul>
      <ToggleField label="Harga Diskon" hint="Harga khusus promosi." value={j.useDiskon} onChange={(v) => ubah((x) => ({ ...x, useDiskon: v }))} />
      {jenis?.supportsSalesPrice ? (
        <ToggleField label="Harga Salesman" hint="Tier harga khusus untuk reseller/salesman." value={j.useSales} onChange={(v) => ubah((x) => ({ ...x, useSales: v }))} />
      ) : null}
      <View style={{ height: 8 }} />
      <Field
        label="PPN (%)"
        hint="Isi 0 bila toko Anda belum memungut PPN."
        value={j.pajakppn}
        onChangeText={(t) => ubah((x) => ({ ...x, pajakppn: t.replace(/\D/g, '').slice(0, 3) }))}
        placeholder="0"
        keyboardType="number-pad"
        testID="buat-ppn"
      />
      <Card className="bg-background-50" testID="ringkasan-buat">
        <Txt v="judulKartu" role="heading" aria-level={2} style={{ marginBottom: 10 }}>
          Sebelum Dibuat
        </Txt>
        {barisRingkasan(j, { meta, verifikasiWa, nomorTerdaftar }).map((b, i) => (
          <View key={b.label} className={i > 0 ? 'border-t border-outline-100' : ''} style={{ flexDirection: 'row', gap: 12, paddingVertical: 8 }}>
            <Txt v="sekunder" style={{ width: 110 }}>
              {b.label}
            </Txt>
            <Txt v="badanTegas" style={{ flex: 1 }}>
              {b.nilai}
            </Txt>
          </View>
        ))}
        <Txt v="redup" style={{ marginTop: 8 }}>
          Semua ini bisa diubah nanti dari Pengaturan.
        </Txt>
      </Card>
    </View>
  );
}
