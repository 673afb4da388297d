// The device's own reply, as the pass-through commands answer it unchanged.
// A refusal (`success` false) is an answer, not a rejection: the views read
// its code. Devices and DSM versions differ, so the readers of a reply still
// check each member they use; these types say what a well-formed reply holds.

export interface DsmSubError {
  code?: number | string;
  path?: string;
}

export interface DsmError {
  code?: number | string;
  errors?: DsmSubError[];
}

export interface DsmReply<Data> {
  success: boolean;
  data?: Data;
  error?: DsmError;
}

/** The arguments of a command that takes none. */
export type NoArgs = Record<string, never>;

/** One command's entry in the command map. */
export interface CommandEntry<Args, Reply> {
  args: Args;
  reply: Reply;
}
