// The store creation wizard: identity, the owner's WhatsApp, the kind of business, how the store sells, and a few
// preferences; then the server prepares the store and the new store becomes the active one.
import { useEffect, useRef, useState } from 'react';
import { ActivityIndicator, Linking, Pressable, ScrollView, View } from 'react-native';
import { useRouter } from 'expo-router';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { BrandMark, Button, GradientBackground, Txt, useToast } from '@/components/ui';
import { IkonKembali, IkonInfo } from '@/components/ikon';
import { LayarPeta, useElemenPeta } from '@/components/peta/kait';
import { onboardingApi } from '@/lib/api';
import { pesanGalat, useAuthStore } from '@/lib/auth';
import { useLayarFokus, useMasihDiLayar, useQueryLayar } from '@/lib/cache/kait';
import { MuatGalat } from '@/components/templates';
import { ambilNomorPendaftaran, bacaDraf, hapusDraf, simpanDraf } from './draf';
import { LangkahCara, LangkahIdentitas, LangkahJenis, LangkahPreferensi, LangkahWhatsApp, type KeadaanWa } from './Langkah';
import {
  bacaMetaOnboarding,
  bolehLanjut,
  isianBuatToko,
  JAWABAN_AWAL,
  LANGKAH,
  LANGKAH_WA,
  langkahBerikut,
  langkahSebelum,
  langkahTampil,
  normalSlug,
  perluPoll,
  pesanDaftar,
  pilihBidang,
  pilihJenis,
  tautanWaMe,
  teksLangkah,
  type Jawaban,
  type StatusSlug,
  type StatusWa,
} from './logika';

export const JEDA_SIMPAN_DRAF_MS = 600;
export const JEDA_CEK_SLUG_MS = 500;
export const JEDA_POLL_WA_MS = 3_000;

const STATUS_WA: readonly StatusWa[] = ['PENDING', 'LINKED', 'VERIFIED', 'EXPIRED'];
const statusWa = (v: unknown): StatusWa | null => (STATUS_WA.includes(v as StatusWa) ? (v as StatusWa) : null);

function TombolKepala({ label, onPress }: { label: string; onPress: () => void }) {
  useElemenPeta({ peran: 'tombol', label, aktif: true, kelas: 'aman' }, onPress);
  return (
    <Pressable
      role="button"
      accessibilityLabel={label}
      onPress={onPress}
      testID="buat-kembali"
      style={({ pressed }) => ({
        width: 40,
        height: 40,
        borderRadius: 20,
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: `rgba(255, 255, 255, ${pressed ? 0.3 : 0.18})`,
      })}
    >
      <IkonKembali size={20} color="#FFFFFF" />
    </Pressable>
  );
}

function Kepala({ judul, baris, labelKembali, onKembali, posisi, jumlah }: { judul: string; baris: string; labelKembali: string; onKembali: () => void; posisi: number; jumlah: number }) {
  const { isWide } = useLayout();
  const atas = useSafeAreaInsets().top;
  return (
    <View style={{ borderBottomLeftRadius: isWide ? 16 : 28, borderBottomRightRadius: isWide ? 16 : 28, overflow: 'hidden' }}>
      <GradientBackground pattern="dots" patternOpacity={0.08} />
      <View style={{ paddingTop: atas + 14, paddingHorizontal: 20, paddingBottom: 20, width: '100%', maxWidth: isWide ? 760 : undefined, alignSelf: 'center' }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: 12 }}>
          <TombolKepala label={labelKembali} onPress={onKembali} />
          <View style={{ flex: 1, minWidth: 0 }}>
            <Txt v={isWide ? 'judulLayarRingkas' : 'judulLayar'} role="heading" aria-level={1} numberOfLines={1}>
              {judul}
            </Txt>
            <Txt v="sekunder" testID="buat-langkah" style={{ color: 'rgba(255, 255, 255, 0.85)' }} numberOfLines={1}>
              {baris}
            </Txt>
          </View>
          <BrandMark size={36} />
        </View>
        <View style={{ flexDirection: 'row', gap: 6, marginTop: 16 }} accessibilityLabel={baris} role="progressbar">
          {Array.from({ length: jumlah }, (_, i) => (
            <View key={i} style={{ flex: 1, height: 5, borderRadius: 3, backgroundColor: i <= posisi ? '#FFFFFF' : 'rgba(255, 255, 255, 0.28)' }} />
          ))}
        </View>
      </View>
    </View>
  );
}

