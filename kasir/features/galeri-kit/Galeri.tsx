// The kit gallery: every component in its states, for review and for the screenshot and component tests.
import { useState, type ReactNode } from 'react';
import { View } from 'react-native';
import {
  AmountInput, AppSheet, BrandMark, Button, ButtonRow, Card, CardSkeleton, Chip, ChipRow, ConfirmSheet, DatePickerModal, Divider, EmptyState,
  Field, FieldGroup, FormSheet, HeaderAction, IconTextRow, IkonFilter, IkonKalender, IkonKotak, IkonLatar, IkonTambah, IkonHapus, IkonUbah,
  InputIsian, KeyValueRow, ListSkeleton, MoneyRow, MuatHalaman, NavRow, PemilihWaktu, PengalihDiskon, PercentField, PesanSheet, PilihKetik,
  PressableCard, PressScale, ProductGridSkeleton, RowGroup, Screen, SearchBar, SectionLabel, SelectField, Skeleton, StackedValue, StatsCard,
  StatsRow, ToggleField, Txt, Uang, useToast, GradientBackground,
} from '@/components/kit';
import { IkonKosong, IkonInfoGaris, IkonMuatUlang } from '@/components/ikon';

export type BagianGaleri = 'dasar' | 'isian' | 'umpan';

function Bagian({ judul, children }: { judul: string; children: ReactNode }) {
  return (
    <View style={{ gap: 10 }}>
      <SectionLabel>{judul}</SectionLabel>
      {children}
    </View>
  );
}

const OPSI_KATEGORI = [
  { value: 'mkn', label: 'Makanan', hint: 'Nasi, lauk, camilan' },
  { value: 'mnm', label: 'Minuman', hint: 'Dingin dan panas' },
  { value: 'atk', label: 'Alat tulis' },
  { value: 'sbn', label: 'Sembako', hint: 'Beras, minyak, gula' },
];

