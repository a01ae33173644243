// The store logo as the page prepares it: the centre square of the chosen picture, at most 1,024 px, JPEG at
// quality 0.8 (the image picker's own crop does not run on the web).

export const SISI_LOGO_MAKS = 1024;
export const MUTU_LOGO = 0.8;

/** The centre square of a w × h picture and the side it is drawn at. */
export function potonganTengah(w: number, h: number): { sx: number; sy: number; sisi: number; keluar: number } {
  const sisi = Math.max(1, Math.floor(Math.min(w, h)));
  return { sx: Math.floor((w - sisi) / 2), sy: Math.floor((h - sisi) / 2), sisi, keluar: Math.min(sisi, SISI_LOGO_MAKS) };
}

export async function potongLogo(uri: string): Promise<string> {
  const img = new Image();
  img.crossOrigin = 'anonymous';
  await new Promise<void>((ok, gagal) => {
    img.onload = () => ok();
    img.onerror = () => gagal(new Error('Gambar tidak bisa dibaca'));
    img.src = uri;
  });
  const p = potonganTengah(img.naturalWidth, img.naturalHeight);
  const kanvas = document.createElement('canvas');
  kanvas.width = p.keluar;
  kanvas.height = p.keluar;
  const g = kanvas.getContext('2d');
  if (!g) throw new Error('Gambar tidak bisa diproses');
  g.fillStyle = '#FFFFFF';
  g.fillRect(0, 0, p.keluar, p.keluar);
  g.drawImage(img, p.sx, p.sy, p.sisi, p.sisi, 0, 0, p.keluar, p.keluar);
  return kanvas.toDataURL('image/jpeg', MUTU_LOGO);
}
