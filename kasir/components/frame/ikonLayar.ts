// The registry's icon names on the Solar set: duotone for tiles and rail buttons, line for headers and rows.
import type { IkonKomponen } from '@/components/ikon';
import { PulseIcon as DActivity } from '@solar-icons/react-native/bold-duotone/pulse';
import { PulseIcon as LActivity } from '@solar-icons/react-native/linear/pulse';
import { SquareTransferHorizontalIcon as DArrowLeftRight } from '@solar-icons/react-native/bold-duotone/square-transfer-horizontal';
import { SquareTransferHorizontalIcon as LArrowLeftRight } from '@solar-icons/react-native/linear/square-transfer-horizontal';
import { MedalStarIcon as DAward } from '@solar-icons/react-native/bold-duotone/medal-star';
import { MedalStarIcon as LAward } from '@solar-icons/react-native/linear/medal-star';
import { ImportIcon as DImport } from '@solar-icons/react-native/bold-duotone/import';
import { ImportIcon as LImport } from '@solar-icons/react-native/linear/import';
import { MoneyBagIcon as DCoins } from '@solar-icons/react-native/bold-duotone/money-bag';
import { MoneyBagIcon as LCoins } from '@solar-icons/react-native/linear/money-bag';
import { TagIcon as DTags } from '@solar-icons/react-native/bold-duotone/tag';
import { TagIcon as LTags } from '@solar-icons/react-native/linear/tag';
import { LayersMinimalisticIcon as DLayers } from '@solar-icons/react-native/bold-duotone/layers-minimalistic';
import { LayersMinimalisticIcon as LLayers } from '@solar-icons/react-native/linear/layers-minimalistic';
import { UndoLeftRoundIcon as DUndo2 } from '@solar-icons/react-native/bold-duotone/undo-left-round';
import { UndoLeftRoundIcon as LUndo2 } from '@solar-icons/react-native/linear/undo-left-round';
import { Chart2Icon as DBarChart3 } from '@solar-icons/react-native/bold-duotone/chart-2';
import { Chart2Icon as LBarChart3 } from '@solar-icons/react-native/linear/chart-2';
import { BanknoteIcon as DBanknote } from '@solar-icons/react-native/bold-duotone/banknote';
import { BanknoteIcon as LBanknote } from '@solar-icons/react-native/linear/banknote';
import { BoxIcon as DBoxes } from '@solar-icons/react-native/bold-duotone/box';
import { BoxIcon as LBoxes } from '@solar-icons/react-native/linear/box';
import { CaseRoundIcon as DBriefcase } from '@solar-icons/react-native/bold-duotone/case-round';
import { CaseRoundIcon as LBriefcase } from '@solar-icons/react-native/linear/case-round';
import { CalendarMarkIcon as DCalendarClock } from '@solar-icons/react-native/bold-duotone/calendar-mark';
import { CalendarMarkIcon as LCalendarClock } from '@solar-icons/react-native/linear/calendar-mark';
import { ClipboardCheckIcon as DClipboardCheck } from '@solar-icons/react-native/bold-duotone/clipboard-check';
import { ClipboardCheckIcon as LClipboardCheck } from '@solar-icons/react-native/linear/clipboard-check';
import { ClipboardListIcon as DClipboardList } from '@solar-icons/react-native/bold-duotone/clipboard-list';
import { ClipboardListIcon as LClipboardList } from '@solar-icons/react-native/linear/clipboard-list';
import { BellIcon as DConciergeBell } from '@solar-icons/react-native/bold-duotone/bell';
import { BellIcon as LConciergeBell } from '@solar-icons/react-native/linear/bell';
import { Buildings2Icon as DFactory } from '@solar-icons/react-native/bold-duotone/buildings-2';
import { Buildings2Icon as LFactory } from '@solar-icons/react-native/linear/buildings-2';
import { DocumentTextIcon as DFileText } from '@solar-icons/react-native/bold-duotone/document-text';
import { DocumentTextIcon as LFileText } from '@solar-icons/react-native/linear/document-text';
import { HandMoneyIcon as DHandCoins } from '@solar-icons/react-native/bold-duotone/hand-money';
import { HandMoneyIcon as LHandCoins } from '@solar-icons/react-native/linear/hand-money';
import { HistoryIcon as DHistory } from '@solar-icons/react-native/bold-duotone/history';
import { HistoryIcon as LHistory } from '@solar-icons/react-native/linear/history';
import { HomeSmileIcon as DHome } from '@solar-icons/react-native/bold-duotone/home-smile';
import { HomeSmileIcon as LHome } from '@solar-icons/react-native/linear/home-smile';
import { ChatRoundDotsIcon as DMessageCircle } from '@solar-icons/react-native/bold-duotone/chat-round-dots';
import { ChatRoundDotsIcon as LMessageCircle } from '@solar-icons/react-native/linear/chat-round-dots';
import { Widget4Icon as DLayoutDashboard } from '@solar-icons/react-native/bold-duotone/widget-4';
import { Widget4Icon as LLayoutDashboard } from '@solar-icons/react-native/linear/widget-4';
import { Widget2Icon as DLayoutGrid } from '@solar-icons/react-native/bold-duotone/widget-2';
import { Widget2Icon as LLayoutGrid } from '@solar-icons/react-native/linear/widget-2';
import { ChecklistMinimalisticIcon as DListChecks } from '@solar-icons/react-native/bold-duotone/checklist-minimalistic';
import { ChecklistMinimalisticIcon as LListChecks } from '@solar-icons/react-native/linear/checklist-minimalistic';
import { BoxMinimalisticIcon as DPackage } from '@solar-icons/react-native/bold-duotone/box-minimalistic';
import { BoxMinimalisticIcon as LPackage } from '@solar-icons/react-native/linear/box-minimalistic';
import { InboxOutIcon as DPackageMinus } from '@solar-icons/react-native/bold-duotone/inbox-out';
import { InboxOutIcon as LPackageMinus } from '@solar-icons/react-native/linear/inbox-out';
import { InboxInIcon as DPackagePlus } from '@solar-icons/react-native/bold-duotone/inbox-in';
import { InboxInIcon as LPackagePlus } from '@solar-icons/react-native/linear/inbox-in';
import { PrinterIcon as DPrinter } from '@solar-icons/react-native/bold-duotone/printer';
import { PrinterIcon as LPrinter } from '@solar-icons/react-native/linear/printer';
import { BillListIcon as DReceipt } from '@solar-icons/react-native/bold-duotone/bill-list';
import { BillListIcon as LReceipt } from '@solar-icons/react-native/linear/bill-list';
import { SettingsIcon as DSettings } from '@solar-icons/react-native/bold-duotone/settings';
import { SettingsIcon as LSettings } from '@solar-icons/react-native/linear/settings';
import { Bag4Icon as DShoppingBag } from '@solar-icons/react-native/bold-duotone/bag-4';
import { Bag4Icon as LShoppingBag } from '@solar-icons/react-native/linear/bag-4';
import { CartLarge2Icon as DShoppingBasket } from '@solar-icons/react-native/bold-duotone/cart-large-2';
import { CartLarge2Icon as LShoppingBasket } from '@solar-icons/react-native/linear/cart-large-2';
import { CartLargeMinimalisticIcon as DShoppingCart } from '@solar-icons/react-native/bold-duotone/cart-large-minimalistic';
import { CartLargeMinimalisticIcon as LShoppingCart } from '@solar-icons/react-native/linear/cart-large-minimalistic';
import { ShopIcon as DStore } from '@solar-icons/react-native/bold-duotone/shop';
import { ShopIcon as LStore } from '@solar-icons/react-native/linear/shop';
import { ClockCircleIcon as DTimer } from '@solar-icons/react-native/bold-duotone/clock-circle';
import { ClockCircleIcon as LTimer } from '@solar-icons/react-native/linear/clock-circle';
import { GraphDownIcon as DTrendingDown } from '@solar-icons/react-native/bold-duotone/graph-down';
import { GraphDownIcon as LTrendingDown } from '@solar-icons/react-native/linear/graph-down';
import { GraphUpIcon as DTrendingUp } from '@solar-icons/react-native/bold-duotone/graph-up';
import { GraphUpIcon as LTrendingUp } from '@solar-icons/react-native/linear/graph-up';
import { DeliveryIcon as DTruck } from '@solar-icons/react-native/bold-duotone/delivery';
import { DeliveryIcon as LTruck } from '@solar-icons/react-native/linear/delivery';
import { UserCheckRoundedIcon as DUserCheck } from '@solar-icons/react-native/bold-duotone/user-check-rounded';
import { UserCheckRoundedIcon as LUserCheck } from '@solar-icons/react-native/linear/user-check-rounded';
import { UsersGroupRoundedIcon as DUsers } from '@solar-icons/react-native/bold-duotone/users-group-rounded';
import { UsersGroupRoundedIcon as LUsers } from '@solar-icons/react-native/linear/users-group-rounded';
import { WalletMoneyIcon as DWallet } from '@solar-icons/react-native/bold-duotone/wallet-money';
import { WalletMoneyIcon as LWallet } from '@solar-icons/react-native/linear/wallet-money';
import { TuningSquareIcon as DWrench } from '@solar-icons/react-native/bold-duotone/tuning-square';
import { TuningSquareIcon as LWrench } from '@solar-icons/react-native/linear/tuning-square';

