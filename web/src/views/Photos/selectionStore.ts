// The Photos view's selected items.
import { create } from 'zustand';

export const useSelectionStore = create<{ selection: Set<number> }>()(() => ({ selection: new Set<number>() }));
const { getState: get, setState: set } = useSelectionStore;

export const selectedIds = (): number[] => [...get().selection];

export const clearSelection = (): void => set({ selection: new Set() });

export function toggleSelected(id: number): void {
  const next = new Set(get().selection);
  if (!next.delete(id)) next.add(id);
  set({ selection: next });
}
