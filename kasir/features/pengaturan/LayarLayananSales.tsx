// "Layanan Sales": the field-sales mode and sales invoices, each switch locked while the server refuses it.
import { useQueryClient } from '@tanstack/react-query';
import { Card, LayarPeta, MuatGalat, MuatHalaman, Screen, Section, ToggleField, Txt, useToast } from '@/components/kit';
import { settingsApi } from '@/lib/api';
import { useModeStore } from '@/lib/akses/useModeStore';
import { pesanGalat, useAuthStore } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { bolehUbahSakelar, hintFaktur, hintLapangan, ringkasTitipan, type JawabanSales } from './sales';

const KUNCI = ['settings-layanan-sales'] as const;

export function LayarLayananSales() {
  const toast = useToast();
  const qc = useQueryClient();
  const refreshPermissions = useAuthStore((s) => s.refreshPermissions);
  const refreshCapabilities = useModeStore((s) => s.refreshCapabilities);
  const q = useQueryLayar({ queryKey: KUNCI, queryFn: () => settingsApi.salesLapangan() as Promise<JawabanSales>, staleTime: 15_000, refetchOnMount: 'always' });
  const data = q.data;

  const simpan = async (perubahan: { aktif: boolean } | { fakturAktif: boolean }) => {
    try {
      const baru = (await settingsApi.simpanSalesLapangan(perubahan)) as JawabanSales;
      qc.setQueryData(KUNCI, baru);
      toast.show(baru?.jabatanSalesDibuat ? 'Tersimpan — jabatan Sales dibuat' : 'Tersimpan', 'success');
      await Promise.all([refreshPermissions({ segar: true }), refreshCapabilities()]);
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan'), 'error');
    }
  };

  const titipan = data ? ringkasTitipan(data.ringkasan) : null;
  return (
    <LayarPeta nama="Layanan Sales">
      <Screen testID="layar-pengaturan-layanan-sales" readable header={{ title: 'Layanan Sales', subtitle: 'Penjualan lapangan & salesman', showBack: true }} contentStyle={{ padding: 16, gap: 16 }}>
        {q.isError && !data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : !data ? (
          <MuatHalaman rows={3} />
        ) : (
          <>
            {!data.bolehUbah ? (
              <Card>
                <Txt v="sekunder">Anda tidak punya izin mengubah pengaturan umum toko. Pengaturan ini hanya bisa dibaca.</Txt>
              </Card>
            ) : null}
            <Section label="Penjualan lapangan">
              <ToggleField
                label="Penjualan lapangan (salesman keliling)"
                value={Boolean(data.aktif)}
                editable={Boolean(data.bolehUbah) && bolehUbahSakelar(data)}
                hint={hintLapangan(data)}
                onChange={(v) => void simpan({ aktif: v })}
              />
              {titipan ? <Txt v="redup">{titipan}</Txt> : null}
            </Section>
            {data.faktur ? (
              <Section label="Faktur penjualan">
                <ToggleField
                  label="Faktur penjualan (B2B / tempo)"
                  value={Boolean(data.faktur.aktif)}
                  editable={Boolean(data.bolehUbah) && bolehUbahSakelar(data.faktur)}
                  hint={hintFaktur(data.faktur)}
                  onChange={(v) => void simpan({ fakturAktif: v })}
                />
              </Section>
            ) : null}
          </>
        )}
      </Screen>
    </LayarPeta>
  );
}
