// A product's photo gallery (edit mode): at most `batas` photos, the primary one is the product's avatar.
import { useEffect, useState } from 'react';
import { Image, Pressable, View } from 'react-native';
import { AppSheet, ConfirmSheet, IkonTambah, NavRow, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { productApi } from '@/lib/api';
import { getProductImageSource } from '@/lib/format';
import { PESAN_IZIN, ambilFoto } from './fotoBarang';

interface Foto {
  id: number | string;
  path: string;
  thumbUrl: string | null;
  isPrimary: boolean;
}
interface Galeri {
  gambar: Foto[];
  batas: number;
}

export function GaleriBarang({ kode, bolehUbah, onUtamaBerubah }: { kode: string; bolehUbah: boolean; onUtamaBerubah: (path: string) => void }) {
  const w = useColors();
  const toast = useToast();
  const [g, setG] = useState<Galeri>({ gambar: [], batas: 6 });
  const [pilih, setPilih] = useState<Foto | null>(null);
  const [hapus, setHapus] = useState<Foto | null>(null);
  const [sibuk, setSibuk] = useState(false);

  const terima = (j: any) => {
    const baru: Galeri = { gambar: Array.isArray(j?.gambar) ? j.gambar : [], batas: Number(j?.batas) || 6 };
    setG(baru);
    onUtamaBerubah(baru.gambar.find((f) => f.isPrimary)?.path ?? '');
  };

  useEffect(() => {
    let hidup = true;
    productApi
      .galeri(kode)
      .then((j: any) => hidup && setG({ gambar: Array.isArray(j?.gambar) ? j.gambar : [], batas: Number(j?.batas) || 6 }))
      .catch(() => hidup && setG({ gambar: [], batas: 6 }));
    return () => {
      hidup = false;
    };
  }, [kode]);

  const penuh = g.gambar.length >= g.batas;
  const tambah = async (sumber: 'galeri' | 'kamera') => {
    const sisa = Math.max(1, g.batas - g.gambar.length);
    try {
      const r = await ambilFoto(sumber, sumber === 'kamera' ? { potong: true } : { banyak: sisa });
      if (r === 'ditolak') return toast.show(PESAN_IZIN[sumber], 'error');
      if (!r) return;
      setSibuk(true);
      let akhir: any = null;
      for (const f of r.slice(0, sisa)) akhir = await productApi.tambahGambar(kode, await productApi.uploadImage(f.uri));
      if (akhir) terima(akhir);
    } catch {
      toast.show('Gagal menambah foto', 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <View testID="galeri-barang" style={{ marginTop: 16, gap: 8 }}>
      <Txt v="labelBagian">{`Foto barang ${g.gambar.length}/${g.batas}`}</Txt>
      <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8 }}>
        {g.gambar.map((f) => {
          const sumber = getProductImageSource(f.path, f.thumbUrl);
          return (
            <Pressable key={String(f.id)} role="button" accessibilityLabel={f.isPrimary ? 'Foto utama' : 'Foto barang'} disabled={!bolehUbah} onPress={() => setPilih(f)}
              className="bg-background-50" style={{ width: 76, height: 76, borderRadius: 14, overflow: 'hidden' }}>
              {sumber ? <Image source={sumber} style={{ width: 76, height: 76 }} accessibilityIgnoresInvertColors /> : null}
              {f.isPrimary ? (
                <View className="absolute bg-primary-500 dark:bg-primary-300 rounded-md" style={{ left: 4, bottom: 4, paddingHorizontal: 6, paddingVertical: 1 }}>
                  <Txt v="lencana">Utama</Txt>
                </View>
              ) : null}
            </Pressable>
          );
        })}
        {bolehUbah && !penuh ? (
          <Pressable role="button" accessibilityLabel="Tambah foto" disabled={sibuk} onPress={() => void tambah('galeri')}
            className="border border-dashed border-outline-300 items-center justify-center" style={{ width: 76, height: 76, borderRadius: 14 }}>
            <IkonTambah size={24} color={w.textMuted} />
          </Pressable>
        ) : null}
      </View>
      {g.gambar.length === 0 ? <Txt v="mungil">Belum ada foto. Foto pertama otomatis menjadi foto utama.</Txt> : null}
      {penuh && bolehUbah ? <Txt v="mungil">{`Batas ${g.batas} foto tercapai — hapus satu untuk menambah.`}</Txt> : null}
      <AppSheet visible={pilih !== null} onClose={() => setPilih(null)} title="Foto barang">
        <View style={{ gap: 8 }}>
          {pilih && !pilih.isPrimary ? (
            <NavRow title="Jadikan foto utama" onPress={async () => {
              const f = pilih;
              setPilih(null);
              try {
                terima(await productApi.jadikanUtama(kode, f.id));
              } catch {
                toast.show('Gagal mengganti foto utama', 'error');
              }
            }} />
          ) : null}
          {!penuh ? <NavRow title="Tambah dari kamera" onPress={() => { setPilih(null); void tambah('kamera'); }} /> : null}
          <NavRow title="Hapus foto" onPress={() => { setHapus(pilih); setPilih(null); }} />
        </View>
      </AppSheet>
      <ConfirmSheet
        visible={hapus !== null}
        onClose={() => setHapus(null)}
        title="Hapus foto?"
        message={hapus?.isPrimary ? 'Ini foto utama. Foto berikutnya akan menjadi foto utama; bila tak ada, barang tampil tanpa foto.' : 'Foto ini dihapus dari barang.'}
        confirmLabel="Ya, hapus"
        destructive
        onConfirm={async () => {
          const f = hapus!;
          setHapus(null);
          try {
            terima(await productApi.hapusGambar(kode, f.id));
          } catch {
            toast.show('Gagal menghapus foto', 'error');
          }
        }}
      />
    </View>
  );
}
