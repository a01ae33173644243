// Keyboard flow of the desktop page: Enter in a field moves on to the next one.

/** The desktop page always has a physical keyboard. */
export const PAPAN_KETIK_FISIK = true;
export function useAdaKeyboardFisik(): boolean {
  return PAPAN_KETIK_FISIK;
}

/** Removes the browser's focus outline from inputs (the box's border shows focus instead). */
export const TANPA_OUTLINE = { outlineStyle: 'none', outlineWidth: 0 } as unknown as Record<string, never>;

function bisaDiisi(el: Element): el is HTMLInputElement | HTMLTextAreaElement {
  const h = el as HTMLInputElement;
  if (h.disabled || h.readOnly) return false;
  if (el.tagName === 'TEXTAREA') return true;
  if (h.type === 'hidden') return false;
  return el.getClientRects().length > 0;
}

/** Focuses the next writable input or text area of the page in document order (the first from elsewhere). */
export function fokusBerikutnya(dari?: Element | null): boolean {
  const doc = (globalThis as { document?: Document }).document;
  if (!doc) return false;
  const asal = dari ?? doc.activeElement;
  const semua = Array.from(doc.querySelectorAll('input, textarea')).filter(bisaDiisi);
  const i = asal ? semua.indexOf(asal as HTMLInputElement) : -1;
  const berikut = i < 0 ? semua[0] : semua[i + 1];
  if (!berikut) return false;
  berikut.focus();
  return true;
}

/** Scrolls the element carrying the test id into view, nearest edge. */
export function gulirKeTampak(testId: string) {
  const doc = (globalThis as { document?: Document }).document;
  doc?.querySelector(`[data-testid="${CSS.escape(testId)}"]`)?.scrollIntoView({ block: 'nearest' });
}
