// One bill: drafts, rounds in the kitchen, cancelled lines, the waiter's actions and the footer that sends,
// pre-bills and charges.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { AppSheet, Button, Card, ConfirmSheet, Divider, Field, ListSkeleton, MoneyRow, Screen, SectionLabel, Txt, Uang, useToast } from '@/components/kit';
import { mejaApi } from '@/lib/api';
import { adalahApiError } from '@/lib/api/errors';
import { useAuthStore } from '@/lib/auth';
import { useMasihDiLayar } from '@/lib/cache/kait';
import { hitungRender } from '@/lib/hitungRender';
import { useOnlineStatus } from '@/lib/online';
import { idKlien } from '@/lib/perangkat';
import { printerService } from '@/features/cetak/printerService';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { buildPreBillText, buildTiketDapurText, itemRondeCetakManual, rondeTiketMacet, tiketCetakManual } from './cetak';
import { useAksiMeja, useBarisBertahap, useBillMeja, useIzinMeja, useMejaNonaktif, useMuatUlangMeja, usePapanMeja } from './kait';
import { lipatTiketPelayan } from './kirim';
import { MejaNonaktif, useDetik } from './LayarPapan';
import { BARIS_BERTAHAP, BARIS_LANGKAH, billTerbuka, bisaDiVoid, kunciBill, lamaDuduk, namaBill, persenKoma, potongSusunan, rupiah, subtotalItem, susunBill, type Bill, type ItemBill, type PreBill } from './logika';

const jamMenit = (iso: string) => {
  const d = new Date(iso);
  return Number.isFinite(d.getTime()) ? `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}` : '';
};
const teksRp = (v: unknown) => 'Rp ' + rupiah(v).toLocaleString('id-ID');
const namaSatuan = (i: Pick<ItemBill, 'nama' | 'satuan'>) => i.nama + (i.satuan ? ` (${i.satuan})` : '');
export const namaPelayan = (n: string | null | undefined) => (n && n.trim() ? n.trim().toUpperCase() : 'PELAYAN');

export function AlasanSheet({
  visible,
  title,
  message,
  alasan = ['Salah input', 'Tamu membatalkan', 'Stok habis'],
  tombol = 'Batalkan',
  busy,
  onClose,
  onKonfirmasi,
}: {
  visible: boolean;
  title: string;
  message?: string;
  alasan?: string[];
  tombol?: string;
  busy?: boolean;
  onClose: () => void;
  onKonfirmasi: (alasan: string) => void;
}) {
  const [teks, setTeks] = useState('');
  useEffect(() => {
    if (visible) setTeks('');
  }, [visible]);
  const isi = teks.trim();
  return (
    <AppSheet visible={visible} onClose={onClose} title={title} testID="sheet-alasan">
      <View style={{ gap: 12, paddingBottom: 8 }}>
        {message ? <Txt v="sekunder">{message}</Txt> : null}
        <View className="flex-row flex-wrap" style={{ gap: 8 }}>
          {alasan.map((a) => (
            <Button key={a} label={a} size="sm" variant={teks === a ? 'primary' : 'secondary'} fullWidth={false} onPress={() => setTeks(a)} />
          ))}
        </View>
        <Field label="Alasan" value={teks} onChangeText={setTeks} maxLength={120} />
        <Button label={tombol} variant="danger" disabled={!isi} loading={busy} onPress={() => onKonfirmasi(isi)} testID="konfirmasi-alasan" />
      </View>
    </AppSheet>
  );
}

function BarisItem({ i, kanan, children }: { i: ItemBill; kanan?: React.ReactNode; children?: React.ReactNode }) {
  hitungRender('bill-baris');
  return (
    <View className="flex-row items-center" style={{ gap: 8, paddingVertical: 6, paddingLeft: i.indukItemId ? 16 : 0 }} testID={`item-${i.id}`}>
      <View style={{ flex: 1, minWidth: 0 }}>
        {children}
        {i.catatan ? <Txt v="redup">{`* ${i.catatan}`}</Txt> : null}
      </View>
      {kanan}
    </View>
  );
}