export function LayarBuatToko() {
  const router = useRouter();
  const toast = useToast();
  const w = useColors();
  const { isWide } = useLayout();
  const fokus = useLayarFokus();
  const masihDiLayar = useMasihDiLayar();
  const bawah = useSafeAreaInsets().bottom;
  const { user, storeId, signOut, selectStore } = useAuthStore();
  const metaQ = useQueryLayar({ queryKey: ['onboarding-meta'], queryFn: () => onboardingApi.meta(), staleTime: 0 });
  const meta = metaQ.data ? bacaMetaOnboarding(metaQ.data) : null;
  const verifikasiWa = meta?.verifikasiWa ?? true;

  const [j, setJ] = useState<Jawaban>(JAWABAN_AWAL);
  const [pulih, setPulih] = useState<'menunggu' | 'draf' | 'baru'>('menunggu');
  const [banner, setBanner] = useState(false);
  const [statusSlug, setStatusSlug] = useState<StatusSlug>('idle');
  const [kode, setKode] = useState('');
  const [waGalat, setWaGalat] = useState<string | null>(null);
  const [waSibuk, setWaSibuk] = useState(false);
  const [nomorChatbot, setNomorChatbot] = useState('');
  const [membuat, setMembuat] = useState(false);
  const presetDipakai = useRef(false);
  // Only answers the owner gave are worth a draft: a wizard that was merely opened (or restored) saves nothing.
  const diubah = useRef(false);
  const gulir = useRef<ScrollView>(null);

  // Restore once per signed-in user.
  useEffect(() => {
    if (!user?.id) return;
    let hidup = true;
    setPulih('menunggu');
    void (async () => {
      const d = await bacaDraf(user.id);
      if (!hidup) return;
      if (!d) {
        const hp = await ambilNomorPendaftaran();
        if (!hidup) return;
        if (hp) setJ((x) => ({ ...x, notelp: hp }));
        setPulih('baru');
        return;
      }
      let wa: Partial<Jawaban> = {};
      if (d.waVerified !== null) wa = { waStatus: 'VERIFIED' };
      else if (d.waToken) {
        try {
          const s: any = await onboardingApi.waStatus(d.waToken);
          const st = statusWa(s?.status);
          if (st === 'VERIFIED') wa = { waStatus: 'VERIFIED', waVerified: typeof s?.phone === 'string' ? s.phone : '' };
          else if (st === 'PENDING' || st === 'LINKED') wa = { waStatus: st };
          else wa = { waToken: null, waStatus: null };
        } catch {
          // No answer: the verification stays pending and the polling asks again.
          wa = { waStatus: 'PENDING' };
        }
      }
      if (!hidup) return;
      setJ({ ...d, ...wa });
      setBanner(true);
      setPulih('draf');
    })();
    return () => {
      hidup = false;
    };
  }, [user?.id]);

  // Once the meta is there: a fresh start gets its type's presets; a restored step is kept within the steps shown.
  useEffect(() => {
    if (!meta || pulih === 'menunggu' || presetDipakai.current) return;
    presetDipakai.current = true;
    if (pulih === 'baru') setJ((x) => pilihJenis(x, meta, x.storeType));
    else
      setJ((x) => {
        const tampil = langkahTampil(meta.verifikasiWa);
        const step = tampil.includes(x.step) ? x.step : (tampil.filter((i) => i <= x.step).pop() ?? tampil[tampil.length - 1]);
        const pecahan = x.bidangUsaha ? pilihBidang({ ...x, caraDisentuh: true }, meta, x.bidangUsaha).jualPecahan : x.jualPecahan;
        return { ...x, step: Math.min(step, tampil[tampil.length - 1]), jualPecahan: pecahan };
      });
    if (!nomorChatbot) setNomorChatbot(meta.chatbot.phone);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [meta, pulih]);

  // The draft follows the answers, 600 ms after the last change.
  useEffect(() => {
    if (pulih === 'menunggu' || !user?.id || membuat || !diubah.current) return;
    const t = setTimeout(() => void simpanDraf(user.id, j), JEDA_SIMPAN_DRAF_MS);
    return () => clearTimeout(t);
  }, [j, pulih, user?.id, membuat]);

  // The store id is checked 500 ms after its last change.
  useEffect(() => {
    const n = normalSlug(j.slug);
    if (!n) {
      setStatusSlug('idle');
      return;
    }
    setStatusSlug('checking');
    let batal = false;
    const t = setTimeout(() => {
      onboardingApi
        .checkSlug(n)
        .then((r) => !batal && setStatusSlug(r?.available ? 'free' : 'taken'))
        .catch(() => !batal && setStatusSlug('error'));
    }, JEDA_CEK_SLUG_MS);
    return () => {
      batal = true;
      clearTimeout(t);
    };
  }, [j.slug]);

  // While a verification is pending on screen, its status is asked every 3 seconds.
  const poll = perluPoll(j) && fokus;
  useEffect(() => {
    if (!poll || !j.waToken) return;
    const token = j.waToken;
    const id = setInterval(() => {
      onboardingApi
        .waStatus(token)
        .then((s: any) => {
          const st = statusWa(s?.status);
          if (!st) return;
          setJ((x) => {
            if (x.waToken !== token || x.waVerified !== null) return x;
            if (st === 'VERIFIED') return { ...x, waStatus: st, waVerified: typeof s?.phone === 'string' ? s.phone : '' };
            return x.waStatus === st ? x : { ...x, waStatus: st };
          });
        })
        .catch(() => {});
    }, JEDA_POLL_WA_MS);
    return () => clearInterval(id);
  }, [poll, j.waToken]);

  const ubah = (f: (x: Jawaban) => Jawaban) => {
    diubah.current = true;
    setJ(f);
  };
  const keLangkah = (step: number) => {
    ubah((x) => ({ ...x, step }));
    gulir.current?.scrollTo({ y: 0, animated: false });
  };

  const mulaiWa = async () => {
    setWaSibuk(true);
    setWaGalat(null);
    try {
      const r: any = await onboardingApi.waStart();
      const token = typeof r?.token === 'string' ? r.token : '';
      if (!token) throw new Error('');
      setKode('');
      ubah((x) => ({ ...x, waToken: token, waStatus: 'PENDING', waVerified: null }));
      const nomor = r?.chatbot?.phone;
      if (typeof nomor === 'string' && nomor && !meta?.chatbot.phone) setNomorChatbot(nomor);
    } catch (e) {
      setWaGalat(pesanGalat(e, 'Gagal memulai verifikasi.'));
    } finally {
      setWaSibuk(false);
    }
  };

  const konfirmasiWa = async () => {
    if (!j.waToken || !kode.trim() || waSibuk) return;
    setWaSibuk(true);
    setWaGalat(null);
    try {
      const r = await onboardingApi.waConfirm(j.waToken, kode.trim());
      if (r?.ok) {
        const phone = typeof r.phone === 'string' ? r.phone : '';
        ubah((x) => ({ ...x, waStatus: 'VERIFIED', waVerified: phone, notelp: x.notelp.trim() ? x.notelp : phone }));
      } else setWaGalat(typeof r?.error === 'string' && r.error ? r.error : 'Kode tidak cocok.');
    } catch (e) {
      setWaGalat(pesanGalat(e, 'Kode tidak cocok.'));
    } finally {
      setWaSibuk(false);
    }
  };

  const bukaWhatsApp = async () => {
    const url = j.waToken ? tautanWaMe(nomorChatbot, pesanDaftar(j.waToken)) : '';
    try {
      if (!url) throw new Error('');
      await Linking.openURL(url);
    } catch {
      setWaGalat('Tidak bisa membuka WhatsApp. Kirim pesannya manual.');
    }
  };

  const mulaiDariAwal = async () => {
    await hapusDraf();
    setBanner(false);
    setKode('');
    setWaGalat(null);
    setJ((x) => ({
      ...x,
      name: '',
      slug: '',
      slugTouched: false,
      alamat: '',
      tagline: '',
      notelp: '',
      waToken: null,
      waStatus: null,
      waVerified: null,
      step: 0,
    }));
    setStatusSlug('idle');
  };

  const buatToko = async () => {
    if (membuat) return;
    setMembuat(true);
    let r: { storeId: string; storeName: string };
    try {
      r = await onboardingApi.createStore(isianBuatToko(j));
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal membuat toko.'), 'error');
      setMembuat(false);
      return;
    }
    await hapusDraf();
    // A screen opened while the store was made is not the one to replace. Asked before the store is chosen:
    // choosing it remounts the frame's navigator (keyed by store), and this screen with it.
    const diLayar = masihDiLayar();
    try {
      await selectStore(r.storeId, r.storeName || j.name.trim());
      toast.show('Toko berhasil dibuat. Selamat berjualan!', 'success', { lintasLayar: true });
      if (diLayar) router.replace('/(app)');
    } catch (e) {
      // The store exists: it waits in the store list for the owner to choose it.
      toast.show(pesanGalat(e, 'Gagal memilih toko'), 'error', { lintasLayar: true });
      if (diLayar) router.replace('/(app)/store-select');
    }
  };

  const sebelum = langkahSebelum(j.step, verifikasiWa);
  const labelKembali = sebelum !== null ? 'Kembali ke langkah sebelumnya' : storeId ? 'Kembali' : 'Keluar dari akun';
  const kembali = () => {
    if (sebelum !== null) keLangkah(sebelum);
    else if (storeId) {
      if (router.canGoBack()) router.back();
      else router.replace('/(app)/store-select');
    } else void signOut();
  };
  const tampil = langkahTampil(verifikasiWa);
  const terakhir = j.step === tampil[tampil.length - 1];
  const boleh = bolehLanjut(j, { statusSlug, verifikasiWa, nomorTerdaftar: meta?.nomorTerdaftar ?? '' });
  const judul = storeId ? 'Buat Toko Baru' : 'Siapkan Toko Anda';

  const wa: KeadaanWa = {
    nomorChatbot,
    nomorTerdaftar: meta?.nomorTerdaftar ?? '',
    kode,
    setKode,
    galat: waGalat,
    sibuk: waSibuk,
    memeriksa: metaQ.isFetching,
    mulai: () => void mulaiWa(),
    konfirmasi: () => void konfirmasiWa(),
    bukaWhatsApp: () => void bukaWhatsApp(),
    cobaLagi: () => void metaQ.refetch(),
  };

  const isi = () => {
    switch (j.step) {
      case 0:
        return <LangkahIdentitas j={j} ubah={ubah} statusSlug={statusSlug} adaToko={Boolean(storeId)} sibuk={membuat} />;
      case LANGKAH_WA:
        return <LangkahWhatsApp j={j} ubah={ubah} wa={wa} />;
      case 2:
        return <LangkahJenis j={j} ubah={ubah} meta={meta} />;
      case 3:
        return <LangkahCara j={j} ubah={ubah} />;
      default:
        return <LangkahPreferensi j={j} ubah={ubah} meta={meta} verifikasiWa={verifikasiWa} nomorTerdaftar={meta?.nomorTerdaftar ?? ''} />;
    }
  };

  const lebarIsi = { width: '100%' as const, maxWidth: isWide ? 720 : undefined, alignSelf: 'center' as const };

  return (
    <LayarPeta nama={judul}>
      <View testID="layar-buat-toko" className="bg-background-0" style={{ flex: 1 }}>
        <Kepala
          judul={judul}
          baris={teksLangkah(j.step, verifikasiWa)}
          labelKembali={labelKembali}
          onKembali={kembali}
          posisi={Math.max(0, tampil.indexOf(j.step))}
          jumlah={tampil.length}
        />
        {metaQ.isPending || pulih === 'menunggu' ? (
          <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center' }}>
            <ActivityIndicator size="large" color={w.brand} accessibilityLabel="Memuat" />
          </View>
        ) : metaQ.isError && !meta ? (
          <View style={[{ padding: 16, gap: 10 }, lebarIsi]}>
            <MuatGalat error={{ message: pesanGalat(metaQ.error, 'Gagal memuat data onboarding.') }} />
            <Button label="Coba Lagi" onPress={() => void metaQ.refetch()} loading={metaQ.isFetching} />
            {storeId ? (
              <Button label="Kembali ke toko" variant="outline" onPress={() => router.replace('/(app)/store-select')} />
            ) : (
              <Button label="Keluar dari akun" variant="danger" onPress={() => void signOut()} />
            )}
          </View>
        ) : (
          <>
            <ScrollView ref={gulir} style={{ flex: 1 }} keyboardShouldPersistTaps="handled" contentContainerStyle={[{ padding: 16, paddingTop: 20, paddingBottom: 24 }, lebarIsi]}>
              {banner ? (
                <View testID="buat-banner" className="flex-row items-center rounded-xl border border-info-200 bg-background-info" style={{ gap: 10, padding: 12, marginBottom: 16 }}>
                  <IkonInfo size={18} color={w.info} />
                  <Txt v="sekunder" className="text-info-800" style={{ flex: 1 }}>
                    Isian sebelumnya dipulihkan. Lanjutkan dari tempat Anda berhenti.
                  </Txt>
                  <Button label="Mulai dari awal" variant="ghost" size="sm" fullWidth={false} onPress={() => void mulaiDariAwal()} />
                </View>
              ) : null}
              <Txt v="labelBagian" style={{ marginBottom: 12 }}>
                {LANGKAH[j.step]}
              </Txt>
              {isi()}
            </ScrollView>
            <View className="border-t border-outline-100 bg-background-0" style={{ paddingHorizontal: 16, paddingTop: 12, paddingBottom: bawah + 12 }}>
              <View style={lebarIsi}>
                {terakhir ? (
                  <Button label="Buat Toko" onPress={() => void buatToko()} loading={membuat} testID="buat-kirim" />
                ) : (
                  <Button label="Lanjut" onPress={() => keLangkah(langkahBerikut(j.step, verifikasiWa))} disabled={!boleh} testID="buat-lanjut" />
                )}
              </View>
            </View>
          </>
        )}
      </View>
    </LayarPeta>
  );
}
