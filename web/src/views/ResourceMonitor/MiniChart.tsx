import { areaPath, linePoints, PLOT_HEIGHT, PLOT_WIDTH, plotPoints } from './chartGeometry';
import './MiniChart.css';

interface MiniChartProps {
  title: string;
  values: readonly number[];
  color: string;
  suffix?: string;
  max?: number;
}

export function MiniChart({ title, values, color, suffix = '', max = 100 }: MiniChartProps) {
  const points = plotPoints(values, max);
  const last = values.length > 0 ? values[values.length - 1]! : 0;
  const gradientId = `grad-${title.replace(/\s/g, '')}`;
  return (
    <div className="mini-chart">
      <div className="mini-chart__header">
        <span className="mini-chart__title">{title}</span>
        <span className="mini-chart__value" style={{ color }}>
          {last.toFixed(1)}
          {suffix}
        </span>
      </div>
      <svg className="mini-chart__plot" viewBox={`0 0 ${PLOT_WIDTH} ${PLOT_HEIGHT}`} preserveAspectRatio="none" aria-hidden="true">
        <defs>
          <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
            <stop offset="0%" style={{ stopColor: color }} stopOpacity="0.3" />
            <stop offset="100%" style={{ stopColor: color }} stopOpacity="0.02" />
          </linearGradient>
        </defs>
        {points.length > 0 && (
          <>
            <path className="mini-chart__area" d={areaPath(points)} fill={`url(#${gradientId})`} />
            <polyline className="mini-chart__line" points={linePoints(points)} fill="none" style={{ stroke: color }} strokeWidth="1.5" strokeLinejoin="round" />
          </>
        )}
      </svg>
    </div>
  );
}