// Each line is its own memoised row: a render of the screen (a later frame's lines, a tick of the clock, a poll)
// leaves the lines whose item and state did not change alone.
const BarisDraft = memo(function BarisDraft({
  i,
  pesananId,
  versi,
  bisaTambah,
  bisaUbah,
  jalankan,
}: {
  i: ItemBill;
  pesananId: string;
  versi: number;
  bisaTambah: boolean;
  bisaUbah: boolean;
  jalankan: ReturnType<typeof useAksiMeja>['jalankan'];
}) {
  return (
    <BarisItem
      i={i}
      kanan={
        bisaTambah && !i.indukItemId ? (
          <View className="flex-row items-center" style={{ gap: 6 }}>
            <Button label="−" size="sm" variant="secondary" fullWidth={false} accessibilityLabel={`Kurangi ${i.nama}`} disabled={!bisaUbah || i.qty <= 1} onPress={() => jalankan(() => mejaApi.ubahItem(pesananId, i.id, { versi, qty: i.qty - 1 }))} />
            <Txt v="badanTegas">{String(i.qty)}</Txt>
            <Button label="+" size="sm" variant="secondary" fullWidth={false} accessibilityLabel={`Tambah ${i.nama}`} disabled={!bisaUbah || i.qty >= 999} onPress={() => jalankan(() => mejaApi.ubahItem(pesananId, i.id, { versi, qty: i.qty + 1 }))} />
            <Button label="Hapus" size="sm" variant="outline" fullWidth={false} accessibilityLabel={`Hapus ${i.nama}`} disabled={!bisaUbah} onPress={() => jalankan(() => mejaApi.hapusItem(pesananId, i.id, versi))} />
          </View>
        ) : (
          <Txt v="badan">{`×${i.qty}`}</Txt>
        )
      }
    >
      <Txt v="badan">{namaSatuan(i)}</Txt>
      <Txt v="redup">{teksRp(i.harga)}</Txt>
    </BarisItem>
  );
});

const BarisRonde = memo(function BarisRonde({ i, bolehVoid, bisaUbah, onBatal }: { i: ItemBill; bolehVoid: boolean; bisaUbah: boolean; onBatal: (i: ItemBill) => void }) {
  return (
    <BarisItem
      i={i}
      kanan={
        <View className="flex-row items-center" style={{ gap: 6 }}>
          <Txt v="lencana" className={i.nota ? 'text-success-700' : 'text-primary-700'}>
            {i.nota ? 'Dibayar' : i.status === 'SIAP' ? 'Siap' : 'Di dapur'}
          </Txt>
          {bisaDiVoid(i) && !i.indukItemId && !i.nota && bolehVoid ? (
            <Button label="Batal" size="sm" variant="outline" fullWidth={false} accessibilityLabel={`Batalkan ${i.nama}`} disabled={!bisaUbah} onPress={() => onBatal(i)} />
          ) : null}
        </View>
      }
    >
      <Txt v="badan">{`${i.qty} × ${namaSatuan(i)}`}</Txt>
    </BarisItem>
  );
});

