// The window's own operations and the opener, answered by the window itself.
import type { CommandEntry } from './dsm';

/** Every window operation names the window it acts on. */
export interface WindowLabel {
  label: string;
}

export interface WindowCommands {
  'plugin:window|minimize': CommandEntry<WindowLabel, null>;
  'plugin:window|maximize': CommandEntry<WindowLabel, null>;
  'plugin:window|unmaximize': CommandEntry<WindowLabel, null>;
  'plugin:window|close': CommandEntry<WindowLabel, null>;
  'plugin:window|is_maximized': CommandEntry<WindowLabel, boolean>;
  /** Opens the URL in the default browser. */
  'plugin:opener|open_url': CommandEntry<{ url: string }, null>;
  /** Shows the file in the file manager, selected. */
  'plugin:opener|reveal_item_in_dir': CommandEntry<{ path: string }, null>;
}
