// Sign-in and sign-out of the one native session.
import type { CommandEntry, NoArgs } from './dsm';

/** What `nas_login` takes under `request`. */
export interface LoginRequest {
  address: string;
  username: string;
  password: string;
  otp_code: string | null;
  device_id: string | null;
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
}

export interface SigninCommands {
  nas_login: CommandEntry<{ request: LoginRequest }, LoginResponse>;
  nas_logout: CommandEntry<NoArgs, null>;
}
