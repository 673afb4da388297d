import { create } from 'zustand';

// The mini player and its library come with the music view; the layout only
// needs to know whether a track is loaded.
export interface AudioState {
  currentTrack: unknown | null;
}

export const useAudioStore = create<AudioState>()(() => ({
  currentTrack: null,
}));
