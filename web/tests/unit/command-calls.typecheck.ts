// Calls the type check must refuse; nothing here runs. Each marked line is a
// type error, and the check fails when one of them stops being one.
import { call } from '../../src/commands';

export function refusedCalls() {
  // @ts-expect-error a command the map does not name
  void call('nas_get_system_infos');
  // @ts-expect-error a required argument left out
  void call('file_list');
  // @ts-expect-error an argument the command does not take
  void call('file_list', { folderPath: '/home' });
  // @ts-expect-error an argument of the wrong type
  void call('file_list', { request: { folder_path: 7 } });
  // @ts-expect-error arguments to a command that takes none
  void call('get_proxy_port', { path: '/home' });
  // @ts-expect-error a reply read as something the command does not answer
  const port: Promise<string> = call('get_proxy_port');
  return port;
}
