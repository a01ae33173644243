// The customer form's e-mail rule and how the loyalty report's figures are read.

export function emailSah(email: string): boolean {
  const t = email.trim();
  return t === '' || /^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(t);
}

// The report sends numbers or numeric text; anything else counts as nothing.
export function angkaLoyalitas(v: unknown): number {
  if (typeof v === 'number') return Number.isFinite(v) ? v : 0;
  if (typeof v === 'string' && v.trim() !== '') {
    const n = Number(v.trim());
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}
