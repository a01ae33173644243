// "Inbox CS": the store's WhatsApp conversations, searchable and filtered; on a wide layout the chosen one
// opens beside the list, otherwise on its own screen. A stream of events keeps both fresh.
import { memo, useCallback, useMemo, useRef, useState } from 'react';
import { Pressable, ScrollView, View } from 'react-native';
import { FlashList } from '@shopify/flash-list';
import { useRouter, useLocalSearchParams } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Chip, EmptyState, Screen, Txt } from '@/components/ui';
import { SearchBar } from '@/components/fields';
import { MuatGalat } from '@/components/templates';
import { useLayout } from '@/components/layout/useLayout';
import { LayarPeta } from '@/components/peta/kait';
import { csInboxApi } from '@/lib/api';
import { useAuthStore } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { FILTER_INBOX, labelStatus, namaPelanggan, nomorPelanggan, saringPercakapan, SELANG_INBOX, selangPollingMs, waktuRingkas, type PercakapanCs } from './inbox';
import { useCsStream, useKeadaanCs } from './kait';
import { CsChatPane } from './CsChatPane';
import { LencanaNada } from './LencanaNada';

/** Stream events: the conversation's messages at once, the list debounced by 300 ms. */
function usePenanganEvent(store: string | null) {
  const qc = useQueryClient();
  const tunda = useRef<ReturnType<typeof setTimeout> | null>(null);
  return useCallback(
    (e: { conversationId: string }) => {
      void qc.invalidateQueries({ queryKey: ['cs-pesan', store, e.conversationId] });
      if (tunda.current) clearTimeout(tunda.current);
      tunda.current = setTimeout(() => void qc.invalidateQueries({ queryKey: ['cs-inbox', store] }), 300);
    },
    [qc, store],
  );
}

// Rows are drawn only near the visible part of the list: a store with thousands of conversations filters as the
// user types without laying out every row again.
const Baris = memo(function Baris({ c, terpilih, onPress }: { c: PercakapanCs; terpilih: boolean; onPress: (id: string) => void }) {
  const nama = namaPelanggan(c.customerJid, c.guestName, c.customerName);
  const st = labelStatus(c.status);
  const pratinjau = c.pratinjau ? `${c.arahTerakhir === 'OUT' ? 'Anda: ' : ''}${c.pratinjau}` : '—';
  return (
    <Pressable
      role="button"
      accessibilityLabel={`Percakapan ${nama}`}
      onPress={() => onPress(c.id)}
      className={`border-b border-outline-100 px-4 py-3 ${terpilih ? 'bg-background-100' : 'bg-background-0'} active:opacity-80`}
      testID={`cs-baris-${c.id}`}
    >
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
        <Txt v="badanTegas" style={{ flex: 1 }} numberOfLines={1}>
          {nama}
        </Txt>
        <Txt v="mungil" className="text-typography-400">
          {waktuRingkas(c.lastMessageAt)}
        </Txt>
      </View>
      {c.customerName ? <Txt v="redup">{nomorPelanggan(c.customerJid) ?? ''}</Txt> : null}
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8, marginTop: 2 }}>
        <Txt v="sekunder" style={{ flex: 1 }} numberOfLines={1}>
          {pratinjau}
        </Txt>
        {c.unreadCount > 0 ? (
          <View className="rounded-full bg-primary-500" style={{ minWidth: 20, paddingHorizontal: 6 }}>
            <Txt v="lencana" className="text-typography-0" style={{ textAlign: 'center' }}>
              {String(c.unreadCount)}
            </Txt>
          </View>
        ) : null}
        <LencanaNada label={st.label} tone={st.tone} />
      </View>
    </Pressable>
  );
});

