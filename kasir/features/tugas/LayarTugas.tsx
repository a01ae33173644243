// Tasks and reminders: the list with a check per task, deleting, and a sheet for a new task.
import { memo, useCallback, useRef, useState } from 'react';
import { Pressable, ScrollView, View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import {
  Button,
  DatePickerModal,
  EmptyState,
  Field,
  FormSheet,
  ListScreen,
  MuatGalat,
  MuatHalaman,
  RowActions,
  StatusBadge,
  Txt,
  useListScreen,
  useRefresh,
  useToast,
  type HalamanDaftar,
} from '@/components/kit';
import { IkonCentang, IkonDaftarCek, IkonHapus, IkonKalender, IkonObrolan, IkonTambah } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { taskApi } from '@/lib/api';
import { tanggalLokal } from '@/lib/format';
import { jumlahTerbuka, labelSumber, lencanaTugas, lewatTempo, type Tugas } from './logika';

type HalamanTugas = HalamanDaftar<Tugas> & { canWrite: boolean };

async function ambilTugas({ keadaan }: { keadaan: { filter: Record<string, unknown> } }): Promise<HalamanTugas> {
  const j = (await taskApi.list(keadaan.filter.selesai === 'ya')) as { tasks?: Tugas[]; canWrite?: boolean };
  const rows = Array.isArray(j?.tasks) ? j.tasks : [];
  return { rows, total: rows.length, hasMore: false, canWrite: j?.canWrite === true };
}

const FILTER_TUGAS = [
  {
    key: 'selesai',
    label: 'Tampilkan',
    options: [
      { value: 'all', label: 'Hanya yang terbuka' },
      { value: 'ya', label: 'Termasuk yang selesai' },
    ],
  },
];

const KartuTugas = memo(function KartuTugas({
  t,
  bolehUbah,
  sibuk,
  menghapus,
  onCentang,
  onHapus,
}: {
  t: Tugas;
  bolehUbah: boolean;
  sibuk: boolean;
  menghapus: boolean;
  onCentang: (t: Tugas) => void;
  onHapus: (t: Tugas) => void;
}) {
  const w = useColors();
  const lewat = lewatTempo(t);
  const lencana = lencanaTugas(t);
  const mati = !bolehUbah || sibuk;
  return (
    <View testID={`tugas-${t.id}`} className="rounded-2xl border border-outline-200 bg-background-0 p-3.5">
      <View style={{ flexDirection: 'row', gap: 12 }}>
        <Pressable
          testID={`centang-${t.id}`}
          role="checkbox"
          aria-checked={t.isCompleted}
          accessibilityLabel={t.isCompleted ? 'Buka lagi' : 'Tandai selesai'}
          aria-disabled={mati}
          disabled={mati}
          onPress={() => onCentang(t)}
          style={{
            width: 26,
            height: 26,
            borderRadius: 13,
            alignItems: 'center',
            justifyContent: 'center',
            borderWidth: t.isCompleted ? 0 : 2,
            borderColor: lewat ? w.error : w.iconFaint,
            backgroundColor: t.isCompleted ? w.success : 'transparent',
            opacity: mati ? 0.5 : 1,
          }}
        >
          {t.isCompleted ? <IkonCentang size={16} color="#FFFFFF" /> : null}
        </Pressable>
        <View style={{ flex: 1, minWidth: 0, gap: 4 }}>
          <Txt v="badanTegas" className={t.isCompleted ? 'text-typography-400' : undefined} style={t.isCompleted ? { textDecorationLine: 'line-through' } : undefined}>
            {t.title}
          </Txt>
          {t.description ? <Txt v="sekunder">{t.description}</Txt> : null}
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
            {lencana ? <StatusBadge testID="lencana-tugas" label={lencana.label} tone={lencana.tone} icon={IkonKalender} /> : null}
            {t.source ? <Txt v="redup">{labelSumber(t.source)}</Txt> : null}
            {t.targetJid ? <IkonObrolan size={14} color={w.textMuted} /> : null}
          </View>
        </View>
        {bolehUbah ? (
          <RowActions
            row={t}
            busy={menghapus}
            compact
            actions={[{ key: 'hapus', label: 'Hapus', icon: IkonHapus, tone: 'danger', onPress: onHapus, confirm: { title: 'Hapus tugas?', message: t.title, confirmLabel: 'Hapus' } }]}
          />
        ) : null}
      </View>
    </View>
  );
});

function FormTugas({ visible, onClose, onDibuat }: { visible: boolean; onClose: () => void; onDibuat: () => void }) {
  const toast = useToast();
  const [judul, setJudul] = useState('');
  const [ket, setKet] = useState('');
  const [tempo, setTempo] = useState(tanggalLokal);
  const [pilihTanggal, setPilihTanggal] = useState(false);
  const [mengirim, setMengirim] = useState(false);
  // A second press while the first is being sent is ignored, even before the busy state has rendered.
  const sedang = useRef(false);
  const kirim = async () => {
    if (sedang.current || !judul.trim()) return;
    sedang.current = true;
    setMengirim(true);
    try {
      await taskApi.create({ title: judul.trim(), description: ket.trim() || null, dueDate: tempo });
      toast.show('Tugas dibuat', 'success');
      setJudul('');
      setKet('');
      onDibuat();
      onClose();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal membuat tugas', 'error');
    } finally {
      sedang.current = false;
      setMengirim(false);
    }
  };
  return (
    <FormSheet
      visible={visible}
      onClose={onClose}
      title="Tugas baru"
      submitLabel="Simpan tugas"
      loadingLabel="Menyimpan…"
      submitDisabled={!judul.trim() || mengirim}
      busy={mengirim}
      onSubmit={() => void kirim()}
      testID="form-tugas"
    >
      <Field label="Judul" required value={judul} onChangeText={setJudul} placeholder="mis. Cek stok gula" testID="tugas-judul" />
      <Field label="Keterangan" value={ket} onChangeText={setKet} placeholder="opsional" multiline testID="tugas-keterangan" />
      <Button label={`Jatuh tempo ${tempo}`} variant="outline" icon={IkonKalender} onPress={() => setPilihTanggal(true)} testID="tugas-tempo" />
      <DatePickerModal visible={pilihTanggal} currentDate={tempo} minimumDate={tanggalLokal()} maximumDate={null} onSelect={setTempo} onClose={() => setPilihTanggal(false)} />
    </FormSheet>
  );
}

export function LayarTugas() {
  const toast = useToast();
  const client = useQueryClient();
  const list = useListScreen<Tugas, HalamanTugas>({
    queryKey: 'tasks',
    fetchPage: ambilTugas as never,
    keyExtractor: (t) => t.id,
    staleTime: 30_000,
    errorMessage: 'Gagal memuat tugas',
    filterDefault: { selesai: 'all' },
  });
  const bolehUbah = list.firstPage?.canWrite === true;
  const [baru, setBaru] = useState(false);
  const [berubah, setBerubah] = useState<string | null>(null);
  const [dihapus, setDihapus] = useState<string | null>(null);
  const basikan = useCallback(() => client.invalidateQueries({ queryKey: ['tasks'] }), [client]);
  const refresh = useRefresh(list.refreshing, () => list.refetch());

  const centang = useCallback(
    async (t: Tugas) => {
      setBerubah(t.id);
      try {
        await taskApi.setSelesai(t.id, !t.isCompleted);
        await basikan();
      } catch (e) {
        toast.show((e as Error)?.message || 'Gagal mengubah tugas', 'error');
      } finally {
        setBerubah(null);
      }
    },
    [basikan, toast],
  );
  const hapus = useCallback(
    async (t: Tugas) => {
      setDihapus(t.id);
      try {
        await taskApi.remove(t.id);
        toast.show('Tugas dihapus', 'success');
        await basikan();
      } catch (e) {
        toast.show((e as Error)?.message || 'Gagal menghapus tugas', 'error');
      } finally {
        setDihapus(null);
      }
    },
    [basikan, toast],
  );

  let isi: React.ReactNode;
  if (list.loading) isi = <MuatHalaman />;
  else if (list.pesanGalat && !list.rows.length) isi = <MuatGalat error={list.error} onRetry={() => void list.refetch()} />;
  else
    isi = (
      <ScrollView refreshControl={refresh.control} contentContainerStyle={{ padding: 16, gap: 8 }} testID="daftar-tugas">
        {list.rows.length ? (
          list.rows.map((t) => (
            <KartuTugas key={t.id} t={t} bolehUbah={bolehUbah} sibuk={berubah !== null} menghapus={dihapus === t.id} onCentang={centang} onHapus={hapus} />
          ))
        ) : (
          <EmptyState
            icon={IkonDaftarCek}
            title="Tidak ada tugas"
            description={bolehUbah ? 'Buat tugas untuk mengingat apa yang harus dikerjakan hari ini.' : 'Semua beres.'}
            action={bolehUbah ? { label: 'Tugas baru', onPress: () => setBaru(true) } : undefined}
          />
        )}
      </ScrollView>
    );

  return (
    <ListScreen<Tugas>
      testID="layar-tugas"
      title="Tugas & Pengingat"
      titleIcon={IkonDaftarCek}
      subtitle={list.firstPage ? `${jumlahTerbuka(list.rows)} tugas terbuka` : undefined}
      action={bolehUbah ? { icon: IkonTambah, label: 'Tugas baru', onPress: () => setBaru(true) } : undefined}
      modul="tasks"
      controls={{ list, filterFields: FILTER_TUGAS }}
    >
      {isi}
      <FormTugas visible={baru} onClose={() => setBaru(false)} onDibuat={() => void basikan()} />
    </ListScreen>
  );
}