export const IKON_LAYAR: Readonly<Record<string, IkonKomponen>> = {
  Activity: DActivity as IkonKomponen,
  ArrowLeftRight: DArrowLeftRight as IkonKomponen,
  Award: DAward as IkonKomponen,
  Import: DImport as IkonKomponen,
  Coins: DCoins as IkonKomponen,
  Tags: DTags as IkonKomponen,
  Layers: DLayers as IkonKomponen,
  Undo2: DUndo2 as IkonKomponen,
  BarChart3: DBarChart3 as IkonKomponen,
  Banknote: DBanknote as IkonKomponen,
  Boxes: DBoxes as IkonKomponen,
  Briefcase: DBriefcase as IkonKomponen,
  CalendarClock: DCalendarClock as IkonKomponen,
  ClipboardCheck: DClipboardCheck as IkonKomponen,
  ClipboardList: DClipboardList as IkonKomponen,
  ConciergeBell: DConciergeBell as IkonKomponen,
  Factory: DFactory as IkonKomponen,
  FileText: DFileText as IkonKomponen,
  HandCoins: DHandCoins as IkonKomponen,
  History: DHistory as IkonKomponen,
  Home: DHome as IkonKomponen,
  MessageCircle: DMessageCircle as IkonKomponen,
  LayoutDashboard: DLayoutDashboard as IkonKomponen,
  LayoutGrid: DLayoutGrid as IkonKomponen,
  ListChecks: DListChecks as IkonKomponen,
  Package: DPackage as IkonKomponen,
  PackageMinus: DPackageMinus as IkonKomponen,
  PackagePlus: DPackagePlus as IkonKomponen,
  Printer: DPrinter as IkonKomponen,
  Receipt: DReceipt as IkonKomponen,
  Settings: DSettings as IkonKomponen,
  ShoppingBag: DShoppingBag as IkonKomponen,
  ShoppingBasket: DShoppingBasket as IkonKomponen,
  ShoppingCart: DShoppingCart as IkonKomponen,
  Store: DStore as IkonKomponen,
  Timer: DTimer as IkonKomponen,
  TrendingDown: DTrendingDown as IkonKomponen,
  TrendingUp: DTrendingUp as IkonKomponen,
  Truck: DTruck as IkonKomponen,
  UserCheck: DUserCheck as IkonKomponen,
  Users: DUsers as IkonKomponen,
  Wallet: DWallet as IkonKomponen,
  Wrench: DWrench as IkonKomponen,
};

