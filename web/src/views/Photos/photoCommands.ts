// The photo commands as the view calls them.

import { invoke } from '../../lib/invoke';

export function photoCommand<T = unknown>(name: string, args: Record<string, unknown>): Promise<T> {
  return invoke<T>(name, args);
}
