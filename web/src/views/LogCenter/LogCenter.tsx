import { CircleX, Info, RefreshCw, ScrollText, TriangleAlert, Wifi, type LucideIcon } from 'lucide-react';
import { useState } from 'react';
import { avatarLetter, connectionDetail, countLevels, readConnection, RECENT_LOG_COUNT } from './logEntries';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { Caption, DebugDisclosure, EmptyBox } from './LogCenterParts';
import { LogTable } from './LogTable';
import { useLogCenterData, type LogCenterData } from './useLogCenterData';
import { LOG_PAGE, pageOffset, useLogPages } from './useLogPages';
import './log-center.css';

type Tab = 'overview' | 'logs' | 'connections';

const TABS: { id: Tab; label: string }[] = [
  { id: 'overview', label: 'Overview' },
  { id: 'logs', label: 'System Logs' },
  { id: 'connections', label: 'Connections' },
];

export default function LogCenter() {
  const [tab, setTab] = useState<Tab>('overview');
  const { data, refresh } = useLogCenterData();

  return (
    <section className="log-center" data-view="Log Center">
      <header className="log-center__header">
        <div className="log-center__icon">
          <ScrollText size={18} />
        </div>
        <h2 className="log-center__title">Log Center</h2>
        <div className="log-center__spacer" />
        <button type="button" className="log-center__refresh" onClick={refresh}>
          <RefreshCw size={13} />
          {' Refresh'}
        </button>
      </header>

      <div className="log-center__tabs" role="tablist">
        {TABS.map(({ id, label }) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            className={tab === id ? 'log-center__tab log-center__tab--active active' : 'log-center__tab'}
            onClick={() => setTab(id)}
          >
            {label}
          </button>
        ))}
      </div>

      {!data.loading && <DeviceStateNotice state={data.state} what="the logs" inline onRetry={refresh} />}

      {data.loading ? (
        <div className="log-center__loading">
          <RefreshCw size={20} className="spin" />
          {' Loading...'}
        </div>
      ) : tab === 'overview' ? (
        <Overview data={data} />
      ) : tab === 'logs' ? (
        <SystemLogs data={data} />
      ) : (
        <Connections data={data} />
      )}
    </section>
  );
}

interface StatCard {
  label: string;
  /** Null while its list was not read. */
  value: number | null;
  icon: LucideIcon;
  tone: 'indigo' | 'green' | 'amber' | 'red';
}

function Overview({ data }: { data: LogCenterData }) {
  const counts = countLevels(data.logEntries);
  const logsRead = data.logTotal !== null;
  const cards: StatCard[] = [
    { label: 'Total Logs', value: data.logTotal, icon: ScrollText, tone: 'indigo' },
    { label: 'Connections', value: data.connectionTotal, icon: Wifi, tone: 'green' },
    { label: 'Info', value: logsRead ? counts.info : null, icon: Info, tone: 'indigo' },
    { label: 'Warnings', value: logsRead ? counts.warn : null, icon: TriangleAlert, tone: 'amber' },
    { label: 'Errors', value: logsRead ? counts.error : null, icon: CircleX, tone: 'red' },
  ];
  const recent = data.logEntries.slice(0, RECENT_LOG_COUNT);
  return (
    <div className="log-center__panel">
      <div className="log-center__summary">
        {cards.map(({ label, value, icon: Icon, tone }) => (
          <div key={label} className={`log-center__stat-card log-center__stat-card--${tone}`}>
            <div className="log-center__stat-icon">
              <Icon size={16} />
            </div>
            <div className="log-center__stat-value">{value ?? '—'}</div>
            <div className="log-center__stat-label">{label}</div>
          </div>
        ))}
      </div>
      <div className="log-center__section-title">Recent Logs{logsRead && ` (${recent.length})`}</div>
      {recent.length > 0 ? <LogTable entries={recent} /> : logsRead && <EmptyBox icon="📋" text="No logs found" />}
      <DebugDisclosure label="🔍 Debug: Raw API Response" reply={data.rawLogs} />
    </div>
  );
}

function SystemLogs({ data }: { data: LogCenterData }) {
  const { page, show } = useLogPages(data.logEntries, data.logTotal);
  const total = page.total ?? data.logTotal;
  const move = (to: Parameters<typeof pageOffset>[0]) => show(pageOffset(to, page.offset, total ?? 0));
  const busy = page.state?.kind === 'loading';
  const newest = page.offset === 0;
  const oldest = total === null || page.offset + LOG_PAGE >= total;
  return (
    <div className="log-center__panel">
      <Caption title="System Logs" pill={`${total ?? '—'} items`} tone="indigo" />
      {total !== null && total > LOG_PAGE && (
        <nav className="log-center__pager" aria-label="Log pages">
          <span className="log-center__pager-range">{`Lines ${page.offset + 1}–${page.offset + page.entries.length} of ${total}, newest first`}</span>
          <button type="button" className="btn btn-ghost btn-sm" disabled={busy || newest} onClick={() => move('newest')}>
            Newest
          </button>
          <button type="button" className="btn btn-ghost btn-sm" disabled={busy || newest} onClick={() => move('newer')}>
            Newer
          </button>
          <button type="button" className="btn btn-ghost btn-sm" disabled={busy || oldest} onClick={() => move('older')}>
            Older
          </button>
          <button type="button" className="btn btn-ghost btn-sm" disabled={busy || oldest} onClick={() => move('oldest')}>
            Oldest
          </button>
        </nav>
      )}
      {page.state && page.state.kind !== 'loading' && (
        <DeviceStateNotice state={page.state} what="that page of the logs" inline onRetry={() => show(page.offset)} />
      )}
      {page.entries.length > 0 ? (
        <LogTable entries={page.entries} />
      ) : (
        <>
          {data.logTotal !== null && <EmptyBox icon="📋" text="No logs found" />}
          <DebugDisclosure label="Debug Response" reply={data.rawLogs} />
        </>
      )}
    </div>
  );
}

function Connections({ data }: { data: LogCenterData }) {
  return (
    <div className="log-center__panel">
      <Caption title="Active Connections" pill={`${data.connectionTotal ?? '—'} active`} tone="green" />
      {data.connectionEntries.length > 0 ? (
        <div className="log-center__conn-grid">
          {data.connectionEntries.map((entry, index) => {
            const connection = readConnection(entry);
            return (
              <div key={index} className="log-center__conn-card">
                <div className="log-center__conn-avatar">{avatarLetter(connection.user)}</div>
                <div className="log-center__conn-info">
                  <div className="log-center__conn-user">{connection.user}</div>
                  <div className="log-center__conn-detail">{connectionDetail(connection)}</div>
                </div>
                <div className="log-center__conn-time">{connection.time}</div>
              </div>
            );
          })}
        </div>
      ) : (
        <>
          {data.connectionTotal !== null && <EmptyBox icon="🔌" text="No active connections" />}
          <DebugDisclosure label="Debug Response" reply={data.rawConnections} />
        </>
      )}
    </div>
  );
}
