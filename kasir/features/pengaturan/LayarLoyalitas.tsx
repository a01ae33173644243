// "Program Loyalitas": the thresholds that make a customer loyal and the discount the cashier may offer.
import { useEffect, useState } from 'react';
import { RefreshControl } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, Field, LayarPeta, MuatGalat, MuatHalaman, Screen, Section, ToggleField, Txt, useToast } from '@/components/kit';
import { formLoyalitasDari, hanyaDigit, inputLoyalitasDari, type AturanLoyalitas, type FormLoyalitas } from '@/features/keranjang/loyalitas';
import { loyalitasApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatAmountInput } from '@/lib/format';
import { ketikPpn } from './aturan';

const KUNCI = ['loyalitas-aturan'] as const;

export function LayarLoyalitas() {
  const toast = useToast();
  const qc = useQueryClient();
  const q = useQueryLayar({
    queryKey: KUNCI,
    queryFn: () => loyalitasApi.program('', '') as Promise<{ aturan?: AturanLoyalitas | null }>,
    staleTime: 30_000,
  });
  const aturan = q.data?.aturan ?? null;
  const [form, setForm] = useState<FormLoyalitas | null>(null);
  const [sibuk, setSibuk] = useState(false);
  useEffect(() => {
    if (aturan && !form) setForm(formLoyalitasDari(aturan));
  }, [aturan, form]);

  const ubah = <K extends keyof FormLoyalitas>(k: K) => (v: FormLoyalitas[K]) => setForm((f) => (f ? { ...f, [k]: v } : f));
  const body = form ? inputLoyalitasDari(form) : null;
  const berubah = Boolean(body && aturan && JSON.stringify(body) !== JSON.stringify(inputLoyalitasDari(formLoyalitasDari(aturan))));

  const simpan = async () => {
    if (!body) return;
    setSibuk(true);
    try {
      const jawab = (await loyalitasApi.simpan(body)) as { aturan?: AturanLoyalitas } | null;
      toast.show('Aturan loyalitas disimpan.', 'success');
      if (jawab?.aturan) {
        qc.setQueryData(KUNCI, { ...(q.data ?? {}), aturan: jawab.aturan });
        setForm(formLoyalitasDari(jawab.aturan));
      }
      await Promise.all([qc.invalidateQueries({ queryKey: KUNCI }), qc.invalidateQueries({ queryKey: ['loyalitas-program'] })]);
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan aturan.'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <LayarPeta nama="Program Loyalitas">
      <Screen
        testID="layar-pengaturan-loyalitas"
        readable
        header={{ title: 'Program Loyalitas', subtitle: 'Diskon untuk pelanggan setia', showBack: true }}
        contentStyle={{ padding: 16, gap: 16 }}
        refreshControl={<RefreshControl refreshing={q.isRefetching} onRefresh={() => void q.refetch()} />}
      >
        {q.isError && !q.data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : !q.data ? (
          <MuatHalaman rows={4} />
        ) : !aturan || !form ? (
          <Card>
            <Txt v="sekunder">Hanya pemilik toko yang dapat mengatur program loyalitas.</Txt>
          </Card>
        ) : (
          <>
            <Section label="Aturan">
              <ToggleField label="Aktifkan program" hint="Selama nonaktif, kasir tidak melihat tawaran apa pun." value={Boolean(form.aktif)} onChange={ubah('aktif')} />
              <Field label="Minimal jumlah transaksi" keyboardType="number-pad" placeholder="cth. 5" value={form.ambangTransaksi} onChangeText={(t: string) => ubah('ambangTransaksi')(hanyaDigit(t).slice(0, 6))} />
              <Field
                label="ATAU minimal total belanja (Rp)"
                keyboardType="number-pad"
                placeholder="cth. 1000000"
                value={formatAmountInput(form.ambangNominal)}
                onChangeText={(t: string) => ubah('ambangNominal')(hanyaDigit(t).slice(0, 13))}
                hint="Dihitung dari transaksi 12 bulan terakhir atas pelanggan yang dipilih dari daftar. Salah satu ambang tercapai sudah cukup. Transfer & tarik tunai tidak dihitung sebagai belanja."
              />
              <Field
                label="Diskon yang ditawarkan (%)"
                keyboardType="number-pad"
                placeholder="cth. 5"
                value={form.diskonPersen}
                onChangeText={(t: string) => ubah('diskonPersen')(ketikPpn(t))}
              />
              <Txt v="labelMungil">Berlaku untuk</Txt>
              <ToggleField label="Kasir barang (POS)" value={form.berlakuBarang !== false} onChange={ubah('berlakuBarang')} />
              <ToggleField label="Kasir layanan & jasa" value={Boolean(form.berlakuJasa)} onChange={ubah('berlakuJasa')} />
              <Txt v="redup">
                Diskon ditawarkan, bukan diberikan otomatis: kasir menekan Terapkan di kartu tawaran, dan hanya kasir yang berizin memberi diskon yang bisa menerapkannya. Diskon dari program ini tercatat terpisah dari diskon manual. Biayanya dilaporkan di Pelanggan → Biaya Program Loyalitas.
              </Txt>
            </Section>
            <Button label="Simpan aturan" loadingLabel="Menyimpan…" loading={sibuk} disabled={!berubah || sibuk} onPress={() => void simpan()} testID="loyalitas-simpan" />
          </>
        )}
      </Screen>
    </LayarPeta>
  );
}
