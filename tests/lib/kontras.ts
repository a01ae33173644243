// Contrast of labels against the fill behind them, measured from the computed colours in a Chromium page.
import type { Page } from '@playwright/test';

/** Relative-luminance contrast of two computed "rgb(...)" colours. */
export function kontras(a: string, b: string): number {
  const lum = (c: string) => {
    const [r, g, bl] = (c.match(/[\d.]+/g) ?? []).slice(0, 3).map((x) => {
      const v = Number(x) / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r! + 0.7152 * g! + 0.0722 * bl!;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi! + 0.05) / (lo! + 0.05);
}

export interface LabelIsi {
  teks: string;
  /** The label's colour. */
  warna: string;
  /** The first opaque background up its ancestors (translucent layers are looked through). */
  isi: string;
}

/**
 * The labels shown in the viewport (text leaves with a box), each with its colour and the fill behind it;
 * `putihSaja`: only white labels; `dalam`: only those inside the first element the selector matches.
 */
export function labelBerisi(page: Page, o: { putihSaja?: boolean; dalam?: string } = {}): Promise<LabelIsi[]> {
  return page.evaluate(({ putihSaja, dalam }) => {
    const akar = dalam ? document.querySelector(dalam) : document.body;
    if (!akar) return [];
    const buram = (c: string) => {
      const m = c.match(/[\d.]+/g);
      return !!m && (m.length < 4 || Number(m[3]) === 1);
    };
    const hasil: { teks: string; warna: string; isi: string }[] = [];
    for (const el of akar.querySelectorAll('*')) {
      if (el.children.length || !el.textContent?.trim()) continue;
      const g = getComputedStyle(el);
      if (putihSaja && g.color !== 'rgb(255, 255, 255)') continue;
      const r = el.getBoundingClientRect();
      if (!r.width || !r.height || r.bottom <= 0 || r.right <= 0 || r.top >= innerHeight || r.left >= innerWidth) continue;
      if (g.visibility !== 'visible') continue;
      // Only what is on top: screens kept mounted under the one shown do not count.
      const atas = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      if (!atas || !(atas === el || el.contains(atas) || atas.contains(el))) continue;
      let p: Element | null = el;
      let isi = 'rgb(255, 255, 255)';
      for (; p; p = p.parentElement) {
        const b = getComputedStyle(p).backgroundColor;
        if (buram(b)) {
          isi = b;
          break;
        }
      }
      hasil.push({ teks: el.textContent.trim(), warna: g.color, isi });
    }
    return hasil;
  }, o);
}
