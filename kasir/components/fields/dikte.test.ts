import { describe, expect, it } from 'vitest';
import { idTargetBaru } from '@/lib/suara/store';

// The hook's behaviour (current value, release on unmount) is proved in the pages; here the id rule.
describe('idTargetBaru', () => {
  it('gives two fields with one label different ids', () => {
    const a = idTargetBaru('nominal');
    const b = idTargetBaru('nominal');
    expect(a).toMatch(/^nominal-\d+$/);
    expect(b).not.toBe(a);
  });
});
