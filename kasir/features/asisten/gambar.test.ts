import { describe, expect, it, vi } from 'vitest';
vi.mock('@/lib/api/config', () => ({ apiUrl: 'http://127.0.0.1:4000' }));
import { alamatGambar, gambarBolehDibuka } from './gambar';

describe('assistant images', () => {
  it.each([
    ['https://cdn.kovra.id/g.png', true],
    ['HTTP://x.id/a.png', true],
    ['/resources/image?src=%2Fuploads%2Fab.png', true],
    ['/resources/image', true],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['data:image/png;base64,AAAA', false],
    ['/resources/imagex', false],
    ['//evil.example/a.png', false],
    ['https://x.id/a b', false],
    [42, false],
  ])('%s → %s', (u, ok) => expect(gambarBolehDibuka(u)).toBe(ok));
  it('addresses the server route on the server and leaves web addresses alone', () => {
    expect(alamatGambar('/resources/image?src=a')).toBe('http://127.0.0.1:4000/resources/image?src=a');
    expect(alamatGambar('https://x.id/a.png')).toBe('https://x.id/a.png');
  });
});