function Dasar() {
  const toast = useToast();
  const [chip, setChip] = useState('semua');
  const [ditekan, setDitekan] = useState(0);
  return (
    <>
      <Bagian judul="Teks">
        <Card>
          <Txt v="judulBagian">Ringkasan hari ini</Txt>
          <Txt v="judulKartu">Toko Sumber Rezeki</Txt>
          <Txt>Penjualan tercatat otomatis dan dikirim saat online.</Txt>
          <Txt v="sekunder">Terakhir disinkronkan 2 menit lalu</Txt>
          <Txt v="redup">Kode toko TK-0192</Txt>
          <View style={{ flexDirection: 'row', gap: 16, marginTop: 8, flexWrap: 'wrap' }}>
            <Uang testID="uang-negatif" nilai={-1500} />
            <Uang testID="uang-tanda" nilai={0} tanda />
            <Uang testID="uang-besar" nilai={12750000} v="uangBesar" />
            <Txt v="kode">BRG-00127</Txt>
          </View>
        </Card>
      </Bagian>
      <Bagian judul="Kartu">
        <Card testID="kartu-biasa">
          <Txt v="judulKartu">Kartu biasa</Txt>
          <Txt v="sekunder">Latar, tepi dan sudut bawaan.</Txt>
        </Card>
        <Card testID="kartu-ganti" className="p-0 bg-primary-50" elevated>
          <View style={{ padding: 12 }}>
            <Txt v="judulKartu">Kartu dengan kelas pengganti</Txt>
            <Txt v="sekunder">p-0 dan bg-primary-50 mengganti bawaannya.</Txt>
          </View>
        </Card>
        <PressableCard testID="kartu-tekan" onPress={() => setDitekan((n) => n + 1)} accessibilityLabel="Kartu yang bisa ditekan">
          <Txt v="judulKartu">Kartu yang bisa ditekan</Txt>
          <Txt v="sekunder">Ditekan {ditekan} kali</Txt>
        </PressableCard>
      </Bagian>
      <Bagian judul="Statistik">
        <StatsRow>
          <StatsCard title="Omzet" value="Rp 4.250.000" mono icon={IkonKotak} variant="primary" description="+12% dari kemarin" />
          <StatsCard title="Transaksi" value="86" icon={IkonKotak} variant="success" />
          <StatsCard title="Stok menipis" value="7" icon={IkonKotak} variant="error" description="Segera belanja" />
        </StatsRow>
        {/* An amount wider than its box: its type shrinks until it fits. */}
        <View style={{ width: 112 }}>
          <Uang testID="uang-sempit" nilai={987654321} />
        </View>
      </Bagian>
      <Bagian judul="Baris">
        <Card>
          <KeyValueRow label="Pelanggan" value="Bu Sari" />
          <KeyValueRow label="Status" value="Lunas" tone="success" />
          <MoneyRow label="Subtotal" nilai={125000} />
          <MoneyRow label="Diskon" nilai={-5000} tone="error" />
          <Divider className="my-2" />
          <MoneyRow label="Total" nilai={120000} penekanan />
          <View style={{ flexDirection: 'row', gap: 24, marginTop: 10 }}>
            <StackedValue label="Kasir" value="Dewi" />
            <StackedValue label="Metode" value="QRIS" />
          </View>
          <View style={{ marginTop: 10 }}>
            <IconTextRow icon={IkonKalender}>Senin, 3 Maret 2025 · 14:20</IconTextRow>
          </View>
        </Card>
        <RowGroup>
          <NavRow dalamGrup icon={IkonKotak} title="Barang" description="Daftar barang dan harga" onPress={() => toast.show('Buka Barang')} />
          <NavRow dalamGrup icon={IkonKalender} title="Laporan" onPress={() => toast.show('Buka Laporan')} />
        </RowGroup>
        <NavRow icon={IkonKotak} title="Pengaturan toko" description="Nama, alamat, struk" onPress={() => toast.show('Buka Pengaturan')} />
        <NavRow icon={IkonKotak} title="Menu khusus" aksen onPress={() => {}} />
      </Bagian>
      <Bagian judul="Tombol">
        <ButtonRow>
          <Button label="Simpan" icon={IkonTambah} onPress={() => toast.show('Tersimpan', 'success')} />
          <Button label="Batal" variant="secondary" onPress={() => {}} />
        </ButtonRow>
        <ButtonRow>
          <Button label="Outline" variant="outline" icon={IkonUbah} onPress={() => {}} />
          <Button label="Ghost" variant="ghost" onPress={() => {}} />
          <Button label="Hapus" variant="danger" icon={IkonHapus} onPress={() => {}} />
        </ButtonRow>
        <ButtonRow>
          <Button label="Memuat" loading loadingLabel="Menyimpan…" onPress={() => {}} />
          <Button testID="tombol-mati" label="Nonaktif" disabled onPress={() => toast.show('tidak boleh')} />
        </ButtonRow>
        <View style={{ flexDirection: 'row', gap: 8, flexWrap: 'wrap', alignItems: 'center' }}>
          <Button label="Kecil" size="sm" fullWidth={false} onPress={() => {}} />
          <Button label="Sedang" fullWidth={false} onPress={() => {}} />
          <Button label="Besar" size="lg" fullWidth={false} onPress={() => {}} />
          <PressScale accessibilityLabel="Logo Kovra" onPress={() => {}}>
            <BrandMark size={44} />
          </PressScale>
          <BrandMark size={44} tone="brand" />
          <IkonLatar icon={IkonKotak} size={44} />
          <IkonLatar icon={IkonKotak} size={44} muted />
        </View>
      </Bagian>
      <Bagian judul="Chip">
        <ChipRow label="Saring status">
          {['semua', 'lunas', 'belum'].map((c) => (
            <Chip key={c} label={c === 'semua' ? 'Semua' : c === 'lunas' ? 'Lunas' : 'Belum lunas'} active={chip === c} onPress={() => setChip(c)} />
          ))}
          <Chip label="Antrean" badge={3} onPress={() => {}} />
          <Chip label="Nonaktif" disabled onPress={() => {}} />
        </ChipRow>
      </Bagian>
      <Bagian judul="Pesan singkat">
        <ButtonRow>
          <Button testID="toast-sukses" label="Sukses" size="sm" variant="secondary" onPress={() => toast.show('Transaksi tersimpan', 'success')} />
          <Button testID="toast-galat" label="Galat" size="sm" variant="secondary" onPress={() => toast.show('Gagal menyimpan', 'error')} />
          <Button testID="toast-info" label="Info" size="sm" variant="secondary" onPress={() => toast.show('Sinkronisasi berjalan')} />
        </ButtonRow>
      </Bagian>
    </>
  );
}

