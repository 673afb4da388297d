// The text a view shows when the device refused a list it asked for.

/**
 * The error-bar text for a list the device refused (`success` false), naming its
 * code, so that an account without the rights sees why the list is empty; null for
 * any other reply.
 */
export function refusedListText(what: string, reply: unknown): string | null {
  if (!reply || typeof reply !== 'object' || (reply as { success?: unknown }).success !== false) return null;
  const error = (reply as { error?: { code?: unknown } }).error;
  const code = error && typeof error === 'object' ? error.code : undefined;
  return `The device refused to list ${what}${code !== undefined ? ` (error ${String(code)})` : ''}.`;
}
