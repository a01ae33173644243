// One asset: its value, details, moves, depreciation and maintenance; edit, move, dispose and delete.
import { useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams, useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import {
  Button, ButtonRow, Card, Chip, ChipRow, ConfirmSheet, DeleteConfirmation, DetailScreen, Field, FormSheet, KeyValueRow, LayarPeta, Section, TombolTampilkanLagi, Txt, Uang,
  useBatasTampil, useToast,
} from '@/components/kit';
import { canDoAdminAction, useAksesPenuh } from '@/lib/akses';
import { asetApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useMasihDiLayar, useQueryLayar } from '@/lib/cache/kait';
import { formatCurrency, tanggalSingkat } from '@/lib/format';
import { barisMutasi, rupiahDesimal, type AsetUsaha } from './aturan';
import { LencanaStatus } from './LencanaStatus';

type JenisMutasi = 'PINDAH_LOKASI' | 'GANTI_PEMEGANG' | 'STATUS';
const JENIS: { value: JenisMutasi; label: string }[] = [
  { value: 'PINDAH_LOKASI', label: 'Pindah lokasi' },
  { value: 'GANTI_PEMEGANG', label: 'Ganti penanggung jawab' },
  { value: 'STATUS', label: 'Ubah status' },
];
const rp = (t: string | null | undefined) => formatCurrency(rupiahDesimal(t));

export function LayarDetailAset() {
  const { id = '' } = useLocalSearchParams<{ id?: string }>();
  const router = useRouter();
  const masihDiLayar = useMasihDiLayar();
  const toast = useToast();
  const qc = useQueryClient();
  const akses = useAksesPenuh();
  const q = useQueryLayar({ queryKey: ['aset', 'detail', id], queryFn: () => asetApi.detail(id) as Promise<AsetUsaha>, enabled: Boolean(id) });
  const a = q.data;
  const susut = useBatasTampil(a?.penyusutan ?? [], 12);
  const [mutasi, setMutasi] = useState<{ jenis: JenisMutasi; ke: string; status: 'AKTIF' | 'PERBAIKAN'; alasan: string } | null>(null);
  const [tanyaLepas, setTanyaLepas] = useState(false);
  const [lepas, setLepas] = useState<{ alasan: string; nilai: string } | null>(null);
  const [tanyaHapus, setTanyaHapus] = useState(false);
  const [hapus, setHapus] = useState(false);
  const [sibuk, setSibuk] = useState(false);
  const dilepas = a?.status === 'DILEPAS';

  const kirim = async (intent: string, isi: Record<string, unknown>, sesudah?: () => void) => {
    setSibuk(true);
    try {
      await asetApi.intent(intent, { id, ...isi });
      // A delete takes the user back to the list: its message goes with them.
      toast.show('Tersimpan', 'success', sesudah ? { lintasLayar: true } : undefined);
      setMutasi(null);
      setLepas(null);
      setHapus(false);
      await Promise.all([qc.invalidateQueries({ queryKey: ['aset'] }), qc.invalidateQueries({ queryKey: ['aset-list'] })]);
      // Left while it was sent: the leaving step would take the user off the screen they went to.
      if (masihDiLayar()) sesudah?.();
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal memproses aset'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  const baris: [string, string | null | undefined][] = a
    ? [
        ['Kategori', a.kategoriKode],
        ['Tanggal perolehan', a.tanggalPerolehan ? tanggalSingkat(a.tanggalPerolehan) : null],
        ['Umur manfaat', a.umurManfaatBulan != null ? `${a.umurManfaatBulan} bulan` : null],
        ['Nilai residu', rupiahDesimal(a.nilaiResidu) ? rp(a.nilaiResidu) : null],
        ['Lokasi', a.lokasi],
        ['Penanggung jawab', a.penanggungJawab],
        ['No. seri', a.noSeri],
        ['Garansi berakhir', a.garansiBerakhir ? tanggalSingkat(a.garansiBerakhir) : null],
        ['Keterangan', a.keterangan],
      ]
    : [];

  return (
    <LayarPeta nama="Detail Aset">
      <DetailScreen testID="layar-detail-aset" title={a?.nama ?? 'Aset'} subtitle={a?.kode} loading={q.isPending} error={q.isError && !a ? q.error : undefined} onRetry={() => void q.refetch()}>
        {a ? (
          <>
            <Section label="Nilai">
              <LencanaStatus status={a.status} />
              <Uang nilai={rupiahDesimal(a.nilaiBuku)} v="uangBesar" testID="aset-nilai-buku" />
              <Txt v="redup">{`Nilai buku · perolehan ${rp(a.nilaiPerolehan)} · akumulasi susut ${rp(a.akumulasiPenyusutan)}`}</Txt>
              {baris.filter(([, v]) => v).map(([k, v]) => (
                <KeyValueRow key={k} label={k} value={v!} />
              ))}
            </Section>
            <ButtonRow>
              {canDoAdminAction(akses, 'expenses.aset:edit') ? (
                <Button label="Ubah" size="sm" variant="secondary" disabled={dilepas} onPress={() => router.push({ pathname: '/(app)/asset-form', params: { id } } as unknown as Href)} testID="aset-ubah" />
              ) : null}
              {canDoAdminAction(akses, 'expenses.aset:mutasi') ? (
                <>
                  <Button label="Mutasi" size="sm" variant="secondary" disabled={dilepas} onPress={() => setMutasi({ jenis: 'PINDAH_LOKASI', ke: '', status: 'AKTIF', alasan: '' })} testID="aset-mutasi" />
                  <Button label="Lepas" size="sm" variant="secondary" disabled={dilepas} onPress={() => setTanyaLepas(true)} testID="aset-lepas" />
                </>
              ) : null}
              {canDoAdminAction(akses, 'expenses.aset:delete') ? <Button label="Hapus" size="sm" variant="danger" onPress={() => setTanyaHapus(true)} testID="aset-hapus" /> : null}
            </ButtonRow>
            {a.mutasi?.length ? (
              <Section label="Riwayat mutasi">
                {a.mutasi.map((m) => (
                  <Txt key={m.id} v="sekunder">
                    {barisMutasi(m)}
                  </Txt>
                ))}
              </Section>
            ) : null}
            {a.penyusutan?.length ? (
              <Section label={`Penyusutan (${a.penyusutan.length} periode)`}>
                {susut.tampil.map((p) => (
                  <KeyValueRow key={p.id} label={p.periode} value={rp(p.jumlah)} />
                ))}
                <TombolTampilkanLagi sisa={susut.sisa} onPress={susut.tampilkanLagi} satuan="periode" />
              </Section>
            ) : null}
            {a.perawatan?.length ? (
              <Section label="Perawatan">
                {a.perawatan.map((r) => (
                  <Txt key={r.id} v="sekunder">{`${r.jenis} · jatuh tempo ${r.jatuhTempo ? tanggalSingkat(r.jatuhTempo) : '—'} · ${rp(r.biaya)}${r.selesai ? ' · selesai' : ''}`}</Txt>
                ))}
              </Section>
            ) : null}
            <Card>
              <Txt v="redup">Pembukuan penyusutan & jadwal perawatan dijalankan dari dashboard.</Txt>
            </Card>
          </>
        ) : null}
      </DetailScreen>
      <FormSheet
        visible={mutasi !== null}
        onClose={() => !sibuk && setMutasi(null)}
        title="Mutasi aset"
        busy={sibuk}
        submitDisabled={!mutasi || (mutasi.jenis !== 'STATUS' && !mutasi.ke.trim())}
        onSubmit={() =>
          mutasi && void kirim('mutasi', { jenis: mutasi.jenis, ke: mutasi.jenis === 'STATUS' ? '' : mutasi.ke.trim(), ...(mutasi.jenis === 'STATUS' ? { status: mutasi.status } : {}), alasan: mutasi.alasan.trim() })
        }
        testID="lembar-mutasi"
      >
        <ChipRow wrap label="Jenis">
          {JENIS.map((j) => (
            <Chip key={j.value} label={j.label} active={mutasi?.jenis === j.value} onPress={() => setMutasi((m) => (m ? { ...m, jenis: j.value } : m))} />
          ))}
        </ChipRow>
        <View style={{ height: 12 }} />
        {mutasi?.jenis === 'STATUS' ? (
          <ChipRow wrap label="Status baru">
            <Chip label="Aktif" active={mutasi.status === 'AKTIF'} onPress={() => setMutasi((m) => (m ? { ...m, status: 'AKTIF' } : m))} />
            <Chip label="Perbaikan" active={mutasi.status === 'PERBAIKAN'} onPress={() => setMutasi((m) => (m ? { ...m, status: 'PERBAIKAN' } : m))} />
          </ChipRow>
        ) : (
          <Field
            label={mutasi?.jenis === 'GANTI_PEMEGANG' ? 'Penanggung jawab baru' : 'Lokasi baru'}
            required
            value={mutasi?.ke ?? ''}
            onChangeText={(t) => setMutasi((m) => (m ? { ...m, ke: t } : m))}
            testID="mutasi-ke"
          />
        )}
        <Field label="Alasan" value={mutasi?.alasan ?? ''} onChangeText={(t) => setMutasi((m) => (m ? { ...m, alasan: t } : m))} testID="mutasi-alasan" />
      </FormSheet>
      <ConfirmSheet
        visible={tanyaLepas}
        onClose={() => setTanyaLepas(false)}
        title="Lepas aset?"
        message={`${a?.nama ?? ''} akan berstatus DILEPAS dan riwayatnya dihentikan. Anda akan diminta alasan & nilai pelepasan.`}
        confirmLabel="Lanjut"
        onConfirm={() => {
          setTanyaLepas(false);
          setLepas({ alasan: '', nilai: '' });
        }}
      />
      <FormSheet
        visible={lepas !== null}
        onClose={() => !sibuk && setLepas(null)}
        title="Pelepasan aset"
        destructive
        submitLabel="Lepas Aset"
        busy={sibuk}
        submitDisabled={!lepas?.alasan.trim()}
        onSubmit={() => lepas && void kirim('pelepasan', { alasan: lepas.alasan.trim(), nilaiPelepasan: lepas.nilai ? lepas.nilai : null })}
        testID="lembar-pelepasan"
      >
        <Field label="Alasan" required placeholder="dijual / rusak / hilang" value={lepas?.alasan ?? ''} onChangeText={(t) => setLepas((l) => (l ? { ...l, alasan: t } : l))} testID="lepas-alasan" />
        <Field label="Nilai pelepasan (Rp)" ribuan keyboardType="number-pad" hint="Kosongkan bila tidak ada nilai (rusak/hilang)." value={lepas?.nilai ?? ''} onChangeText={(t) => setLepas((l) => (l ? { ...l, nilai: t } : l))} testID="lepas-nilai" />
      </FormSheet>
      <ConfirmSheet
        visible={tanyaHapus}
        onClose={() => setTanyaHapus(false)}
        title="Hapus aset?"
        message="Seluruh riwayat penyusutan, mutasi, dan perawatannya ikut terhapus. Anda akan diminta mengetik ulang kodenya."
        confirmLabel="Lanjut"
        destructive
        onConfirm={() => {
          setTanyaHapus(false);
          setHapus(true);
        }}
      />
      <DeleteConfirmation
        visible={hapus}
        title="Hapus aset?"
        message={`${a?.nama ?? ''}: seluruh riwayatnya ikut terhapus. Ketik ulang kode aset.`}
        pembanding={a?.kode ?? ''}
        busy={sibuk}
        onCancel={() => setHapus(false)}
        onConfirm={(ketik) =>
          void kirim('delete', { confirm: ketik }, () => {
            if (router.canGoBack()) router.back();
            else router.replace('/(app)/assets' as Href);
          })
        }
      />
    </LayarPeta>
  );
}
