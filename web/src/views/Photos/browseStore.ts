// Where the Photos view is: the space, the tab, the filter, the open album and
// the search. The lists follow from it (sourceKey); a reply for another source
// is dropped.
import { create } from 'zustand';
import type { PhotoAlbum, PhotoFilter, PhotoSpace } from './photoModel';

export interface BrowseState {
  space: PhotoSpace;
  view: 'timeline' | 'albums';
  filter: PhotoFilter;
  currentAlbum: PhotoAlbum | null;
  searchInput: string;
  /** The search that the lists show: the field's text once it rests. */
  searchTerm: string;
}

const INITIAL: BrowseState = { space: 'personal', view: 'timeline', filter: 'all', currentAlbum: null, searchInput: '', searchTerm: '' };

export const useBrowseStore = create<BrowseState>()(() => INITIAL);
export const { getState: browse, setState: setBrowse } = useBrowseStore;

export const resetBrowse = (): void => setBrowse(INITIAL);

/** What the item list shows; a page asked for another source is dropped. */
export function sourceKey({ space, currentAlbum, searchTerm }: BrowseState = browse()): string {
  return `${space}|${currentAlbum?.id ?? ''}|${searchTerm}`;
}

export const isShared = (): boolean => browse().space === 'shared';
