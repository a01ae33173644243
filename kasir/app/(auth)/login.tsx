import { Text, View } from 'react-native';

export default function Login() {
  return (
    <View testID="layar-login" className="flex-1 items-center justify-center bg-white p-6">
      <Text className="text-3xl font-extrabold text-slate-900">Kovra PoS</Text>
      <Text className="mt-2 text-base text-slate-500">Kasir &amp; manajemen toko</Text>
    </View>
  );
}
