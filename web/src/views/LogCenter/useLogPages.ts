// The System Logs tab's page of the log: the device holds far more lines than
// one reply carries, so the tab shows one page at a time and asks the device
// for the page the user moves to (newest first, as the device answers). Each
// page costs one request and one table of its lines, wherever it lies.
import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../../commands';
import { failureState, refusal, replyState, type DeviceState } from '../../lib/deviceState';
import { RequestLine } from '../../lib/requestLine';
import { LOG_LIST_KEYS, readEntryList } from './logEntries';
import { LOG_REQUEST } from './useLogCenterData';

export const LOG_PAGE = LOG_REQUEST.limit;

export interface LogPage {
  /** Where the page starts among the device's lines, newest first. */
  offset: number;
  entries: unknown[];
  /** The device's count of lines, as the latest page said; null until one was read. */
  total: number | null;
  /** The latest move's state: loading while a page is asked for, else what it came to. */
  state: DeviceState<unknown> | null;
}

/** The offset of the page a move leads to, within the device's lines. */
export function pageOffset(move: 'newest' | 'newer' | 'older' | 'oldest', offset: number, total: number): number {
  const last = Math.max(0, Math.floor((total - 1) / LOG_PAGE) * LOG_PAGE);
  if (move === 'newest') return 0;
  if (move === 'oldest') return last;
  return Math.max(0, Math.min(last, offset + (move === 'older' ? LOG_PAGE : -LOG_PAGE)));
}

/** The page shown, starting from the view's first load (`first`), and a move to another. */
export function useLogPages(first: unknown[], firstTotal: number | null) {
  const [page, setPage] = useState<LogPage>({ offset: 0, entries: first, total: firstTotal, state: null });
  const line = useRef(new RequestLine());
  // Every load of the view starts the tab over at its newest lines.
  useEffect(() => {
    line.current.drop();
    setPage({ offset: 0, entries: first, total: firstTotal, state: null });
  }, [first, firstTotal]);
  useEffect(() => () => line.current.drop(), []);

  const show = useCallback((offset: number) => {
    setPage((current) => ({ ...current, state: { kind: 'loading' } }));
    void line.current.run(() => call('nas_get_logs', { ...LOG_REQUEST, offset }), {
      answer(reply) {
        const list = readEntryList(reply, LOG_LIST_KEYS);
        const state = replyState(reply);
        if (!list || state.kind !== 'answered') return setPage((current) => ({ ...current, state: state.kind === 'answered' ? refusal(undefined) : state }));
        setPage({ offset, entries: list.entries, total: list.total, state: null });
      },
      failure: (text) => setPage((current) => ({ ...current, state: failureState(text) })),
    });
  }, []);
  return { page, show };
}