export function LayarInboxCs() {
  const router = useRouter();
  const qc = useQueryClient();
  const store = useAuthStore((s) => s.storeId);
  const { hasCartPanel } = useLayout();
  const keadaan = useKeadaanCs();
  const onEvent = usePenanganEvent(store);
  const terbuka = useCsStream(store, keadaan.aktif, onEvent);
  const [cari, setCari] = useState('');
  const [filter, setFilter] = useState('SEMUA');
  const [pilih, setPilih] = useState<string | null>(null);
  const q = useQueryLayar({
    queryKey: ['cs-inbox', store],
    queryFn: () => csInboxApi.daftar(store!) as Promise<PercakapanCs[]>,
    enabled: keadaan.aktif && !!store,
    staleTime: 0,
    refetchInterval: selangPollingMs(terbuka, SELANG_INBOX.daftar),
  });
  const semua = useMemo(() => (Array.isArray(q.data) ? q.data : []), [q.data]);
  const daftar = useMemo(() => saringPercakapan(semua, cari, filter), [semua, cari, filter]);
  const daftarBerubah = useCallback(() => void qc.invalidateQueries({ queryKey: ['cs-inbox', store] }), [qc, store]);

  const buka = useCallback(
    (id: string) => {
      if (hasCartPanel) setPilih(id);
      else router.push({ pathname: '/(app)/cs-chat', params: { id } });
    },
    [hasCartPanel, router],
  );

  let isi;
  if (!keadaan.aktif) {
    isi = (
      <EmptyState
        title="WhatsApp CS belum aktif"
        description="Pasang WhatsApp CS dari aplikasi desktop di PC toko (Pengaturan → WhatsApp CS), lalu pindai kode QR dengan WhatsApp toko."
      />
    );
  } else if (q.isError && semua.length === 0) {
    isi = <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />;
  } else if (semua.length === 0) {
    isi = q.isPending ? (
      <Txt v="redup" style={{ padding: 16 }}>
        Memuat…
      </Txt>
    ) : (
      <EmptyState title="Belum ada percakapan" description="Pesan pelanggan ke nomor WhatsApp toko akan muncul di sini." />
    );
  } else {
    isi = (
      <View style={{ flex: 1 }}>
        <SearchBar value={cari} onChangeText={setCari} placeholder="Cari nama, nomor, atau isi pesan…" />
        <ScrollView horizontal showsHorizontalScrollIndicator={false} style={{ flexGrow: 0, flexShrink: 0 }} contentContainerStyle={{ gap: 6, paddingHorizontal: 16, paddingBottom: 8, alignItems: 'center' }}>
          {FILTER_INBOX.map((f) => (
            <Chip key={f.value} label={f.label} active={filter === f.value} onPress={() => setFilter(f.value)} testID={`cs-filter-${f.value}`} />
          ))}
        </ScrollView>
        <View style={{ flex: 1, minHeight: 0 }} testID="cs-daftar" role="list" aria-label={`${daftar.length} percakapan`}>
          {daftar.length === 0 ? (
            <Txt v="redup" style={{ padding: 16 }}>
              Tidak ada percakapan yang cocok.
            </Txt>
          ) : (
            <FlashList
              data={daftar}
              keyExtractor={(c) => c.id}
              extraData={pilih}
              drawDistance={600}
              renderItem={({ item }) => <Baris c={item} terpilih={pilih === item.id} onPress={buka} />}
            />
          )}
        </View>
      </View>
    );
  }

  const lebar = hasCartPanel && keadaan.aktif && semua.length > 0;
  return (
    <LayarPeta nama="Inbox CS">
      <Screen testID="layar-cs-inbox" scroll={false} header={{ title: 'Inbox CS', subtitle: 'Percakapan pelanggan di WhatsApp', showBack: true }}>
        {lebar ? (
          <View style={{ flex: 1, flexDirection: 'row' }}>
            <View className="border-r border-outline-200" style={{ width: 360 }}>
              {isi}
            </View>
            <View style={{ flex: 1 }}>
              {pilih && store ? (
                <CsChatPane
                  key={pilih}
                  storeId={store}
                  id={pilih}
                  hidup={keadaan.hidup}
                  belumDiketahui={keadaan.belumDiketahui}
                  streamTerbuka={terbuka}
                  onDaftarBerubah={daftarBerubah}
                />
              ) : (
                <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center' }}>
                  <Txt v="redup">Pilih percakapan di kiri.</Txt>
                </View>
              )}
            </View>
          </View>
        ) : (
          isi
        )}
      </Screen>
    </LayarPeta>
  );
}

export function LayarChatCs() {
  const { id } = useLocalSearchParams<{ id?: string }>();
  const store = useAuthStore((s) => s.storeId);
  const qc = useQueryClient();
  const keadaan = useKeadaanCs();
  const percakapan = typeof id === 'string' && id ? id : null;
  const terbuka = useCsStream(store, !!percakapan, (e) => {
    if (e.conversationId === percakapan) void qc.invalidateQueries({ queryKey: ['cs-pesan', store, percakapan] });
  });
  return (
    <LayarPeta nama="Percakapan">
      <Screen testID="layar-cs-chat" scroll={false} header={{ title: 'Percakapan', subtitle: 'WhatsApp CS', showBack: true }}>
        {store && percakapan ? (
          <CsChatPane
            key={percakapan}
            storeId={store}
            id={percakapan}
            hidup={keadaan.hidup}
            belumDiketahui={keadaan.belumDiketahui}
            streamTerbuka={terbuka}
            onDaftarBerubah={() => void qc.invalidateQueries({ queryKey: ['cs-inbox', store] })}
          />
        ) : (
          <Txt v="redup" style={{ padding: 16 }}>
            Percakapan tidak ditemukan.
          </Txt>
        )}
      </Screen>
    </LayarPeta>
  );
}
