// The query hooks of every screen: a screen out of focus keeps its data but neither re-renders nor refetches.
import { useCallback, useContext, useEffect, useState } from 'react';
import { useInfiniteQuery, useQuery, type DefaultError, type QueryKey, type UseQueryOptions } from '@tanstack/react-query';
import { NavigationContext } from 'expo-router/build/react-navigation/native';

export function useLayarFokus(): boolean {
  const nav = useContext(NavigationContext);
  const [fokus, setFokus] = useState(() => nav?.isFocused() ?? true);
  useEffect(() => {
    if (!nav) return;
    setFokus(nav.isFocused());
    const a = nav.addListener('focus', () => setFokus(true));
    const b = nav.addListener('blur', () => setFokus(false));
    return () => {
      a();
      b();
    };
  }, [nav]);
  return fokus;
}

/**
 * Asked at the moment a save's answer arrives: whether this screen still has the focus. A screen the user left
 * while it waited (for the server, for a catalogue pull) must not go back then: the back would leave the
 * screen the user is on now.
 */
export function useMasihDiLayar(): () => boolean {
  const nav = useContext(NavigationContext);
  return useCallback(() => nav?.isFocused() ?? true, [nav]);
}

export function useQueryLayar<TQueryFnData = unknown, TError = DefaultError, TData = TQueryFnData, TQueryKey extends QueryKey = QueryKey>(
  opsi: UseQueryOptions<TQueryFnData, TError, TData, TQueryKey>,
) {
  const fokus = useLayarFokus();
  return useQuery({ ...opsi, subscribed: opsi.subscribed ?? fokus });
}

export function useInfiniteQueryLayar(...[opsi, ...sisa]: Parameters<typeof useInfiniteQuery>) {
  const fokus = useLayarFokus();
  return useInfiniteQuery({ ...opsi, subscribed: opsi.subscribed ?? fokus }, ...sisa);
}
