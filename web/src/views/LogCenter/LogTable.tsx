import { levelBadge, readLogEntry } from './logEntries';

/** The log entries in the reply's order, one row each. */
export function LogTable({ entries }: { entries: readonly unknown[] }) {
  return (
    <div className="log-center__table-wrap">
      <table className="log-center__table">
        <thead>
          <tr>
            <th className="log-center__col--level">Level</th>
            <th className="log-center__col--time">Time</th>
            <th className="log-center__col--user">User</th>
            <th className="log-center__col--event">Event</th>
          </tr>
        </thead>
        <tbody>
          {entries.map((entry, index) => {
            const row = readLogEntry(entry);
            const badge = levelBadge(row.level);
            return (
              <tr key={index} className="log-center__row">
                <td>
                  <span className={`log-badge ${badge.badgeClass}`}>{badge.label}</span>
                </td>
                <td className="log-center__cell-time">{row.time}</td>
                <td className="log-center__cell-user">{row.user}</td>
                <td className="log-center__cell-event" title={row.event}>
                  {row.event}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
