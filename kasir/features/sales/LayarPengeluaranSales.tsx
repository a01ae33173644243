// His road expenses of this month: listed with their total, recorded and deleted directly (never queued).
import { useEffect, useMemo, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import {
  AppSheet, Button, Card, Chip, ChipRow, ConfirmSheet, EmptyState, Field, FieldGroup, HeaderAction, IkonTambah, ListSkeleton, Screen, Txt, Uang, useToast,
} from '@/components/kit';
import { useColors } from '@/components/theme';
import { formatAmountInput, formatCurrency, parseAmountInput, tanggalLokal } from '@/lib/format';
import { salesApi } from '@/lib/api';
import { useInfiniteQueryLayar } from '@/lib/cache/kait';
import { pesanDari, useMuatSaatKembali } from './data';
import { formatTanggal } from './logika';

const KATEGORI = ['Transport', 'Makan', 'Bensin', 'Parkir', 'Komunikasi', 'Lainnya'];

interface Biaya {
  id: string;
  kategori: string;
  tanggal: string | null;
  jumlah: number;
  keterangan: string;
}

function bulanIni(d = new Date()) {
  return { startDate: tanggalLokal(new Date(d.getFullYear(), d.getMonth(), 1)), endDate: tanggalLokal(new Date(d.getFullYear(), d.getMonth() + 1, 0)) };
}

export function LayarPengeluaranSales() {
  const toast = useToast();
  const w = useColors();
  const qc = useQueryClient();
  const q = useInfiniteQueryLayar({
    queryKey: ['sales-expenses'],
    initialPageParam: 1,
    queryFn: async ({ pageParam }) => (await salesApi.expenses({ ...bulanIni(), page: pageParam as number })) as any,
    getNextPageParam: (last: any) => (last?.hasMore ? Number(last.page ?? 1) + 1 : undefined),
  });
  useMuatSaatKembali([['sales-expenses']]);
  const rows = useMemo(() => {
    const out: Biaya[] = [];
    const ada = new Set<string>();
    for (const p of (q.data as any)?.pages ?? [])
      for (const e of Array.isArray(p?.expenses) ? p.expenses : []) {
        const id = String(e?.id ?? '');
        if (!id || ada.has(id)) continue;
        ada.add(id);
        out.push({ id, kategori: String(e.kategori ?? ''), tanggal: e.tanggal ?? null, jumlah: Number(e.jumlah) || 0, keterangan: String(e.keterangan ?? '') });
      }
    return out;
  }, [q.data]);
  const total = rows.reduce((a, r) => a + r.jumlah, 0);
  const [buka, setBuka] = useState<string | null>(null);
  const [hapus, setHapus] = useState<Biaya | null>(null);
  const [sibukHapus, setSibukHapus] = useState(false);
  const [form, setForm] = useState(false);
  const [kategori, setKategori] = useState('Transport');
  const [jumlah, setJumlah] = useState('');
  const [ket, setKet] = useState('');
  const [simpan, setSimpan] = useState(false);

  const muatUlang = () => void qc.invalidateQueries({ queryKey: ['sales-expenses'] });
  const hapusIni = async () => {
    if (!hapus) return;
    setSibukHapus(true);
    try {
      await salesApi.deleteExpense(hapus.id);
      toast.show('Pengeluaran dihapus', 'success');
      setHapus(null);
      muatUlang();
    } catch (e) {
      toast.show(pesanDari(e, 'Gagal menghapus'), 'error');
    } finally {
      setSibukHapus(false);
    }
  };
  const catat = async () => {
    const n = parseAmountInput(jumlah);
    if (!(n > 0)) {
      toast.show('Jumlah harus lebih dari 0', 'error');
      return;
    }
    setSimpan(true);
    try {
      await salesApi.createExpense({ tanggal: tanggalLokal(), kategori, jumlah: n, keterangan: ket.trim() });
      toast.show('Pengeluaran tercatat', 'success');
      setJumlah('');
      setKet('');
      setKategori('Transport');
      setForm(false);
      muatUlang();
    } catch (e) {
      toast.show(pesanDari(e, 'Gagal menyimpan'), 'error');
    } finally {
      setSimpan(false);
    }
  };
  useEffect(() => {
    if (q.error) toast.show(pesanDari(q.error, 'Gagal memuat pengeluaran'), 'error');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [q.error]);

  return (
    <Screen
      testID="layar-sales-pengeluaran"
      header={{ title: 'Pengeluaran', subtitle: 'Operasional bulan ini', showBack: true, right: <HeaderAction icon={IkonTambah} label="Catat pengeluaran" onPress={() => setForm(true)} /> }}
      readable
      contentStyle={{ padding: 16, gap: 12 }}
      onEndReached={() => (q.hasNextPage && !q.isFetchingNextPage ? void q.fetchNextPage() : undefined)}
    >
      <Card style={{ flexDirection: 'row', justifyContent: 'space-between', alignItems: 'center' }}>
        <Txt v="sekunder">{q.hasNextPage ? 'Total yang dimuat' : 'Total Bulan Ini'}</Txt>
        <Uang testID="total-pengeluaran" nilai={total} v="uangBesar" />
      </Card>
      {q.isLoading ? (
        <ListSkeleton rows={4} padded={false} />
      ) : q.isError && !rows.length ? (
        <EmptyState title="Gagal memuat pengeluaran" action={{ label: 'Coba lagi', onPress: () => void q.refetch() }} />
      ) : !rows.length ? (
        <EmptyState title="Belum ada pengeluaran" />
      ) : (
        rows.map((r) => (
          <Pressable key={r.id} role="button" accessibilityLabel={r.kategori} onPress={() => setBuka(buka === r.id ? null : r.id)} testID={`biaya-${r.id}`}>
            <Card style={{ gap: 6 }}>
              <View style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 8 }}>
                <View>
                  <Txt v="judulKartu">{r.kategori || 'Pengeluaran'}</Txt>
                  <Txt v="redup">{r.tanggal ? formatTanggal(r.tanggal) : '-'}</Txt>
                </View>
                <Uang nilai={r.jumlah} v="uangTegas" style={{ color: w.error }} />
              </View>
              {buka === r.id ? (
                <View style={{ gap: 6 }}>
                  <Txt v="labelIsian">Keterangan</Txt>
                  <Txt v="sekunder">{r.keterangan && r.keterangan !== '-' ? r.keterangan : 'Tidak ada keterangan'}</Txt>
                  <Button label="Hapus" variant="danger" size="sm" onPress={() => setHapus(r)} />
                </View>
              ) : null}
            </Card>
          </Pressable>
        ))
      )}
      <ConfirmSheet
        visible={hapus !== null}
        onClose={() => setHapus(null)}
        onConfirm={() => void hapusIni()}
        title="Hapus pengeluaran?"
        message={hapus ? `${hapus.kategori || 'Pengeluaran'} senilai ${formatCurrency(hapus.jumlah)} akan dihapus permanen dan ikut mengubah cash di tangan.` : ''}
        confirmLabel="Hapus"
        destructive
        busy={sibukHapus}
      />
      <AppSheet visible={form} onClose={() => setForm(false)} title="Catat Pengeluaran" testID="sheet-catat-pengeluaran">
        <FieldGroup label="Kategori" required>
          <ChipRow label="Kategori" wrap>
            {KATEGORI.map((k) => (
              <Chip key={k} label={k} active={kategori === k} onPress={() => setKategori(k)} />
            ))}
          </ChipRow>
        </FieldGroup>
        <Field label="Jumlah (Rp)" required placeholder="cth. 25000" keyboardType="number-pad" value={formatAmountInput(jumlah)} onChangeText={setJumlah} testID="isian-jumlah-biaya" />
        <Field label="Keterangan" placeholder="opsional" value={ket} onChangeText={setKet} />
        <View style={{ paddingBottom: 16 }}>
          <Button label="Simpan" loading={simpan} onPress={() => void catat()} testID="simpan-biaya" />
        </View>
      </AppSheet>
    </Screen>
  );
}
