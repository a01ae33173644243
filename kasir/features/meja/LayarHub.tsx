// The kitchen print hub: a device left open on this screen claims its stations' tickets, prints and marks
// them, one pass at a time with a pause after each.
import { useCallback, useEffect, useRef, useState } from 'react';
import { View } from 'react-native';
import { useRouter } from 'expo-router';
import { activateKeepAwakeAsync, deactivateKeepAwake } from 'expo-keep-awake';
import { Button, Card, Chip, ChipRow, EmptyState, ListSkeleton, Screen, SectionLabel, Txt, haptics } from '@/components/kit';
import { mejaApi } from '@/lib/api';
import { ambilAman, simpanAman } from '@/lib/kv';
import { useQueryClient } from '@tanstack/react-query';
import { useLayarFokus, useQueryLayar } from '@/lib/cache/kait';
import { useOnlineStatus } from '@/lib/online';
import { invokeShell } from '@/lib/shell';
import { getSavedPrinter, printerService } from '@/features/cetak/printerService';
import {
  BATAS_LOG_HUB,
  buildTiketDapurText,
  INTERVAL_HUB_MS,
  KUNCI_HUB_STASIUN,
  parsePilihanStasiun,
  serializePilihanStasiun,
  stasiunKlaim,
  togglePilihan,
  type StasiunCetak,
  type StationTicket,
} from './cetak';
import { jalankanPassHub } from './hub';
import { dicatat, galatNonaktif, useIzinMeja, useMejaNonaktif, useModeMeja } from './kait';
import { INTERVAL_MEJA_MS } from './logika';

const TAG_AWAKE = 'kovra-hub-dapur';
const KUERI_STASIUN = ['meja-hub-stasiun'] as const;

/** Holds the screen (and in the desktop shell the session's idle) awake while the hub is on. */
function useTetapNyala(nyala: boolean) {
  useEffect(() => {
    if (!nyala) return;
    void activateKeepAwakeAsync(TAG_AWAKE).catch(() => {});
    const invoke = invokeShell();
    void invoke?.('display_mode', { keepAwake: true }).catch(() => {});
    return () => {
      void Promise.resolve(deactivateKeepAwake(TAG_AWAKE)).catch(() => {});
      void invoke?.('display_mode', { keepAwake: false }).catch(() => {});
    };
  }, [nyala]);
}

const jam = (d: Date) => [d.getHours(), d.getMinutes(), d.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':');

