// The one server-data cache of the page; its rules and persistence live with the cache layer.
export { queryClient } from './cache/klien';
