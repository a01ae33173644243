// The kit's icons: the Solar set (line icons for controls, duotone for tiles), one import per icon so the
// bundle carries only these.
import type { ComponentType } from 'react';

export { AltArrowLeftIcon as IkonKembali } from '@solar-icons/react-native/linear/alt-arrow-left';
export { AltArrowRightIcon as IkonPanahKanan } from '@solar-icons/react-native/linear/alt-arrow-right';
export { AltArrowDownIcon as IkonPanahBawah } from '@solar-icons/react-native/linear/alt-arrow-down';
export { CheckCircleIcon as IkonSukses } from '@solar-icons/react-native/bold/check-circle';
export { CloseCircleIcon as IkonGalat } from '@solar-icons/react-native/bold/close-circle';
export { InfoCircleIcon as IkonInfo } from '@solar-icons/react-native/bold/info-circle';
export { InfoCircleIcon as IkonInfoGaris } from '@solar-icons/react-native/linear/info-circle';
export { CloseCircleIcon as IkonHapusTeks } from '@solar-icons/react-native/bold/close-circle';
export { CloseSquareIcon as IkonTutupKotak } from '@solar-icons/react-native/linear/close-square';
export { MagnifierIcon as IkonCari } from '@solar-icons/react-native/linear/magnifier';
export { CheckIcon as IkonCentang } from '@solar-icons/react-native/linear/check';
export { CalendarIcon as IkonKalender } from '@solar-icons/react-native/linear/calendar';
export { AddCircleIcon as IkonTambah } from '@solar-icons/react-native/linear/add-circle';
export { FilterIcon as IkonFilter } from '@solar-icons/react-native/linear/filter';
export { SortVerticalIcon as IkonUrut } from '@solar-icons/react-native/linear/sort-vertical';
export { TrashBinTrashIcon as IkonHapus } from '@solar-icons/react-native/linear/trash-bin-trash';
export { PenIcon as IkonUbah } from '@solar-icons/react-native/linear/pen';
export { CameraIcon as IkonKamera } from '@solar-icons/react-native/linear/camera';
export { RefreshIcon as IkonMuatUlang } from '@solar-icons/react-native/linear/refresh';
export { DangerTriangleIcon as IkonPeringatan } from '@solar-icons/react-native/linear/danger-triangle';
export { BoxIcon as IkonKotak } from '@solar-icons/react-native/bold-duotone/box';
export { BoxIcon as IkonKotakGaris } from '@solar-icons/react-native/linear/box';
export { InboxIcon as IkonKosong } from '@solar-icons/react-native/bold-duotone/inbox';
export { MagnifierIcon as IkonCariDuo } from '@solar-icons/react-native/bold-duotone/magnifier';
export { CloseIcon as IkonTutup } from '@solar-icons/react-native/linear/close';
export { ExportIcon as IkonEkspor } from '@solar-icons/react-native/linear/export';
export { ShareIcon as IkonBagikan } from '@solar-icons/react-native/linear/share';
export { PrinterIcon as IkonCetak } from '@solar-icons/react-native/linear/printer';
export { PrinterMinimalisticIcon as IkonCetakStruk } from '@solar-icons/react-native/linear/printer-minimalistic';
export { DocumentTextIcon as IkonDokumen } from '@solar-icons/react-native/linear/document-text';

/** An icon component as the kit draws it: a size, a colour and, for duotone icons, a second tone. */
export type IkonKomponen = ComponentType<{ size?: number; color?: string; secondaryColor?: string; secondaryOpacity?: number; strokeWidth?: number }>;
export { BellIcon as IkonLonceng } from '@solar-icons/react-native/linear/bell';
export { BillListIcon as IkonTagihan } from '@solar-icons/react-native/linear/bill-list';
export { ChartIcon as IkonGrafik } from '@solar-icons/react-native/linear/chart';
export { CheckReadIcon as IkonDibaca } from '@solar-icons/react-native/linear/check-read';
export { ChecklistIcon as IkonDaftarCek } from '@solar-icons/react-native/linear/checklist';
export { CompassIcon as IkonKompas } from '@solar-icons/react-native/linear/compass';
export { ChatRoundIcon as IkonObrolan } from '@solar-icons/react-native/linear/chat-round';
