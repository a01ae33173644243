// Camera streams in a page: WebKitGTK's player for a video showing a camera stream can lock the page up
// when the stream's tracks are stopped while the video still holds it. A page under watch counts such stops.
import type { Page } from '@playwright/test';
import type { Shell } from './shell';

/** The watch, as the body of a function run in the page (the shell's evaluation, or `awasiTrekKameraDi`). */
export const SKRIP_AWASI_KAMERA = `if (window.__stopSaatTampil !== undefined) return true;
     window.__videoKamera = [];
     window.__stopSaatTampil = 0;
     const sumber = Object.getOwnPropertyDescriptor(HTMLMediaElement.prototype, 'srcObject');
     Object.defineProperty(HTMLMediaElement.prototype, 'srcObject', {
       configurable: true,
       get() { return sumber.get.call(this); },
       set(v) { if (v) window.__videoKamera.push(this); sumber.set.call(this, v); },
     });
     const stop = MediaStreamTrack.prototype.stop;
     MediaStreamTrack.prototype.stop = function () {
       if (window.__videoKamera.some((v) => { const a = sumber.get.call(v); return !!a && a.getTracks().includes(this); })) window.__stopSaatTampil++;
       return stop.call(this);
     };
     return true;`;

/** From now on in this page load: every video given a stream is noted, and a track stopped while one of them
 * still holds its stream is counted. */
export async function awasiTrekKamera(s: Shell, window = 'main'): Promise<void> {
  await s.evaluate(window, SKRIP_AWASI_KAMERA);
}

/** The same watch in a Playwright page; `trekBerhentiDi` reads its count. */
export async function awasiTrekKameraDi(page: Page): Promise<void> {
  await page.evaluate(`(() => {${SKRIP_AWASI_KAMERA}})()`);
}

export async function trekBerhentiDi(page: Page): Promise<number> {
  return page.evaluate('window.__stopSaatTampil ?? -1');
}

/** How many camera tracks were stopped while a video still held their stream, since `awasiTrekKamera`. */
export async function trekBerhentiSaatTampil(s: Shell, window = 'main'): Promise<number> {
  return s.evaluate(window, 'return window.__stopSaatTampil ?? -1;');
}
