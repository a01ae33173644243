import { describe, expect, it } from 'vitest';

import { angkaLoyalitas, emailSah } from './logika';

describe('emailSah', () => {
  it.each([
    ['a@b', false],
    ['a@b.c', true],
    ['a @b.c', false],
    ['', true],
    ['a@@b.c', false],
  ])('%s → %s', (e, sah) => expect(emailSah(e)).toBe(sah));
});

describe('angkaLoyalitas', () => {
  it.each([
    [12500, 12500],
    ['12500', 12500],
    [' 7 ', 7],
    ['abc', 0],
    [null, 0],
    [undefined, 0],
    ['', 0],
    [{}, 0],
  ])('%s → %s', (v, n) => expect(angkaLoyalitas(v)).toBe(n));
});
