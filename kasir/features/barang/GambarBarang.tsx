// A product's square thumbnail: its picture (cached like the cashier grid's), else the initials of its name.
import { memo, useState } from 'react';
import { Image, View } from 'react-native';
import { Txt } from '@/components/kit';
import { getProductImageSource, initialsFromName } from '@/lib/format';

export const GambarBarang = memo(function GambarBarang({
  kode,
  nama,
  avatar,
  avatarThumbUrl,
  size = 48,
}: {
  kode: string;
  nama: string;
  avatar?: string | null;
  avatarThumbUrl?: string | null;
  size?: number;
}) {
  const alamat = `${avatar ?? ''}|${avatarThumbUrl ?? ''}`;
  const [gagal, setGagal] = useState<string | null>(null);
  const sumber = gagal === alamat ? null : getProductImageSource(avatar, avatarThumbUrl);
  return (
    <View
      testID={`gambar-${kode}`}
      className="items-center justify-center bg-primary-50"
      style={{ width: size, height: size, borderRadius: Math.round(size / 4.8), overflow: 'hidden' }}
    >
      {sumber ? (
        <Image source={sumber} style={{ width: size, height: size }} resizeMode="cover" onError={() => setGagal(alamat)} accessibilityIgnoresInvertColors />
      ) : (
        <Txt v={size >= 44 ? 'tombol' : 'mungil'} className="text-primary-600">
          {initialsFromName(nama || kode)}
        </Txt>
      )}
    </View>
  );
});

/** A round close button for cards, with a generous hit area. */
export { TombolTutupKartu } from './TombolTutupKartu';
