import { Play, Square } from 'lucide-react';

/** "Running" or "Stopped", as the package and container lists show a run state. */
export function RunBadge({ running, className }: { running: boolean; className: string }) {
  const state = running ? `${className}--running run-badge--running` : '';
  return (
    <span className={`run-badge ${className} ${state}`.trim()}>
      {running ? <Play size={10} /> : <Square size={10} />}
      {running ? 'Running' : 'Stopped'}
    </span>
  );
}
