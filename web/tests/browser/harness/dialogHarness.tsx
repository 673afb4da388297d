// Mounts the confirmation dialog hook on its own so that browser tests can open
// dialogs the way views do and read the results in the order they arrive.
import { useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { useConfirmDialog } from '../../../src/components/useConfirmDialog';
import type { DialogConfig } from '../../../src/components/dialogConfig';
import '../../../src/styles/index.css';

declare global {
  interface Window {
    __dialog: { show(config: DialogConfig): void; results: boolean[] };
  }
}

function DialogHost() {
  const { showDialog, DialogComponent } = useConfirmDialog();
  useEffect(() => {
    window.__dialog = {
      results: [],
      show(config) {
        showDialog(config).then((result) => window.__dialog.results.push(result));
      },
    };
  }, [showDialog]);
  return (
    <div>
      <button type="button" id="outside">
        outside
      </button>
      {DialogComponent}
    </div>
  );
}

createRoot(document.getElementById('root')!).render(<DialogHost />);
