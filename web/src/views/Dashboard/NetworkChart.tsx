import { networkBarHeights } from './dashboardValues';
import './NetworkChart.css';

interface NetworkChartProps {
  samples: readonly number[];
  /** KB/s; null while the rate was not read. */
  upload: number | null;
  download: number | null;
}

export function NetworkChart({ samples, upload, download }: NetworkChartProps) {
  const heights = networkBarHeights(samples);
  return (
    <div className="network-chart">
      <div className="network-chart__bars">
        {heights.map((height, index) => (
          <div key={index} className="network-chart__bar network-chart__bar--up" style={{ height: `${height}%` }} />
        ))}
      </div>
      <div className="network-chart__legend">
        <span className="network-chart__legend-item">
          <span className="network-chart__dot network-chart__dot--up" />
          {'Upload '}
          <span className="network-chart__value">{upload ?? '—'}</span>
          {' KB/s'}
        </span>
        <span className="network-chart__legend-item">
          <span className="network-chart__dot network-chart__dot--down" />
          {'Download '}
          <span className="network-chart__value">{download ?? '—'}</span>
          {' KB/s'}
        </span>
      </div>
    </div>
  );
}