export const IKON_LAYAR_GARIS: Readonly<Record<string, IkonKomponen>> = {
  Activity: LActivity as IkonKomponen,
  ArrowLeftRight: LArrowLeftRight as IkonKomponen,
  Award: LAward as IkonKomponen,
  Import: LImport as IkonKomponen,
  Coins: LCoins as IkonKomponen,
  Tags: LTags as IkonKomponen,
  Layers: LLayers as IkonKomponen,
  Undo2: LUndo2 as IkonKomponen,
  BarChart3: LBarChart3 as IkonKomponen,
  Banknote: LBanknote as IkonKomponen,
  Boxes: LBoxes as IkonKomponen,
  Briefcase: LBriefcase as IkonKomponen,
  CalendarClock: LCalendarClock as IkonKomponen,
  ClipboardCheck: LClipboardCheck as IkonKomponen,
  ClipboardList: LClipboardList as IkonKomponen,
  ConciergeBell: LConciergeBell as IkonKomponen,
  Factory: LFactory as IkonKomponen,
  FileText: LFileText as IkonKomponen,
  HandCoins: LHandCoins as IkonKomponen,
  History: LHistory as IkonKomponen,
  Home: LHome as IkonKomponen,
  MessageCircle: LMessageCircle as IkonKomponen,
  LayoutDashboard: LLayoutDashboard as IkonKomponen,
  LayoutGrid: LLayoutGrid as IkonKomponen,
  ListChecks: LListChecks as IkonKomponen,
  Package: LPackage as IkonKomponen,
  PackageMinus: LPackageMinus as IkonKomponen,
  PackagePlus: LPackagePlus as IkonKomponen,
  Printer: LPrinter as IkonKomponen,
  Receipt: LReceipt as IkonKomponen,
  Settings: LSettings as IkonKomponen,
  ShoppingBag: LShoppingBag as IkonKomponen,
  ShoppingBasket: LShoppingBasket as IkonKomponen,
  ShoppingCart: LShoppingCart as IkonKomponen,
  Store: LStore as IkonKomponen,
  Timer: LTimer as IkonKomponen,
  TrendingDown: LTrendingDown as IkonKomponen,
  TrendingUp: LTrendingUp as IkonKomponen,
  Truck: LTruck as IkonKomponen,
  UserCheck: LUserCheck as IkonKomponen,
  Users: LUsers as IkonKomponen,
  Wallet: LWallet as IkonKomponen,
  Wrench: LWrench as IkonKomponen,
};

/** The duotone icon of a registry name; Box for a missing or unknown one. */
export function ikonLayar(nama: string | null | undefined): IkonKomponen {
  return (nama && IKON_LAYAR[nama]) || IKON_LAYAR.Boxes!;
}

/** The line icon of a registry name, or none. */
export function ikonLayarGaris(nama: string | null | undefined): IkonKomponen | undefined {
  return nama ? IKON_LAYAR_GARIS[nama] : undefined;
}
