// Sign-in and sign-out of the one native session.
import type { CommandEntry, NoArgs } from './dsm';

/** What `nas_login` takes under `request`. */
export interface LoginRequest {
  address: string;
  username: string;
  password: string;
  otp_code: string | null;
  device_id: string | null;
  /** The certificate trusted for the device; another one stops the sign-in before anything is sent. */
  certificate_sha256: string | null;
}

/** What `nas_login` answers. */
export interface LoginResponse {
  success: boolean;
  error: string | null;
  error_code: number | null;
  host: string | null;
  port: number | null;
  use_https: boolean | null;
  model: string | null;
  dsm_version: string | null;
  serial: string | null;
  hostname: string | null;
  is_admin: boolean | null;
  did: string | null;
  /**
   * The certificate the device presented ("AB:CD:…", SHA-256); null over plain
   * HTTP. Also set when the sign-in stopped because it is not the trusted one.
   */
  certificate_sha256: string | null;
}

export interface SigninCommands {
  nas_login: CommandEntry<{ request: LoginRequest }, LoginResponse>;
  nas_logout: CommandEntry<NoArgs, null>;
}
