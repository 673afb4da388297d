import { arcDash, volumeFillLevel, type VolumeRow } from './dashboardValues';
import './StorageCapacity.css';

// The ring's circle of radius 68 is 427.3 long.
const CIRCUMFERENCE = 427.3;

interface StorageCapacityProps {
  volumes: VolumeRow[];
  usedText: string;
  totalText: string;
  /** Null while storage was not read. */
  percent: number | null;
  emptyText: string;
}

export function StorageCapacity({ volumes, usedText, totalText, percent, emptyText }: StorageCapacityProps) {
  return (
    <div className="storage-capacity">
      <div className="storage-capacity__ring">
        <svg viewBox="0 0 160 160" aria-hidden="true">
          <defs>
            <linearGradient id="storageGrad" x1="0%" y1="0%" x2="100%" y2="100%">
              <stop offset="0%" stopColor="#22C55E" />
              <stop offset="100%" stopColor="#06B6D4" />
            </linearGradient>
          </defs>
          <circle cx="80" cy="80" r="68" fill="none" className="storage-capacity__track" strokeWidth="12" />
          <circle
            className="storage-capacity__value"
            cx="80"
            cy="80"
            r="68"
            fill="none"
            stroke="url(#storageGrad)"
            strokeWidth="12"
            strokeDasharray={arcDash(percent ?? 0, CIRCUMFERENCE)}
            strokeLinecap="round"
            transform="rotate(-90 80 80)"
          />
        </svg>
        <div className="ring-center">
          <span className="storage-capacity__percent">{percent === null ? '—' : `${percent}%`}</span>
          <span className="storage-capacity__size">{percent === null ? '— / —' : `${usedText} / ${totalText}`}</span>
        </div>
      </div>
      <div className="storage-capacity__volumes">
        {volumes.length === 0 ? (
          <div className="storage-capacity__empty">{emptyText}</div>
        ) : (
          volumes.map((volume, index) => {
            const level = volumeFillLevel(volume.percent);
            return (
              <div key={`${index}:${volume.name}`} className="storage-vol-row">
                <span className="storage-vol-row__name">{volume.name}</span>
                <span className="storage-vol-row__size">
                  {volume.usedText} / {volume.totalText}
                </span>
                <div className="storage-vol-row__track">
                  <div
                    className={level ? `storage-vol-row__fill storage-vol-row__fill--${level}` : 'storage-vol-row__fill'}
                    style={{ width: `${Math.min(volume.percent, 100)}%` }}
                  />
                </div>
              </div>
            );
          })
        )}
      </div>
    </div>
  );
}
