// Administration of the signed-in device: containers, packages, users, groups,
// quotas, shared-folder permissions and application privileges.
import type { CommandEntry, DsmReply, NoArgs } from './dsm';

/** A device read's `data`, read member by member by the views. */
type Data = Record<string, unknown>;
type Reply = DsmReply<Data>;
type ByName = { name: string };
type ById = { id: string };

/** The answer of a compound write: whether the device's first result succeeded. */
export interface CompoundOutcome {
  success: boolean;
}

export interface InstallArgs {
  id: string;
  /** The package's download link ("" when it has none). */
  url: string;
  volume: string;
  /** Bytes, a whole number. */
  size: number;
  /** The package file's md5 text, "" when unknown. */
  checksum: string;
}

export interface AdminCommands {
  docker_list: CommandEntry<NoArgs, Reply>;
  docker_get_container: CommandEntry<ByName, Reply>;
  docker_start: CommandEntry<ByName, Reply>;
  docker_stop: CommandEntry<ByName, Reply>;
  /** Rejects with "Failed to stop container: {reply}" when the device did not confirm the stop. */
  docker_restart: CommandEntry<ByName, Reply>;
  docker_get_resource: CommandEntry<NoArgs, Reply>;
  package_list_installed: CommandEntry<NoArgs, Reply>;
  package_list_server: CommandEntry<NoArgs, Reply>;
  /** Downloads, waits for the download and installs; can take minutes. */
  package_install: CommandEntry<InstallArgs, Reply>;
  package_uninstall: CommandEntry<ById, Reply>;
  package_start: CommandEntry<ById, Reply>;
  package_stop: CommandEntry<ById, Reply>;
  /** One page of the users: `limit` (200 when absent) from `offset` (0). */
  user_list: CommandEntry<{ offset?: number; limit?: number }, Reply>;
  user_get: CommandEntry<ByName, Reply>;
  user_quota: CommandEntry<ByName, Reply>;
  user_create: CommandEntry<{ name: string; password: string; email: string; description: string }, Reply>;
  /** A null or absent text leaves the device's value as it is. */
  user_edit: CommandEntry<{ name: string; email?: string | null; description?: string | null }, Reply>;
  user_delete: CommandEntry<ByName, Reply>;
  user_set_enabled: CommandEntry<{ name: string; enabled: boolean }, Reply>;
  user_quota_dsm: CommandEntry<ByName, Reply>;
  /** `quotaMb` a whole number of MiB, 0 for no limit. */
  user_quota_set: CommandEntry<{ userName: string; volume: string; quotaMb: number }, CompoundOutcome>;
  group_list: CommandEntry<NoArgs, Reply>;
  group_member_list: CommandEntry<{ group: string }, Reply>;
  share_permissions_by_user: CommandEntry<ByName, { success: boolean; data?: Data | null }>;
  /** `perm` "rw", "ro", "deny", or any other text (the view sends "none") for no permission. */
  share_permission_set: CommandEntry<{ shareName: string; userName: string; perm: string }, CompoundOutcome>;
  share_list: CommandEntry<NoArgs, Reply>;
  app_priv_list: CommandEntry<NoArgs, Reply>;
  /** `data` maps each application id to its rules. */
  app_priv_rules_batch: CommandEntry<{ appIds: string[] }, { success: boolean; data: Record<string, unknown> }>;
  /** `action` "allow", "deny", or any other text (the view sends "remove") to delete the rule. */
  app_priv_set_rule: CommandEntry<{ appId: string; userName: string; action: string }, CompoundOutcome>;
}
