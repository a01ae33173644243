// A test logo the pages and the shell tests draw alike.

/** A 300 x 150 logo drawn on whole pixels: white, a black band, a mid-grey band, a transparent strip. */
export const LOGO_JS = `(() => {
  const k = document.createElement('canvas');
  k.width = 300; k.height = 150;
  const g = k.getContext('2d');
  g.fillStyle = '#ffffff'; g.fillRect(0, 0, 300, 140);
  g.fillStyle = '#000000'; g.fillRect(30, 15, 240, 45);
  g.fillStyle = 'rgb(128,128,128)'; g.fillRect(30, 75, 240, 45);
  return k.toDataURL('image/png');
})()`;

/** The stored logo's type and size, read from its JPEG frame header. */
export async function ukuranLogo(qiro: { url: string }, toko: { pemilik: { token: string }; storeId: string }) {
  const g = await (await fetch(`${qiro.url}/api/mobile/settings/general`, { headers: { authorization: `Bearer ${toko.pemilik.token}`, 'x-store-id': toko.storeId } })).json();
  const r = await fetch(`${qiro.url}${g.logoUrl}`);
  const b = Buffer.from(await r.arrayBuffer());
  let i = 2;
  while (i < b.length) {
    const m = b[i + 1]!;
    if (m >= 0xc0 && m <= 0xc2) return { jenis: r.headers.get('content-type'), tinggi: b.readUInt16BE(i + 5), lebar: b.readUInt16BE(i + 7) };
    i += 2 + b.readUInt16BE(i + 2);
  }
  return { jenis: r.headers.get('content-type'), tinggi: 0, lebar: 0 };
}
