import { beforeEach, describe, expect, it, vi } from 'vitest';

// A local storage that can refuse writes, as a full one does.
class MemoryStorage {
  items = new Map<string, string>();
  refuse = false;
  getItem(key: string) {
    return this.items.has(key) ? this.items.get(key)! : null;
  }
  setItem(key: string, value: string) {
    if (this.refuse) throw new DOMException('quota', 'QuotaExceededError');
    this.items.set(key, String(value));
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
}

const storage = new MemoryStorage();
(globalThis as unknown as { localStorage: MemoryStorage }).localStorage = storage;

async function freshStore() {
  vi.resetModules();
  return (await import('../../src/stores/audioStore')).useAudioStore;
}

const track = (n: number) => ({
  id: `audio-/m/${n}.mp3`,
  path: `/m/${n}.mp3`,
  name: `${n}.mp3`,
  title: `T${n}`,
  artist: 'A',
  album: 'B',
  ext: 'mp3',
  size: 0,
  mtime: 0,
  folder: '/m',
});
const tracks = [track(1), track(2), track(3)];

beforeEach(() => {
  storage.items.clear();
  storage.refuse = false;
});

describe('audio store', () => {
  it('goes back or restarts by the position', async () => {
    const store = await freshStore();
    store.getState().playTrack(tracks[1], tracks);
    store.setState({ currentTime: 3.5 });
    store.getState().prevTrack();
    expect([store.getState().queueIndex, store.getState().currentTime]).toEqual([1, 0]);
    store.setState({ currentTime: 2 });
    store.getState().prevTrack();
    expect(store.getState().currentTrack?.id).toBe(tracks[0].id);
    store.getState().prevTrack();
    expect(store.getState().queueIndex).toBe(0);
  });

  it('stops after the last track, starts over with repeat all, replays with repeat one', async () => {
    const store = await freshStore();
    store.getState().playTrack(tracks[2], tracks);
    store.getState().nextTrack();
    expect([store.getState().isPlaying, store.getState().currentTrack?.id]).toEqual([false, tracks[2].id]);
    store.getState().cycleRepeat(); // all
    store.setState({ isPlaying: true });
    store.getState().nextTrack();
    expect([store.getState().queueIndex, store.getState().currentTrack?.id]).toEqual([0, tracks[0].id]);
    store.getState().cycleRepeat(); // one
    store.setState({ currentTime: 40 });
    store.getState().nextTrack();
    expect([store.getState().queueIndex, store.getState().currentTime]).toEqual([0, 0]);
    store.getState().cycleRepeat();
    expect(store.getState().repeatMode).toBe('off');
  });

  it('shuffles a copy and keeps pointing at the current track', async () => {
    const store = await freshStore();
    const many = Array.from({ length: 20 }, (_, i) => track(i));
    store.getState().playTrack(many[7], many);
    store.getState().toggleShuffle();
    const { queue, queueIndex } = store.getState();
    expect(queue[queueIndex].id).toBe(many[7].id);
    expect([...queue].sort((a, b) => a.id.localeCompare(b.id))).toEqual([...many].sort((a, b) => a.id.localeCompare(b.id)));
    store.getState().toggleShuffle();
    expect(store.getState().queue).toBe(queue); // off keeps the shuffled order
  });

  it('keeps bookmarks and the library per device and reloads only another device', async () => {
    const store = await freshStore();
    store.getState().loadForNas('nas-1');
    store.getState().setTracks(tracks, ['/m']);
    store.getState().saveBookmark(tracks[0].id, 10);
    store.getState().playTrack(tracks[0], tracks);
    store.getState().loadForNas('nas-1');
    expect(store.getState().isPlaying).toBe(true);
    store.getState().loadForNas('nas-2');
    expect([store.getState().tracks, store.getState().currentTrack, store.getState().bookmarks]).toEqual([[], null, {}]);
    const again = await freshStore();
    again.getState().loadForNas('nas-1');
    expect(again.getState().tracks).toHaveLength(3);
    expect(again.getState().getBookmark(tracks[0].id)).toBe(10);
    again.getState().clearBookmark(tracks[0].id);
    expect(JSON.parse(storage.getItem('tarvelos_audio_bookmarks_nas-1')!)).toEqual({});
  });

  it('restores the volume, clamped; mute and unmute give 0.7', async () => {
    storage.setItem('tarvelos_audio_volume', '4');
    expect((await freshStore()).getState().volume).toBe(1);
    storage.setItem('tarvelos_audio_volume', 'loud');
    expect((await freshStore()).getState().volume).toBe(0.7);
    storage.setItem('tarvelos_audio_volume', '-2');
    const store = await freshStore();
    expect(store.getState().volume).toBe(0);
    store.getState().setVolume(0.3);
    store.getState().setVolume(0);
    store.getState().setVolume(0.7);
    expect((await freshStore()).getState().volume).toBe(0.7);
  });

  it('a refused library write keeps the library shown and says so once', async () => {
    const store = await freshStore();
    store.getState().loadForNas('nas-1');
    storage.refuse = true;
    store.getState().setTracks(tracks, ['/m']);
    expect(store.getState().tracks).toHaveLength(3);
    expect(store.getState().storageNotice).toMatch(/could not be saved/);
    storage.refuse = false;
    store.getState().setTracks(tracks, ['/m']);
    expect(store.getState().storageNotice).toBe('');
  });
});
