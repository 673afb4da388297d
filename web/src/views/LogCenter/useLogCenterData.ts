import { useCallback, useEffect, useRef, useState } from 'react';
import { call, type ReplyOf } from '../../commands';
import { CONNECTION_LIST_KEYS, LOG_LIST_KEYS, readEntryList } from './logEntries';

export const LOG_REQUEST = { offset: 0, limit: 200, logtype: '' };
export const CONNECTION_REQUEST = { offset: 0, limit: 50 };

export interface LogCenterData {
  loading: boolean;
  logEntries: unknown[];
  connectionEntries: unknown[];
  logTotal: number;
  connectionTotal: number;
  rawLogs: ReplyOf<'nas_get_logs'> | undefined;
  rawConnections: ReplyOf<'nas_get_connections'> | undefined;
}

const INITIAL: LogCenterData = {
  loading: true,
  logEntries: [],
  connectionEntries: [],
  logTotal: 0,
  connectionTotal: 0,
  rawLogs: undefined,
  rawConnections: undefined,
};

/**
 * Loads the log and the connections together once per mount and again on
 * every refresh. Refreshes may overlap (both wait at the native session lock),
 * so each load is numbered: a reply is applied only when it is newer than the
 * one on screen, and "loading" lasts until the last outstanding load is back.
 * Nothing is applied after the view has gone.
 */
export function useLogCenterData(): { data: LogCenterData; refresh: () => void } {
  const [data, setData] = useState<LogCenterData>(INITIAL);
  const mounted = useRef(false);
  const started = useRef(0);
  const applied = useRef(0);
  const outstanding = useRef(0);

  const refresh = useCallback(async () => {
    const number = ++started.current;
    outstanding.current += 1;
    setData((current) => (current.loading ? current : { ...current, loading: true }));

    const [logs, connections] = await Promise.allSettled([
      call('nas_get_logs', LOG_REQUEST),
      call('nas_get_connections', CONNECTION_REQUEST),
    ]);
    outstanding.current -= 1;
    if (!mounted.current) return;

    let update: Partial<LogCenterData> = {};
    if (logs.status === 'fulfilled' && connections.status === 'fulfilled') {
      console.log('[LogCenter] Logs response:', logs.value);
      console.log('[LogCenter] Connections response:', connections.value);
      if (number > applied.current) {
        applied.current = number;
        update = { rawLogs: logs.value, rawConnections: connections.value };
        const logList = readEntryList(logs.value, LOG_LIST_KEYS);
        if (logList) update = { ...update, logEntries: logList.entries, logTotal: logList.total };
        const connectionList = readEntryList(connections.value, CONNECTION_LIST_KEYS);
        if (connectionList) {
          update = { ...update, connectionEntries: connectionList.entries, connectionTotal: connectionList.total };
        }
      }
    } else {
      const failure = logs.status === 'rejected' ? logs.reason : (connections as PromiseRejectedResult).reason;
      console.error('[LogCenter] Error:', failure);
    }
    const loading = outstanding.current > 0;
    setData((current) => ({ ...current, ...update, loading }));
  }, []);

  useEffect(() => {
    mounted.current = true;
    void refresh();
    return () => {
      mounted.current = false;
    };
  }, [refresh]);

  return { data, refresh: () => void refresh() };
}
