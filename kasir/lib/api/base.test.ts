import { describe, expect, it } from 'vitest';
import { apiUrlUntukLokasi } from './base';

const CLOUD = 'https://cloud.example';

describe('apiUrlUntukLokasi', () => {
  it.each([
    ['no location', null, CLOUD],
    ['local server on its port', { protocol: 'http:', hostname: '127.0.0.1' }, ''],
    ['local server by name', { protocol: 'http:', hostname: 'localhost' }, ''],
    ['another machine on the LAN', { protocol: 'http:', hostname: '192.168.1.20' }, ''],
    ['the shell asset scheme', { protocol: 'kovra:', hostname: 'localhost' }, CLOUD],
    ['the shell asset scheme, upper case', { protocol: 'KOVRA:', hostname: 'localhost' }, CLOUD],
    ['the shell asset host over http', { protocol: 'http:', hostname: 'kovra.localhost' }, CLOUD],
    ['a file', { protocol: 'file:', hostname: '' }, CLOUD],
    ['a hosted https page', { protocol: 'https:', hostname: 'toko.example' }, ''],
  ])('%s', (_label, lokasi, want) => {
    expect(apiUrlUntukLokasi(lokasi, CLOUD)).toBe(want);
  });
});
