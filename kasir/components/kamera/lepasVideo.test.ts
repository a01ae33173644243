import { describe, expect, it } from 'vitest';
import { lepasVideoKamera } from './lepasVideo';

// A video whose source and tracks note, in order, what happened to them.
function videoUji(trek = 2) {
  const catatan: string[] = [];
  const aliran = { getTracks: () => Array.from({ length: trek }, (_, i) => ({ stop: () => catatan.push(`stop ${i} (sumber ${video.srcObject === null ? 'lepas' : 'masih'})`) })) };
  const video: { srcObject: unknown } = { srcObject: aliran };
  return { video, catatan };
}

describe('lepasVideoKamera', () => {
  it('clears the video source before any of its tracks stops', () => {
    const { video, catatan } = videoUji();
    lepasVideoKamera(video);
    expect(video.srcObject).toBeNull();
    expect(catatan).toEqual(['stop 0 (sumber lepas)', 'stop 1 (sumber lepas)']);
  });

  it.each([
    ['no video', null],
    ['a video without a source', { srcObject: null }],
    ['a source that is not a stream', { srcObject: 'blob:x' }],
  ])('%s: nothing to stop, no error', (_nama, video) => {
    expect(() => lepasVideoKamera(video as { srcObject: unknown } | null)).not.toThrow();
    if (video) expect(video.srcObject).toBeNull();
  });
});
