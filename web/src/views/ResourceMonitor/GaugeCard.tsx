import type { LucideIcon } from 'lucide-react';
import { gaugeColor } from './chartGeometry';
import './GaugeCard.css';

export interface GaugeDetail {
  label: string;
  value: string;
}

interface GaugeCardProps {
  icon: LucideIcon;
  label: string;
  /** Null while the figure was not read. */
  value: number | null;
  color: string;
  details: GaugeDetail[];
}

const RADIUS = 52;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

export function GaugeCard({ icon: Icon, label, value, color, details }: GaugeCardProps) {
  const current = value === null ? 'var(--color-text-secondary)' : gaugeColor(value, color);
  const offset = CIRCUMFERENCE - (Math.min(value ?? 0, 100) / 100) * CIRCUMFERENCE;
  return (
    <div className="gauge-card">
      <div className="gauge-card__ring">
        <svg viewBox="0 0 120 120" aria-hidden="true">
          <circle className="gauge-card__track" cx="60" cy="60" r={RADIUS} fill="none" strokeWidth="7" />
          <circle
            className="gauge-card__arc"
            cx="60"
            cy="60"
            r={RADIUS}
            fill="none"
            strokeWidth="7"
            strokeLinecap="round"
            strokeDasharray={CIRCUMFERENCE}
            strokeDashoffset={offset}
            transform="rotate(-90 60 60)"
            style={{ stroke: current, filter: `drop-shadow(0 0 4px ${current})` }}
          />
        </svg>
        <div className="gauge-card__value" style={{ color: current }}>
          {value === null ? '—' : value.toFixed(1)}
          {value !== null && <span className="gauge-card__unit">%</span>}
        </div>
      </div>
      <div className="gauge-card__body">
        <div className="gauge-card__label">
          <Icon size={16} style={{ color }} /> {label}
        </div>
        {details.map((detail) => (
          <div key={detail.label} className="gauge-card__detail">
            <span className="gauge-card__detail-label">{detail.label}</span>
            <span className="gauge-card__detail-value" title={detail.value}>
              {detail.value}
            </span>
          </div>
        ))}
      </div>
    </div>
  );
}
