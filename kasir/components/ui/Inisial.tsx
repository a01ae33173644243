// A person's initials in a round badge, leading a row of a people list (customers, team accounts).
import { View } from 'react-native';
import { Txt } from './Txt';

export function Inisial({ teks }: { teks: string }) {
  return (
    <View className="bg-primary-50 border border-primary-200" style={{ width: 40, height: 40, borderRadius: 20, alignItems: 'center', justifyContent: 'center' }}>
      <Txt v="judulKartu" className="text-primary-700">
        {teks}
      </Txt>
    </View>
  );
}
