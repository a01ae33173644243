// Tab icons: duotone while focused, line otherwise.
import type { IkonKomponen } from '@/components/ikon';
import { HomeSmileIcon as DHome } from '@solar-icons/react-native/bold-duotone/home-smile';
import { HomeSmileIcon as LHome } from '@solar-icons/react-native/linear/home-smile';
import { CaseRoundIcon as DCase } from '@solar-icons/react-native/bold-duotone/case-round';
import { CaseRoundIcon as LCase } from '@solar-icons/react-native/linear/case-round';
import { Widget2Icon as DWidget } from '@solar-icons/react-native/bold-duotone/widget-2';
import { Widget2Icon as LWidget } from '@solar-icons/react-native/linear/widget-2';
import { Bag4Icon as DBag } from '@solar-icons/react-native/bold-duotone/bag-4';
import { Bag4Icon as LBag } from '@solar-icons/react-native/linear/bag-4';
import { ClipboardListIcon as DClip } from '@solar-icons/react-native/bold-duotone/clipboard-list';
import { ClipboardListIcon as LClip } from '@solar-icons/react-native/linear/clipboard-list';
import { UserCheckRoundedIcon as DUser } from '@solar-icons/react-native/bold-duotone/user-check-rounded';
import { UserCheckRoundedIcon as LUser } from '@solar-icons/react-native/linear/user-check-rounded';
import { BellIcon as DBell } from '@solar-icons/react-native/bold-duotone/bell';
import { BellIcon as LBell } from '@solar-icons/react-native/linear/bell';
import { SettingsIcon as DGear } from '@solar-icons/react-native/bold-duotone/settings';
import { SettingsIcon as LGear } from '@solar-icons/react-native/linear/settings';

const k = (x: unknown) => x as IkonKomponen;

export const IKON_TAB: Readonly<Record<string, { aktif: IkonKomponen; diam: IkonKomponen }>> = {
  home: { aktif: k(DHome), diam: k(LHome) },
  briefcase: { aktif: k(DCase), diam: k(LCase) },
  widget: { aktif: k(DWidget), diam: k(LWidget) },
  bag: { aktif: k(DBag), diam: k(LBag) },
  clipboard: { aktif: k(DClip), diam: k(LClip) },
  userCheck: { aktif: k(DUser), diam: k(LUser) },
  bell: { aktif: k(DBell), diam: k(LBell) },
  gear: { aktif: k(DGear), diam: k(LGear) },
};
