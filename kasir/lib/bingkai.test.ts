import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setelahDigambar } from './bingkai';

// A page that draws frames runs the work in the task after the frame; a hidden page, which draws none, after the
// fallback wait; either way exactly once, and never after a cancel.
describe('setelahDigambar', () => {
  let bingkai: Array<() => void>;
  beforeEach(() => {
    vi.useFakeTimers();
    bingkai = [];
    vi.stubGlobal('requestAnimationFrame', (f: () => void) => bingkai.push(f));
    vi.stubGlobal('cancelAnimationFrame', (id: number) => {
      bingkai[id - 1] = () => {};
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it('runs in the task after a drawn frame, and only once', () => {
    const fn = vi.fn();
    setelahDigambar(fn);
    expect(fn).not.toHaveBeenCalled();
    bingkai[0]();
    expect(fn).not.toHaveBeenCalled();
    vi.advanceTimersByTime(0);
    expect(fn).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1000);
    expect(fn).toHaveBeenCalledTimes(1);
  });

  it('runs after the wait when no frame is drawn, and not again when a late frame comes', () => {
    const fn = vi.fn();
    setelahDigambar(fn);
    vi.advanceTimersByTime(249);
    expect(fn).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(fn).toHaveBeenCalledTimes(1);
    bingkai[0]();
    vi.advanceTimersByTime(0);
    expect(fn).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['before the frame', () => {}],
    ['between the frame and its task', (b: Array<() => void>) => b[0]()],
  ])('a cancel %s stops it', (_n, sebelum) => {
    const fn = vi.fn();
    const batal = setelahDigambar(fn);
    sebelum(bingkai);
    batal();
    bingkai[0]();
    vi.advanceTimersByTime(1000);
    expect(fn).not.toHaveBeenCalled();
  });
});
