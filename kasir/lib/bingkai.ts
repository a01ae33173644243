/**
 * After the next frame is drawn; a page that draws no frames (hidden) gets it after a short wait all the same.
 * Returns a cancel.
 */
export function setelahDigambar(fn: () => void): () => void {
  let sudah = false;
  let h: ReturnType<typeof setTimeout> | undefined;
  let bingkai: number | undefined;
  const sekali = () => {
    if (sudah) return;
    sudah = true;
    fn();
  };
  const cadangan = setTimeout(sekali, 250);
  if (typeof requestAnimationFrame === 'function') {
    bingkai = requestAnimationFrame(() => {
      bingkai = undefined;
      h = setTimeout(() => {
        clearTimeout(cadangan);
        sekali();
      }, 0);
    });
  }
  return () => {
    sudah = true;
    clearTimeout(cadangan);
    clearTimeout(h);
    if (bingkai !== undefined) cancelAnimationFrame(bingkai);
  };
}
