// What the kit asks of the registry and the voice store: the header's screen icon for the current route, the
// module links of a list screen (these use the session's rights without the table mode) and field dictation.
import { pasangSambungan } from '@/components/ui/sambungan';
import { useAuthStore } from '@/lib/auth';
import { entriUntukRute, layarSeModul, type MenuAccess } from '@/lib/akses';
import { useSuaraStore } from '@/lib/suara/store';
import { ikonLayar, ikonLayarGaris } from './ikonLayar';

function aksesSaatIni(): MenuAccess {
  const s = useAuthStore.getState();
  return {
    levels: s.menuLevels as MenuAccess['levels'],
    submenus: s.menuSubmenus as MenuAccess['submenus'],
    actions: s.menuActions as MenuAccess['actions'],
    storeRole: s.storeRole,
    csAktif: false,
  };
}

export function pasangSambunganFrame(): void {
  pasangSambungan({
    ikonLayarUntuk: (path, query) => {
      const nama = path.replace(/^\/+/, '').split('/')[0] ?? '';
      const entri = entriUntukRute(nama, query)[0];
      return entri ? ikonLayarGaris(entri.icon) : undefined;
    },
    layarSeModul: (kunci) =>
      layarSeModul(kunci, aksesSaatIni()).map((x) => ({ key: x.key, label: x.label, route: x.route, icon: ikonLayar(x.icon) })),
    // A focused field becomes the voice store's dictation target.
    tawarkanDikte: (t) => useSuaraStore.getState().daftar({ id: t.id, baca: t.read, tulis: t.write, label: t.label, jenis: t.kind }),
    lepasDikte: (id) => useSuaraStore.getState().lepas(id),
  });
}
