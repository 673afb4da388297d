// The encrypted local store: one text per store user and key.
import type { CommandEntry } from './dsm';

export interface StoreSlot {
  userUid: string;
  key: string;
}

/** Where the master key that opens the saved texts lives. */
export type KeyPlace = 'keyring' | 'file';

/** secure_load with `withKeyPlace`: the text and where its key lives. */
export interface LoadedWithKeyPlace {
  text: string | null;
  keyPlace: KeyPlace;
}

export interface StoreCommands {
  /**
   * With `setAside` (only ever on the user's word), the files that keep the saved
   * texts from opening are renamed aside, kept whole, and a new store starts.
   */
  secure_save: CommandEntry<StoreSlot & { data: string; setAside?: boolean }, null>;
  /** The stored text, or null when nothing is stored under the key; with `withKeyPlace`, also where its key lives. */
  secure_load: CommandEntry<StoreSlot & { withKeyPlace?: boolean }, string | null | LoadedWithKeyPlace>;
  secure_delete: CommandEntry<StoreSlot, null>;
}
