// Three users as SYNO.Core.User "list" answers them: the built-in administrator
// (disabled), and two ordinary accounts.
const ACCOUNTS = [
  { name: 'admin', description: 'System default user', expired: 'now' },
  { name: 'alice', email: 'alice@x.test', expired: 'normal' },
  { name: 'bob', description: 'Bob Smith', expired: 'normal' },
];

/** The "list" reply with some accounts' fields changed, by name (`{ bob: { expired: 'now' } }`). */
export function usersWith(changes = {}) {
  return { success: true, data: { users: ACCOUNTS.map((user) => ({ ...user, ...changes[user.name] })) } };
}

export const USERS = usersWith();
