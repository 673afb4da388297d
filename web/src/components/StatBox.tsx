/**
 * One count in a view's row of figures (the `stat-box` of base.css), with the
 * view's own classes; a null count (its list was not read) shows as "—".
 */
export function StatBox({ view, value, label, tone }: { view: 'docker' | 'packages'; value: number | null; label: string; tone?: 'running' | 'stopped' }) {
  const valueClass = `stat-box__value ${view}__stat-value${tone ? ` ${view}__stat-value--${tone}` : ''}`;
  return (
    <div className={`stat-box ${view}__stat`}>
      <span className={valueClass}>{value ?? '—'}</span>
      <span className={`${view}__stat-label`}>{label}</span>
    </div>
  );
}
