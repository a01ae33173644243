// "Layanan": whether the store sells goods, and the way into each selling mode's own settings.
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Card, LayarPeta, MuatGalat, MuatHalaman, NavRow, RowGroup, Screen, Section, ToggleField, Txt, useToast } from '@/components/kit';
import { settingsApi } from '@/lib/api';
import { pesanGalat, useAuthStore } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { barisHubLayanan, type CaraBerjualan } from './pembayaran';

export const KUNCI_LAYANAN = ['settings-layanan'] as const;

/** Saving one selling-mode flag: the answer replaces the cache and the menus follow at once. */
export function useSimpanCaraBerjualan() {
  const qc = useQueryClient();
  const toast = useToast();
  const refreshPermissions = useAuthStore((s) => s.refreshPermissions);
  return async (perubahan: Partial<CaraBerjualan>) => {
    try {
      const baru = (await settingsApi.simpanCaraBerjualan(perubahan)) as CaraBerjualan;
      qc.setQueryData(KUNCI_LAYANAN, baru);
      toast.show('Tersimpan', 'success');
      await refreshPermissions({ segar: true });
      void qc.invalidateQueries({ queryKey: ['layanan-produk'] });
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan'), 'error');
    }
  };
}

export function LayarLayanan() {
  const router = useRouter();
  const submenuLaci = useAuthStore((s) => (s.menuSubmenus as Record<string, unknown> | null)?.['pos.kas']);
  const q = useQueryLayar({ queryKey: KUNCI_LAYANAN, queryFn: () => settingsApi.caraBerjualan() as Promise<CaraBerjualan>, staleTime: 15_000, refetchOnMount: 'always' });
  const data = q.data;
  const simpan = useSimpanCaraBerjualan();
  const bolehUbah = Boolean(data?.bolehUbah);
  const baris = data ? barisHubLayanan(data, submenuLaci === false ? false : submenuLaci === true ? true : null) : [];
  return (
    <LayarPeta nama="Layanan">
      <Screen testID="layar-pengaturan-layanan" readable header={{ title: 'Layanan', subtitle: 'Jasa, meja, talent & absensi', showBack: true }} contentStyle={{ padding: 16, gap: 16 }}>
        {q.isError && !data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : !data ? (
          <MuatHalaman rows={4} />
        ) : (
          <>
            {!bolehUbah ? (
              <Card>
                <Txt v="sekunder">Anda tidak punya izin mengubah pengaturan umum toko. Pengaturan ini hanya bisa dibaca.</Txt>
              </Card>
            ) : null}
            <Section label="Barang">
              <ToggleField
                label="Jual barang"
                value={data.jualBarang !== false}
                editable={bolehUbah}
                onChange={(v) => void simpan({ jualBarang: v })}
                hint="Mematikan menyembunyikan menu Barang, Pembelian, dan Stok. Toko tidak boleh mematikan barang dan jasa sekaligus."
              />
            </Section>
            <Section label="Sub-bagian" card={false}>
              <RowGroup>
                {baris.map((b) => (
                  <NavRow key={b.key} dalamGrup title={b.judul} description={b.ringkas} onPress={() => router.push(b.rute as Href)} />
                ))}
              </RowGroup>
            </Section>
          </>
        )}
      </Screen>
    </LayarPeta>
  );
}