export function LayarBill() {
  hitungRender('bill');
  const masihDiLayar = useMasihDiLayar();
  const { id = '' } = useLocalSearchParams<{ id: string }>();
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const izin = useIzinMeja();
  const online = useOnlineStatus().online;
  const q = useBillMeja(String(id));
  const nonaktif = useMejaNonaktif(kunciBill(String(id)), q.error);
  const papan = usePapanMeja(!nonaktif);
  const now = useDetik();
  const { jalankan, sibuk } = useAksiMeja(String(id));
  const muatUlang = useMuatUlangMeja(String(id));
  const user = useAuthStore((s) => s.user);
  const profil = useReceiptStore();
  const [sheet, setSheet] = useState<null | 'void' | 'batal' | 'pax' | 'pindah' | 'gabung' | 'ambil' | 'prebill'>(null);
  const [voidItem, setVoidItem] = useState<ItemBill | null>(null);
  const [gabungKe, setGabungKe] = useState<{ id: string; nama: string } | null>(null);
  // The send request kept for a retry: the same id with the same lines until an answer says it is settled.
  const kirimRef = useRef<{ id: string; itemIds: string[] } | null>(null);
  const [mengirim, setMengirim] = useState(false);
  // Shown while a send without an answer waits to be repeated: its drafts may already be in the kitchen.
  const [kirimTertunda, setKirimTertunda] = useState(false);

  const bill = q.data;
  const s = useMemo(() => (bill ? susunBill(bill) : null), [bill]);
  // A long bill draws its top lines first and the rest in the frames after: its first frame is not held up by
  // the lines below the fold.
  const batas = useBarisBertahap(s ? s.draft.length + s.lain.length + s.batal.length : 0, BARIS_BERTAHAP, String(id), BARIS_LANGKAH);
  const tampil = useMemo(() => (s ? potongSusunan(s, batas) : null), [s, batas]);
  const bukaVoid = useCallback((i: ItemBill) => {
    setVoidItem(i);
    setSheet('void');
  }, []);
  if (nonaktif) return <MejaNonaktif />;
  if (!bill || !s) {
    return (
      <Screen header={{ title: 'Bill', showBack: true }}>
        {q.error ? <Txt className="text-error-600" style={{ padding: 16 }}>{(q.error as Error).message}</Txt> : <ListSkeleton />}
      </Screen>
    );
  }
  const p = bill.pesanan;
  const terbuka = billTerbuka(p);
  const bisaUbah = online && terbuka && !sibuk && !mengirim;
  const nama = namaBill(p);
  const drafts = s.draft.filter((i) => !i.indukItemId);
  const adaRonde = bill.ronde.length > 0;

  const kirim = async () => {
    if (!kirimRef.current) kirimRef.current = { id: idKlien(), itemIds: drafts.map((i) => i.id) };
    const body = kirimRef.current;
    setMengirim(true);
    // The send raises the bill's version: the reload starts with the answer, not after the ticket has printed, and
    // the bill's other actions wait for it, so a pre-bill pressed right after the ticket never meets a stale version.
    let muat: Promise<void> | null = null;
    try {
      const jawab = await mejaApi.kirim(p.id, body);
      muat = muatUlang();
      kirimRef.current = null;
      setKirimTertunda(false);
      const ids: string[] = Array.isArray(jawab?.itemIds) ? jawab.itemIds : [];
      const n = bill.items.filter((i) => ids.includes(i.id) && !i.indukItemId).length || ids.length;
      if (jawab?.antreCetak) {
        toast.show(`${n} item dikirim ke dapur — dicetak hub`, 'success');
      } else {
        const baris = bill.items.filter((i) => ids.includes(i.id)).map((i) => ({ nama: i.nama, qty: i.qty, satuan: i.satuan, catatan: i.catatan }));
        const lipat = lipatTiketPelayan(
          { nota: p.kode, kasir: namaPelayan(user?.name), createdAt: new Date().toISOString(), jenisOrder: p.jenis, mejaLabel: p.mejaKode || p.label },
          baris,
        );
        const r = await printerService.printKitchenTicket(lipat.tiket, lipat.baris);
        if (r.ok) toast.show(`${n} item dikirim ke dapur`, 'success');
        else toast.show(`${n} item dikirim ke dapur — tiket tidak tercetak: ${r.message}`, 'info');
      }
    } catch (e) {
      // Refused outright (below 500): nothing was recorded, so the next press is a new request.
      if (adalahApiError(e) && e.status < 500) kirimRef.current = null;
      setKirimTertunda(!!kirimRef.current);
      if (adalahApiError(e) && ['KONFLIK_VERSI', 'STATUS', 'TIDAK_DITEMUKAN'].includes(e.code ?? '')) toast.show('Bill sudah berubah di perangkat lain — dimuat ulang.', 'info');
      else toast.show((e instanceof Error && e.message) || 'Gagal memproses', 'error');
    } finally {
      await (muat ?? muatUlang());
      setMengirim(false);
    }
  };

  const cetakSendiri = async (rondeId: string) => {
    const r = bill.ronde.find((x) => x.id === rondeId);
    if (!r) return;
    const lines = itemRondeCetakManual(bill, rondeId);
    const t = tiketCetakManual(bill, r, lines);
    const hasil = await printerService.printSusunan((w) => buildTiketDapurText(t, w));
    if (!hasil.ok) return toast.show(`Tiket tidak tercetak: ${hasil.message}`, 'error');
    await jalankan(() => mejaApi.cetakManualRonde(p.id, r.id), `Tiket ronde ${r.nomor} tercetak`);
  };

  const macet = bill.ronde.filter((r) => rondeTiketMacet(r, now));
  const lunasN = bill.items.filter((i) => i.nota).length;

  return (
    <Screen
      testID="layar-bill"
      header={{ title: nama, subtitle: `${p.kode} · ${p.pax ?? 0} tamu · ${lamaDuduk(p.dibukaPada, now)}`, showBack: true }}
    >
      <View style={{ padding: 16, gap: 16 }}>
        {!terbuka ? (
          <Card>
            <Txt v="judulKartu">{p.status === 'BATAL' ? 'Bill dibatalkan' : 'Bill sudah ditutup'}</Txt>
            {p.batalAlasan ? <Txt v="sekunder">{`Alasan: ${p.batalAlasan}`}</Txt> : null}
          </Card>
        ) : null}
        {!online ? <Txt className="text-warning-700">Offline — bill tidak bisa diubah sampai tersambung.</Txt> : null}

        <Card>
          <SectionLabel>{`Belum dikirim · ${drafts.length}`}</SectionLabel>
          {s.draft.length === 0 ? <Txt v="redup">Tidak ada item baru.</Txt> : null}
          {tampil!.draft.map((i) => (
            <BarisDraft key={i.id} i={i} pesananId={p.id} versi={p.versi} bisaTambah={izin.tambah} bisaUbah={bisaUbah} jalankan={jalankan} />
          ))}
        </Card>

        {tampil!.ronde.map(({ ronde: r, items }) => (
          <Card key={r.id} testID={`ronde-${r.nomor}`}>
            <SectionLabel>{`Ronde ${r.nomor} · ${jamMenit(r.dikirimPada)}`}</SectionLabel>
            {items.map((i) => (
              <BarisRonde key={i.id} i={i} bolehVoid={izin.void && terbuka} bisaUbah={bisaUbah} onBatal={bukaVoid} />
            ))}
            {macet.some((m) => m.id === r.id) ? <TiketMacet teks="Tiket belum tercetak — hub cetak mungkin mati." bisa={izin.kirim && itemRondeCetakManual(bill, r.id).length > 0} onCetak={() => cetakSendiri(r.id)} /> : null}
          </Card>
        ))}
        {macet
          .filter((r) => r.jenis === 'VOID')
          .map((r) => (
            <TiketMacet key={r.id} teks={`Tiket belum tercetak (pembatalan, ronde ${r.nomor}) — hub cetak mungkin mati.`} bisa={izin.kirim && itemRondeCetakManual(bill, r.id).length > 0} onCetak={() => cetakSendiri(r.id)} />
          ))}

        {s.batal.length ? (
          <Card>
            <SectionLabel>{`Dibatalkan · ${s.batal.length}`}</SectionLabel>
            {tampil!.batal.map((i) => (
              <Txt key={i.id} v="redup" style={{ textDecorationLine: 'line-through', paddingVertical: 4 }}>
                {`${i.qty} × ${i.nama}${i.batalAlasan ? ` — ${i.batalAlasan}` : ''}`}
              </Txt>
            ))}
          </Card>
        ) : null}

        {terbuka ? (
          <View className="flex-row flex-wrap" style={{ gap: 8 }}>
            {izin.buka ? <Button label="Ubah tamu" size="sm" variant="secondary" fullWidth={false} disabled={!bisaUbah} onPress={() => setSheet('pax')} /> : null}
            {izin.pindah && p.jenis === 'DINE_IN' ? <Button label="Pindah meja" size="sm" variant="secondary" fullWidth={false} disabled={!bisaUbah} onPress={() => setSheet('pindah')} /> : null}
            {izin.gabung ? <Button label="Gabung ke meja lain" size="sm" variant="secondary" fullWidth={false} disabled={!bisaUbah} onPress={() => setSheet('gabung')} /> : null}
            {izin.pisah && izin.tagih ? <Button label="Pisah bill" size="sm" variant="secondary" fullWidth={false} disabled={!online} onPress={() => router.push({ pathname: '/(app)/meja-split', params: { id: p.id } })} /> : null}
            {izin.ambilAlih ? <Button label="Ambil alih bill" size="sm" variant="secondary" fullWidth={false} disabled={!bisaUbah} onPress={() => setSheet('ambil')} /> : null}
            {(adaRonde ? izin.batal : izin.buka) ? <Button label="Batalkan bill" size="sm" variant="outline" fullWidth={false} disabled={!bisaUbah} onPress={() => setSheet('batal')} /> : null}
          </View>
        ) : null}

        <Card>
          <MoneyRow label="Subtotal" nilai={subtotalItem(bill.items)} penekanan />
          {lunasN ? <Txt v="redup">{`${lunasN} item sudah dibayar.`}</Txt> : null}
          {terbuka && izin.tagih && drafts.length ? <Txt v="sekunder" className="text-warning-700">{`Kirim ${drafts.length} item yang belum dikirim ke dapur sebelum menagih.`}</Txt> : null}
          {terbuka && (izin.preBill || izin.tagih) ? (
            <View className="flex-row" style={{ gap: 8, marginTop: 8 }}>
              {izin.preBill ? (
                <View style={{ flex: 1 }}>
                  <Button label="Pre-bill" variant="secondary" disabled={!online || mengirim} onPress={() => setSheet('prebill')} testID="pre-bill" />
                </View>
              ) : null}
              {izin.tagih ? (
                <View style={{ flex: 1 }}>
                  <Button label="Tagih" disabled={!online || drafts.length > 0} onPress={() => router.push({ pathname: '/(app)/meja-tagih', params: { id: p.id } })} testID="tagih" />
                </View>
              ) : null}
            </View>
          ) : null}
          {terbuka ? (
            <View className="flex-row" style={{ gap: 8, marginTop: 8 }}>
              {izin.tambah ? (
                <View style={{ flex: 1 }}>
                  <Button label="Tambah item" variant="secondary" disabled={!bisaUbah} onPress={() => router.push({ pathname: '/(app)/meja-pilih-item', params: { id: p.id } })} testID="tambah-item" />
                </View>
              ) : null}
              {izin.kirim ? (
                <View style={{ flex: 1 }}>
                  <Button label={`Kirim ke dapur${drafts.length ? ` (${drafts.length})` : ''}`} loading={mengirim} loadingLabel="Mengirim..." disabled={!bisaUbah || (drafts.length === 0 && !kirimTertunda)} onPress={kirim} testID="kirim-dapur" />
                </View>
              ) : null}
            </View>
          ) : null}
        </Card>
      </View>

      <AlasanSheet
        visible={sheet === 'void' && !!voidItem}
        title={`Batalkan ${voidItem?.nama ?? ''}?`}
        message="Item ini sudah di dapur. Tiket pembatalan dicatat."
        busy={sibuk}
        onClose={() => setSheet(null)}
        onKonfirmasi={async (alasan) => {
          const it = voidItem!;
          const ok = await jalankan(
            () => mejaApi.voidItem(p.id, it.id, { versi: p.versi, alasan }),
            (j) => (j?.antreCetak ? 'Item dibatalkan — tiket VOID dicetak hub' : 'Item dibatalkan'),
          );
          if (ok) setSheet(null);
        }}
      />
      <AlasanSheet
        visible={sheet === 'batal'}
        title="Batalkan seluruh bill?"
        message="Item yang sudah di dapur ikut dibatalkan."
        alasan={['Tamu pergi', 'Salah buka meja', 'Pesanan dipindah']}
        tombol="Batalkan bill"
        busy={sibuk}
        onClose={() => setSheet(null)}
        onKonfirmasi={async (alasan) => {
          const ok = await jalankan(() => mejaApi.batal(p.id, { versi: p.versi, alasan }), 'Bill dibatalkan');
          setSheet(null);
          // The sheet can be closed while the server answers; the back must not leave the screen the user went to.
          if (ok && masihDiLayar()) router.back();
        }}
      />
      <SheetPax bill={bill} visible={sheet === 'pax'} onClose={() => setSheet(null)} jalankan={jalankan} sibuk={sibuk} />
      <AppSheet visible={sheet === 'pindah'} onClose={() => setSheet(null)} title="Pindah ke meja" subtitle="Hanya meja kosong">
        <View className="flex-row flex-wrap" style={{ gap: 8, paddingBottom: 8 }}>
          {(papan.data?.meja ?? []).filter((m) => !m.pesanan).length === 0 ? <Txt v="sekunder">Semua meja terisi.</Txt> : null}
          {(papan.data?.meja ?? [])
            .filter((m) => !m.pesanan)
            .map((m) => (
              <Button
                key={m.id}
                label={m.kode}
                size="sm"
                variant="secondary"
                fullWidth={false}
                testID={`pindah-${m.kode}`}
                onPress={async () => {
                  const ok = await jalankan(() => mejaApi.pindah(p.id, { versi: p.versi, mejaId: m.id }), `Pindah ke ${m.kode}`);
                  if (ok) setSheet(null);
                }}
              />
            ))}
        </View>
      </AppSheet>
      <AppSheet visible={sheet === 'gabung'} onClose={() => setSheet(null)} title="Gabung ke meja lain">
        <View style={{ gap: 8, paddingBottom: 8 }}>
          {(() => {
            const lain = [
              ...(papan.data?.meja ?? []).filter((m) => m.pesanan && m.pesanan.id !== p.id).map((m) => ({ id: m.pesanan!.id, nama: m.kode, status: m.pesanan!.status })),
              ...(papan.data?.tanpaMeja ?? []).filter((o) => o.id !== p.id).map((o) => ({ id: o.id, nama: o.label || o.kode, status: o.status })),
            ];
            if (!lain.length) return <Txt v="sekunder">Tidak ada bill terbuka lain.</Txt>;
            return lain.map((o) => (
              <Button
                key={o.id}
                label={o.status === 'DITAGIH' ? `${o.nama} · Pre-bill dicetak` : o.nama}
                variant="secondary"
                disabled={o.status === 'DITAGIH'}
                testID={`gabung-${o.nama}`}
                onPress={() => setGabungKe({ id: o.id, nama: o.nama })}
              />
            ));
          })()}
        </View>
      </AppSheet>
      <ConfirmSheet
        visible={!!gabungKe}
        onClose={() => setGabungKe(null)}
        title={`Gabung ke ${gabungKe?.nama ?? ''}?`}
        message={`Semua item ${nama} dipindah ke ${gabungKe?.nama ?? ''}. Bill ini ditutup${p.jenis === 'DINE_IN' ? ' dan mejanya kosong' : ''}.`}
        confirmLabel="Gabung"
        busy={sibuk}
        onConfirm={async () => {
          const tujuan = gabungKe!;
          try {
            const t = (await mejaApi.bill(tujuan.id)) as Bill;
            await mejaApi.gabung(p.id, { versi: p.versi, tujuanId: tujuan.id, tujuanVersi: t.pesanan.versi });
            toast.show(`Bill digabung ke ${tujuan.nama}`, 'success', { lintasLayar: true });
            setGabungKe(null);
            setSheet(null);
            void muatUlang();
            if (masihDiLayar()) router.replace({ pathname: '/(app)/meja-bill', params: { id: tujuan.id } });
          } catch (e) {
            const code = adalahApiError(e) ? e.code : undefined;
            if (code === 'KONFLIK_VERSI') toast.show('Salah satu bill baru saja berubah di perangkat lain — dimuat ulang. Periksa lalu gabung lagi.', 'info');
            else if (code === 'STATUS') toast.show(`${(e as Error).message || 'Status bill berubah'} — bill yang pre-bill-nya sudah dicetak tidak bisa digabung.`, 'error');
            else toast.show((e instanceof Error && e.message) || 'Gagal menggabung bill', 'error');
            setGabungKe(null);
            void muatUlang();
          }
        }}
      />
      <ConfirmSheet
        visible={sheet === 'ambil'}
        onClose={() => setSheet(null)}
        title="Ambil alih bill?"
        message="Anda menjadi penanggung jawab bill ini."
        confirmLabel="Ambil alih"
        busy={sibuk}
        onConfirm={async () => {
          await jalankan(() => mejaApi.ambilAlih(p.id, p.versi), 'Bill diambil alih');
          setSheet(null);
        }}
      />
      <SheetPreBill
        bill={bill}
        visible={sheet === 'prebill'}
        onClose={() => setSheet(null)}
        info={{ namaToko: profil.nama || 'Toko', pelayan: namaPelayan(user?.name) }}
        onTandai={() => qc.invalidateQueries({ queryKey: kunciBill(p.id) })}
      />
    </Screen>
  );
}

