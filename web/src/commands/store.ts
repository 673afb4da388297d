// The encrypted local store: one text per store user and key.
import type { CommandEntry } from './dsm';

export interface StoreSlot {
  userUid: string;
  key: string;
}

export interface StoreCommands {
  secure_save: CommandEntry<StoreSlot & { data: string }, null>;
  /** The stored text, or null when nothing is stored under the key. */
  secure_load: CommandEntry<StoreSlot, string | null>;
  secure_delete: CommandEntry<StoreSlot, null>;
}
