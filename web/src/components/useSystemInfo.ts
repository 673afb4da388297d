import { useEffect } from 'react';
import { call } from '../commands';
import { emptySystemInfo, type SystemInfo } from '../commands/system';
import { readDevice, refusal, type DeviceState } from '../lib/deviceState';
import { useConnectionStore } from '../stores/connectionStore';
import { useDeviceQuery, type DeviceQuery } from './useDeviceQuery';

/** One system read, with what a second read told when all four of its members came back empty. */
export interface SystemRead {
  info: SystemInfo;
  /** Null when at least one member came back. */
  probe: DeviceState<unknown> | null;
}

async function askSystemInfo(): Promise<SystemRead> {
  const info = await call('nas_get_system_info');
  if (!emptySystemInfo(info)) return { info, probe: null };
  // The command turns every failed read into null and keeps the reason: one
  // read of the log status tells a device that does not answer from one that
  // refuses this account, and with which code.
  return { info, probe: await readDevice(() => call('nas_get_log_status')) };
}

function systemReadState(read: SystemRead): DeviceState<SystemRead> {
  if (read.probe === null) return { kind: 'answered', data: read };
  // The log status answered where the four reads did not: they were refused, code unknown.
  if (read.probe.kind === 'answered' || read.probe.kind === 'loading') return refusal(undefined);
  return read.probe;
}

/**
 * The system info polled while a view shows it, with its state. Each answered
 * read is handed to `onInfo` and kept in the connection store for the title
 * bar's rate; a read that is not answered, and leaving, clear it there.
 */
export function useSystemInfo(pollMs: number, onInfo: (info: SystemInfo) => void): DeviceQuery<SystemRead> {
  const setSystemInfo = useConnectionStore((state) => state.setSystemInfo);
  useEffect(() => () => setSystemInfo(null), [setSystemInfo]);
  return useDeviceQuery<SystemRead>('system-info', askSystemInfo, {
    pollMs,
    classify: systemReadState,
    onAnswer(read) {
      setSystemInfo(read.probe === null ? read.info : null);
      if (read.probe === null) onInfo(read.info);
    },
    onFailure: () => setSystemInfo(null),
  });
}
