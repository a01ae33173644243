// The layers of the pages: the data layer imports no feature and no component, the kit and frame import no
// feature. A screen's need of them goes through a registration made as the screens' chunk loads
// (features/aplikasi/isi.tsx).
import { describe, expect, it } from 'vitest';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';

const AKAR = resolve(__dirname, '..');

function berkas(folder: string): string[] {
  const keluar: string[] = [];
  for (const nama of readdirSync(folder)) {
    const jalur = join(folder, nama);
    if (statSync(jalur).isDirectory()) keluar.push(...berkas(jalur));
    else if (/\.(ts|tsx|js|mjs)$/.test(nama) && !/\.test\.[jt]sx?$/.test(nama)) keluar.push(jalur);
  }
  return keluar;
}

// Every module a file names: static and type imports, re-exports, dynamic imports and requires, each as a
// path inside the pages ("features/cetak/…"), or as written for packages.
function impor(jalur: string, teks: string): string[] {
  const keluar: string[] = [];
  const pola = /(?:\bfrom\s*|\bimport\s*\(\s*|\brequire\s*\(\s*|^\s*import\s+)['"]([^'"]+)['"]/gm;
  for (const m of teks.matchAll(pola)) {
    const spec = m[1];
    if (spec.startsWith('@/')) keluar.push(spec.slice(2));
    else if (spec.startsWith('.')) keluar.push(relative(AKAR, resolve(dirname(jalur), spec)).split('\\').join('/'));
    else keluar.push(spec);
  }
  return keluar;
}

function pelanggaran(lapisan: string, terlarang: string[]): string[] {
  const keluar: string[] = [];
  for (const jalur of berkas(join(AKAR, lapisan)))
    for (const spec of impor(jalur, readFileSync(jalur, 'utf8')))
      if (terlarang.some((t) => spec === t || spec.startsWith(t + '/')))
        keluar.push(`${relative(AKAR, jalur)} -> ${spec}`);
  return keluar;
}

describe('layers of the pages', () => {
  it('reads every kind of import, relative ones as paths inside the pages', () => {
    const f = join(AKAR, 'lib', 'akses', 'x.ts');
    const teks = [
      "import { a } from '@/features/cetak/useReceiptStore';",
      "import type { B } from '../../components/ui';",
      "export * from './cek';",
      "const m = await import('@/features/kasir');",
      "require('@/components/kit');",
      "import '@/features/efek';",
      "import { c } from 'react';",
    ].join('\n');
    expect(impor(f, teks)).toEqual([
      'features/cetak/useReceiptStore',
      'components/ui',
      'lib/akses/cek',
      'features/kasir',
      'components/kit',
      'features/efek',
      'react',
    ]);
  });

  it('the data layer imports no feature and no component', () => {
    expect(pelanggaran('lib', ['features', 'components'])).toEqual([]);
  });

  it('the kit and the frame import no feature', () => {
    expect(pelanggaran('components', ['features'])).toEqual([]);
  });
});
