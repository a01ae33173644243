// The table board: every table with its open bill, the take-away orders, and opening a new bill.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { View } from 'react-native';
import { useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { AppSheet, Button, Chip, ChipRow, EmptyState, Field, ListSkeleton, Screen, SectionLabel, Txt, Uang, useToast } from '@/components/kit';
import { kolomUbin, useLayout } from '@/components/layout/useLayout';
import { mejaApi } from '@/lib/api';
import { hitungRender } from '@/lib/hitungRender';
import { useOnlineStatus } from '@/lib/online';
import { idKlien } from '@/lib/perangkat';
import { Tekan } from '@/features/kasir/Tekan';
import { useAksiMeja, useIzinMeja, useMejaNonaktif, usePapanMeja } from './kait';
import { KUNCI_PAPAN, lamaDuduk, LABEL_STATUS_UBIN, rupiah, statusUbin, type MejaPapan, type RingkasPesanan } from './logika';

const LEBAR_SIDEBAR = 64;

export function MejaNonaktif({ judul = 'Layanan Meja' }: { judul?: string }) {
  return (
    <Screen header={{ title: judul, showBack: true }}>
      <View style={{ padding: 16 }}>
        <EmptyState
          title="Layanan meja belum aktif"
          description={'Bill terbuka per meja dipakai setelah pemilik memilih mode "Pelayan mencatat di meja" di Pengaturan → Layanan Meja.'}
        />
      </View>
    </Screen>
  );
}

/** Seated times move on every 30 seconds. */
export function useDetik(ms = 30_000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const h = setInterval(() => setNow(Date.now()), ms);
    return () => clearInterval(h);
  }, [ms]);
  return now;
}

const WARNA_UBIN: Record<string, string> = {
  KOSONG: 'border-outline-200 bg-background-0',
  TERISI: 'border-primary-300 bg-primary-50',
  BELUM_DIKIRIM: 'border-warning-400 bg-warning-50',
  DITAGIH: 'border-info-400 bg-info-50',
};

// Tiles take one press handler for all and their own table: a board answer keeps the objects of tables that
// did not change, so only a changed table's tile renders again.
export const MejaTile = memo(function MejaTile({ meja, lebar, now, onPress }: { meja: MejaPapan; lebar: number; now: number; onPress: (m: MejaPapan) => void }) {
  hitungRender('meja-tile');
  const s = statusUbin(meja.pesanan);
  const p = meja.pesanan;
  return (
    <Tekan
      testID={`meja-${meja.kode}`}
      accessibilityLabel={`Meja ${meja.kode}, ${LABEL_STATUS_UBIN[s]}`}
      onPress={() => onPress(meja)}
      className={`rounded-2xl border ${WARNA_UBIN[s]}`}
      style={{ width: lebar, minHeight: 96, padding: 10, gap: 4 }}
    >
      <Txt v="judulKartu" numberOfLines={1}>
        {meja.kode}
      </Txt>
      <Txt v="lencana" className={s === 'KOSONG' ? 'text-typography-500' : s === 'BELUM_DIKIRIM' ? 'text-warning-700' : 'text-primary-700'}>
        {LABEL_STATUS_UBIN[s]}
      </Txt>
      {p ? (
        <>
          <Txt v="redup" numberOfLines={1}>{`${p.pax ?? 0} tamu · ${lamaDuduk(p.dibukaPada, now)}`}</Txt>
          <Uang nilai={rupiah(p.subtotal)} v="uangKecil" />
        </>
      ) : null}
    </Tekan>
  );
});

const KartuBawaPulang = memo(function KartuBawaPulang({ p, lebar, now, onPress }: { p: RingkasPesanan; lebar: number; now: number; onPress: (p: RingkasPesanan) => void }) {
  hitungRender('kartu-bawa-pulang');
  return (
    <Tekan testID={`pesanan-${p.kode}`} onPress={() => onPress(p)} className="rounded-2xl border border-outline-200 bg-background-0" style={{ width: lebar, padding: 12, gap: 4 }}>
      <View className="flex-row items-center" style={{ gap: 8 }}>
        <Txt v="judulKartu" numberOfLines={1} style={{ flexShrink: 1 }}>
          {p.label || p.kode}
        </Txt>
        {p.jumlahDraft > 0 ? (
          <Txt v="lencana" className="text-warning-700">
            Belum dikirim
          </Txt>
        ) : null}
      </View>
      <Txt v="redup" numberOfLines={1}>{`${p.kode} · ${lamaDuduk(p.dibukaPada, now)} · ${teksRp(p.subtotal)}`}</Txt>
    </Tekan>
  );
});

