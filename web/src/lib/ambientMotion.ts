// Ambient motion: the endless background motion of the layout (the drifting
// background, the moving light, the sweeping band, the breathing title-bar line, the
// rotating rings of the server cards and the empty state's ring).
//
// None of it is a CSS animation: the engine would redraw the window at its own frame
// rate for those, and keeps compositing them even while they are paused. Under
// software rendering every frame costs tens of milliseconds whatever changed, so this
// clock sets each moving element's transform or opacity (or the one variable it reads)
// once a second, moves the window-wide layers every two seconds only, and stops
// altogether
// - while the window is minimised, hidden or not focused (the window says so through
//   WINDOW_STATE_EVENT) and while the document is hidden;
// - when the user asks for reduced motion;
// - once nobody has touched the window for AMBIENT_IDLE_MS: the motion rests where it
//   is and goes on at the next pointer move, press, key or wheel turn (or when the
//   window is focused again).
// While it is stopped the root element carries data-motion="still", and the style
// sheet drops transitions too, so that a poll's new figures arrive in one frame
// instead of dozens. Only while it runs (data-motion="running") are the moving parts
// layers of their own; at rest they are painted with the page, so that a frame that
// draws a changed figure again composites one layer there, not three.
//
// The transforms are two-dimensional: a 3D one would keep each part a layer of its
// own at rest too. The two wide layers are exactly the window's size: they are scaled
// up a little so that their travel never uncovers an edge, which keeps each layer's
// backing store no larger than the window.

/** Time between two steps of the small parts. */
export const AMBIENT_STEP_MS = 1_000;

/** Time between two steps of the layers as large as the window. */
export const WIDE_STEP_MS = 2_000;

/** Time without input after which the motion rests until the next input. */
export const AMBIENT_IDLE_MS = 10_000;

/** Input that counts as someone using the window. */
export const INPUT_EVENTS = ['pointermove', 'pointerdown', 'keydown', 'wheel'] as const;

/** The event by which the window tells the page whether it is shown and focused. */
export const WINDOW_STATE_EVENT = 'tarvelo-window-state';

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

/** Whether ambient motion may run: every condition must allow it. */
export interface MotionConditions {
  windowActive: boolean;
  documentVisible: boolean;
  reducedMotion: boolean;
  /** Someone used the window within AMBIENT_IDLE_MS. */
  inUse: boolean;
}

export function motionAllowed(conditions: MotionConditions): boolean {
  return conditions.windowActive && conditions.documentVisible && !conditions.reducedMotion && conditions.inUse;
}

/** The window's answer in a WINDOW_STATE_EVENT; anything unreadable counts as active. */
export function windowActiveFrom(event: Event): boolean {
  const detail = (event as CustomEvent<unknown>).detail;
  if (detail === null || typeof detail !== 'object' || !('active' in detail)) return true;
  return (detail as { active: unknown }).active !== false;
}

/** CSS `ease-in-out` (cubic-bezier(.42, 0, .58, 1)) at progress `x` in [0, 1]. */
export function easeInOut(x: number): number {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // Solve bezierX(t) = x by bisection (the curve's x is monotonic), then take y(t).
  const coordinate = (t: number, p1: number, p2: number) => 3 * (1 - t) * (1 - t) * t * p1 + 3 * (1 - t) * t * t * p2 + t * t * t;
  let low = 0;
  let high = 1;
  for (let i = 0; i < 30; ++i) {
    const middle = (low + high) / 2;
    if (coordinate(middle, 0.42, 0.58) < x) low = middle;
    else high = middle;
  }
  return coordinate((low + high) / 2, 0, 1);
}

/** Progress that runs 0 → 1 over `period` ms and starts again. */
export function cycle(time: number, period: number): number {
  const phase = (time % period) / period;
  return phase < 0 ? phase + 1 : phase;
}

