import { create } from 'zustand';

// The music library of the loaded device, the play queue, the playback state, the
// bookmarks and the volume. The library, the bookmarks and the volume live in the web
// view's local storage; a write the storage refuses (its quota) is reported through
// `storageNotice` and changes nothing else.

export interface AudioTrack {
  id: string;
  path: string;
  name: string;
  title: string;
  artist: string;
  album: string;
  ext: string;
  size: number;
  mtime: number;
  folder: string;
}

export interface AudioBookmark {
  trackId: string;
  position: number;
  timestamp: number;
}

export interface AudioLibrary {
  tracks: AudioTrack[];
  folders: string[];
  lastScan: number;
}

export type RepeatMode = 'off' | 'all' | 'one';
export type MusicView = 'all' | 'artists' | 'albums';

export const LIBRARY_KEY_PREFIX = 'tarvelos_audio_library_';
export const BOOKMARKS_KEY_PREFIX = 'tarvelos_audio_bookmarks_';
export const VOLUME_KEY = 'tarvelos_audio_volume';
export const DEFAULT_VOLUME = 0.7;
export const STORAGE_FULL_NOTICE = 'The music library could not be saved: the storage is full. It stays shown until the page is left.';

export interface AudioState {
  nasId: string;
  tracks: AudioTrack[];
  folders: string[];
  lastScan: number;
  scanning: boolean;
  scanProgress: string;
  currentTrack: AudioTrack | null;
  isPlaying: boolean;
  volume: number;
  currentTime: number;
  duration: number;
  queue: AudioTrack[];
  queueIndex: number;
  shuffled: boolean;
  repeatMode: RepeatMode;
  bookmarks: Record<string, AudioBookmark>;
  musicView: MusicView;
  storageNotice: string;

  loadForNas(id: string): void;
  setTracks(tracks: AudioTrack[], folders: string[]): void;
  setScanning(flag: boolean, text?: string): void;
  playTrack(track: AudioTrack, list?: AudioTrack[]): void;
  playAll(list: AudioTrack[], start?: number): void;
  togglePlay(): void;
  nextTrack(): void;
  prevTrack(): void;
  seek(seconds: number): void;
  setCurrentTime(seconds: number): void;
  setDuration(seconds: number): void;
  setIsPlaying(flag: boolean): void;
  setVolume(volume: number): void;
  toggleShuffle(): void;
  cycleRepeat(): void;
  addToQueue(track: AudioTrack): void;
  removeFromQueue(index: number): void;
  clearQueue(): void;
  saveBookmark(trackId: string, position: number): void;
  getBookmark(trackId: string): number | undefined;
  clearBookmark(trackId: string): void;
  setMusicView(view: MusicView): void;
}

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function readJson(key: string): unknown {
  try {
    const text = storage()?.getItem(key);
    return text == null ? null : JSON.parse(text);
  } catch {
    return null;
  }
}

