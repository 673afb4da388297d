import { Link, Share2 } from 'lucide-react';
import { ModalFrame } from '../../components/ModalFrame';
import { countedTexts, TEXTS } from './texts';
import './ShareDialog.css';

// The page's QR-code image service.
export const QR_SERVICE_ORIGIN = 'https://api.qrserver.com';

export function qrImageUrl(url: string): string {
  return `${QR_SERVICE_ORIGIN}/v1/create-qr-code/?size=200x200&data=${encodeURIComponent(url)}&bgcolor=0d1117&color=22C55E`;
}

interface ShareDialogProps {
  name: string;
  /** A share link; the view never hands this dialog a URL that carries the session id. */
  url: string;
  onClose: () => void;
}

export function ShareDialog({ name, url, onClose }: ShareDialogProps) {
  const copy = () => {
    // No feedback and no fallback: a refused clipboard simply stays as it was.
    navigator.clipboard?.writeText(url).catch(() => {});
  };
  return (
    <ModalFrame icon={<Share2 size={16} />} title={countedTexts.shareTitle(name)} onClose={onClose}>
      <div className="modal-frame__body">
        <img className="share-dialog__qr" src={qrImageUrl(url)} alt={TEXTS.qrAlt} width={200} height={200} />
        <p className="share-dialog__hint">{TEXTS.scanToDownload}</p>
        <div className="share-dialog__link-row">
          <input className="share-dialog__link" readOnly value={url} onClick={(event) => event.currentTarget.select()} />
          <button type="button" className="btn btn-primary btn-sm" onClick={copy}>
            <Link size={14} />
            {TEXTS.copyLink}
          </button>
        </div>
      </div>
    </ModalFrame>
  );
}
