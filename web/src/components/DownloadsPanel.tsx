import { CheckCircle2, Download, FolderOpen, X, XCircle } from 'lucide-react';
import { useState } from 'react';
import { formatMonitorSize } from '../lib/format';
import { dismissDownload, revealDownload, useDownloadsStore, type DownloadEntry } from '../stores/downloadsStore';
import { FileName } from './DeviceText';
import './DownloadsPanel.css';

// The downloads of this run, above the footer: each one's progress while it runs, its
// end with a way to show the file in its folder, or why it failed.

function DownloadRow({ entry }: { entry: DownloadEntry }) {
  const [revealError, setRevealError] = useState<string | null>(null);
  const share = entry.total ? Math.min(1, entry.received / entry.total) : null;
  const name = entry.saved?.name ?? entry.label;
  return (
    <li className={`downloads__item downloads__item--${entry.state}`} data-testid="download" data-state={entry.state}>
      <span className="downloads__icon" aria-hidden="true">
        {entry.state === 'running' ? <Download size={14} /> : entry.state === 'done' ? <CheckCircle2 size={14} /> : <XCircle size={14} />}
      </span>
      <div className="downloads__body">
        <FileName name={name} className="downloads__name" />
        {entry.state === 'running' && (
          <>
            <div
              className="downloads__bar"
              role="progressbar"
              aria-label={`Downloading ${name}`}
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={share === null ? undefined : Math.round(share * 100)}
            >
              <span className="downloads__fill" style={{ width: share === null ? '0%' : `${share * 100}%` }} />
            </div>
            <span className="downloads__detail">
              {entry.total ? `${formatMonitorSize(entry.received)} of ${formatMonitorSize(entry.total)}` : formatMonitorSize(entry.received)}
            </span>
          </>
        )}
        {entry.state === 'done' && <span className="downloads__detail">Saved in your download folder{revealError ? ` (${revealError})` : ''}</span>}
        {entry.state === 'failed' && (
          <span className="downloads__detail downloads__detail--error" role="alert">
            Download failed: {entry.error}
          </span>
        )}
      </div>
      {entry.state === 'done' && (
        <button type="button" className="downloads__action" onClick={() => void revealDownload(entry).then(setRevealError)}>
          <FolderOpen size={13} /> Show in folder
        </button>
      )}
      {entry.state !== 'running' && (
        <button type="button" className="downloads__close" aria-label={`Dismiss ${name}`} onClick={() => dismissDownload(entry.id)}>
          <X size={13} />
        </button>
      )}
    </li>
  );
}

export function DownloadsPanel() {
  const downloads = useDownloadsStore((state) => state.downloads);
  if (downloads.length === 0) return null;
  return (
    <section className="downloads" aria-label="Downloads" data-testid="downloads">
      <ul className="downloads__list">
        {downloads.map((entry) => (
          <DownloadRow key={entry.id} entry={entry} />
        ))}
      </ul>
    </section>
  );
}