function Isian() {
  const [nama, setNama] = useState('');
  const [catatan, setCatatan] = useState('');
  const [kategori, setKategori] = useState<string | null>('mnm');
  const [satuan, setSatuan] = useState<string | null>(null);
  const [aktif, setAktif] = useState(true);
  const [harga, setHarga] = useState(0);
  const [bayar, setBayar] = useState(150000);
  const [pajak, setPajak] = useState(11);
  const [diskon, setDiskon] = useState(0);
  const [mode, setMode] = useState<'persen' | 'rupiah'>('persen');
  const [cari, setCari] = useState('');
  const [merek, setMerek] = useState('');
  const [tanggal, setTanggal] = useState('2025-03-07');
  const [pilihTanggal, setPilihTanggal] = useState(false);
  const [waktu, setWaktu] = useState(new Date(2025, 2, 7, 9, 30));
  const [ribuan, setRibuan] = useState('2500000');
  return (
    <>
      <Bagian judul="Isian teks">
        <Card>
          <Field testID="isian-nama" label="Nama barang" required placeholder="mis. Teh botol 350 ml" value={nama} onChangeText={setNama} hint="Nama yang tampil di struk" />
          <Field label="Kode" value="BRG-00127" editable={false} />
          <Field label="Barcode" placeholder="Pindai atau ketik" value="" onChangeText={() => {}} error="Barcode sudah dipakai barang lain" />
          <Field label="Catatan" multiline placeholder="Catatan untuk dapur" value={catatan} onChangeText={setCatatan} />
          <FieldGroup label="Harga grosir" hint="Angka dengan pemisah ribuan">
            <InputIsian testID="isian-ribuan" ribuan keyboardType="numeric" accessibilityLabel="Harga grosir" value={ribuan} onChangeText={setRibuan} />
          </FieldGroup>
        </Card>
      </Bagian>
      <Bagian judul="Pilihan">
        <Card>
          <SelectField testID="pilih-kategori" label="Kategori" value={kategori} options={OPSI_KATEGORI} onChange={setKategori} />
          <Field testID="isian-setelah-pilih" label="Stok awal" keyboardType="numeric" placeholder="0" value="" onChangeText={() => {}} />
          <SelectField label="Satuan" value={satuan} options={[{ value: 'pcs', label: 'pcs' }, { value: 'kg', label: 'kg' }]} onChange={setSatuan} required error={satuan ? null : 'Pilih satuan'} />
          <FieldGroup label="Merek">
            <PilihKetik testID="pilih-merek" nilai={merek} opsi={['INDOFOOD', 'WINGS', 'MAYORA', 'GARUDAFOOD']} onChange={setMerek} placeholder="Merek" bolehBuat />
          </FieldGroup>
          <Field testID="isian-setelah-merek" label="Pemasok" placeholder="Nama pemasok" value="" onChangeText={() => {}} />
          <ToggleField label="Dijual di kasir" hint="Barang tampil di layar kasir" value={aktif} onChange={setAktif} />
        </Card>
      </Bagian>
      <Bagian judul="Uang dan persen">
        <Card>
          <FieldGroup label="Harga jual">
            <AmountInput testID="isian-harga" value={harga} onChangeValue={setHarga} accessibilityLabel="Harga jual" />
          </FieldGroup>
          <FieldGroup label="Uang diterima">
            <AmountInput value={bayar} onChangeValue={setBayar} size="lg" accessibilityLabel="Uang diterima" />
          </FieldGroup>
          <PercentField label="Pajak" value={pajak} onChangeValue={setPajak} />
          <PercentField label="Diskon" value={diskon} onChangeValue={setDiskon} desimal presets={[0, 2.5, 5, 10]} aksesori={<PengalihDiskon mode={mode} onUbah={setMode} />} />
        </Card>
      </Bagian>
      <Bagian judul="Cari dan tanggal">
        <Card className="p-0">
          <SearchBar value={cari} onChangeText={setCari} placeholder="Cari barang…" />
          <View style={{ padding: 16, paddingTop: 8, gap: 10 }}>
            <Button testID="buka-tanggal" label={`Tanggal: ${tanggal}`} variant="secondary" icon={IkonKalender} onPress={() => setPilihTanggal(true)} />
            <PemilihWaktu value={waktu} mode="time" onChange={(_, d) => d && setWaktu(d)} accessibilityLabel="Jam buka" />
          </View>
        </Card>
        <DatePickerModal visible={pilihTanggal} currentDate={tanggal} onSelect={setTanggal} onClose={() => setPilihTanggal(false)} />
      </Bagian>
    </>
  );
}

