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