/** Progress that runs 0 → 1 → 0 over `period` ms, eased in and out each way. */
export function swing(time: number, period: number): number {
  const phase = cycle(time, period);
  return easeInOut(phase < 0.5 ? phase * 2 : 2 - phase * 2);
}

interface AmbientElement {
  style: { transform: string; opacity: string; setProperty(name: string, value: string): void };
}

/** The size of the window's page area, in CSS pixels. */
export interface Viewport {
  width: number;
  height: number;
}

/** One moving part: which elements, how often they move, and what they show at a moment of the clock. */
export interface AmbientPart {
  selector: string;
  stepMs: number;
  apply(element: AmbientElement, time: number, viewport: Viewport): void;
}

/** Half the background's drift, in pixels. */
export const DRIFT_PX = 16;

/**
 * The scale at which a window-sized layer moved by up to `margin` px each way never
 * uncovers an edge of a `viewport` window (scaled about its centre).
 */
export function coverScale(viewport: Viewport, margin: number): number {
  const shorter = Math.max(1, Math.min(viewport.width, viewport.height));
  return 1 + (2 * margin) / shorter;
}

const DRIFT_MS = 32_000; // each way
const LIGHT_MS = 20_000; // each way
const SWEEP_MS = 10_000;
const BREATHE_MS = 7_000;
const RING_MS = 4_000;
const PULSE_MS = 2_400;
/** The light layer's scale (see layout.css): 1 + twice its travel each way. */
export const LIGHT_SCALE_X = 1.168;
export const LIGHT_SCALE_Y = 1.112;

export const AMBIENT_PARTS: readonly AmbientPart[] = [
  {
    // The background picture and its grid drift 32 px and back.
    selector: '.app-layout__backdrop',
    stepMs: WIDE_STEP_MS,
    apply(element, time, viewport) {
      const offset = (-DRIFT_PX + 2 * DRIFT_PX * swing(time, 2 * DRIFT_MS)).toFixed(2);
      // Rounded up, so that the written scale still covers.
      const scale = (Math.ceil(coverScale(viewport, DRIFT_PX) * 10_000) / 10_000).toFixed(4);
      element.style.transform = `translate(${offset}px, ${offset}px) scale(${scale})`;
    },
  },
  {
    // The light travels 8.4 % of the window's width and 5.6 % of its height each way;
    // its layer is the window, scaled by as much (the style sheet draws its glows for
    // that scale).
    selector: '.app-layout__light',
    stepMs: WIDE_STEP_MS,
    apply(element, time) {
      const p = swing(time, 2 * LIGHT_MS);
      element.style.transform = `translate(${(-8.4 + 16.8 * p).toFixed(3)}%, ${(-5.6 + 11.2 * p).toFixed(3)}%) scale(${LIGHT_SCALE_X}, ${LIGHT_SCALE_Y})`;
    },
  },
  {
    // From above the body to below the window, at an even speed.
    selector: '.app-layout__sweep',
    stepMs: AMBIENT_STEP_MS,
    apply(element, time) {
      element.style.transform = `translateY(calc(${cycle(time, SWEEP_MS).toFixed(4)} * (100vh + 120px) - 120px))`;
    },
  },
  {
    selector: '.titlebar__line',
    stepMs: AMBIENT_STEP_MS,
    apply(element, time) {
      const p = swing(time, BREATHE_MS);
      element.style.opacity = (0.26 + 0.42 * p).toFixed(3);
      element.style.transform = `scaleX(${(0.72 + 0.28 * p).toFixed(3)})`;
    },
  },
  {
    // The server rack's cards read the angle of their rings from the rack.
    selector: '.nas-sidebar',
    stepMs: AMBIENT_STEP_MS,
    apply(element, time) {
      element.style.setProperty('--ambient-ring-angle', `${Math.round(360 * cycle(time, RING_MS))}deg`);
    },
  },
  {
    selector: '.empty-state__ring',
    stepMs: AMBIENT_STEP_MS,
    apply(element, time) {
      element.style.opacity = (1 - 0.5 * swing(time, PULSE_MS)).toFixed(3);
    },
  },
];

