import { ArrowDown, ArrowUp } from 'lucide-react';
import { formatMonitorRate } from '../../lib/format';
import { dualMaximum, linePoints, PLOT_HEIGHT, PLOT_WIDTH, plotPoints } from './chartGeometry';
import './MiniChart.css';

interface MiniChartDualProps {
  title: string;
  upload: readonly number[];
  download: readonly number[];
  uploadColor: string;
  downloadColor: string;
}

function lastOf(values: readonly number[]): number {
  return values.length > 0 ? values[values.length - 1]! : 0;
}

export function MiniChartDual({ title, upload, download, uploadColor, downloadColor }: MiniChartDualProps) {
  const maximum = dualMaximum(upload, download);
  const lines = [
    { name: 'download', points: plotPoints(download, maximum), color: downloadColor },
    { name: 'upload', points: plotPoints(upload, maximum), color: uploadColor },
  ];
  return (
    <div className="mini-chart mini-chart--dual">
      <div className="mini-chart__header">
        <span className="mini-chart__title">{title}</span>
        <span className="mini-chart__labels">
          <span className="mini-chart__label mini-chart__label--download" style={{ color: downloadColor }}>
            <ArrowDown size={9} />
            {formatMonitorRate(lastOf(download))}
          </span>
          <span className="mini-chart__label mini-chart__label--upload" style={{ color: uploadColor }}>
            <ArrowUp size={9} />
            {formatMonitorRate(lastOf(upload))}
          </span>
        </span>
      </div>
      <svg className="mini-chart__plot" viewBox={`0 0 ${PLOT_WIDTH} ${PLOT_HEIGHT}`} preserveAspectRatio="none" aria-hidden="true">
        {lines.map(
          (line) =>
            line.points.length > 0 && (
              <polyline
                key={line.name}
                className={`mini-chart__line mini-chart__line--${line.name}`}
                points={linePoints(line.points)}
                fill="none"
                style={{ stroke: line.color }}
                strokeWidth="1.5"
                strokeLinejoin="round"
              />
            ),
        )}
      </svg>
    </div>
  );
}
