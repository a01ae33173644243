// A camera preview let go before its stream stops. WebKitGTK's player for a <video> showing a camera stream can
// lock up the page's thread for good (a GStreamer deadlock: the pads are switched off while the sink waits for
// its preroll) when the stream's tracks are stopped while the video still holds it; expo-camera stops them in its
// unmount clean-up with the video still holding the stream. A video let go first (`srcObject` null, then the
// tracks stopped) never locked up in the shell. Seen as a kiosk, or the store logo's camera, that no longer
// answered after the photo in loaded runs.
export interface VideoKamera {
  srcObject: unknown;
}

/** Lets the video go (its source cleared), then stops the tracks it showed. */
export function lepasVideoKamera(video: VideoKamera | null | undefined): void {
  if (!video) return;
  const aliran = video.srcObject as { getTracks?: () => { stop: () => void }[] } | null;
  video.srcObject = null;
  aliran?.getTracks?.().forEach((t) => t.stop());
}
