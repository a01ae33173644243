// "Order Berjadwal": when, for whom, where and by which talent a scheduled service is done, and whether it is
// paid afterwards (the order is created now) or in advance (it goes into the service cart).
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { AppSheet, Button, Chip, ChipRow, DatePickerModal, InputIsian, LabelIsian, Txt } from '@/components/kit';
import { tanggalLokal } from '@/lib/format';
import { ambilPosisi } from './posisi';
import { bacaJadwal, cekDurasi, formatKoordinat, parseKoordinat, validasiOrderJadwal } from './order';
import type { OrderJadwal } from './jenis';

export type Penagihan = 'POSTPAID' | 'PREPAID';
export interface Talent {
  id: string;
  nama: string;
  jabatan?: string | null;
}

export interface JadwalOrderModalProps {
  open: boolean;
  judul?: string;
  talents: readonly Talent[];
  initial?: Partial<OrderJadwal> | null;
  editing?: boolean;
  busy?: boolean;
  onSubmit: (penagihan: Penagihan, order: OrderJadwal) => void;
  onError: (pesan: string) => void;
  onClose: () => void;
}

const hariKe = (n: number) => {
  const d = new Date();
  d.setDate(d.getDate() + n);
  return tanggalLokal(d);
};
const dua = (n: number) => String(n).padStart(2, '0');