function TiketMacet({ teks, bisa, onCetak }: { teks: string; bisa: boolean; onCetak: () => void }) {
  return (
    <View className="rounded-xl bg-warning-50" style={{ padding: 10, gap: 8, marginTop: 8 }}>
      <Txt v="sekunder" className="text-warning-700">
        {teks}
      </Txt>
      {bisa ? <Button label="Cetak sendiri" size="sm" variant="secondary" fullWidth={false} onPress={onCetak} /> : null}
    </View>
  );
}

function SheetPax({ bill, visible, onClose, jalankan, sibuk }: { bill: Bill; visible: boolean; onClose: () => void; jalankan: ReturnType<typeof useAksiMeja>['jalankan']; sibuk: boolean }) {
  const [pax, setPax] = useState(0);
  const [label, setLabel] = useState('');
  useEffect(() => {
    if (visible) {
      setPax(bill.pesanan.pax ?? 0);
      setLabel(bill.pesanan.label ?? '');
    }
  }, [visible, bill.pesanan.pax, bill.pesanan.label]);
  return (
    <AppSheet visible={visible} onClose={onClose} title="Ubah tamu">
      <View style={{ gap: 12, paddingBottom: 8 }}>
        <View className="flex-row items-center" style={{ gap: 12 }}>
          <Button label="−" size="sm" variant="secondary" fullWidth={false} disabled={pax <= 0} onPress={() => setPax((n) => Math.max(0, n - 1))} accessibilityLabel="Kurangi tamu" />
          <Txt v="nilaiRingkas">{String(pax)}</Txt>
          <Button label="+" size="sm" variant="secondary" fullWidth={false} disabled={pax >= 99} onPress={() => setPax((n) => Math.min(99, n + 1))} accessibilityLabel="Tambah tamu" />
        </View>
        <Field label="Nama tamu" value={label} onChangeText={setLabel} maxLength={40} />
        <Button
          label="Simpan"
          loading={sibuk}
          onPress={async () => {
            const ok = await jalankan(() => mejaApi.pax(bill.pesanan.id, { versi: bill.pesanan.versi, pax: pax || null, label: label.trim() || null }), 'Tersimpan');
            if (ok) onClose();
          }}
        />
      </View>
    </AppSheet>
  );
}

