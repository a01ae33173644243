import Svg, { Circle, LinearGradient, Path, Rect, Stop } from 'react-native-svg';
import { Defs, useIdSvg } from './svg';

export function BrandMark({ size = 64, tone = 'tile' }: { size?: number; tone?: 'tile' | 'brand' | string }) {
  const ubin = tone === 'tile';
  const goresan = ubin ? '#FFFFFF' : tone === 'brand' ? '#059669' : '#FFFFFF';
  const titik = ubin ? '#A7F3D0' : goresan;
  const idUbin = useIdSvg('kovra-tile');
  const idKilap = useIdSvg('kovra-sheen');
  return (
    <Svg width={size} height={size} viewBox="0 0 100 100" accessibilityLabel="Kovra PoS" role="img">
      {ubin ? (
        <>
          <Defs>
            <LinearGradient id={idUbin} x1="0" y1="0" x2="1" y2="1">
              <Stop offset="0" stopColor="#047857" />
              <Stop offset="0.55" stopColor="#059669" />
              <Stop offset="1" stopColor="#0D9488" />
            </LinearGradient>
            <LinearGradient id={idKilap} x1="0" y1="0" x2="0" y2="1">
              <Stop offset="0" stopColor="#FFFFFF" stopOpacity={0.18} />
              <Stop offset="1" stopColor="#FFFFFF" stopOpacity={0} />
            </LinearGradient>
          </Defs>
          <Rect x="0" y="0" width="100" height="100" rx="24" fill={`url(#${idUbin})`} />
          <Rect x="0" y="0" width="100" height="52" rx="24" fill={`url(#${idKilap})`} />
        </>
      ) : null}
      <Path d="M33 24 V76 M33 52 L60 26 M45 41 L66 76" stroke={goresan} strokeWidth={13} strokeLinecap="round" strokeLinejoin="round" fill="none" />
      <Circle cx="74" cy="30" r="8" fill={titik} />
    </Svg>
  );
}