const teksRp = (v: unknown) => 'Rp ' + rupiah(v).toLocaleString('id-ID');

export function SheetBuka({ meja, onClose }: { meja: { id: string; kode: string } | 'TAKEAWAY' | null; onClose: () => void }) {
  const router = useRouter();
  const { jalankan, sibuk } = useAksiMeja();
  const [pax, setPax] = useState(2);
  const [nama, setNama] = useState('');
  const [kunci, setKunci] = useState('');
  const bawa = meja === 'TAKEAWAY';
  useEffect(() => {
    if (!meja) return;
    // Made when the sheet opens, so pressing again after a failure repeats the same request.
    setKunci(idKlien());
    setPax(2);
    setNama('');
  }, [meja]);
  if (!meja) return null;
  const buka = async () => {
    let id = '';
    const ok = await jalankan(async () => {
      const p = await mejaApi.buka({
        id: kunci,
        jenis: bawa ? 'TAKEAWAY' : 'DINE_IN',
        mejaId: bawa ? null : meja.id,
        label: nama.trim() || null,
        pax: bawa ? null : pax,
      });
      id = p?.id ?? '';
    });
    if (ok && id) {
      onClose();
      router.push({ pathname: '/(app)/meja-bill', params: { id } });
    }
  };
  return (
    <AppSheet visible onClose={onClose} title={bawa ? 'Pesanan bawa pulang' : `Buka ${meja.kode}`} subtitle="Bill terbuka sampai ditagih kasir" testID="sheet-buka">
      <View style={{ gap: 12, paddingBottom: 8 }}>
        {bawa ? null : (
          <View style={{ gap: 6 }}>
            <Txt v="labelIsian">Jumlah tamu</Txt>
            <View className="flex-row items-center" style={{ gap: 12 }}>
              <Button label="−" size="sm" variant="secondary" fullWidth={false} disabled={pax <= 1} onPress={() => setPax((n) => Math.max(1, n - 1))} accessibilityLabel="Kurangi tamu" />
              <Txt v="nilaiRingkas" testID="jumlah-tamu">
                {String(pax)}
              </Txt>
              <Button label="+" size="sm" variant="secondary" fullWidth={false} disabled={pax >= 99} onPress={() => setPax((n) => Math.min(99, n + 1))} accessibilityLabel="Tambah tamu" />
            </View>
          </View>
        )}
        <Field
          label={bawa ? 'Nama pemesan' : 'Nama tamu (opsional)'}
          value={nama}
          onChangeText={setNama}
          maxLength={40}
          placeholder={bawa ? 'mis. Bu Rina' : 'mis. Rombongan kantor'}
          onSubmitEditing={buka}
        />
        <Button label="Buka bill" loading={sibuk} loadingLabel="Membuka..." onPress={buka} testID="buka-bill" />
      </View>
    </AppSheet>
  );
}

