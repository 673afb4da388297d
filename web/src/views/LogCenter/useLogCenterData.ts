import { useState } from 'react';
import { call, type ReplyOf } from '../../commands';
import { useDeviceQuery } from '../../components/useDeviceQuery';
import { errorText } from '../../lib/invoke';
import { failureState, firstUnanswered, replyState, type DeviceState } from '../../lib/deviceState';
import { CONNECTION_LIST_KEYS, LOG_LIST_KEYS, readEntryList } from './logEntries';
import { bugLog } from '../../lib/bugLog';

export const LOG_REQUEST = { offset: 0, limit: 200, logtype: '' };
export const CONNECTION_REQUEST = { offset: 0, limit: 50 };

export interface LogCenterData extends Lists {
  loading: boolean;
  /** What the latest load of both lists came to: the first that was not answered stands. */
  state: DeviceState<unknown>;
}

/** One call's outcome: its reply (a refusal included) or its rejection's text. */
type Outcome<T> = { reply: T } | { text: string };

interface Replies {
  logs: Outcome<ReplyOf<'nas_get_logs'>>;
  connections: Outcome<ReplyOf<'nas_get_connections'>>;
}

interface Lists {
  logEntries: unknown[];
  connectionEntries: unknown[];
  /** Null until a load of that list was answered. */
  logTotal: number | null;
  connectionTotal: number | null;
  rawLogs: ReplyOf<'nas_get_logs'> | undefined;
  rawConnections: ReplyOf<'nas_get_connections'> | undefined;
}

const NO_LISTS: Lists = { logEntries: [], connectionEntries: [], logTotal: null, connectionTotal: null, rawLogs: undefined, rawConnections: undefined };

async function outcome<T>(ask: () => Promise<T>): Promise<Outcome<T>> {
  try {
    return { reply: await ask() };
  } catch (reason) {
    return { text: errorText(reason) };
  }
}

function stateOf(result: Outcome<unknown>): DeviceState<unknown> {
  return 'reply' in result ? replyState(result.reply) : failureState(result.text);
}

async function askBoth(): Promise<Replies> {
  const [logs, connections] = await Promise.all([
    outcome(() => call('nas_get_logs', LOG_REQUEST)),
    outcome(() => call('nas_get_connections', CONNECTION_REQUEST)),
  ]);
  return { logs, connections };
}

function bothState(replies: Replies): DeviceState<Replies> {
  return firstUnanswered([stateOf(replies.logs), stateOf(replies.connections)]) ?? { kind: 'answered', data: replies };
}

/**
 * Loads the log and the connections together once per mount and again on
 * every refresh. Refreshes may overlap (both wait at the native session lock);
 * a reply that a later refresh replaced, or that comes after the view left,
 * is dropped (and not logged), and "loading" lasts until every outstanding
 * load is back. Each list takes its own reply: one that was refused or failed
 * leaves that list as it was (and its count unknown until one is answered),
 * and the load's state says why; a list the reply does not hold keeps its
 * last entries.
 */
export function useLogCenterData(): { data: LogCenterData; refresh: () => void } {
  const [lists, setLists] = useState<Lists>(NO_LISTS);
  const query = useDeviceQuery<Replies>('logs', askBoth, {
    classify: bothState,
    onAnswer({ logs, connections }) {
      for (const result of [logs, connections]) if ('text' in result) bugLog.error('[LogCenter] Error:', result.text);
      const logList = 'reply' in logs ? readEntryList(logs.reply, LOG_LIST_KEYS) : null;
      const connectionList = 'reply' in connections ? readEntryList(connections.reply, CONNECTION_LIST_KEYS) : null;
      setLists((current) => ({
        ...current,
        ...('reply' in logs && { rawLogs: logs.reply }),
        ...('reply' in connections && { rawConnections: connections.reply }),
        ...(logList && { logEntries: logList.entries, logTotal: logList.total }),
        ...(connectionList && { connectionEntries: connectionList.entries, connectionTotal: connectionList.total }),
      }));
    },
  });
  const data: LogCenterData = { loading: query.loading, state: query.state, ...lists };
  return { data, refresh: query.reload };
}
