// Picking product photos: the library or the camera, after asking for the permission.
import * as ImagePicker from 'expo-image-picker';

export type HasilFoto = { uri: string }[] | 'ditolak' | null;

export async function ambilFoto(sumber: 'galeri' | 'kamera', o: { banyak?: number; potong?: boolean } = {}): Promise<HasilFoto> {
  const izin = sumber === 'kamera' ? await ImagePicker.requestCameraPermissionsAsync() : await ImagePicker.requestMediaLibraryPermissionsAsync();
  if (!izin.granted) return 'ditolak';
  const opsi: ImagePicker.ImagePickerOptions = { mediaTypes: ['images'], quality: 0.6 };
  if (o.potong) {
    opsi.allowsEditing = true;
    opsi.aspect = [1, 1];
  }
  if (o.banyak && o.banyak > 1) {
    opsi.allowsMultipleSelection = true;
    opsi.selectionLimit = o.banyak;
  }
  const r = sumber === 'kamera' ? await ImagePicker.launchCameraAsync(opsi) : await ImagePicker.launchImageLibraryAsync(opsi);
  if (r.canceled || !r.assets?.length) return null;
  return r.assets.map((a) => ({ uri: a.uri }));
}

export const PESAN_IZIN = { galeri: 'Izin akses galeri ditolak', kamera: 'Izin akses kamera ditolak' } as const;
