import { Text, View } from 'react-native';

export default function Beranda() {
  return (
    <View testID="layar-beranda" className="flex-1 items-center justify-center">
      <Text>Kovra PoS</Text>
    </View>
  );
}