function Umpan() {
  return (
    <>
      <Bagian judul="Kosong">
        <Card>
          <EmptyState icon={IkonKosong} title="Belum ada barang" description="Tambahkan barang pertama Anda untuk mulai berjualan." action={{ label: 'Tambah barang', onPress: () => {} }} actionSekunder={{ label: 'Impor', onPress: () => {} }} />
        </Card>
        <Card>
          <EmptyState compact title="Belum ada barang" menyaring onReset={() => {}} />
        </Card>
      </Bagian>
      <Bagian judul="Memuat">
        <Skeleton width="60%" height={18} />
        <CardSkeleton />
        <ListSkeleton rows={2} padded={false} />
        <ProductGridSkeleton count={4} columns={2} />
        <MuatHalaman rows={1} />
      </Bagian>
      <Bagian judul="Latar">
        <View style={{ height: 96, borderRadius: 16, overflow: 'hidden' }}>
          <GradientBackground pattern="grid" />
          <View style={{ padding: 16 }}>
            <Txt v="judulLayarRingkas">Pola kisi</Txt>
          </View>
        </View>
      </Bagian>
    </>
  );
}

// Pressables that turn enabled from a timer, not from an input, each round with a new press handler: a press in
// the very turn one shows enabled must reach the handler of that round.
const JENIS_MENYALA = ['skala', 'kartu', 'kop', 'chip', 'konfirmasi'] as const;

function TombolMenyala() {
  const [ronde, setRonde] = useState(0);
  const [nyala, setNyala] = useState(true);
  const [lembar, setLembar] = useState(false);
  const [catatan, setCatatan] = useState<Record<string, number[]>>({});
  const catat = (jenis: string) => () => setCatatan((c) => ({ ...c, [jenis]: [...(c[jenis] ?? []), ronde] }));
  const mulai = (bukaLembar: boolean) => {
    setRonde((r) => r + 1);
    setNyala(false);
    setLembar(bukaLembar);
    setTimeout(() => setNyala(true), 60);
  };
  return (
    <Bagian judul="Tombol yang baru menyala">
      <ButtonRow>
        <Button testID="menyala-mulai" label={`Ronde berikutnya (${ronde})`} size="sm" variant="secondary" onPress={() => mulai(false)} />
        <Button testID="menyala-lembar" label="Konfirmasi sibuk" size="sm" variant="secondary" onPress={() => mulai(true)} />
      </ButtonRow>
      <View style={{ flexDirection: 'row', gap: 8, flexWrap: 'wrap', alignItems: 'center' }}>
        <PressScale testID="menyala-skala" accessibilityLabel="Logo menyala" disabled={!nyala} onPress={catat('skala')}>
          <BrandMark size={44} />
        </PressScale>
        <PressableCard testID="menyala-kartu" accessibilityLabel="Kartu menyala" disabled={!nyala} onPress={catat('kartu')} className="p-3">
          <Txt v="sekunder">Kartu</Txt>
        </PressableCard>
        <View className="bg-primary-500 dark:bg-primary-300" style={{ borderRadius: 12, padding: 6 }}>
          <HeaderAction testID="menyala-kop" icon={IkonTambah} label="Tambah menyala" disabled={!nyala} onPress={catat('kop')} />
        </View>
        <Chip testID="menyala-chip" label="Chip" disabled={!nyala} onPress={catat('chip')} />
      </View>
      {JENIS_MENYALA.map((j) => (
        <Txt key={j} v="sekunder" testID={`menyala-hasil-${j}`}>
          {`${j}: ${(catatan[j] ?? []).join(',') || '-'}`}
        </Txt>
      ))}
      <ConfirmSheet
        visible={lembar}
        busy={!nyala}
        onClose={() => setLembar(false)}
        onConfirm={() => {
          catat('konfirmasi')();
          setLembar(false);
        }}
        title="Lanjutkan?"
        message="Tombolnya menyala begitu proses selesai."
        confirmLabel="Lanjutkan"
      />
    </Bagian>
  );
}

