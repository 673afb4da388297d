// Every command the page calls, by name, with its arguments and its reply.
// Each family keeps its entries in its own module; a new family is one module
// and one more name in the list below.
import { invoke } from '../lib/invoke';
import type { AdminCommands } from './admin';
import type { DiscoveryCommands } from './discovery';
import type { DownloadCommands } from './downloads';
import type { FileStationCommands } from './file_station';
import type { MediaCommands } from './media';
import type { PhotoCommands } from './photos';
import type { SigninCommands } from './signin';
import type { StoreCommands } from './store';
import type { SystemCommands } from './system';
import type { WindowCommands } from './window';

export interface Commands
  extends StoreCommands,
    SigninCommands,
    DiscoveryCommands,
    SystemCommands,
    FileStationCommands,
    MediaCommands,
    PhotoCommands,
    DownloadCommands,
    WindowCommands,
    AdminCommands {}

export type CommandName = keyof Commands;
export type ArgsOf<Name extends CommandName> = Commands[Name]['args'];
export type ReplyOf<Name extends CommandName> = Commands[Name]['reply'];

/** The arguments may be left out exactly when the command takes none that are required. */
type ArgList<Name extends CommandName> = Record<never, never> extends ArgsOf<Name> ? [args?: ArgsOf<Name>] : [args: ArgsOf<Name>];

/**
 * Calls a command through the bridge. Resolves with its reply (a device's
 * refusal included) and rejects with a plain text, as `invoke` does.
 */
export function call<Name extends CommandName>(name: Name, ...[args]: ArgList<Name>): Promise<ReplyOf<Name>> {
  return invoke<ReplyOf<Name>>(name, args ?? {});
}

export type { DsmError, DsmReply, DsmSubError, NoArgs } from './dsm';
