// The one native session, and the order of every step that changes it.
import { call } from '../../commands';
import type { LoginRequest, LoginResponse } from '../../commands/signin';

export function callLogin(request: LoginRequest): Promise<LoginResponse> {
  return call('nas_login', { request });
}

export async function callLogout(): Promise<void> {
  try {
    await call('nas_logout');
  } catch {
    // Nothing to undo: a failed sign-out leaves no session the page relies on.
  }
}

/**
 * The native side holds one session: every sign-in replaces it and every
 * sign-out ends it. Left to interleave, the start-up check's sign-in and
 * sign-out could land after the user's sign-in and silently end the session
 * the views work in. So every step of the page that changes the session runs
 * through this chain, one after another, in the order it was asked for.
 */
const session = {
  tail: Promise.resolve() as Promise<unknown>,
  /** Sign-ins for the user's own session that wait in the chain or run. */
  userSignInsPending: 0,
  /** The last sign-in that succeeded was the user's, and nothing has signed out since. */
  userSessionHeld: false,
};

export function inSessionOrder<T>(step: () => Promise<T>): Promise<T> {
  const run = session.tail.then(step);
  session.tail = run.catch(() => undefined);
  return run;
}

/** A test of a device would end a session the user has or is about to get. */
export function userNeedsSession(): boolean {
  return session.userSignInsPending > 0 || session.userSessionHeld;
}

/**
 * Signs in for a session the user works in (a card click, Connect in the
 * dialog). The request is formed only when its turn comes, so it carries what
 * the steps before it learnt.
 */
export function signInForUser(request: () => LoginRequest): Promise<LoginResponse> {
  session.userSignInsPending += 1;
  return inSessionOrder(async () => {
    try {
      const reply = await callLogin(request());
      if (reply?.success) session.userSessionHeld = true;
      return reply;
    } finally {
      session.userSignInsPending -= 1;
    }
  });
}

/** Connect in the dialog: signs in and keeps the session. */
export function signIn(request: LoginRequest): Promise<LoginResponse> {
  return signInForUser(() => request);
}

/**
 * Test in the dialog: signs in to prove the account and out again at once.
 * Resolves with the sign-in's reply without waiting for the sign-out; the
 * next session step still waits for it.
 */
export function testSignIn(request: LoginRequest): Promise<LoginResponse> {
  return new Promise((resolve, reject) => {
    void inSessionOrder(async () => {
      let reply: LoginResponse;
      try {
        reply = await callLogin(request);
      } catch (error) {
        reject(error);
        return;
      }
      resolve(reply);
      if (!reply?.success) return;
      await callLogout();
      session.userSessionHeld = false;
    });
  });
}
