// A picture from expo-camera's CameraView that also works in WebKitGTK.
import type { CameraView } from 'expo-camera';
import type { View } from 'react-native';

// The camera module takes a picture only once its video reports enough data for smooth playing, which
// WebKit's camera may never report although it shows frames; the frame on screen is then drawn directly.
export async function ambilFoto(k: CameraView | null, wadah: View | null, quality: number): Promise<{ uri: string } | undefined> {
  for (let i = 0; ; i++) {
    try {
      return await k?.takePictureAsync({ quality });
    } catch (e) {
      if ((e as { code?: string })?.code !== 'ERR_CAMERA_NOT_READY') throw e;
      const video = (wadah as unknown as HTMLElement | null)?.querySelector?.('video');
      if (video && video.readyState >= 2 && video.videoWidth > 0) {
        const kanvas = document.createElement('canvas');
        kanvas.width = video.videoWidth;
        kanvas.height = video.videoHeight;
        kanvas.getContext('2d')?.drawImage(video, 0, 0);
        return { uri: kanvas.toDataURL('image/jpeg', quality) };
      }
      if (i >= 15) throw e;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}
