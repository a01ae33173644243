// The pairing QR code: an SVG drawn by react-qr-code, dark on a white box whatever the theme, so a phone's
// camera always reads it.
import { View } from 'react-native';
import QRCode from 'react-qr-code';

export function KodeQr({ nilai, ukuran = 220 }: { nilai: string; ukuran?: number }) {
  return (
    <View
      testID="kode-qr"
      accessibilityLabel="Kode QR pairing WhatsApp"
      style={{ backgroundColor: '#FFFFFF', padding: 16, borderRadius: 12, alignSelf: 'center' }}
    >
      <QRCode value={nilai} size={ukuran} bgColor="#FFFFFF" fgColor="#000000" level="M" />
    </View>
  );
}
