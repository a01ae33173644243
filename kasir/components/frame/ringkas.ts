// What a render error shows and logs: the error's own message and a short component stack.

/** The first four non-empty lines of the component stack, trimmed. */
export function ringkasTumpukan(stack: string | null | undefined): string {
  return (stack ?? '')
    .split('\n')
    .map((b) => b.trim())
    .filter(Boolean)
    .slice(0, 4)
    .join('\n');
}

export function pesanGalat(e: unknown): string {
  if (e instanceof Error && e.message) return e.message;
  if (e && typeof e === 'object' && 'message' in e && typeof (e as { message: unknown }).message === 'string') {
    return (e as { message: string }).message || String(e);
  }
  return String(e);
}