export function RincianFigur({ f }: { f: PreBill }) {
  return (
    <View style={{ gap: 4 }}>
      <MoneyRow label="Subtotal" nilai={rupiah(f.subtotal)} />
      {rupiah(f.biaya) > 0 ? <MoneyRow label={`Service ${persenKoma(f.serviceChargePersen)}%`} nilai={rupiah(f.biaya)} /> : null}
      {rupiah(f.pajak) > 0 ? <MoneyRow label={`PBJT ${persenKoma(f.pajakPersen)}%`} nilai={rupiah(f.pajak)} /> : null}
      {rupiah(f.pembulatan) !== 0 ? <MoneyRow label="Pembulatan" nilai={rupiah(f.pembulatan)} tanda /> : null}
      <Divider />
      <MoneyRow label="Total" nilai={rupiah(f.total)} penekanan />
    </View>
  );
}

function SheetPreBill({ bill, visible, onClose, info, onTandai }: { bill: Bill; visible: boolean; onClose: () => void; info: { namaToko: string; pelayan: string }; onTandai: () => void }) {
  const toast = useToast();
  const p = bill.pesanan;
  const q = useQuery<PreBill>({
    queryKey: ['meja-pre-bill-lihat', p.id, p.versi],
    enabled: visible,
    queryFn: async () => (await mejaApi.preBill(p.id)) as PreBill,
  });
  const [cetak, setCetak] = useState(false);
  const f = q.data;
  return (
    <AppSheet visible={visible} onClose={onClose} title="Pre-bill" subtitle="Rincian tagihan, dihitung server" testID="sheet-prebill">
      <View style={{ gap: 12, paddingBottom: 8 }}>
        {f ? <RincianFigur f={f} /> : q.error ? <Txt className="text-error-600">{(q.error as Error).message}</Txt> : <ListSkeleton rows={3} padded={false} />}
        {f?.adaDraft ? <Txt v="sekunder" className="text-warning-700">Masih ada item yang belum dikirim ke dapur — bill belum bisa ditagih.</Txt> : null}
        <Button
          label="Cetak pre-bill"
          loading={cetak}
          disabled={!f}
          testID="cetak-pre-bill"
          onPress={async () => {
            setCetak(true);
            try {
              const j = await mejaApi.tandaiPreBill(p.id, p.versi);
              toast.show('Bill ditandai Ditagih di papan meja.', 'success');
              onTandai();
              const figur = (j?.tagihan ?? f) as PreBill;
              const r = await printerService.printSusunan((w) =>
                buildPreBillText({ namaToko: info.namaToko, kode: p.kode, pelayan: info.pelayan, waktu: new Date(), jenis: p.jenis, mejaKode: p.mejaKode, label: p.label, pax: p.pax }, figur, w),
              );
              if (r.ok) {
                toast.show('Pre-bill terkirim ke printer', 'success');
                onClose();
              } else toast.show(`Bill ditandai ditagih — pre-bill tidak tercetak: ${r.message}`, 'info');
            } catch (e) {
              if (adalahApiError(e) && ['KONFLIK_VERSI', 'STATUS', 'TIDAK_DITEMUKAN'].includes(e.code ?? '')) toast.show('Bill sudah berubah di perangkat lain — dimuat ulang.', 'info');
              else toast.show((e instanceof Error && e.message) || 'Gagal memproses', 'error');
              onTandai();
            } finally {
              setCetak(false);
            }
          }}
        />
      </View>
    </AppSheet>
  );
}