export function JadwalOrderModal(p: JadwalOrderModalProps) {
  const [tanggal, setTanggal] = useState(hariKe(0));
  const [jam, setJam] = useState('09:00');
  const [pilihTanggal, setPilihTanggal] = useState(false);
  const [pelanggan, setPelanggan] = useState('');
  const [simpan, setSimpan] = useState(true);
  const [telepon, setTelepon] = useState('');
  const [alamat, setAlamat] = useState('');
  const [koordinat, setKoordinat] = useState('');
  const [durasi, setDurasi] = useState('');
  const [catatan, setCatatan] = useState('');
  const [talentId, setTalentId] = useState<string | null>(null);
  const [penagihan, setPenagihan] = useState<Penagihan>('POSTPAID');
  const [mencari, setMencari] = useState(false);

  useEffect(() => {
    if (!p.open) return;
    const i = p.initial ?? {};
    const d = i.jadwal ? new Date(i.jadwal) : null;
    setTanggal(d && !Number.isNaN(d.getTime()) ? tanggalLokal(d) : hariKe(0));
    setJam(d && !Number.isNaN(d.getTime()) ? `${dua(d.getHours())}:${dua(d.getMinutes())}` : '09:00');
    setPelanggan(i.pelanggan ?? '');
    setSimpan(i.simpanPelanggan ?? true);
    setTelepon(i.telepon ?? '');
    setAlamat(i.alamat ?? '');
    setKoordinat(typeof i.latitude === 'number' && typeof i.longitude === 'number' ? formatKoordinat(i.latitude, i.longitude) : '');
    setDurasi(i.durasiMenit ? String(i.durasiMenit) : '');
    setCatatan(i.catatan ?? '');
    setTalentId(i.talentId ?? null);
    setPenagihan('POSTPAID');
  }, [p.open, p.initial]);

  const gps = async () => {
    setMencari(true);
    const r = await ambilPosisi();
    setMencari(false);
    if (r.ok) setKoordinat(formatKoordinat(r.latitude, r.longitude));
    else p.onError(r.alasan === 'izin' ? 'Izin lokasi diperlukan untuk mengambil koordinat.' : 'Sinyal GPS tidak didapat. Coba lagi di tempat terbuka.');
  };

  const kirim = () => {
    const j = bacaJadwal(tanggal, jam);
    if ('galat' in j) return p.onError(j.galat);
    const gd = cekDurasi(durasi);
    if (gd) return p.onError(gd);
    const jadwal = j.jadwal.toISOString();
    const g = validasiOrderJadwal({ jadwal, talentId });
    if (g) return p.onError(g);
    const k = koordinat.trim() ? parseKoordinat(koordinat) : null;
    if (koordinat.trim() && !k) return p.onError('Koordinat tidak terbaca. Tempel "lat, lng" / tautan Google Maps, pakai GPS, atau kosongkan.');
    p.onSubmit(penagihan, {
      jadwal,
      pelanggan: pelanggan.trim() || null,
      pelangganKode: p.initial?.pelangganKode ?? null,
      simpanPelanggan: Boolean(pelanggan.trim()) && simpan,
      telepon: telepon.trim() || null,
      alamat: alamat.trim() || null,
      latitude: k?.latitude ?? null,
      longitude: k?.longitude ?? null,
      durasiMenit: durasi.trim() ? Number(durasi) : null,
      talentId,
      catatan: catatan.trim() || null,
      existingOrderId: p.initial?.existingOrderId ?? null,
    });
  };

  const hari = [
    ['Hari ini', hariKe(0)],
    ['Besok', hariKe(1)],
    ['Lusa', hariKe(2)],
  ] as const;
  return (
    <AppSheet visible={p.open} onClose={p.onClose} title={p.editing ? 'Ubah Jadwal' : 'Order Berjadwal'} subtitle={p.judul} testID="jadwal-order">
      <View style={{ gap: 12 }}>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Tanggal" required />
          <ChipRow wrap label="Tanggal">
            {hari.map(([l, t]) => (
              <Chip key={l} label={l} active={tanggal === t} onPress={() => setTanggal(t)} />
            ))}
            <Chip label={hari.some(([, t]) => t === tanggal) ? 'Pilih tanggal lain' : tanggal} active={!hari.some(([, t]) => t === tanggal)} onPress={() => setPilihTanggal(true)} />
          </ChipRow>
        </View>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Jam" required />
          <InputIsian value={jam} onChangeText={setJam} placeholder="HH:MM" testID="jadwal-jam" />
        </View>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Pelanggan" />
          <InputIsian value={pelanggan} onChangeText={setPelanggan} testID="jadwal-pelanggan" />
          {pelanggan.trim() && !p.initial?.pelangganKode ? (
            <ChipRow wrap label="Pelanggan baru">
              <Chip peran="checkbox" label="Pelanggan baru — simpan ke daftar pelanggan" active={simpan} onPress={() => setSimpan(!simpan)} />
            </ChipRow>
          ) : null}
        </View>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Telepon" />
          <InputIsian value={telepon} onChangeText={setTelepon} inputMode="tel" />
        </View>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Alamat" />
          <InputIsian value={alamat} onChangeText={setAlamat} multiline testID="jadwal-alamat" />
        </View>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Koordinat lokasi" hint="Dipakai menghitung jarak talent saat check-in/check-out." />
          <InputIsian value={koordinat} onChangeText={setKoordinat} placeholder="-7.02, 107.86 atau tautan Maps (opsional)" testID="jadwal-koordinat" />
          <View style={{ flexDirection: 'row' }}>
            <Button label="Pakai lokasi perangkat" size="sm" variant="outline" loading={mencari} onPress={() => void gps()} testID="jadwal-gps" />
          </View>
        </View>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Perkiraan Durasi (menit)" />
          <InputIsian value={durasi} onChangeText={setDurasi} inputMode="numeric" />
        </View>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Catatan" />
          <InputIsian value={catatan} onChangeText={setCatatan} multiline />
        </View>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Talent" required />
          {p.talents.length ? (
            <ChipRow wrap label="Talent">
              {p.talents.map((t) => (
                <Chip key={t.id} label={t.nama} active={talentId === t.id} onPress={() => setTalentId(t.id)} testID={`talent-${t.nama}`} />
              ))}
            </ChipRow>
          ) : (
            <Txt v="sekunder" className="text-warning-700">
              Belum ada staf terdaftar — order berjadwal butuh talent. Tambahkan staf dulu di Pengaturan.
            </Txt>
          )}
        </View>
        {!p.editing ? (
          <View style={{ gap: 4 }}>
            <LabelIsian label="Penagihan" required />
            <ChipRow wrap label="Penagihan">
              <Chip label="Bayar belakangan" active={penagihan === 'POSTPAID'} onPress={() => setPenagihan('POSTPAID')} testID="penagihan-POSTPAID" />
              <Chip label="Bayar di muka" active={penagihan === 'PREPAID'} onPress={() => setPenagihan('PREPAID')} testID="penagihan-PREPAID" />
            </ChipRow>
            <Txt v="mungil">
              {penagihan === 'POSTPAID'
                ? 'Order dibuat sekarang; tagih setelah pekerjaan selesai lewat Manajemen Order. Butuh jaringan.'
                : 'Masuk keranjang layanan; order dibuat saat checkout. Bisa dari antrean offline.'}
            </Txt>
          </View>
        ) : null}
        <Button label={p.editing ? 'Simpan' : 'Buat Order'} loading={p.busy} onPress={kirim} testID="jadwal-kirim" />
      </View>
      <DatePickerModal
        visible={pilihTanggal}
        currentDate={tanggal}
        onClose={() => setPilihTanggal(false)}
        onSelect={(t) => {
          setTanggal(t);
          setPilihTanggal(false);
        }}
      />
    </AppSheet>
  );
}
