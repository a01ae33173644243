export * from './aturan';
export { InputIsian, Field, FieldGroup, LabelIsian, type InputIsianProps, type FieldProps } from './InputIsian';
export { SelectField, ToggleField, AmountInput, PercentField, PengalihDiskon, SearchBar, fokusSetelah, type SelectFieldProps } from './Pilihan';
export { PilihKetik, TUNDA_BLUR_MS } from './PilihKetik';
export { DatePickerModal, PemilihWaktu, gabungPilihan } from './Tanggal';
