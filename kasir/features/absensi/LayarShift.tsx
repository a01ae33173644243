// "Absensi" for the store's manager: the attendance switch, work shifts, the schedule and the store's geofence.
import { useEffect, useMemo, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { useQueryLayar } from '@/lib/cache/kait';
import { shiftApi } from '@/lib/api';
import { useAuthStore } from '@/lib/auth/useAuthStore';
import { bacaPosisi, mintaIzinLokasi, PESAN_GAGAL_GPS } from '@/lib/lokasi';
import { Button, Card, ConfirmSheet, DatePickerModal, Field, FormSheet, NavRow, Screen, SelectField, ToggleField, Txt, useToast, MuatHalaman } from '@/components/kit';
import { BATAS_JADWAL_AWAL, pesanGagal, petunjukAbsensi, radiusDariIsian } from './aturan';
import { Bagian, BarisKartu } from './bagian';

interface Shift {
  id: string;
  name: string;
  startTime: string;
  endTime: string;
}
interface Jadwal {
  id: string;
  userId: string;
  userNama: string;
  shiftId: string | null;
  shiftName: string | null;
  date: string;
}
interface SetelanShift {
  absensi?: { aktif: boolean; eksplisit: boolean | null };
  shifts: Shift[];
  schedules: Jadwal[];
  staff: { username: string; nama: string }[];
  geofence: { latitude: number; longitude: number; radiusM: number } | null;
}

const hariIni = () => {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};
// One formatter for every row: a locale lookup per date is a large part of drawing a long schedule.
const FORMAT_TANGGAL = new Intl.DateTimeFormat('id-ID', { day: 'numeric', month: 'short', year: 'numeric' });
const tanggalPendek = (ymd: string) => {
  const [y, m, d] = ymd.split('-').map(Number);
  return FORMAT_TANGGAL.format(new Date(y!, m! - 1, d!));
};
/** Schedule rows drawn in the screen's first frame; the rest of the first page follows in the next one. */
const JADWAL_BINGKAI_PERTAMA = 12;
const ambilSetelan = () => shiftApi.get() as Promise<SetelanShift>;

export function LayarShift() {
  const toast = useToast();
  const qc = useQueryClient();
  const router = useRouter();
  // Asked for as the screen starts to render: the query itself would ask only after the first frame is drawn.
  useState(() => void qc.prefetchQuery({ queryKey: ['settings-shifts'], queryFn: ambilSetelan, staleTime: 15_000 }).catch(() => {}));
  const q = useQueryLayar({ queryKey: ['settings-shifts'], queryFn: ambilSetelan, staleTime: 15_000 });
  const d = q.data;
  const [semuaBaris, setSemuaBaris] = useState(false);
  useEffect(() => {
    if (!d || semuaBaris) return;
    const id = requestAnimationFrame(() => setSemuaBaris(true));
    return () => cancelAnimationFrame(id);
  }, [d, semuaBaris]);
  const [sibuk, setSibuk] = useState<string | null>(null);
  const [lembar, setLembar] = useState<null | 'shift' | 'jadwal'>(null);
  const [hapus, setHapus] = useState<null | { judul: string; pesan: string; intent: string; id: string }>(null);
  const [namaShift, setNamaShift] = useState('');
  const [mulai, setMulai] = useState('08:00');
  const [selesai, setSelesai] = useState('16:00');
  const [staf, setStaf] = useState<string | null>(null);
  const [shiftPilih, setShiftPilih] = useState<string | null>(null);
  const [tanggal, setTanggal] = useState(hariIni);
  const [pilihTanggal, setPilihTanggal] = useState(false);
  const [tampil, setTampil] = useState(BATAS_JADWAL_AWAL);
  const [posisi, setPosisi] = useState<{ latitude: number; longitude: number } | null>(null);
  const [radius, setRadius] = useState('100');
  const [membaca, setMembaca] = useState(false);

  const ubah = async (kunci: string, intent: string, isi: Record<string, unknown> = {}, setelah?: () => void) => {
    setSibuk(kunci);
    try {
      const j: any = await shiftApi.intent(intent, isi);
      toast.show(typeof j?.message === 'string' && j.message ? j.message : 'Tersimpan', 'success');
      setelah?.();
      await Promise.all([qc.invalidateQueries({ queryKey: ['settings-shifts'] }), qc.invalidateQueries({ queryKey: ['attendance'] })]);
    } catch (e) {
      toast.show(pesanGagal(e), 'error');
    } finally {
      setSibuk(null);
    }
  };

  const setAbsensi = async (aktif: boolean) => {
    setSibuk('absensi');
    try {
      await shiftApi.intent('set_absensi', { aktif });
      toast.show('Tersimpan', 'success');
      await qc.refetchQueries({ queryKey: ['settings-shifts'] });
      // A fresh read of the rights, so the menu entry appears or goes at once.
      await useAuthStore.getState().refreshPermissions({ segar: true });
    } catch (e) {
      toast.show(pesanGagal(e), 'error');
    } finally {
      setSibuk(null);
    }
  };

  const ambilLokasi = async () => {
    if (!(await mintaIzinLokasi())) {
      toast.show('Izin lokasi diperlukan', 'error');
      return;
    }
    setMembaca(true);
    try {
      setPosisi(await bacaPosisi('tinggi'));
    } catch (e) {
      toast.show(pesanGagal(e, PESAN_GAGAL_GPS), 'error');
    } finally {
      setMembaca(false);
    }
  };

  const opsiShift = useMemo(() => (d?.shifts ?? []).map((s) => ({ value: s.id, label: `${s.name} ${s.startTime}–${s.endTime}` })), [d?.shifts]);
  const opsiStaf = useMemo(() => (d?.staff ?? []).map((s) => ({ value: s.username, label: s.nama || s.username })), [d?.staff]);
  const jadwal = d?.schedules ?? [];

  return (
    <Screen testID="layar-shift" header={{ title: 'Absensi', subtitle: 'Sakelar, shift, jadwal, lokasi & terminal', showBack: true }} readable contentStyle={{ padding: 16, gap: 24 }}>
      {!d ? (
        <MuatHalaman />
      ) : (
        <>
          {d.absensi ? (
            <ToggleField label="Absensi karyawan" value={d.absensi.aktif} onChange={(v) => void setAbsensi(v)} editable={sibuk !== 'absensi'} hint={petunjukAbsensi(d.absensi)} />
          ) : null}

          <Bagian judul="Shift kerja" tambah={() => setLembar('shift')} labelTambah="Tambah shift" testID="bagian-shift">
            {d.shifts.length === 0 ? <Txt v="sekunder">Belum ada shift.</Txt> : null}
            {d.shifts.map((s) => (
              <BarisKartu
                key={s.id}
                testID="kartu-shift"
                judul={`${s.name} ${s.startTime}–${s.endTime}`}
                labelHapus={`Hapus shift ${s.name}`}
                onHapus={() => setHapus({ judul: 'Hapus shift?', pesan: `${s.name}. Jadwal yang memakai shift ini ikut kehilangan rujukannya.`, intent: 'delete_shift', id: s.id })}
              />
            ))}
          </Bagian>

          <Bagian judul="Jadwal" tambah={() => setLembar('jadwal')} labelTambah="Tambah jadwal" testID="bagian-jadwal">
            {jadwal.length === 0 ? <Txt v="sekunder">Belum ada jadwal.</Txt> : null}
            {jadwal.slice(0, semuaBaris ? tampil : Math.min(tampil, JADWAL_BINGKAI_PERTAMA)).map((j) => (
              <BarisKartu
                key={j.id}
                testID="kartu-jadwal"
                judul={j.userNama || j.userId}
                sub={`${tanggalPendek(j.date)} · ${j.shiftName ?? '—'}`}
                labelHapus={`Hapus jadwal ${j.userNama}`}
                onHapus={() => setHapus({ judul: 'Hapus jadwal?', pesan: `${j.userNama} · ${tanggalPendek(j.date)}`, intent: 'delete_schedule', id: j.id })}
              />
            ))}
            {jadwal.length > tampil ? (
              <Button label={`Tampilkan ${Math.min(BATAS_JADWAL_AWAL, jadwal.length - tampil)} jadwal lagi`} variant="secondary" onPress={() => setTampil((n) => n + BATAS_JADWAL_AWAL)} testID="jadwal-lagi" />
            ) : null}
          </Bagian>

          <Bagian judul="Geofence absensi" testID="bagian-geofence">
            <Card style={{ gap: 12 }}>
              <Txt v="badan" testID="geofence-status">
                {d.geofence
                  ? `Aktif: ${d.geofence.latitude.toFixed(5)}, ${d.geofence.longitude.toFixed(5)} · radius ${d.geofence.radiusM} m`
                  : 'Belum diset — check-in dari HP tidak dibatasi jarak.'}
              </Txt>
              <Button label="Ambil lokasi toko dari GPS HP ini" accessibilityLabel="Ambil lokasi GPS saat ini" variant="outline" onPress={() => void ambilLokasi()} loading={membaca} testID="geofence-ambil" />
              {posisi ? <Txt v="sekunder" testID="geofence-posisi">{`${posisi.latitude.toFixed(5)}, ${posisi.longitude.toFixed(5)}`}</Txt> : null}
              <Field label="Radius (meter)" value={radius} onChangeText={(t) => setRadius(t.replace(/\D/g, ''))} keyboardType="number-pad" hint="Minimal 10 m" testID="geofence-radius" />
              <View style={{ flexDirection: 'row', gap: 8 }}>
                <View style={{ flex: 1 }}>
                  <Button
                    label="Simpan geofence"
                    disabled={!posisi}
                    loading={sibuk === 'geofence'}
                    onPress={() => posisi && void ubah('geofence', 'save_geofence', { latitude: posisi.latitude, longitude: posisi.longitude, radiusM: radiusDariIsian(radius) })}
                    testID="geofence-simpan"
                  />
                </View>
                {d.geofence ? (
                  <View style={{ flex: 1 }}>
                    <Button label="Hapus" variant="danger" loading={sibuk === 'hapus-geofence'} onPress={() => void ubah('hapus-geofence', 'delete_geofence')} testID="geofence-hapus" />
                  </View>
                ) : null}
              </View>
            </Card>
          </Bagian>

          <Card style={{ padding: 0 }}>
            <NavRow title="Terminal Absensi & PIN" description="HP/tablet toko untuk karyawan tanpa aplikasi" onPress={() => router.push('/(app)/attendance-terminals')} />
          </Card>
        </>
      )}

      <FormSheet
        visible={lembar === 'shift'}
        onClose={() => setLembar(null)}
        title="Shift baru"
        submitDisabled={!namaShift.trim()}
        busy={sibuk === 'shift'}
        onSubmit={() =>
          void ubah('shift', 'create_shift', { name: namaShift.trim(), startTime: mulai, endTime: selesai }, () => {
            setLembar(null);
            setNamaShift('');
          })
        }
        testID="lembar-shift"
      >
        <Field label="Nama" required value={namaShift} onChangeText={setNamaShift} placeholder="mis. Pagi" testID="shift-nama" />
        <Field label="Mulai (HH:mm)" value={mulai} onChangeText={setMulai} testID="shift-mulai" />
        <Field label="Selesai (HH:mm)" value={selesai} onChangeText={setSelesai} testID="shift-selesai" />
      </FormSheet>

      <FormSheet
        visible={lembar === 'jadwal'}
        onClose={() => setLembar(null)}
        title="Jadwal baru"
        submitDisabled={!staf || !shiftPilih}
        busy={sibuk === 'jadwal'}
        onSubmit={() => void ubah('jadwal', 'assign_shift', { userId: staf, shiftId: shiftPilih, date: tanggal }, () => setLembar(null))}
        testID="lembar-jadwal"
      >
        <SelectField label="Staf" required value={staf} options={opsiStaf} onChange={setStaf} placeholder="Pilih staf" testID="jadwal-staf" />
        <SelectField label="Shift" required value={shiftPilih} options={opsiShift} onChange={setShiftPilih} placeholder="Pilih shift" testID="jadwal-shift" />
        <Pressable role="button" accessibilityLabel={`Tanggal ${tanggalPendek(tanggal)}`} onPress={() => setPilihTanggal(true)} className="rounded-xl border border-outline-200 px-4 py-3" testID="jadwal-tanggal">
          <Txt v="badan">{tanggalPendek(tanggal)}</Txt>
        </Pressable>
      </FormSheet>
      <DatePickerModal
        visible={pilihTanggal}
        currentDate={tanggal}
        onSelect={(t) => {
          setTanggal(t);
          setPilihTanggal(false);
        }}
        onClose={() => setPilihTanggal(false)}
      />

      <ConfirmSheet
        visible={hapus !== null}
        onClose={() => setHapus(null)}
        title={hapus?.judul ?? ''}
        message={hapus?.pesan}
        confirmLabel="Hapus"
        destructive
        busy={sibuk === 'hapus'}
        onConfirm={() => hapus && void ubah('hapus', hapus.intent, { id: hapus.id }, () => setHapus(null))}
      />
    </Screen>
  );
}