export function LayarHub() {
  const router = useRouter();
  const qc = useQueryClient();
  const izin = useIzinMeja();
  const modeOk = useModeMeja();
  const online = useOnlineStatus().online;
  const fokus = useLayarFokus();
  // The stations are the hub's poll, asked whatever the stored mode says and, while the mode is off here
  // (stored by a sync, or refused), again at the board's pace: the mode switched on again shows here with the
  // next answer, as on the board and the bill, instead of with the next sync minutes later.
  const stasiun = useQueryLayar<StasiunCetak[]>({
    queryKey: KUERI_STASIUN,
    enabled: izin.kirim,
    staleTime: 30_000,
    refetchInterval: (q) => (!modeOk || galatNonaktif(q.state.error) ? INTERVAL_MEJA_MS : false),
    retry: false,
    queryFn: async () => ((await dicatat(KUERI_STASIUN, () => mejaApi.stasiunCetak())) ?? []) as StasiunCetak[],
  });
  const nonaktif = useMejaNonaktif(KUERI_STASIUN, stasiun.error);
  const boleh = izin.kirim && !nonaktif;
  const [pilihan, setPilihan] = useState<string[] | null | undefined>(undefined);
  const [printer, setPrinter] = useState<{ name: string; width: string } | null | undefined>(undefined);
  const [nyala, setNyala] = useState(false);
  const [mencetak, setMencetak] = useState(false);
  const [galat, setGalat] = useState<string | null>(null);
  const [jumlah, setJumlah] = useState(0);
  const [log, setLog] = useState<{ teks: string; galat: boolean }[]>([]);

  useEffect(() => {
    void ambilAman(KUNCI_HUB_STASIUN).then((t) => setPilihan(parsePilihanStasiun(t)));
    void getSavedPrinter().then((p) => setPrinter(p ? { name: p.name, width: p.width } : null));
  }, []);

  const daftar = stasiun.data ?? [];
  const klaim = pilihan === undefined ? null : stasiunKlaim(pilihan, daftar);
  const jeda = !fokus
    ? 'Layar hub tidak terbuka.'
    : !online
      ? 'Offline — menunggu koneksi.'
      : printer === null
        ? 'Belum ada printer tersimpan di perangkat ini.'
        : klaim && 'alasan' in klaim
          ? klaim.alasan
          : null;
  const jalan = boleh && nyala && !jeda && !!klaim && 'ids' in klaim && printer !== undefined;
  useTetapNyala(nyala);

  const tulis = useCallback((teks: string, g = false) => {
    setLog((l) => [{ teks: `${jam(new Date())} · ${teks}`, galat: g }, ...l].slice(0, BATAS_LOG_HUB));
  }, []);
  const ids = klaim && 'ids' in klaim ? klaim.ids : null;
  const idsKunci = JSON.stringify(ids);
  const idsRef = useRef(ids);
  idsRef.current = ids;

  useEffect(() => {
    if (!jalan) return;
    let hidup = true;
    let h: ReturnType<typeof setTimeout> | null = null;
    const pass = async () => {
      setMencetak(true);
      try {
        const r = await jalankanPassHub(
          {
            klaim: async (s) => {
              try {
                return ((await mejaApi.klaimTiket({ stasiunIds: s, batas: 10 })) ?? []) as StationTicket[];
              } catch (e) {
                // The mode switched off since the stations were read: they are asked again, and their refusal
                // hides the hub as the board's hides the board.
                if (galatNonaktif(e)) void qc.invalidateQueries({ queryKey: KUERI_STASIUN });
                throw e;
              }
            },
            tandai: (x) => mejaApi.tandaiTiket(x),
            cetak: async (t) => {
              const hasil = await printerService.printSusunan((w) => buildTiketDapurText(t, w));
              return hasil.ok ? { ok: true } : { ok: false, message: hasil.message };
            },
            log: tulis,
          },
          idsRef.current,
        );
        if (!hidup) return;
        if (r.tercetak) setJumlah((n) => n + r.tercetak);
        if (r.galat) {
          haptics.error();
          setGalat(r.galat);
        } else setGalat(null);
        if (r.matikan) {
          setNyala(false);
          return;
        }
      } finally {
        if (hidup) setMencetak(false);
      }
      // The next pass starts a while after this one ended, never beside it.
      if (hidup) h = setTimeout(pass, INTERVAL_HUB_MS);
    };
    void pass();
    return () => {
      hidup = false;
      if (h) clearTimeout(h);
    };
  }, [jalan, idsKunci, tulis, qc]);

  if (!boleh) {
    return (
      <Screen header={{ title: 'Hub Cetak Dapur', showBack: true }}>
        <View style={{ padding: 16 }}>
          <EmptyState title="Hub cetak tidak tersedia" description={'Butuh mode "Pelayan mencatat di meja" dan izin kirim pesanan ke dapur.'} />
        </View>
      </Screen>
    );
  }
  const simpanPilihan = (p: string[] | null) => {
    setPilihan(p);
    void simpanAman(KUNCI_HUB_STASIUN, serializePilihanStasiun(p));
  };
  const status = !nyala ? 'Mati' : jeda ? 'Dijeda' : mencetak ? 'Mencetak…' : 'Menunggu tiket';
  return (
    <Screen testID="layar-hub" header={{ title: 'Hub Cetak Dapur', subtitle: 'Tiket stasiun dari semua pelayan', showBack: true }}>
      <View style={{ padding: 16, gap: 16 }}>
        {stasiun.isLoading ? <ListSkeleton rows={2} /> : null}
        {stasiun.data && daftar.length === 0 ? (
          <EmptyState
            title="Belum ada stasiun dapur"
            description="Tanpa stasiun, tiket dapur dicetak oleh HP pelayan yang mengirim. Pemilik dapat menambah stasiun (Dapur, Bar) di Pengaturan → Layanan Meja."
          />
        ) : null}
        {daftar.length ? (
          <>
            <Card>
              <View className="flex-row items-center justify-between" style={{ gap: 12 }}>
                <Button label={nyala ? 'Hub NYALA' : 'Hub MATI'} variant={nyala ? 'primary' : 'secondary'} fullWidth={false} onPress={() => setNyala((v) => !v)} testID="saklar-hub" />
                <Txt v="lencana" testID="status-hub" className={nyala && !jeda ? 'text-primary-700' : 'text-typography-500'}>
                  {status}
                </Txt>
              </View>
              {nyala && jeda ? <Txt v="sekunder" className="text-warning-700" style={{ marginTop: 8 }}>{jeda}</Txt> : null}
              {galat ? <Txt v="sekunder" className="text-error-600" style={{ marginTop: 8 }} testID="galat-hub">{galat}</Txt> : null}
              <Txt v="redup" style={{ marginTop: 8 }}>Layar tetap menyala selama hub nyala. Biarkan layar ini terbuka.</Txt>
              <Txt v="badan" style={{ marginTop: 8 }} testID="jumlah-hub">{`Tercetak sesi ini: ${jumlah}`}</Txt>
            </Card>
            <Card>
              <SectionLabel>Printer perangkat ini</SectionLabel>
              <View className="flex-row items-center justify-between" style={{ gap: 8 }}>
                <Txt v="badan">{printer ? `${printer.name} · Kertas ${printer.width}` : 'Belum ada printer'}</Txt>
                <Button label="Atur" size="sm" variant="secondary" fullWidth={false} onPress={() => router.push('/(app)/printer-settings')} />
              </View>
              <Txt v="redup" style={{ marginTop: 8 }}>Satu hub = satu printer. Dapur dan bar dengan printer terpisah butuh dua perangkat hub, masing-masing memilih stasiunnya di bawah.</Txt>
            </Card>
            <Card>
              <SectionLabel>Stasiun yang dicetak hub ini</SectionLabel>
              <ChipRow wrap>
                <Chip label="Semua stasiun" active={pilihan === null} onPress={() => simpanPilihan(null)} testID="stasiun-semua" />
                {daftar.map((s) => (
                  <Chip
                    key={s.id}
                    peran="checkbox"
                    label={s.bawaan ? `${s.nama} · Bawaan` : s.nama}
                    active={pilihan !== null && pilihan !== undefined && pilihan.includes(s.id)}
                    onPress={() => simpanPilihan(togglePilihan(pilihan ?? null, s.id, daftar))}
                    testID={`stasiun-${s.nama}`}
                  />
                ))}
              </ChipRow>
            </Card>
            <Card>
              <SectionLabel>Riwayat</SectionLabel>
              {log.length === 0 ? <Txt v="redup">Belum ada tiket.</Txt> : null}
              {log.map((l, i) => (
                <Txt key={i} v="sekunder" className={l.galat ? 'text-error-600' : undefined} testID="log-hub">
                  {l.teks}
                </Txt>
              ))}
            </Card>
          </>
        ) : null}
      </View>
    </Screen>
  );
}
