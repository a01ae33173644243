// One conversation: its messages grouped by day and sender, the composer with templates and an attachment,
// hand-back to the bot, finishing, and the customer panel. Its draft, attachment and busy flag belong to this
// conversation only: the parent keys the pane by the conversation's id, so a late answer of another one never
// lands here.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Image, Pressable, ScrollView, TextInput, View } from 'react-native';
import { FlashList, type FlashListRef } from '@shopify/flash-list';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Button, Txt, useToast } from '@/components/ui';
import { MuatGalat } from '@/components/templates';
import { useColors } from '@/components/theme';
import { csInboxApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import {
  barisPercakapan,
  bolehMengetikBalasan,
  enterMengirim,
  galatLampiran,
  labelStatus,
  namaPelanggan,
  ikutiAkhir,
  nomorPelanggan,
  PESAN_TAK_BISA_BALAS,
  pesanGagalKirim,
  renderTemplate,
  SELANG_INBOX,
  selangPollingMs,
  sisipkanKeBalasan,
  waktuRingkas,
  type BarisPercakapan,
  type PesanCs,
} from './inbox';
import { bukaUrlLuar, pilihBerkasLampiran, unggahLampiranCs, type Lampiran } from './lampiran';
import { LencanaNada } from './LencanaNada';
import { CsCrmPanel } from './CsCrmPanel';

const kunciBaris = (b: BarisPercakapan) => b.key;
const jenisBaris = (b: BarisPercakapan) => b.jenis;
const renderBaris = ({ item }: { item: BarisPercakapan }) => <IsiBaris b={item} />;

interface JawabanPesan {
  conversation?: { status: string; channel?: string; customerJid: string; guestName?: string | null; customerName?: string | null };
  messages?: PesanCs[];
}

const Gelembung = memo(function Gelembung({ p, rapat, jamTampil }: { p: PesanCs; rapat: boolean; jamTampil: boolean }) {
  const keluar = p.direction === 'OUT';
  const w = useColors();
  const sudut = rapat ? 6 : 16;
  const buka = () => {
    if (p.mediaUrl) void bukaUrlLuar(p.mediaUrl).catch(() => false);
  };
  return (
    <View style={{ alignItems: keluar ? 'flex-end' : 'flex-start', marginTop: rapat ? 2 : 10 }} testID={`pesan-${p.id}`}>
      <View
        className={keluar ? 'bg-primary-500 dark:bg-primary-300' : 'bg-background-0 border border-outline-200'}
        style={{
          maxWidth: 560,
          borderRadius: 16,
          borderTopRightRadius: keluar ? sudut : 16,
          borderTopLeftRadius: keluar ? 16 : sudut,
          paddingHorizontal: 12,
          paddingVertical: 8,
          gap: 6,
        }}
      >
        {p.mediaUrl && p.mediaType !== 'document' ? (
          <Pressable onPress={buka} role="link" accessibilityLabel="Buka gambar" testID={`media-${p.id}`}>
            <Image source={{ uri: p.mediaUrl }} style={{ width: 220, height: 160, borderRadius: 10, backgroundColor: w.iconFaint }} resizeMode="cover" />
          </Pressable>
        ) : null}
        {p.mediaUrl && p.mediaType === 'document' ? (
          <Pressable onPress={buka} role="link" testID={`media-${p.id}`}>
            <Txt v="badanTegas" className={keluar ? 'text-typography-0 underline' : 'underline'}>{`Dokumen: ${p.mediaName || 'lampiran'}`}</Txt>
          </Pressable>
        ) : null}
        {p.body ? (
          <Txt v="badan" className={keluar ? 'text-typography-0' : undefined} selectable>
            {p.body}
          </Txt>
        ) : null}
      </View>
      {jamTampil ? (
        <Txt v="mungil" className="text-typography-400" style={{ marginTop: 2 }}>
          {waktuRingkas(p.createdAt)}
        </Txt>
      ) : null}
    </View>
  );
});

function IsiBaris({ b }: { b: BarisPercakapan }) {
  if (b.jenis === 'hari')
    return (
      <View style={{ alignItems: 'center', paddingTop: 12 }}>
        <View className="rounded-full bg-background-100" style={{ paddingHorizontal: 10, paddingVertical: 2 }}>
          <Txt v="mungil">{b.label}</Txt>
        </View>
      </View>
    );
  return <Gelembung p={b.pesan} rapat={b.rapat} jamTampil={b.jamTampil} />;
}

// Memoised: the inbox redraws on every search keystroke, and an open 2,000-message chat beside the list need not.
export const CsChatPane = memo(function CsChatPane({
  storeId,
  id,
  hidup,
  belumDiketahui,
  streamTerbuka,
  onDaftarBerubah,
}: {
  storeId: string;
  id: string;
  hidup: boolean;
  belumDiketahui: boolean;
  streamTerbuka: boolean;
  onDaftarBerubah: () => void;
}) {
  const toast = useToast();
  const qc = useQueryClient();
  const kunci = ['cs-pesan', storeId, id] as const;
  const q = useQueryLayar({
    queryKey: kunci,
    queryFn: () => csInboxApi.pesan(storeId, id) as Promise<JawabanPesan>,
    staleTime: 0,
    refetchInterval: selangPollingMs(streamTerbuka, SELANG_INBOX.pesan),
  });
  const tpl = useQuery({
    queryKey: ['cs-template-inbox', storeId],
    queryFn: () => csInboxApi.template(storeId) as Promise<{ templates?: { id: string; title: string; body: string }[]; storeName?: string }>,
    staleTime: 300_000,
    retry: false,
  });
  const [teks, setTeks] = useState('');
  const [lampiran, setLampiran] = useState<Lampiran | null>(null);
  const [sibuk, setSibuk] = useState<string | null>(null);
  const [crm, setCrm] = useState(false);
  const [baru, setBaru] = useState(0);
  const gulir = useRef<FlashListRef<BarisPercakapan>>(null);
  const ikut = useRef(true);
  const yLalu = useRef(0);
  const jumlahLalu = useRef<number | null>(null);

  const conv = q.data?.conversation;
  const pesan = useMemo(() => q.data?.messages ?? [], [q.data?.messages]);
  const baris = useMemo(() => barisPercakapan(pesan), [pesan]);

  useEffect(() => {
    const n = pesan.length;
    const lalu = jumlahLalu.current;
    jumlahLalu.current = n;
    if (lalu === n) return;
    if (ikut.current) {
      requestAnimationFrame(() => gulir.current?.scrollToEnd({ animated: lalu !== null }));
      setBaru(0);
    } else if (lalu !== null && n > lalu) {
      setBaru((b) => b + (n - lalu));
    }
  }, [pesan.length]);

  const muatUlang = () => {
    void qc.invalidateQueries({ queryKey: kunci });
    onDaftarBerubah();
  };

  const kirim = async () => {
    const isi = teks.trim();
    if (sibuk || (!isi && !lampiran)) return;
    setSibuk('kirim');
    try {
      await csInboxApi.balas(storeId, id, isi, lampiran ? { url: lampiran.mediaUrl, type: lampiran.mediaType, name: lampiran.mediaName } : null);
      setTeks('');
      setLampiran(null);
      ikut.current = true;
      muatUlang();
    } catch (e) {
      toast.show(pesanGagalKirim(e), 'error');
      // The PC is off: the gateway state is read again, so the composer gives way to the reason.
      if ((e as { status?: unknown } | null)?.status === 502) void qc.invalidateQueries({ queryKey: ['cs-keadaan', storeId] });
    } finally {
      setSibuk(null);
    }
  };

  const lampirkan = async () => {
    if (sibuk) return;
    const f = await pilihBerkasLampiran();
    if (!f) return;
    const galat = galatLampiran(f);
    if (galat) return toast.show(galat, 'error');
    setSibuk('unggah');
    try {
      setLampiran(await unggahLampiranCs(storeId, f));
    } catch (e) {
      toast.show((e as Error)?.message || 'Unggah gagal', 'error');
    } finally {
      setSibuk(null);
    }
  };

  const ubahStatus = async (kerja: () => Promise<unknown>, gagal: string) => {
    if (sibuk) return;
    setSibuk('status');
    try {
      await kerja();
      muatUlang();
    } catch {
      toast.show(gagal, 'error');
    } finally {
      setSibuk(null);
    }
  };

  if (q.isError && !q.data) return <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />;
  if (!conv)
    return (
      <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: 24 }}>
        <Txt v="redup">Memuat percakapan…</Txt>
      </View>
    );

  const nama = namaPelanggan(conv.customerJid, conv.guestName, conv.customerName);
  const nomor = conv.customerName ? nomorPelanggan(conv.customerJid) : null;
  const st = labelStatus(conv.status);
  const balas = bolehMengetikBalasan(conv.channel, hidup, belumDiketahui);
  const templates = tpl.data?.templates ?? [];

  return (
    <View style={{ flex: 1 }} testID="cs-chat-pane">
      <View className="border-b border-outline-200 bg-background-0" style={{ padding: 12, gap: 8 }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
          <View style={{ flex: 1, minWidth: 140 }}>
            <Txt v="badanTegas" numberOfLines={1} testID="cs-chat-nama">
              {nama}
            </Txt>
            {nomor ? <Txt v="redup">{nomor}</Txt> : null}
          </View>
          <LencanaNada label={st.label} tone={st.tone} testID="cs-chat-status" />
        </View>
        <View style={{ flexDirection: 'row', gap: 8, flexWrap: 'wrap' }}>
          <Button label={crm ? 'Tutup data' : 'Pelanggan'} size="sm" variant="outline" fullWidth={false} onPress={() => setCrm((v) => !v)} testID="cs-crm-toggle" />
          {conv.status === 'HANDOFF' ? (
            <Button
              label="Ke bot"
              size="sm"
              variant="secondary"
              fullWidth={false}
              disabled={sibuk !== null}
              onPress={() => void ubahStatus(() => csInboxApi.lanjutkanBot(storeId, id), 'Gagal mengembalikan ke bot')}
              testID="cs-ke-bot"
            />
          ) : null}
          {conv.status !== 'CLOSED' ? (
            <Button
              label="Selesai"
              size="sm"
              variant="secondary"
              fullWidth={false}
              disabled={sibuk !== null}
              onPress={() => void ubahStatus(() => csInboxApi.tutup(storeId, id), 'Gagal menandai selesai')}
              testID="cs-selesai"
            />
          ) : null}
        </View>
      </View>
      {crm ? <CsCrmPanel storeId={storeId} id={id} channel={conv.channel ?? 'WHATSAPP'} /> : null}
      <View style={{ flex: 1 }}>
        {/* Only the bubbles near the visible part are drawn: a long conversation opens at its end at once. */}
        <View style={{ flex: 1, minHeight: 0 }} testID="cs-pesan-daftar">
          {pesan.length === 0 ? (
            <Txt v="redup" style={{ padding: 12 }}>
              Belum ada pesan.
            </Txt>
          ) : (
            <FlashList
              ref={gulir}
              data={baris}
              keyExtractor={kunciBaris}
              getItemType={jenisBaris}
              renderItem={renderBaris}
              initialScrollIndex={baris.length - 1}
              maintainVisibleContentPosition={{ startRenderingFromBottom: true }}
              drawDistance={800}
              contentContainerStyle={{ padding: 12 }}
              scrollEventThrottle={100}
              onScroll={(e) => {
                const { contentOffset, contentSize, layoutMeasurement } = e.nativeEvent;
                const jarakKeAkhir = contentSize.height - (contentOffset.y + layoutMeasurement.height);
                ikut.current = ikutiAkhir({ ikut: ikut.current, y: contentOffset.y, yLalu: yLalu.current, jarakKeAkhir });
                yLalu.current = contentOffset.y;
                if (ikut.current) setBaru(0);
              }}
            />
          )}
        </View>
        {baru > 0 ? (
          <View style={{ position: 'absolute', bottom: 8, alignSelf: 'center' }}>
            <Button
              label={`${baru} pesan baru`}
              size="sm"
              fullWidth={false}
              onPress={() => {
                ikut.current = true;
                setBaru(0);
                gulir.current?.scrollToEnd({ animated: true });
              }}
              testID="cs-pesan-baru"
            />
          </View>
        ) : null}
      </View>
      <View className="border-t border-outline-200 bg-background-0" style={{ padding: 12, gap: 8 }} testID="cs-composer">
        {!balas.boleh ? (
          <Txt v="sekunder" testID="cs-tak-bisa-balas">
            {PESAN_TAK_BISA_BALAS[balas.alasan!]}
          </Txt>
        ) : (
          <>
            {conv.status === 'CLOSED' ? <Txt v="redup">Percakapan ini ditandai selesai. Membalas akan membukanya kembali.</Txt> : null}
            {templates.length > 0 ? (
              <ScrollView horizontal showsHorizontalScrollIndicator={false} style={{ flexGrow: 0, flexShrink: 0 }} contentContainerStyle={{ gap: 6, alignItems: 'center' }}>
                {templates.map((t) => (
                  <Button
                    key={t.id}
                    label={t.title}
                    size="sm"
                    variant="outline"
                    fullWidth={false}
                    onPress={() => setTeks((kini) => sisipkanKeBalasan(kini, renderTemplate(t.body, { ...conv, storeName: tpl.data?.storeName })))}
                    testID={`cs-tpl-${t.id}`}
                  />
                ))}
              </ScrollView>
            ) : null}
            {lampiran ? (
              <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }} testID="cs-lampiran">
                <Txt v="badan" style={{ flex: 1 }} numberOfLines={1}>{`${lampiran.mediaType === 'document' ? 'Dokumen' : 'Gambar'}: ${lampiran.mediaName}`}</Txt>
                <Button label="×" accessibilityLabel="Buang lampiran" size="sm" variant="ghost" fullWidth={false} onPress={() => setLampiran(null)} />
              </View>
            ) : null}
            <TextInput
              value={teks}
              onChangeText={setTeks}
              editable={sibuk !== 'kirim'}
              multiline
              placeholder="Tulis balasan…"
              accessibilityLabel="Tulis balasan…"
              className="rounded-xl border border-outline-200 bg-background-0 px-3 py-2 text-typography-900"
              style={{ minHeight: 66, maxHeight: 132 }}
              onKeyPress={(e) => {
                const ev = e as unknown as { nativeEvent: { key?: string; shiftKey?: boolean; isComposing?: boolean }; preventDefault?: () => void };
                // A DOM keyboard event keeps its fields on its prototype: read them one by one.
                const n = ev.nativeEvent;
                if (enterMengirim({ key: n.key, shiftKey: n.shiftKey, isComposing: n.isComposing })) {
                  ev.preventDefault?.();
                  void kirim();
                }
              }}
              testID="cs-balasan"
            />
            <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
              <Button
                label={sibuk === 'unggah' ? 'Mengunggah…' : 'Lampirkan'}
                size="sm"
                variant="outline"
                fullWidth={false}
                disabled={sibuk !== null}
                onPress={() => void lampirkan()}
                testID="cs-lampirkan"
              />
              <Txt v="redup" style={{ flex: 1 }}>
                Enter kirim · Shift+Enter baris baru
              </Txt>
              <Button
                label="Kirim"
                loading={sibuk === 'kirim'}
                loadingLabel="Mengirim…"
                size="sm"
                fullWidth={false}
                disabled={sibuk !== null || (!teks.trim() && !lampiran)}
                onPress={() => void kirim()}
                testID="cs-kirim"
              />
            </View>
          </>
        )}
      </View>
    </View>
  );
});
