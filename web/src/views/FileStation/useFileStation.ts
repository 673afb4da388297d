// The File Station view's model: the store's state and the actions on it for
// one visit, with the confirmation dialog that deleting asks through.
import { useEffect } from 'react';
import { useConfirmDialog } from '../../components/useConfirmDialog';
import type { MenuAction } from './contextMenuModel';
import * as edits from './fileStationEdits';
import * as links from './fileStationLinks';
import * as menu from './fileStationMenu';
import { clearError, enter, leave, loadMore, navigate, reload, toggleSelected, useFileStationStore, type MenuState } from './fileStationStore';

export function useFileStation() {
  const state = useFileStationStore();
  const { showDialog, DialogComponent } = useConfirmDialog();

  useEffect(() => {
    enter();
    return leave;
  }, []);

  return {
    ...state,
    DialogComponent,
    navigate,
    reload,
    loadMore,
    clearError,
    toggleSelected,
    openNewFolder: edits.openNewFolder,
    typeNewFolder: edits.typeNewFolder,
    closeNewFolder: edits.closeNewFolder,
    createFolder: edits.createFolder,
    startRename: edits.startRename,
    typeRename: edits.typeRename,
    cancelRename: edits.cancelRename,
    finishRename: edits.finishRename,
    deleteSelected: () => edits.deleteSelected(showDialog),
    paste: edits.paste,
    download: links.download,
    openShare: links.openShare,
    closeShare: links.closeShare,
    closeProperties: links.closeProperties,
    openMenu: menu.openMenu,
    openMenuBelow: menu.openMenuBelow,
    closeMenu: menu.closeMenu,
    runMenuAction: (action: MenuAction, opened: MenuState) => menu.runMenuAction(action, opened, showDialog),
    clickEntry: menu.clickEntry,
    doubleClickEntry: menu.doubleClickEntry,
  };
}

export type FileStationModel = ReturnType<typeof useFileStation>;
