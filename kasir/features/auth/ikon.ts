// Icons of the sign-in screens (one import per icon, as the kit does).
export { LetterIcon as IkonSurat } from '@solar-icons/react-native/linear/letter';
export { LockPasswordIcon as IkonKunci } from '@solar-icons/react-native/linear/lock-password';
export { UserRoundedIcon as IkonOrang } from '@solar-icons/react-native/linear/user-rounded';
export { PhoneIcon as IkonTelepon } from '@solar-icons/react-native/linear/phone';
export { EyeIcon as IkonMata } from '@solar-icons/react-native/linear/eye';
export { EyeClosedIcon as IkonMataTutup } from '@solar-icons/react-native/linear/eye-closed';
export { UserCheckRoundedIcon as IkonAbsensi } from '@solar-icons/react-native/linear/user-check-rounded';
export { MonitorIcon as IkonLayarToko } from '@solar-icons/react-native/linear/monitor';
export { KeyMinimalisticSquareIcon as IkonKodePasang } from '@solar-icons/react-native/linear/key-minimalistic-square';
export { LoginIcon as IkonMasuk } from '@solar-icons/react-native/linear/login';
