// The keys of a slider (role "slider"): the arrows move by a step (right and up
// raise it), Page Up and Page Down by a larger one, Home and End go to either end.

export interface SliderRange {
  min: number;
  max: number;
  step: number;
  page: number;
}

/** The value `key` moves `value` to, within the range; null for a key a slider does not take. */
export function sliderValueAfter(key: string, value: number, range: SliderRange): number | null {
  const moved: Record<string, number> = {
    ArrowRight: value + range.step,
    ArrowUp: value + range.step,
    ArrowLeft: value - range.step,
    ArrowDown: value - range.step,
    PageUp: value + range.page,
    PageDown: value - range.page,
    Home: range.min,
    End: range.max,
  };
  if (!(key in moved)) return null;
  return Math.min(range.max, Math.max(range.min, moved[key]));
}
