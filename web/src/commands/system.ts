// System, log and connection reads of the signed-in device.
import type { CommandEntry, DsmReply, NoArgs } from './dsm';

/** A device read's `data`, read member by member: devices send more than one shape. */
export type DeviceData = Record<string, unknown>;

/**
 * What `nas_get_system_info` answers: the `data` of four reads, each null when
 * its read failed or was refused.
 */
export interface SystemInfo {
  dsm: DeviceData | null;
  packages: DeviceData | null;
  storage: DeviceData | null;
  utilization: DeviceData | null;
}

/** Every read of the system info came back empty: it cannot tell a device that is gone from one that refused. */
export function emptySystemInfo(info: SystemInfo | null | undefined): boolean {
  return !!info && info.dsm === null && info.packages === null && info.storage === null && info.utilization === null;
}

export interface PageRequest {
  offset?: number;
  limit?: number;
}

/** The entries sit under one of several keys (`items`, `logs`, ...), with the device's `total`. */
export interface EntryListData {
  total?: number;
  [listKey: string]: unknown;
}

export interface SystemCommands {
  nas_get_system_info: CommandEntry<NoArgs, SystemInfo>;
  /** An empty `logtype` asks for every type. */
  nas_get_logs: CommandEntry<PageRequest & { logtype?: string }, DsmReply<EntryListData>>;
  nas_get_log_status: CommandEntry<NoArgs, DsmReply<DeviceData>>;
  nas_get_latest_logs: CommandEntry<NoArgs, DsmReply<DeviceData>>;
  nas_get_connections: CommandEntry<PageRequest, DsmReply<EntryListData>>;
}
