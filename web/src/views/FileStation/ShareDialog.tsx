import { Link, Share2 } from 'lucide-react';
import { ModalFrame } from '../../components/ModalFrame';
import { QrCode } from '../../components/QrCode';
import { countedTexts, TEXTS } from './texts';
import './ShareDialog.css';

// The link is a secret: its QR code is drawn here, never asked of a web service.
const QR_FOREGROUND = '#22C55E';
const QR_BACKGROUND = '#0d1117';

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
        <QrCode className="share-dialog__qr" text={url} size={200} label={TEXTS.qrAlt} foreground={QR_FOREGROUND} background={QR_BACKGROUND} />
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