// False when the storage refused the write (its quota, or no storage at all).
function writeText(key: string, text: string): boolean {
  try {
    const store = storage();
    if (!store) return false;
    store.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

export function clampVolume(value: number): number {
  if (!Number.isFinite(value)) return DEFAULT_VOLUME;
  return Math.min(1, Math.max(0, value));
}

export function readStoredVolume(): number {
  try {
    const text = storage()?.getItem(VOLUME_KEY);
    if (text == null || text === '') return DEFAULT_VOLUME;
    const value = Number.parseFloat(text);
    return Number.isNaN(value) ? DEFAULT_VOLUME : clampVolume(value);
  } catch {
    return DEFAULT_VOLUME;
  }
}

function readLibrary(id: string): AudioLibrary {
  const value = readJson(LIBRARY_KEY_PREFIX + id) as Partial<AudioLibrary> | null;
  if (!value || typeof value !== 'object') return { tracks: [], folders: [], lastScan: 0 };
  return {
    tracks: Array.isArray(value.tracks) ? value.tracks : [],
    folders: Array.isArray(value.folders) ? value.folders.filter((f): f is string => typeof f === 'string') : [],
    lastScan: typeof value.lastScan === 'number' ? value.lastScan : 0,
  };
}

function readBookmarks(id: string): Record<string, AudioBookmark> {
  const value = readJson(BOOKMARKS_KEY_PREFIX + id);
  return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, AudioBookmark>) : {};
}

/** Fisher–Yates: from the last index down to 1, swap with a random index up to it. */
export function shuffledCopy<T>(list: readonly T[], random: () => number = Math.random): T[] {
  const copy = [...list];
  for (let i = copy.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [copy[i], copy[j]] = [copy[j], copy[i]];
  }
  return copy;
}

export const useAudioStore = create<AudioState>()((set, get) => ({
  nasId: '',
  tracks: [],
  folders: [],
  lastScan: 0,
  scanning: false,
  scanProgress: '',
  currentTrack: null,
  isPlaying: false,
  volume: readStoredVolume(),
  currentTime: 0,
  duration: 0,
  queue: [],
  queueIndex: -1,
  shuffled: false,
  repeatMode: 'off',
  bookmarks: {},
  musicView: 'all',
  storageNotice: '',

  loadForNas(id) {
    if (id === get().nasId) return;
    const library = readLibrary(id);
    set({
      nasId: id,
      tracks: library.tracks,
      folders: library.folders,
      lastScan: library.lastScan,
      bookmarks: readBookmarks(id),
      currentTrack: null,
      isPlaying: false,
      queue: [],
      queueIndex: -1,
      currentTime: 0,
      duration: 0,
      scanning: false,
      scanProgress: '',
      storageNotice: '',
    });
  },

  setTracks(tracks, folders) {
    const lastScan = Date.now();
    set({ tracks, folders, lastScan });
    const saved = writeText(LIBRARY_KEY_PREFIX + get().nasId, JSON.stringify({ tracks, folders, lastScan }));
    set({ storageNotice: saved ? '' : STORAGE_FULL_NOTICE });
  },

  setScanning(flag, text) {
    set({ scanning: flag, scanProgress: text ?? '' });
  },

  playTrack(track, list) {
    const queue = list ?? get().tracks;
    const index = queue.findIndex((t) => t.id === track.id);
    set({ queue, currentTrack: track, queueIndex: index < 0 ? 0 : index, isPlaying: true, currentTime: 0 });
  },

  playAll(list, start = 0) {
    const queue = get().shuffled ? shuffledCopy(list) : list;
    set({ queue, currentTrack: queue[start] ?? null, queueIndex: start, isPlaying: true, currentTime: 0 });
  },

  togglePlay() {
    set({ isPlaying: !get().isPlaying });
  },

  nextTrack() {
    const { queue, queueIndex, repeatMode, shuffled } = get();
    if (queue.length === 0) return;
    if (repeatMode === 'one') {
      set({ currentTime: 0 });
      return;
    }
    const next = queueIndex + 1;
    if (next >= queue.length) {
      if (repeatMode === 'all') {
        const restarted = shuffled ? shuffledCopy(queue) : queue;
        set({ queue: restarted, queueIndex: 0, currentTrack: restarted[0], currentTime: 0 });
      } else {
        set({ isPlaying: false });
      }
      return;
    }
    set({ queueIndex: next, currentTrack: queue[next], currentTime: 0 });
  },

  prevTrack() {
    const { queue, queueIndex, currentTime } = get();
    if (queue.length === 0) return;
    if (currentTime > 3) {
      set({ currentTime: 0 });
      return;
    }
    const previous = Math.max(0, queueIndex - 1);
    set({ queueIndex: previous, currentTrack: queue[previous], currentTime: 0 });
  },

  seek(seconds) {
    set({ currentTime: seconds });
  },
  setCurrentTime(seconds) {
    set({ currentTime: seconds });
  },
  setDuration(seconds) {
    set({ duration: seconds });
  },
  setIsPlaying(flag) {
    set({ isPlaying: flag });
  },

  setVolume(volume) {
    const value = clampVolume(volume);
    set({ volume: value });
    writeText(VOLUME_KEY, String(value));
  },

  toggleShuffle() {
    const { shuffled, queue, currentTrack } = get();
    if (shuffled) {
      set({ shuffled: false });
      return;
    }
    const copy = shuffledCopy(queue);
    const index = currentTrack ? copy.findIndex((t) => t.id === currentTrack.id) : -1;
    set({ shuffled: true, queue: copy, queueIndex: index < 0 ? 0 : index });
  },

  cycleRepeat() {
    const order: Record<RepeatMode, RepeatMode> = { off: 'all', all: 'one', one: 'off' };
    set({ repeatMode: order[get().repeatMode] });
  },

  addToQueue(track) {
    set({ queue: [...get().queue, track] });
  },

  removeFromQueue(index) {
    const { queue, queueIndex } = get();
    set({ queue: queue.filter((_, i) => i !== index), queueIndex: index < queueIndex ? queueIndex - 1 : queueIndex });
  },

  clearQueue() {
    set({ queue: [], queueIndex: -1, currentTrack: null, isPlaying: false });
  },

  saveBookmark(trackId, position) {
    const bookmarks = { ...get().bookmarks, [trackId]: { trackId, position, timestamp: Date.now() } };
    set({ bookmarks });
    writeText(BOOKMARKS_KEY_PREFIX + get().nasId, JSON.stringify(bookmarks));
  },

  getBookmark(trackId) {
    return get().bookmarks[trackId]?.position;
  },

  clearBookmark(trackId) {
    const bookmarks = { ...get().bookmarks };
    delete bookmarks[trackId];
    set({ bookmarks });
    writeText(BOOKMARKS_KEY_PREFIX + get().nasId, JSON.stringify(bookmarks));
  },

  setMusicView(view) {
    set({ musicView: view });
  },
}));
