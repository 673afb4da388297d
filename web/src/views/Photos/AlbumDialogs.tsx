import { Album, ChevronRight, FolderPlus, LoaderCircle, Plus, X } from 'lucide-react';
import { useRef } from 'react';
import { useDialogFocus } from '../../components/useDialogFocus';
import { formatCount, type PhotoAlbum } from './photoModel';
import { TEXTS } from './texts';
import type { AlbumDialog } from './albumsStore';

/** The failure of what was asked in this dialog: the dialog lies over the view's banner, so it says it itself. */
function DialogError({ error }: { error: string | null }) {
  return error ? (
    <p className="photos__modal-error" role="alert">
      {error}
    </p>
  ) : null;
}

interface PickerProps {
  albums: PhotoAlbum[];
  count: number;
  busy: boolean;
  error: string | null;
  onPick: (album: PhotoAlbum) => void;
  onCreate: () => void;
  onClose: () => void;
}

export function AlbumPicker({ albums, count, busy, error, onPick, onCreate, onClose }: PickerProps) {
  const dialog = useRef<HTMLDivElement>(null);
  useDialogFocus(dialog, onClose);
  return (
    <div className="photos__modal-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div ref={dialog} className="photos__modal" role="dialog" aria-modal="true" aria-label={TEXTS.addToAlbumTitle}>
        <div className="photos__modal-head">
          <FolderPlus size={18} />
          <h3>{TEXTS.addToAlbumTitle}</h3>
          <button type="button" className="photos__icon-button" aria-label={TEXTS.close} onClick={onClose}>
            <X size={16} />
          </button>
        </div>
        <p className="photos__modal-text">{TEXTS.chooseAlbum(count)}</p>
        <DialogError error={error} />
        {albums.length === 0 ? (
          <p className="photos__modal-text">{TEXTS.createFirst}</p>
        ) : (
          <div className="photos__album-picker">
            {albums.map((album) => (
              <button key={album.id} type="button" disabled={busy} onClick={() => onPick(album)}>
                <Album size={16} />
                <span className="photos__picker-name">{album.name}</span>
                <span className="photos__picker-count">{TEXTS.items(formatCount(album.itemCount))}</span>
                <ChevronRight size={16} />
              </button>
            ))}
          </div>
        )}
        <button type="button" className="photos__secondary" onClick={onCreate}>
          <Plus size={16} />
          {TEXTS.createNew}
        </button>
      </div>
    </div>
  );
}

interface NameDialogProps {
  dialog: Exclude<AlbumDialog, null>;
  name: string;
  busy: boolean;
  error: string | null;
  onName: (name: string) => void;
  onSubmit: () => void;
  onClose: () => void;
}

export function AlbumNameDialog({ dialog, name, busy, error, onName, onSubmit, onClose }: NameDialogProps) {
  const form = useRef<HTMLFormElement>(null);
  useDialogFocus(form, onClose);
  const title = dialog.mode === 'create' ? TEXTS.createTitle : TEXTS.renameTitle;
  return (
    <div className="photos__modal-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <form
        ref={form}
        className="photos__modal photos__modal--compact"
        role="dialog"
        aria-modal="true"
        aria-label={title}
        onSubmit={(event) => {
          event.preventDefault();
          onSubmit();
        }}
      >
        <div className="photos__modal-head">
          <Album size={18} />
          <h3>{title}</h3>
          <button type="button" className="photos__icon-button" aria-label={TEXTS.close} onClick={onClose}>
            <X size={16} />
          </button>
        </div>
        <label className="photos__field">
          <span>{TEXTS.albumName}</span>
          <input value={name} placeholder={TEXTS.albumPlaceholder} onChange={(event) => onName(event.target.value)} />
        </label>
        <DialogError error={error} />
        <div className="photos__modal-buttons">
          <button type="button" onClick={onClose}>
            {TEXTS.cancel}
          </button>
          <button type="submit" className="primary" disabled={!name.trim() || busy}>
            {busy && <LoaderCircle size={14} className="spin" />}
            {dialog.mode === 'create' ? TEXTS.create : TEXTS.save}
          </button>
        </div>
      </form>
    </div>
  );
}
