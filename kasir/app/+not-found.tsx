import { Text, View } from 'react-native';

export default function TidakDitemukan() {
  return (
    <View testID="layar-tidak-ditemukan" className="flex-1 items-center justify-center p-6">
      <Text className="text-xl font-bold">Halaman tidak ditemukan</Text>
    </View>
  );
}
