import { CircleCheckBig, TriangleAlert } from 'lucide-react';
import type { DiskRow } from './dashboardValues';
import './DiskHealth.css';

interface DiskHealthProps {
  disks: DiskRow[];
  emptyText: string;
}

export function DiskHealth({ disks, emptyText }: DiskHealthProps) {
  if (disks.length === 0) return <div className="disk-health__empty">{emptyText}</div>;
  return (
    <div className="disk-health">
      {disks.map((disk) => (
        <div key={disk.bay} className="disk-health__item">
          {disk.healthy ? (
            <CircleCheckBig size={18} className="disk-health__status-icon" />
          ) : (
            <TriangleAlert size={18} className="disk-health__status-icon disk-health__status-icon--warn" />
          )}
          <div className="disk-health__text">
            <span className="disk-health__bay">Bay {disk.bay}</span>
            <span className="disk-health__model" title={`${disk.vendor} ${disk.model}`.trim()}>
              {`${disk.vendor} ${disk.model}`.trim()}
            </span>
          </div>
          <span className={disk.healthy ? 'disk-health__badge' : 'disk-health__badge disk-health__badge--warn'}>{disk.healthy ? 'Normal' : disk.status}</span>
        </div>
      ))}
    </div>
  );
}
