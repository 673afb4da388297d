// The one way a view asks the device for state. Every piece of device state
// has a line; each request on it is numbered, and an answer is applied only
// while no later request has started on the same line and the line has not
// been dropped (the view left, the source changed). So a reply that a newer
// request replaced never writes over what that newer one shows.
import { errorText } from './invoke';

export interface Ticket {
  /** Whether this request's answer may still be applied. */
  current(): boolean;
}

export interface Answer<T> {
  answer(value: T): void;
  /** The rejection's plain text (errorText). */
  failure(text: string): void;
  /** After every answer, applied or dropped (for a count of requests still waiting). */
  settled?(): void;
}

export class RequestLine {
  private started = 0;
  private floor = 0;
  private outstanding = 0;

  /** A request is still waiting for its answer on this line. */
  get waiting(): boolean {
    return this.outstanding > 0;
  }

  /** Starts a request: every answer to an earlier one is dropped from now on. */
  begin(): Ticket {
    const number = ++this.started;
    return { current: () => number === this.started && number > this.floor };
  }

  /** Drops every answer still to come (the view left, or its source changed). */
  drop(): void {
    this.floor = ++this.started;
  }

  /**
   * Asks once on this line and hands the answer, or the rejection's text, to
   * `apply` only while this request is still the line's latest. Resolves
   * whether it was applied.
   */
  async run<T>(ask: () => Promise<T>, apply: Answer<T>): Promise<boolean> {
    const ticket = this.begin();
    this.outstanding += 1;
    let outcome: { ok: true; value: T } | { ok: false; text: string };
    try {
      outcome = { ok: true, value: await ask() };
    } catch (reason) {
      outcome = { ok: false, text: errorText(reason) };
    } finally {
      this.outstanding -= 1;
    }
    const applied = ticket.current();
    if (applied && outcome.ok) apply.answer(outcome.value);
    else if (applied && !outcome.ok) apply.failure(outcome.text);
    apply.settled?.();
    return applied;
  }
}
