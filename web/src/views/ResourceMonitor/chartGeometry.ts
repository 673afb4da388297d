// Plot geometry of the monitor's small line charts: a 200 × 50 view box with
// room for 60 values; the newest value sits at the right edge, so a short
// series starts further right.
import { SAMPLE_WINDOW } from './monitorSamples';

export const PLOT_WIDTH = 200;
export const PLOT_HEIGHT = 50;
export const PLOT_STEP = PLOT_WIDTH / (SAMPLE_WINDOW - 1);

export interface PlotPoint {
  x: number;
  y: number;
}

function round(value: number): number {
  return Math.round(value * 1000) / 1000;
}

/** The points of the last 60 values (oldest first) against the plot's maximum. */
export function plotPoints(values: readonly number[], maximum: number): PlotPoint[] {
  const shown = values.slice(-SAMPLE_WINDOW);
  const start = SAMPLE_WINDOW - shown.length;
  return shown.map((value, index) => ({
    x: round((start + index) * PLOT_STEP),
    y: round(maximum > 0 ? PLOT_HEIGHT - (Math.min(value, maximum) / maximum) * PLOT_HEIGHT : PLOT_HEIGHT),
  }));
}

/** The "x,y x,y ..." text of an SVG polyline. */
export function linePoints(points: readonly PlotPoint[]): string {
  return points.map((point) => `${point.x},${point.y}`).join(' ');
}

/**
 * The outline of the area under the line: from the bottom edge below the
 * first value, through every point, down to the bottom at the right edge.
 */
export function areaPath(points: readonly PlotPoint[]): string {
  if (points.length === 0) return '';
  const first = points[0]!;
  const right = round((SAMPLE_WINDOW - 1) * PLOT_STEP);
  const through = points.map((point) => `L${point.x},${point.y}`).join(' ');
  return `M${first.x},${PLOT_HEIGHT} ${through} L${right},${PLOT_HEIGHT} Z`;
}

/** The shared maximum of the network chart: 15 % above its highest rate, at least 1.15. */
export function dualMaximum(upload: readonly number[], download: readonly number[]): number {
  return Math.max(1, ...upload, ...download) * 1.15;
}

/** Colour of a gauge: red above 90, amber above 70, else its own. */
export function gaugeColor(value: number, own: string): string {
  if (value > 90) return 'var(--tone-red)';
  if (value > 70) return 'var(--tone-amber)';
  return own;
}

/** Colour of a volume card's bar and percent: red above 90, amber above 75, else green. */
export function volumeColor(percent: number): string {
  if (percent > 90) return 'var(--tone-red)';
  if (percent > 75) return 'var(--tone-amber)';
  return 'var(--tone-green-bright)';
}
