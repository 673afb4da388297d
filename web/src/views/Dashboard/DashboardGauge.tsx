import { arcDash } from './dashboardValues';
import './DashboardGauge.css';

// The circle of radius 48 is 301.6 long.
const CIRCUMFERENCE = 301.6;

interface DashboardGaugeProps {
  /** Null while the figure was not read. */
  percent: number | null;
  color: string;
  label: string;
  subLabel: string;
}

export function DashboardGauge({ percent, color, label, subLabel }: DashboardGaugeProps) {
  return (
    <div className="gauge">
      <div className="gauge__circle">
        <svg className="gauge__svg" viewBox="0 0 110 110" aria-hidden="true">
          <circle className="gauge__track" cx="55" cy="55" r="48" fill="none" strokeWidth="6" />
          <circle
            className="gauge__value"
            cx="55"
            cy="55"
            r="48"
            fill="none"
            stroke={color}
            strokeWidth="6"
            strokeDasharray={arcDash(percent ?? 0, CIRCUMFERENCE)}
            strokeLinecap="round"
          />
        </svg>
        <div className="ring-center">
          <span className="gauge__percent">{percent === null ? '—' : `${percent}%`}</span>
          <span className="gauge__label">{label}</span>
        </div>
      </div>
      <div className="gauge__sub-label">{subLabel}</div>
    </div>
  );
}
