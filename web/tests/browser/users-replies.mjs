// Three users as SYNO.Core.User "list" answers them: the built-in administrator
// (disabled), and two ordinary accounts.
export const USERS = {
  success: true,
  data: {
    users: [
      { name: 'admin', description: 'System default user', expired: 'now' },
      { name: 'alice', email: 'alice@x.test', expired: 'normal' },
      { name: 'bob', description: 'Bob Smith', expired: 'normal' },
    ],
  },
};
