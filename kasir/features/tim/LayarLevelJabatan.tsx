// The access levels of one role, one choice per module; the whole map is saved.
import { useEffect, useState } from 'react';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Card, FormScreen, LayarPeta, SelectField, Txt, useToast } from '@/components/kit';
import { roleApi } from '@/lib/api';
import { STALE_SINGKAT_MS } from '@/lib/cache/sesi';
import { pesanGalat } from '@/lib/auth';
import { useMasihDiLayar, useQueryLayar } from '@/lib/cache/kait';
import { opsiLevel, petaLevel, type DetailJabatan } from './aturan';

export function LayarLevelJabatan() {
  const { kode = '' } = useLocalSearchParams<{ kode?: string }>();
  const router = useRouter();
  const masihDiLayar = useMasihDiLayar();
  const toast = useToast();
  const qc = useQueryClient();
  const q = useQueryLayar({ queryKey: ['settings-role', kode], queryFn: () => roleApi.detail(kode) as Promise<DetailJabatan>, staleTime: STALE_SINGKAT_MS, enabled: Boolean(kode) });
  const d = q.data;
  const [ubahan, setUbahan] = useState<Record<string, number>>({});
  const [sibuk, setSibuk] = useState(false);
  useEffect(() => setUbahan({}), [kode]);

  const simpan = async () => {
    if (!d) return;
    setSibuk(true);
    try {
      await roleApi.intent('levels', { kode, levels: petaLevel(d, ubahan) });
      toast.show('Level akses disimpan', 'success', { lintasLayar: true });
      await Promise.all([qc.invalidateQueries({ queryKey: ['settings-role', kode] }), qc.invalidateQueries({ queryKey: ['menu-access'] })]);
      // Left while saving: going back now would leave the screen the user went to.
      if (!masihDiLayar()) return;
      if (router.canGoBack()) router.back();
      else router.replace('/(app)/roles');
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  const opsi = opsiLevel();
  return (
    <LayarPeta nama="Level Akses">
      <FormScreen
        testID="layar-level-jabatan"
        title={d?.nama || 'Level Akses'}
        subtitle={kode}
        loading={q.isPending}
        error={q.isError && !d ? q.error : undefined}
        onRetry={() => void q.refetch()}
        submit={{ label: 'Simpan Level Akses', onPress: () => void simpan(), loading: sibuk }}
      >
        {kode.toUpperCase() === 'OWNER' ? (
          <Card style={{ marginBottom: 12 }}>
            <Txt v="redup">OWNER melewati gerbang menu; level di sini hanya memengaruhi tampilan.</Txt>
          </Card>
        ) : null}
        {(d?.modules ?? []).map((m) => (
          <SelectField
            key={m.slug}
            label={m.label}
            value={String(ubahan[m.slug] ?? d?.levels[m.slug] ?? 0)}
            options={opsi}
            onChange={(v) => setUbahan((u) => ({ ...u, [m.slug]: Number(v) }))}
            testID={`level-${m.slug}`}
          />
        ))}
      </FormScreen>
    </LayarPeta>
  );
}
