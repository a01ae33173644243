import { describe, expect, it } from 'vitest';
import { gabungBarisLaporan } from './tabel';

describe('gabungBarisLaporan', () => {
  it('keeps page order, shows a repeated _key once and always keeps rows without one', () => {
    const h1 = [{ _key: 'a', n: 1 }, { n: 2 }, { _key: 'b', n: 3 }];
    const h2 = [{ _key: 'b', n: 4 }, { n: 5 }, { n: 2 }, { _key: 'c', n: 6 }];
    expect(gabungBarisLaporan([h1, h2]).map((r) => r.n)).toEqual([1, 2, 3, 5, 2, 6]);
  });
  it('reads pages as lists or as {rows}, and skips missing pages', () => {
    expect(gabungBarisLaporan([{ rows: [{ _key: 1 }] }, null, [{ _key: 1 }, { _key: 2 }]])).toEqual([{ _key: 1 }, { _key: 2 }]);
    expect(gabungBarisLaporan([])).toEqual([]);
  });
});
