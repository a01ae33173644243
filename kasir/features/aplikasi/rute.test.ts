// Route files name their screen in the deferred chunk instead of importing it: each one is the one-line form
// with its own path, every name has its entry in the chunk and every entry its route file, and each entry's
// module exports the component it names (a route naming a missing entry would render nothing but an error).
import { describe, expect, it } from 'vitest';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';

const AKAR = resolve(__dirname, '../..');
const APP = join(AKAR, 'app');

// The root (the first bundle) and the small stack layouts of the sign-in, kiosk and display groups stay as
// they are: they import nothing of a screen.
const TETAP = new Set(['_layout', '(auth)/_layout', '(absensi)/_layout', '(layar)/_layout']);

function ruteFile(folder: string): string[] {
  return readdirSync(folder).flatMap((nama) => {
    const jalur = join(folder, nama);
    if (statSync(jalur).isDirectory()) return ruteFile(jalur);
    return /\.tsx?$/.test(nama) && !/\.test\./.test(nama) ? [relative(APP, jalur).replace(/\.tsx?$/, '')] : [];
  });
}

/** The entries of `LAYAR` and `LAYAR_UJI`: name, the module it requires and the export it reads. */
function entri(): Map<string, { modul: string; ekspor: string }> {
  const peta = new Map<string, { modul: string; ekspor: string }>();
  for (const [berkas, dari] of [
    ['isi.tsx', AKAR],
    ['isiUji.tsx', __dirname],
  ] as const) {
    const teks = readFileSync(join(__dirname, berkas), 'utf8');
    const pola = /^\s+'?([^':\s]+)'?: \(\) => \(require\('([^']+)'\) as typeof import\('\2'\)\)\.(\w+),$/gm;
    for (const m of teks.matchAll(pola)) {
      const modul = m[2]!.startsWith('@/') ? join(AKAR, m[2]!.slice(2)) : resolve(dari === AKAR ? __dirname : dari, m[2]!);
      peta.set(m[1]!, { modul, ekspor: m[3]! });
    }
    for (const m of teks.matchAll(/^\s+'([^']+)': \(\) => (\w+),$/gm)) peta.set(m[1]!, { modul: join(__dirname, berkas), ekspor: m[2]! });
  }
  return peta;
}

describe('route files and the deferred chunk', () => {
  const rute = ruteFile(APP).filter((r) => !TETAP.has(r));
  const layar = entri();

  it('every route file is the one-line form naming its own path', () => {
    expect(rute.length).toBeGreaterThan(100);
    for (const r of rute) {
      expect(readFileSync(join(APP, `${r}.tsx`), 'utf8'), r).toBe(
        `import { layar } from '@/features/aplikasi/muat';\n\nexport default layar('${r}');\n`,
      );
    }
  });

  it('every route has its entry and every entry its route', () => {
    expect([...layar.keys()].sort()).toEqual([...rute].sort());
  });

  it("each entry's module exports the component it names", () => {
    for (const [nama, { modul, ekspor }] of layar) {
      const berkas = [modul, `${modul}.tsx`, `${modul}.ts`].find((b) => existsSync(b) && statSync(b).isFile());
      expect(berkas, nama).toBeDefined();
      expect(readFileSync(berkas!, 'utf8'), `${nama}: ${ekspor}`).toMatch(
        new RegExp(`export (?:function|const|class) ${ekspor}\\b|export \\{[^}]*\\b${ekspor}\\b[^}]*\\}|^function ${ekspor}\\b`, 'm'),
      );
    }
  });
});
