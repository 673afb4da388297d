import { FolderOpen, X } from 'lucide-react';
import { ContextMenu } from './ContextMenu';
import { menuItems } from './contextMenuModel';
import { FileList } from './FileList';
import { PropertiesDialog } from './PropertiesDialog';
import { ShareDialog } from './ShareDialog';
import { ROOT_PATH } from './paths';
import { Toolbar } from './Toolbar';
import { countedTexts, TEXTS } from './texts';
import { useFileStation, type FileStationModel } from './useFileStation';
import './FileStation.css';

function NewFolderRow({ model }: { model: FileStationModel }) {
  return (
    <div className="filestation__new-folder">
      <FolderOpen size={18} className="filestation__new-folder-icon" />
      <input
        className="input input-no-icon filestation__new-folder-input"
        autoFocus
        placeholder={TEXTS.folderNamePlaceholder}
        value={model.newFolder.name}
        onChange={(event) => model.typeNewFolder(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') void model.createFolder();
          else if (event.key === 'Escape') model.closeNewFolder();
        }}
      />
      <button type="button" className="btn btn-primary btn-sm" onClick={() => void model.createFolder()}>
        {TEXTS.create}
      </button>
      <button type="button" className="btn btn-ghost btn-sm" onClick={model.closeNewFolder}>
        {TEXTS.cancel}
      </button>
    </div>
  );
}

function StatusBar({ model }: { model: FileStationModel }) {
  const { total, selection, clipboard, path, listState } = model;
  return (
    <div className="filestation__statusbar">
      {/* A count only for what the device answered: none while loading, refused or failed. */}
      {listState.kind === 'answered' && <span>{countedTexts.items(total)}</span>}
      {selection.length > 0 && <span>{countedTexts.selected(selection.length)}</span>}
      {clipboard && clipboard.paths.length > 0 && (
        <span className="filestation__statusbar-clipboard">{countedTexts.clipboard(clipboard.paths.length, clipboard.mode)}</span>
      )}
      <span className="filestation__statusbar-path">{path === ROOT_PATH ? '/' : path}</span>
    </div>
  );
}

export default function FileStation() {
  const model = useFileStation();
  const { menu, share, properties, error } = model;
  return (
    <section className="filestation" data-view="File Station" onContextMenu={(event) => model.openMenu(event, null)}>
      <Toolbar model={model} />
      {error !== null && (
        <div className="filestation__error" role="alert">
          <span className="filestation__error-text">{error}</span>
          <button type="button" className="filestation__error-close" onClick={model.clearError}>
            <X size={12} />
          </button>
        </div>
      )}
      {model.newFolder.open && <NewFolderRow model={model} />}
      <FileList model={model} />
      <StatusBar model={model} />
      {menu && (
        <ContextMenu
          left={menu.left}
          top={menu.top}
          from={menu.from}
          items={menuItems({
            entry: menu.entry,
            selection: model.selection,
            clipboardCount: model.clipboard?.paths.length ?? 0,
            insideFolder: model.path !== ROOT_PATH,
          })}
          onChoose={(action) => model.runMenuAction(action, menu)}
          onClose={model.closeMenu}
        />
      )}
      {share && <ShareDialog name={share.name} url={share.url} onClose={model.closeShare} />}
      {properties && <PropertiesDialog entry={properties} onClose={model.closeProperties} />}
      {model.DialogComponent}
    </section>
  );
}
