// Text ranking shared by the command palette and the type-to-pick fields.

export function skorTeks(teks: string, kueri: string): number {
  const q = kueri.trim().toLowerCase();
  if (!q) return 0;
  const t = teks.toLowerCase();
  if (t === q) return 4;
  if (t.startsWith(q)) return 3;
  if (t.split(/[\s\-/]+/).some((k) => k.startsWith(q))) return 2;
  return t.includes(q) ? 1 : 0;
}

export function saringPilihan(teks: readonly string[], kueri: string, batas = 8): string[] {
  if (!kueri.trim()) return teks.slice(0, batas);
  return teks
    .map((t, i) => ({ t, i, s: skorTeks(t, kueri) }))
    .filter((x) => x.s > 0)
    .sort((a, b) => b.s - a.s || a.i - b.i)
    .slice(0, batas)
    .map((x) => x.t);
}

export function pilihanPersis(teks: readonly string[], kueri: string): string | undefined {
  const q = kueri.trim().toLowerCase();
  return teks.find((t) => t.toLowerCase() === q);
}
