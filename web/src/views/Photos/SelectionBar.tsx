import { Download, FolderMinus, FolderPlus, Share2, Trash2, X } from 'lucide-react';
import { removeFromAlbum } from './albumEdits';
import { setAlbumPickerOpen } from './albumsStore';
import { useBrowseStore } from './browseStore';
import { deleteItems, download, share } from './itemActions';
import type { Confirm } from './noticeStore';
import { clearSelection, useSelectionStore } from './selectionStore';
import { TEXTS } from './texts';

/** What can be done with the selected items; shown while something is selected. */
export function SelectionBar({ confirm }: { confirm: Confirm }) {
  const selection = useSelectionStore((state) => state.selection);
  const personal = useBrowseStore((state) => state.space === 'personal');
  const inAlbum = useBrowseStore((state) => state.currentAlbum !== null);
  const selected = [...selection];
  if (selected.length === 0) return null;
  return (
    <div className="photos__selection-bar">
      <button type="button" className="photos__selection-count" onClick={clearSelection}>
        <X size={14} />
        {TEXTS.selected(selected.length)}
      </button>
      {personal && (
        <button type="button" onClick={() => setAlbumPickerOpen(true)}>
          <FolderPlus size={15} />
          {TEXTS.addToAlbum}
        </button>
      )}
      {personal && inAlbum && (
        <button type="button" onClick={() => void removeFromAlbum(confirm)}>
          <FolderMinus size={15} />
          {TEXTS.removeFromAlbum}
        </button>
      )}
      <button type="button" onClick={() => void share(selected)}>
        <Share2 size={15} />
        {TEXTS.share}
      </button>
      <button type="button" onClick={() => void download(selected)}>
        <Download size={15} />
        {TEXTS.download}
      </button>
      <button type="button" className="danger" onClick={() => void deleteItems(confirm, selected)}>
        <Trash2 size={15} />
        {TEXTS.delete}
      </button>
    </div>
  );
}