function Lembar() {
  const toast = useToast();
  const [buka, setBuka] = useState<null | 'sheet' | 'form' | 'konfirmasi' | 'pesan'>(null);
  const tutup = () => setBuka(null);
  return (
    <Bagian judul="Lembar dan dialog">
      <ButtonRow>
        <Button testID="buka-sheet" label="Lembar" size="sm" variant="secondary" onPress={() => setBuka('sheet')} />
        <Button testID="buka-form" label="Formulir" size="sm" variant="secondary" onPress={() => setBuka('form')} />
        <Button testID="buka-konfirmasi" label="Konfirmasi" size="sm" variant="secondary" onPress={() => setBuka('konfirmasi')} />
        <Button testID="buka-pesan" label="Pesan" size="sm" variant="secondary" onPress={() => setBuka('pesan')} />
      </ButtonRow>
      <AppSheet visible={buka === 'sheet'} onClose={tutup} title="Pilih pelanggan" subtitle="12 pelanggan tersimpan">
        {['Bu Sari', 'Pak Budi', 'Warung Makmur', 'Toko Jaya'].map((n) => (
          <NavRow key={n} dalamGrup title={n} description="Pelanggan tetap" onPress={tutup} />
        ))}
      </AppSheet>
      <FormSheet visible={buka === 'form'} onClose={tutup} title="Ubah harga" onSubmit={() => { toast.show('Harga disimpan', 'success'); tutup(); }}>
        <Field label="Harga baru" keyboardType="numeric" value="12500" onChangeText={() => {}} />
      </FormSheet>
      <ConfirmSheet visible={buka === 'konfirmasi'} onClose={tutup} onConfirm={tutup} title="Hapus barang?" message="Barang ini akan dihapus dari katalog." confirmLabel="Hapus" destructive />
      <PesanSheet visible={buka === 'pesan'} onClose={tutup} title="Printer belum diatur" message="Atur printer struk di Pengaturan → Printer." />
    </Bagian>
  );
}

export function Galeri({ bagian }: { bagian: BagianGaleri }) {
  const toast = useToast();
  return (
    <Screen
      testID="galeri-kit"
      readable
      header={{
        title: 'Galeri Kit',
        subtitle: 'Semua komponen dan keadaannya',
        showBack: true,
        onBack: () => {},
        titleIcon: IkonKotak,
        right: (
          <>
            <HeaderAction testID="aksi-kop" icon={IkonTambah} label="Pelanggan baru" onPress={() => toast.show('Tambah pelanggan')} />
            <HeaderAction icon={IkonFilter} label="Saring" onPress={() => {}} disabled />
          </>
        ),
      }}
      contentStyle={{ padding: 16, gap: 20 }}
    >
      {bagian === 'dasar' ? (
        <>
          <Dasar />
          <Lembar />
          <TombolMenyala />
        </>
      ) : bagian === 'isian' ? (
        <Isian />
      ) : (
        <Umpan />
      )}
      <View style={{ flexDirection: 'row', gap: 6, alignItems: 'center', justifyContent: 'center', marginTop: 8 }}>
        <IkonInfoGaris size={14} color="#94A3B8" />
        <Txt v="mungil">Galeri untuk pengujian</Txt>
        <IkonMuatUlang size={14} color="#94A3B8" />
      </View>
    </Screen>
  );
}
