// How a video element fed by mpegts.js gets from its first buffered data to playing
// in WebKitGTK (2.50 with GStreamer 1.22).
//
// mpegts.js seeks the element to its first buffered frame when the element reports
// progress (or a stall) before it can play: the first audio frame of a stream often
// comes before the first picture. WebKitGTK can lose a seek made while its pipeline
// is still prerolling: the video branch then never prerolls, and the element stays
// at that frame with a black picture, without an error or any further event.
//
// Where the gap is one that WebKit plays across by itself, these events stop here,
// ahead of mpegts.js's own listeners (which `load()` adds after this), until playback
// has begun. A wider gap still gets mpegts.js's seek, which WebKit needs there. Once
// data is buffered, one check after `START_CHECK_MS` looks whether playback has begun:
// an element still short of data it holds gets the seek once more (the pipeline has
// settled by then); if it is still stuck at the next check, `onStuck` is called. Both
// checks end with `playing`, so nothing runs once the video plays.

// WebKit's media source counts a position as buffered when buffered data starts
// within a twelfth of a second after it (2002/24000 s), and plays across such a gap.
const GAP_WEBKIT_PLAYS_ACROSS = 0.08;

const HAVE_FUTURE_DATA = 3;

// Long past a start-up that went well (the first frame shows within a fraction of
// a second of the first data), short enough that the user is not left waiting.
export const START_CHECK_MS = 3000;

// Where the element should be: its own position when that is buffered, else the
// start of the first buffered range after it; none when nothing lies ahead.
function playablePosition(element: HTMLMediaElement): number | null {
  const { buffered, currentTime } = element;
  for (let i = 0; i < buffered.length; i++) {
    if (buffered.end(i) <= currentTime) continue;
    return Math.max(currentTime, buffered.start(i));
  }
  return null;
}

// Holding data it could play from, the element has not got far enough to play.
function stuck(element: HTMLMediaElement): boolean {
  if (element.error || element.ended) return false;
  if (element.paused && !element.seeking) return false; // the user paused it
  return element.readyState < HAVE_FUTURE_DATA && playablePosition(element) !== null;
}

// Answers the release of the element's listeners and of a pending check.
export function guardStartup(element: HTMLMediaElement, onStuck: () => void): () => void {
  let playing = false;
  let checks = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let ownSeek = false;

  const clear = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const check = () => {
    timer = null;
    if (playing || !stuck(element)) return;
    checks += 1;
    if (checks > 1) {
      onStuck();
      return;
    }
    const position = playablePosition(element);
    if (position === null) return;
    ownSeek = true;
    element.currentTime = position;
    timer = setTimeout(check, START_CHECK_MS);
  };
  const began = () => {
    playing = true;
    clear();
  };
  const hold = (event: Event) => {
    if (!playing && timer === null && checks === 0) timer = setTimeout(check, START_CHECK_MS);
    const position = playablePosition(element);
    const gap = position === null ? 0 : position - element.currentTime;
    if (!playing && gap <= GAP_WEBKIT_PLAYS_ACROSS) event.stopImmediatePropagation();
  };
  // mpegts.js takes a seek it did not make for the user's: it would move this one
  // (any seek before the first second, in WebKit) or load the stream again.
  const seeking = (event: Event) => {
    if (!ownSeek) return;
    ownSeek = false;
    event.stopImmediatePropagation();
  };
  element.addEventListener('playing', began);
  element.addEventListener('progress', hold);
  element.addEventListener('stalled', hold);
  element.addEventListener('seeking', seeking);
  return () => {
    clear();
    element.removeEventListener('playing', began);
    element.removeEventListener('progress', hold);
    element.removeEventListener('stalled', hold);
    element.removeEventListener('seeking', seeking);
  };
}
