import { ArrowLeft, ChevronRight, ClipboardPaste, House, Plus, RefreshCw, Trash2 } from 'lucide-react';
import { crumbsOf, parentPath, ROOT_PATH } from './paths';
import { countedTexts, TEXTS } from './texts';
import type { FileStationModel } from './useFileStation';

function Breadcrumb({ path, navigate }: { path: string; navigate: (target: string) => void }) {
  const crumbs = crumbsOf(path);
  return (
    <nav className="filestation__breadcrumb">
      <button
        type="button"
        className={`filestation__breadcrumb-item filestation__breadcrumb-root${crumbs.length === 0 ? ' active' : ''}`}
        onClick={() => navigate(ROOT_PATH)}
      >
        {TEXTS.sharedFolders}
      </button>
      {crumbs.map((crumb, index) => (
        <span key={crumb.target} className="filestation__breadcrumb-step">
          <ChevronRight size={12} className="filestation__breadcrumb-sep" />
          <button
            type="button"
            className={`filestation__breadcrumb-item${index === crumbs.length - 1 ? ' active' : ''}`}
            onClick={() => navigate(crumb.target)}
          >
            {crumb.label}
          </button>
        </span>
      ))}
    </nav>
  );
}

export function Toolbar({ model }: { model: FileStationModel }) {
  const { path, loading, selection, clipboard, navigate } = model;
  const atRoot = path === ROOT_PATH;
  const clipboardCount = clipboard?.paths.length ?? 0;
  return (
    <div className="filestation__toolbar">
      <button type="button" className="btn btn-ghost btn-icon" title={TEXTS.goUp} disabled={atRoot} onClick={() => navigate(parentPath(path))}>
        <ArrowLeft size={16} />
      </button>
      <button type="button" className="btn btn-ghost btn-icon" title={TEXTS.root} onClick={() => navigate(ROOT_PATH)}>
        <House size={16} />
      </button>
      <Breadcrumb path={path} navigate={navigate} />
      <div className="filestation__spacer" />
      {!atRoot && (
        <>
          <button type="button" className="btn btn-ghost btn-sm btn-accent" title={TEXTS.newFolderTitle} onClick={model.openNewFolder}>
            <Plus size={14} />
            {TEXTS.newFolder}
          </button>
          {clipboardCount > 0 && (
            <button type="button" className="btn btn-ghost btn-sm btn-accent" title={TEXTS.paste} onClick={() => void model.paste()}>
              <ClipboardPaste size={14} />
              {countedTexts.pasteButton(clipboardCount)}
            </button>
          )}
          {selection.length > 0 && (
            <button type="button" className="btn btn-ghost btn-sm btn-danger" title={TEXTS.deleteSelected} onClick={() => void model.deleteSelected()}>
              <Trash2 size={14} />
              {countedTexts.deleteButton(selection.length)}
            </button>
          )}
        </>
      )}
      <button type="button" className="btn btn-ghost btn-icon" title={TEXTS.refresh} onClick={model.reload}>
        <RefreshCw size={16} className={loading ? 'animate-spin' : undefined} />
      </button>
    </div>
  );
}
