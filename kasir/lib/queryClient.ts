import { QueryClient } from '@tanstack/react-query';

// The one server-data cache of the page; its persistence and tuning live with the cache layer.
export const queryClient = new QueryClient();
