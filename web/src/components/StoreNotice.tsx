import { HardDrive, TriangleAlert } from 'lucide-react';
import { useState } from 'react';
import { useConnectionStore } from '../stores/connectionStore';
import './StoreNotice.css';

/**
 * What the rack says about the saved list itself: that it could not be read
 * (and nothing is saved over it), with the offer to set it aside and start a
 * new list on the user's word; or that the saved passwords are only kept in a
 * local file, since no keyring answered.
 */
export function StoreNotice({ collapsed }: { collapsed: boolean }) {
  const failure = useConnectionStore((state) => state.storeFailure);
  const keyPlace = useConnectionStore((state) => state.keyPlace);
  const startNewList = useConnectionStore((state) => state.startNewList);
  const [confirming, setConfirming] = useState(false);
  const [working, setWorking] = useState(false);

  if (failure) {
    const title = 'The saved devices cannot be read';
    if (collapsed) {
      return (
        <div className="store-notice store-notice--failure store-notice--collapsed" role="alert" title={`${title}: ${failure}`}>
          <TriangleAlert size={18} aria-label={title} />
        </div>
      );
    }
    const setAside = async () => {
      setWorking(true);
      await startNewList();
      setWorking(false);
      setConfirming(false);
    };
    return (
      <div className="store-notice store-notice--failure" role="alert">
        <p className="store-notice__title">
          <TriangleAlert size={14} aria-hidden="true" /> {title}
        </p>
        <p className="store-notice__reason">{failure}</p>
        <p className="store-notice__text">Nothing is saved over them; devices added now are kept only until the app closes.</p>
        {confirming ? (
          <>
            <p className="store-notice__text">The unreadable files are renamed with the time, kept beside the new list, and a new list starts.</p>
            <div className="store-notice__actions">
              <button type="button" className="btn btn-danger" disabled={working} onClick={() => void setAside()}>
                Set aside
              </button>
              <button type="button" className="btn btn-ghost" disabled={working} onClick={() => setConfirming(false)}>
                Cancel
              </button>
            </div>
          </>
        ) : (
          <button type="button" className="btn btn-ghost store-notice__offer" onClick={() => setConfirming(true)}>
            Start a new list…
          </button>
        )}
      </div>
    );
  }

  if (keyPlace === 'file') {
    const text = 'Saved passwords are only kept in a local file';
    const detail = 'No keyring answered, so the key that opens them is a file beside them.';
    return (
      <div className={collapsed ? 'store-notice store-notice--collapsed' : 'store-notice'} title={`${text}. ${detail}`}>
        <HardDrive size={collapsed ? 16 : 12} aria-label={collapsed ? text : undefined} aria-hidden={collapsed ? undefined : true} />
        {!collapsed && <span className="store-notice__text">{text}</span>}
      </div>
    );
  }
  return null;
}
