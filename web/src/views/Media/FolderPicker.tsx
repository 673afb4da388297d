import { useState } from 'react';
import { ChevronRight, CircleCheckBig, Film, Folder, FolderOpen, FolderPlus, Loader2, Music, Search, X } from 'lucide-react';
import { call } from '../../commands';
import { useDeviceQuery } from '../../components/useDeviceQuery';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { refusal, replyState, type DeviceState } from '../../lib/deviceState';
import { lastSegment } from './mediaNames';
import { bugLog } from '../../lib/bugLog';

interface FolderRow {
  path: string;
  name: string;
}

function rowsOf(list: unknown, keep: (entry: Record<string, unknown>) => boolean): FolderRow[] {
  if (!Array.isArray(list)) return [];
  return list
    .filter((entry): entry is Record<string, unknown> => !!entry && typeof entry === 'object' && keep(entry as Record<string, unknown>))
    .map((entry) => ({ path: String(entry.path ?? ''), name: String(entry.name ?? '') }));
}

// The shared folders at the root, a folder's subfolders below; null when the device refuses.
/** A folder's subfolders, with the reply they came from (null rows: the device refused). */
interface FolderListing {
  rows: FolderRow[] | null;
  reply: unknown;
}

async function listFolder(folder: string): Promise<FolderListing> {
  if (folder === '') {
    const reply = await call('file_list_shares');
    return { reply, rows: reply?.success === true ? rowsOf(reply.data?.shares, (entry) => entry.isdir !== false) : null };
  }
  const reply = await call('file_list', { request: { folder_path: folder } });
  return { reply, rows: reply?.success === true ? rowsOf(reply.data?.files, (entry) => entry.isdir === true) : null };
}

/** A listing with rows is answered; one without is the device's refusal, with its code when it sent one. */
function listingState(listing: FolderListing): DeviceState<FolderListing> {
  if (listing.rows) return { kind: 'answered', data: listing };
  const state = replyState(listing.reply);
  return state.kind === 'answered' ? refusal(undefined) : state;
}

export interface FolderPickerProps {
  kind: 'video' | 'music';
  initial: readonly string[];
  showCancel: boolean;
  onStart(folders: string[]): void;
  onCancel(): void;
}

// Chooses folders on the device: the shared folders at the root, subfolders below.
export function FolderPicker({ kind, initial, showCancel, onStart, onCancel }: FolderPickerProps) {
  const [path, setPath] = useState('');
  const [rows, setRows] = useState<FolderRow[]>([]);
  const [selection, setSelection] = useState<string[]>(() => [...initial]);
  const [target, setTarget] = useState('');
  const video = kind === 'video';

  // The folder asked for last; a listing the device refuses leaves the shown one.
  const listing = useDeviceQuery(`folder:${target}`, () => listFolder(target), {
    classify: listingState,
    onAnswer({ rows: found }) {
      if (!found) return;
      setRows(found);
      setPath(target);
    },
    onFailure: (text) => bugLog.error(video ? 'Picker error:' : 'Music picker error:', text),
  });
  const loading = listing.loading;
  const list = (folder: string) => (folder === target ? void listing.reload() : setTarget(folder));

  const toggle = (folder: string) => setSelection((chosen) => (chosen.includes(folder) ? chosen.filter((f) => f !== folder) : [...chosen, folder]));

  const picker = (
    <div className="media__setup" data-testid="media-picker">
      <div className="media__setup-header">
        {video ? <Film className="media__setup-icon" size={28} /> : <Music className="media__setup-icon" size={28} />}
        <h2>{video ? 'Setup Your Media Library' : 'Setup Your Music Library'}</h2>
        <p>{video ? 'Select folders on your NAS that contain video files' : 'Select folders on your NAS that contain audio files'}</p>
      </div>
      <div className="media__picker">
        <div className="media__picker-nav">
          <button type="button" className="btn btn-ghost btn-sm" onClick={() => list('')}>
            <FolderOpen size={12} /> Root
          </button>
          {path !== '' && (
            <>
              <ChevronRight size={12} />
              <span className="media__picker-path">{path}</span>
            </>
          )}
        </div>
        <div className="media__picker-list">
          {!loading && (listing.state.kind === 'refused' || listing.state.kind === 'failed') && (
            <DeviceStateNotice inline state={listing.state} what="the folders" onRetry={() => void listing.reload()} />
          )}
          {loading ? (
            <div className="media__picker-loading">
              <Loader2 className="animate-spin" size={18} />
            </div>
          ) : (
            rows.map((row) => {
              const chosen = selection.includes(row.path);
              return (
                <div key={row.path} className={chosen ? 'media__picker-item media__picker-item--selected' : 'media__picker-item'}>
                  <button type="button" className="media__picker-item-left" onClick={() => list(row.path)}>
                    <FolderOpen className="media__picker-folder-icon" size={14} />
                    <span>{row.name}</span>
                    <ChevronRight className="media__picker-chevron" size={12} />
                  </button>
                  <button
                    type="button"
                    className={chosen ? 'media__picker-select-btn media__picker-select-btn--active' : 'media__picker-select-btn'}
                    aria-label={`${chosen ? 'Selected' : 'Select'} ${row.name}`}
                    aria-pressed={chosen}
                    onClick={() => toggle(row.path)}
                  >
                    {chosen ? <CircleCheckBig size={12} /> : <FolderPlus size={12} />}
                    {video && (chosen ? 'Selected' : 'Select')}
                  </button>
                </div>
              );
            })
          )}
        </div>
      </div>
      {selection.length > 0 &&
        (video ? (
          <div className="media__selected-folders">
            <span className="media__selected-label">{selection.length} folder(s) selected:</span>
            {selection.map((folder) => (
              <span key={folder} className="media__selected-tag">
                {lastSegment(folder)}
                <button type="button" aria-label={`Remove ${folder}`} onClick={() => toggle(folder)}>
                  <X size={10} />
                </button>
              </span>
            ))}
          </div>
        ) : (
          <div className="media__picker-selected">
            <div className="media__picker-selected-label">Selected ({selection.length}):</div>
            {selection.map((folder) => (
              <div key={folder} className="media__picker-selected-item">
                <Folder size={10} /> {folder}
              </div>
            ))}
          </div>
        ))}
      <div className="media__setup-actions">
        <button type="button" className="media__scan-btn" disabled={selection.length === 0} onClick={() => onStart(selection)}>
          <Search size={14} /> Start Scanning
        </button>
        {showCancel && (
          <button type="button" className="btn btn-ghost" onClick={onCancel}>
            Cancel
          </button>
        )}
      </div>
    </div>
  );
  return video ? <div className="media__setup-overlay">{picker}</div> : <div className="music">{picker}</div>;
}
