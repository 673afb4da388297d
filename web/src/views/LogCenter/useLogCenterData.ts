import { useState } from 'react';
import { call, type ReplyOf } from '../../commands';
import { useDeviceQuery } from '../../components/useDeviceQuery';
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

interface Replies {
  logs: ReplyOf<'nas_get_logs'>;
  connections: ReplyOf<'nas_get_connections'>;
}

type Lists = Pick<LogCenterData, 'logEntries' | 'connectionEntries' | 'logTotal' | 'connectionTotal'>;

const NO_LISTS: Lists = { logEntries: [], connectionEntries: [], logTotal: 0, connectionTotal: 0 };

async function askBoth(): Promise<Replies> {
  const [logs, connections] = await Promise.allSettled([
    call('nas_get_logs', LOG_REQUEST),
    call('nas_get_connections', CONNECTION_REQUEST),
  ]);
  if (logs.status === 'fulfilled' && connections.status === 'fulfilled') return { logs: logs.value, connections: connections.value };
  throw logs.status === 'rejected' ? logs.reason : (connections as PromiseRejectedResult).reason;
}

/**
 * Loads the log and the connections together once per mount and again on
 * every refresh. Refreshes may overlap (both wait at the native session lock);
 * a reply that a later refresh replaced, or that comes after the view left,
 * is dropped (and not logged), and "loading" lasts until every outstanding
 * load is back. A failed load leaves the lists as they were;
 * a list the reply does not hold keeps its last entries.
 */
export function useLogCenterData(): { data: LogCenterData; refresh: () => void } {
  const [lists, setLists] = useState<Lists>(NO_LISTS);
  const query = useDeviceQuery<Replies>('logs', askBoth, {
    onAnswer({ logs, connections }) {
      console.log('[LogCenter] Logs response:', logs);
      console.log('[LogCenter] Connections response:', connections);
      const logList = readEntryList(logs, LOG_LIST_KEYS);
      const connectionList = readEntryList(connections, CONNECTION_LIST_KEYS);
      setLists((current) => ({
        ...current,
        ...(logList && { logEntries: logList.entries, logTotal: logList.total }),
        ...(connectionList && { connectionEntries: connectionList.entries, connectionTotal: connectionList.total }),
      }));
    },
    onFailure: (text) => console.error('[LogCenter] Error:', text),
  });
  const data: LogCenterData = {
    loading: query.loading,
    ...lists,
    rawLogs: query.data?.logs,
    rawConnections: query.data?.connections,
  };
  return { data, refresh: query.reload };
}
