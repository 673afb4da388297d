// The page's only road to the native side. The window places an internal
// bridge object in every page; it resolves with the command's JSON value and
// rejects with a plain error text. This module keeps that contract even when
// the bridge is missing or rejects with something that is not a string.
// Views and stores call commands through `call` (src/commands/), which types
// each command's arguments and reply; this is the untyped road beneath it.

/** The command's argument object; the bridge hands it over as JSON. */
export type InvokeArgs = object;

export interface NativeBridge {
  invoke(cmd: string, args: InvokeArgs): Promise<unknown>;
}

declare global {
  interface Window {
    __TARVELO_INTERNALS__?: NativeBridge;
  }
}

export const BRIDGE_MISSING_ERROR = 'Native bridge is not available';

export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === 'object' && 'message' in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === 'string') return message;
  }
  return String(reason);
}

export async function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  const bridge = globalThis.window?.__TARVELO_INTERNALS__;
  if (!bridge || typeof bridge.invoke !== 'function') throw BRIDGE_MISSING_ERROR;
  try {
    return (await bridge.invoke(cmd, args)) as T;
  } catch (reason) {
    throw errorText(reason);
  }
}
