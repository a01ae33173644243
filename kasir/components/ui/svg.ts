import type { ComponentType, ReactNode } from 'react';
import { Defs as DefsAsli } from 'react-native-svg';

// The svg typings give Defs no children under React 19's types; it takes them all the same.
export const Defs = DefsAsli as unknown as ComponentType<{ children?: ReactNode }>;
