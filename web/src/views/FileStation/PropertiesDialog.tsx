import { Info } from 'lucide-react';
import type { FileEntry } from './fileEntries';
import { propertyRows } from './propertyRows';
import { ModalFrame } from '../../components/ModalFrame';
import { TEXTS } from './texts';
import './PropertiesDialog.css';

export function PropertiesDialog({ entry, onClose }: { entry: FileEntry; onClose: () => void }) {
  return (
    <ModalFrame icon={<Info size={16} />} title={TEXTS.properties} onClose={onClose}>
      <div className="modal-frame__body">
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
