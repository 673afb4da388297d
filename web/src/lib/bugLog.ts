// The page's lines in the window's console, for a user's bug report: what the
// app did at start-up and sign-in, and what failed, in plain words. Only plain
// values may be written (no object), so that a device's reply never reaches
// the console; an address, a link or a secret is never written either. This is
// the one place of the page that writes to the console (ESLint's no-console
// holds everywhere else).
export type LogPart = string | number | boolean | null | undefined;

export const bugLog = {
  note: (...parts: LogPart[]): void => console.log(...parts),
  warn: (...parts: LogPart[]): void => console.warn(...parts),
  error: (...parts: LogPart[]): void => console.error(...parts),
};