interface ElementSource {
  querySelectorAll(selector: string): ArrayLike<unknown>;
}

/**
 * Shows every ambient part found in `root` at the clock's `time`, each at the start of
 * its own step (so that parts land on the same moment, and a part whose step has not
 * ended is written the same values, which the engine ignores).
 */
export function showAmbientMoment(root: ElementSource, time: number, viewport: Viewport, parts: readonly AmbientPart[] = AMBIENT_PARTS): number {
  let shown = 0;
  for (const part of parts) {
    const elements = root.querySelectorAll(part.selector);
    const moment = Math.floor(time / part.stepMs) * part.stepMs;
    for (let i = 0; i < elements.length; ++i) {
      part.apply(elements[i] as AmbientElement, moment, viewport);
      shown += 1;
    }
  }
  return shown;
}

/**
 * Starts the clock for `win`'s document; the returned function stops it and removes
 * its listeners. The clock's time only advances while motion is allowed, so that the
 * motion goes on where it stopped.
 */
export function startAmbientMotion(win: Window = window): () => void {
  const doc = win.document;
  const reduced = win.matchMedia(REDUCED_MOTION);
  const conditions: MotionConditions = {
    windowActive: true,
    documentVisible: doc.visibilityState !== 'hidden',
    reducedMotion: reduced.matches,
    inUse: true,
  };
  let time = 0;
  let last = 0;
  let lastInput = win.performance.now();
  let timer: ReturnType<typeof win.setTimeout> | null = null;
  const viewport = (): Viewport => ({ width: win.innerWidth, height: win.innerHeight });

  const step = () => {
    timer = null;
    const now = win.performance.now();
    if (now - lastInput >= AMBIENT_IDLE_MS) {
      conditions.inUse = false;
      update();
      return;
    }
    time += now - last;
    last = now;
    showAmbientMoment(doc, time, viewport());
    timer = win.setTimeout(step, AMBIENT_STEP_MS);
  };

  function update() {
    const allowed = motionAllowed(conditions);
    const motion = allowed ? 'running' : 'still';
    // Only a change touches the attribute: every write restyles the whole page.
    if (doc.documentElement.dataset.motion !== motion) doc.documentElement.dataset.motion = motion;
    if (allowed && timer === null) {
      last = win.performance.now();
      step();
    } else if (!allowed && timer !== null) {
      win.clearTimeout(timer);
      timer = null;
    }
  }

  const used = () => {
    lastInput = win.performance.now();
    if (!conditions.inUse) {
      conditions.inUse = true;
      update();
    }
  };
  const onWindowState = (event: Event) => {
    conditions.windowActive = windowActiveFrom(event);
    if (conditions.windowActive) used();
    update();
  };
  const onVisibility = () => {
    conditions.documentVisible = doc.visibilityState !== 'hidden';
    if (conditions.documentVisible) used();
    update();
  };
  const onReducedMotion = () => {
    conditions.reducedMotion = reduced.matches;
    update();
  };
  // A new size needs a new scale for the wide layers at once, moving or not.
  const onResize = () => showAmbientMoment(doc, time, viewport());

  const passive = { capture: true, passive: true } as const;
  for (const type of INPUT_EVENTS) win.addEventListener(type, used, passive);
  win.addEventListener(WINDOW_STATE_EVENT, onWindowState);
  win.addEventListener('resize', onResize);
  doc.addEventListener('visibilitychange', onVisibility);
  reduced.addEventListener('change', onReducedMotion);
  update();

  return () => {
    for (const type of INPUT_EVENTS) win.removeEventListener(type, used, passive);
    win.removeEventListener(WINDOW_STATE_EVENT, onWindowState);
    win.removeEventListener('resize', onResize);
    doc.removeEventListener('visibilitychange', onVisibility);
    reduced.removeEventListener('change', onReducedMotion);
    if (timer !== null) win.clearTimeout(timer);
    timer = null;
  };
}
