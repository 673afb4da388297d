// The lines of one visit of the Photos view. `enterPhotos` makes them and
// `leavePhotos` drops them all at once, so that no reply, page position or
// notice of a visit reaches the next one; the stores ask through the lines of
// the visit on screen.
import { RequestLine, type Ticket } from '../../lib/requestLine';

export interface PhotosVisit {
  /** The item pages; `firstPage` is the latest first page, whose later pages may follow it. */
  pages: RequestLine;
  firstPage: Ticket;
  nextOffset: number;
  albums: RequestLine;
  /** The open item's details. */
  details: RequestLine;
  /** Current for as long as the visit lasts: notices of actions that end later are dropped. */
  open: Ticket;
}

function made(): PhotosVisit {
  const pages = new RequestLine();
  const lasting = new RequestLine();
  return { pages, firstPage: pages.begin(), nextOffset: 0, albums: new RequestLine(), details: new RequestLine(), open: lasting.begin() };
}

function dropped(visit: PhotosVisit): PhotosVisit {
  visit.pages.drop();
  visit.albums.drop();
  visit.details.drop();
  return { ...visit, open: { current: () => false } };
}

// Outside any visit nothing applies.
let current: PhotosVisit = dropped(made());

/** The visit on screen (or the last one, dropped). */
export const visit = (): PhotosVisit => current;

export function beginVisit(): void {
  dropped(current);
  current = made();
}

export function endVisit(): void {
  current = dropped(current);
}
