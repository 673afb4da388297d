import { Info, X } from 'lucide-react';
import type { FileEntry } from './fileEntries';
import { propertyRows } from './propertyRows';
import { ModalFrame } from './ModalFrame';
import { TEXTS } from './texts';
import './PropertiesDialog.css';

export function PropertiesDialog({ entry, onClose }: { entry: FileEntry; onClose: () => void }) {
  return (
    <ModalFrame onClose={onClose}>
      <div className="share-modal__header">
        <Info size={16} />
        <span className="share-modal__title">{TEXTS.properties}</span>
        <button type="button" className="share-modal__close" title={TEXTS.close} onClick={onClose}>
          <X size={16} />
        </button>
      </div>
      <div className="share-modal__body">
        <table className="props-table">
          <tbody>
            {propertyRows(entry).map(([label, value]) => (
              <tr key={label}>
                <td>{label}</td>
                <td>{value}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </ModalFrame>
  );
}
