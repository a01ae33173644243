// The customer panel of a conversation: the linked customer record with its figures and latest sales, or the
// offer to link the number to a customer.
import { useState } from 'react';
import { View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Txt, useToast } from '@/components/ui';
import { csInboxApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { rupiahDariString, waktuRingkas } from './inbox';

interface JawabanCrm {
  customer?: { kode: string; nama?: string | null } | null;
  crm?: {
    profile?: { nama?: string | null; nohp?: string | null; alamat?: string | null };
    stats?: { txCount?: number; totalRevenue?: string; totalUnpaid?: string };
    recentSales?: { nota: string; tglsale: string; total: string }[];
  } | null;
}

function Angka({ label, nilai }: { label: string; nilai: string }) {
  return (
    <View style={{ flex: 1, minWidth: 90 }}>
      <Txt v="labelMungil">{label}</Txt>
      <Txt v="badanTegas">{nilai}</Txt>
    </View>
  );
}

export function CsCrmPanel({ storeId, id, channel }: { storeId: string; id: string; channel: string }) {
  const toast = useToast();
  const qc = useQueryClient();
  const kunci = ['cs-crm', storeId, id] as const;
  const q = useQueryLayar({ queryKey: kunci, queryFn: () => csInboxApi.crm(storeId, id) as Promise<JawabanCrm>, staleTime: 60_000 });
  const [sibuk, setSibuk] = useState(false);

  const tautkan = async () => {
    setSibuk(true);
    try {
      await csInboxApi.tautkan(storeId, id);
      toast.show('Pelanggan ditautkan', 'success');
      await qc.invalidateQueries({ queryKey: kunci });
      await qc.invalidateQueries({ queryKey: ['cs-pesan', storeId, id] });
    } catch {
      toast.show('Gagal menautkan pelanggan', 'error');
    } finally {
      setSibuk(false);
    }
  };

  const d = q.data;
  return (
    <View className="border-b border-outline-200 bg-background-50" style={{ padding: 12, gap: 8 }} testID="cs-crm">
      {q.isPending ? (
        <Txt v="redup">Memuat data pelanggan…</Txt>
      ) : q.isError && !d ? (
        <Txt v="redup">Data pelanggan tidak bisa dimuat.</Txt>
      ) : !d?.customer ? (
        <>
          <Txt v="sekunder">Nomor ini belum tertaut ke pelanggan mana pun.</Txt>
          {channel === 'WHATSAPP' ? (
            <Button label="Tautkan / buat pelanggan" loading={sibuk} loadingLabel="Menautkan…" size="sm" fullWidth={false} onPress={() => void tautkan()} testID="cs-tautkan" />
          ) : null}
        </>
      ) : (
        <>
          <Txt v="badanTegas" testID="cs-crm-nama">
            {d.crm?.profile?.nama || d.customer.nama || d.customer.kode}
          </Txt>
          <Txt v="redup">{[d.customer.kode, d.crm?.profile?.nohp, d.crm?.profile?.alamat].filter((x) => x).join(' · ')}</Txt>
          <View style={{ flexDirection: 'row', gap: 12, flexWrap: 'wrap' }}>
            <Angka label="Transaksi" nilai={String(d.crm?.stats?.txCount ?? 0)} />
            <Angka label="Total belanja" nilai={rupiahDariString(d.crm?.stats?.totalRevenue)} />
            <Angka label="Belum lunas" nilai={rupiahDariString(d.crm?.stats?.totalUnpaid)} />
          </View>
          {(d.crm?.recentSales ?? []).length > 0 ? (
            <View style={{ gap: 4 }}>
              <Txt v="labelMungil">Penjualan terakhir</Txt>
              {(d.crm?.recentSales ?? []).map((s) => (
                <View key={s.nota} style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 8 }}>
                  <Txt v="badan">{`${s.nota} · ${waktuRingkas(s.tglsale)}`}</Txt>
                  <Txt v="badanTegas">{rupiahDariString(s.total)}</Txt>
                </View>
              ))}
            </View>
          ) : null}
        </>
      )}
    </View>
  );
}
