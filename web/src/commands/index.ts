// Every command the page calls, by name, with its arguments and its reply.
// Each family keeps its entries in its own module; a new family is one module
// and one more name in the list below.
import { isNoAnswer } from '../lib/deviceState';
import { errorText, invoke } from '../lib/invoke';
import type { AdminCommands } from './admin';
import type { DiscoveryCommands } from './discovery';
import type { DownloadCommands } from './downloads';
import type { FileStationCommands } from './file_station';
import type { MediaCommands } from './media';
import type { PhotoCommands } from './photos';
import type { SigninCommands } from './signin';
import type { StoreCommands } from './store';
import { emptySystemInfo, type SystemCommands } from './system';
import type { WindowCommands } from './window';

export interface Commands
  extends
    StoreCommands,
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
 * Commands whose outcome says nothing of whether the signed-in device answers:
 * the session's own steps (a sign-in may go to another device), the store, the
 * window, discovery, the movie service, and the URLs built without a request.
 */
const NOT_OF_THE_DEVICE: ReadonlySet<CommandName> = new Set<CommandName>([
  'nas_login',
  'nas_logout',
  'nas_discover',
  'secure_save',
  'secure_load',
  'secure_delete',
  'plugin:window|minimize',
  'plugin:window|maximize',
  'plugin:window|unmaximize',
  'plugin:window|close',
  'plugin:window|is_maximized',
  'plugin:opener|open_url',
  'tmdb_search',
  'get_proxy_port',
  'file_download_url',
  'media_get_stream_url',
]);

/** Told after each command of the device: true when it answered (a refusal too), false when it gave no answer. */
export type ReachListener = (answered: boolean) => void;

const reachListeners = new Set<ReachListener>();

/** Listens to whether the signed-in device answers; returns the way to stop. */
export function onDeviceReach(listener: ReachListener): () => void {
  reachListeners.add(listener);
  return () => reachListeners.delete(listener);
}

function reached(name: CommandName, answered: boolean) {
  if (NOT_OF_THE_DEVICE.has(name)) return;
  reachListeners.forEach((listener) => listener(answered));
}

/**
 * Calls a command through the bridge. Resolves with its reply (a device's
 * refusal included) and rejects with a plain text, as `invoke` does. Every
 * call of the device tells the reach listeners whether it answered.
 */
export async function call<Name extends CommandName>(name: Name, ...[args]: ArgList<Name>): Promise<ReplyOf<Name>> {
  let reply: ReplyOf<Name>;
  try {
    reply = await invoke<ReplyOf<Name>>(name, args ?? {});
  } catch (reason) {
    if (isNoAnswer(errorText(reason))) reached(name, false);
    throw reason;
  }
  // All four system reads empty may be a device that is gone: that says nothing either way.
  if (!(name === 'nas_get_system_info' && emptySystemInfo(reply as ReplyOf<'nas_get_system_info'>))) reached(name, true);
  return reply;
}

export type { DsmError, DsmReply, DsmSubError, NoArgs } from './dsm';
