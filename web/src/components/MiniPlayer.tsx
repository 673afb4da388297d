// The player bar arrives with the music view; the layout already reserves its place.
export function MiniPlayer() {
  return null;
}
