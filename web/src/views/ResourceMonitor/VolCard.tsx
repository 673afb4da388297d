import { formatMonitorSize } from '../../lib/format';
import { volumeColor } from './chartGeometry';
import { statusModifier, type VolumeCardRow } from './monitorValues';
import './status-tag.css';
import './VolCard.css';

export function VolCard({ name, used, total, percent, status, raid }: VolumeCardRow) {
  const color = volumeColor(percent);
  return (
    <div className="vol-card">
      <div className="vol-card__header">
        <span className="vol-card__name">{name}</span>
        <span className={`vol-card__status vol-card__status--${statusModifier(status)}`}>{status}</span>
      </div>
      <div className="vol-card__track">
        <div className="vol-card__fill" style={{ width: `${Math.min(percent, 100)}%`, background: color }} />
      </div>
      <div className="vol-card__info">
        <span>
          {formatMonitorSize(used)} / {formatMonitorSize(total)}
        </span>
        <span className="vol-card__percent" style={{ color }}>
          {percent.toFixed(1)}%
        </span>
      </div>
      {raid !== '' && <div className="vol-card__raid">{raid}</div>}
    </div>
  );
}