export function LayarPapan() {
  const router = useRouter();
  const toast = useToast();
  const izin = useIzinMeja();
  const online = useOnlineStatus().online;
  const q = usePapanMeja();
  const nonaktif = useMejaNonaktif(KUNCI_PAPAN, q.error);
  const now = useDetik();
  const { width, isWide } = useLayout();
  const [area, setArea] = useState<string | null>(null);
  const [buka, setBuka] = useState<{ id: string; kode: string } | 'TAKEAWAY' | null>(null);
  const papan = q.data;
  const ruang = Math.max(0, width - (isWide ? LEBAR_SIDEBAR : 0) - 32);
  const kolom = kolomUbin(ruang, { lebarMin: 104, min: 3, maks: 8 });
  const lebarUbin = Math.floor((ruang - (kolom - 1) * 8) / kolom);
  const kolomKartu = kolomUbin(ruang, { lebarMin: 260, min: 1, maks: 3 });
  const lebarKartu = Math.floor((ruang - (kolomKartu - 1) * 8) / kolomKartu);
  const meja = useMemo(() => (papan?.meja ?? []).filter((m) => !area || m.areaId === area), [papan, area]);
  hitungRender('papan-meja');
  const mulaiBuka = (m: { id: string; kode: string } | 'TAKEAWAY') => {
    if (!izin.buka) return toast.show('Anda tidak berwenang membuka meja.', 'info');
    if (!online) return toast.show('Membuka bill butuh koneksi internet.', 'info');
    setBuka(m);
  };
  const mulaiBukaRef = useRef(mulaiBuka);
  mulaiBukaRef.current = mulaiBuka;
  const bukaUbin = useCallback(
    (m: MejaPapan) => (m.pesanan ? router.push({ pathname: '/(app)/meja-bill', params: { id: m.pesanan.id } }) : mulaiBukaRef.current(m)),
    [router],
  );
  const bukaKartu = useCallback((p: RingkasPesanan) => router.push({ pathname: '/(app)/meja-bill', params: { id: p.id } }), [router]);
  const qc = useQueryClient();

  if (nonaktif) return <MejaNonaktif />;

  const terisi = papan ? papan.meja.filter((m) => m.pesanan).length : 0;
  // Read from the cache only for the offline note: held as a subscription, every unchanged poll (a new
  // update time, the same board) would render the whole board again.
  const diperbarui = online ? 0 : (qc.getQueryState(KUNCI_PAPAN)?.dataUpdatedAt ?? 0);
  const jam = diperbarui ? new Date(diperbarui) : null;
  return (
    <Screen
      testID="layar-meja"
      header={{
        title: 'Layanan Meja',
        subtitle: papan ? `${terisi} dari ${papan.meja.length} meja terisi` : 'Papan meja',
        right: izin.kirim ? (
          <Button label="Hub cetak dapur" size="sm" variant="secondary" fullWidth={false} onPress={() => router.push('/(app)/meja-hub')} testID="buka-hub" />
        ) : undefined,
      }}
    >
      <View style={{ padding: 16, gap: 16 }}>
        {!online ? (
          <Txt v="sekunder" className="text-warning-700">
            {`Offline — papan terakhir pukul ${jam ? `${String(jam.getHours()).padStart(2, '0')}:${String(jam.getMinutes()).padStart(2, '0')}` : '--:--'}. Bill tidak bisa diubah sampai tersambung.`}
          </Txt>
        ) : null}
        {q.isLoading && !papan ? <ListSkeleton /> : null}
        {q.error && !papan ? <Txt className="text-error-600">{(q.error as Error).message}</Txt> : null}
        {papan ? (
          <>
            {papan.area.length ? (
              <ChipRow>
                <Chip label="Semua" active={!area} onPress={() => setArea(null)} />
                {papan.area.map((a) => (
                  <Chip key={a.id} label={a.nama} active={area === a.id} onPress={() => setArea(a.id)} />
                ))}
              </ChipRow>
            ) : null}
            {papan.meja.length === 0 ? (
              <Txt v="sekunder">Belum ada meja. Pemilik menambahkannya di Pengaturan → Layanan Meja.</Txt>
            ) : (
              <View className="flex-row flex-wrap" style={{ gap: 8 }}>
                {meja.map((m) => (
                  <MejaTile
                    key={m.id}
                    meja={m}
                    lebar={lebarUbin}
                    now={now}
                    onPress={bukaUbin}
                  />
                ))}
              </View>
            )}
            <View className="flex-row items-center justify-between">
              <SectionLabel>Bawa pulang & tanpa meja</SectionLabel>
              {izin.buka ? <Button label="Bawa pulang" size="sm" variant="secondary" fullWidth={false} onPress={() => mulaiBuka('TAKEAWAY')} testID="bawa-pulang" /> : null}
            </View>
            {papan.tanpaMeja.length === 0 ? (
              <Txt v="redup">Tidak ada.</Txt>
            ) : (
              <View className="flex-row flex-wrap" style={{ gap: 8 }}>
                {papan.tanpaMeja.map((p) => (
                  <KartuBawaPulang key={p.id} p={p} lebar={lebarKartu} now={now} onPress={bukaKartu} />
                ))}
              </View>
            )}
          </>
        ) : null}
      </View>
      <SheetBuka meja={buka} onClose={() => setBuka(null)} />
    </Screen>
  );
}
