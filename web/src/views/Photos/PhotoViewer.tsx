import { ChevronLeft, ChevronRight, CircleAlert, Download, Info, Play, Share2, Star, Trash2, X } from 'lucide-react';
import { useRef } from 'react';
import { useDialogFocus } from '../../components/useDialogFocus';
import { formatPhotoDate, formatPhotoSize, isVideo, type PhotoItem } from './photoModel';
import { PhotoThumb } from './PhotoThumb';
import { TEXTS } from './texts';
import { FileName } from '../../components/DeviceText';

type Obj = Record<string, unknown>;
const obj = (value: unknown): Obj => (value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Obj) : {});
const given = (value: unknown) => value !== undefined && value !== null && value !== '';

/** The rows of the information panel: the details reply's `additional`, else the listing's. */
export function infoRows(item: PhotoItem, detail: unknown): [string, string][] {
  const detailAdditional = obj(detail).additional;
  const additional = obj(detailAdditional !== undefined && detailAdditional !== null ? detailAdditional : item.raw.additional);
  const exif = obj(additional.exif);
  const rows: [string, string][] = [
    [TEXTS.rows.filename, item.filename],
    [TEXTS.rows.type, isVideo(item) ? TEXTS.video : TEXTS.photo],
    [TEXTS.rows.taken, formatPhotoDate(item.time)],
    [TEXTS.rows.size, formatPhotoSize(item.filesize)],
    [TEXTS.rows.resolution, item.width && item.height ? `${item.width} × ${item.height}` : '—'],
  ];
  const camera = [exif.camera_make, exif.camera_model].filter(given).map(String).join(' ');
  if (camera) rows.push([TEXTS.rows.camera, camera]);
  if (given(exif.focal_length)) rows.push([TEXTS.rows.focal, `${String(exif.focal_length)} mm`]);
  if (given(exif.iso)) rows.push([TEXTS.rows.iso, String(exif.iso)]);
  if (given(additional.description)) rows.push([TEXTS.rows.description, String(additional.description)]);
  return rows;
}

interface PhotoViewerProps {
  item: PhotoItem;
  index: number;
  count: number;
  shared: boolean;
  detail: unknown;
  infoOpen: boolean;
  onClose: () => void;
  onStep: (by: number) => void;
  onToggleInfo: () => void;
  onFavorite: () => void;
  onShare: () => void;
  onDownload: () => void;
  onDelete: () => void;
  /** The failure of an action taken here (share, download, delete), shown over the picture. */
  error: string | null;
  onDismissError: () => void;
}

export function PhotoViewer(props: PhotoViewerProps) {
  const { item, index, count, shared, detail, infoOpen } = props;
  const video = isVideo(item);
  const favorite = item.rating > 0;
  // Focus moves in (to the close button) and Tab stays inside while the viewer is
  // open; on closing it goes back to the tile. Its keys are the view's (Escape, arrows).
  const root = useRef<HTMLDivElement>(null);
  useDialogFocus(root);
  return (
    <div ref={root} className="photos__viewer" role="dialog" aria-modal="true" aria-label={item.filename}>
      <div className="photos__viewer-bar">
        <button type="button" className="photos__viewer-button" title={TEXTS.close} aria-label={TEXTS.close} onClick={props.onClose}>
          <X size={20} />
        </button>
        <div className="photos__viewer-title">
          <strong>
            <FileName name={item.filename} />
          </strong>
          <span>{formatPhotoDate(item.time)}</span>
        </div>
        <div className="photos__viewer-actions">
          <button
            type="button"
            className={favorite ? 'photos__viewer-button favorite' : 'photos__viewer-button'}
            title={TEXTS.favorite}
            aria-label={TEXTS.favorite}
            aria-pressed={favorite}
            onClick={props.onFavorite}
          >
            <Star size={18} fill={favorite ? 'currentColor' : 'none'} />
          </button>
          <button
            type="button"
            className={infoOpen ? 'photos__viewer-button active' : 'photos__viewer-button'}
            title={TEXTS.information}
            aria-label={TEXTS.information}
            onClick={props.onToggleInfo}
          >
            <Info size={18} />
          </button>
          <button type="button" className="photos__viewer-button" title={TEXTS.shareAction} aria-label={TEXTS.shareAction} onClick={props.onShare}>
            <Share2 size={18} />
          </button>
          <button
            type="button"
            className="photos__viewer-button"
            title={video ? TEXTS.openVideo : TEXTS.downloadAction}
            aria-label={video ? TEXTS.openVideo : TEXTS.downloadAction}
            onClick={props.onDownload}
          >
            {video ? <Play size={18} /> : <Download size={18} />}
          </button>
          <button type="button" className="photos__viewer-button danger" title={TEXTS.deleteAction} aria-label={TEXTS.deleteAction} onClick={props.onDelete}>
            <Trash2 size={18} />
          </button>
        </div>
      </div>
      {props.error && (
        <div className="photos__viewer-error" role="alert">
          <CircleAlert size={16} />
          <span>{props.error}</span>
          <button type="button" aria-label={TEXTS.close} onClick={props.onDismissError}>
            <X size={14} />
          </button>
        </div>
      )}
      <button
        type="button"
        className="photos__viewer-nav photos__viewer-nav--previous"
        aria-label={TEXTS.previous}
        disabled={index <= 0}
        onClick={() => props.onStep(-1)}
      >
        <ChevronLeft size={30} />
      </button>
      <div className="photos__viewer-stage">
        <PhotoThumb
          id={item.id}
          cacheKey={item.thumbXl ?? item.thumbM ?? item.thumbSm}
          shared={shared}
          size="xl"
          alt={item.filename}
          className="photos__viewer-image"
        />
        {video && (
          <button type="button" className="photos__viewer-play" onClick={props.onDownload}>
            <Play size={16} fill="currentColor" /> {TEXTS.openVideo}
          </button>
        )}
      </div>
      <button
        type="button"
        className="photos__viewer-nav photos__viewer-nav--next"
        aria-label={TEXTS.next}
        disabled={index < 0 || index >= count - 1}
        onClick={() => props.onStep(1)}
      >
        <ChevronRight size={30} />
      </button>
      {infoOpen && (
        <aside className="photos__info-panel">
          <div className="photos__info-head">
            <h3>{TEXTS.information}</h3>
            <button type="button" className="photos__viewer-button" aria-label={TEXTS.close} onClick={props.onToggleInfo}>
              <X size={16} />
            </button>
          </div>
          <dl>
            {infoRows(item, detail).map(([label, value]) => (
              <div key={label} className="photos__info-row">
                <dt>{label}</dt>
                <dd>{value}</dd>
              </div>
            ))}
          </dl>
        </aside>
      )}
    </div>
  );
}
