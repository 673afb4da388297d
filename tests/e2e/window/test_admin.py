"""Administration in the real window, signed in to the demo device as its administrator:
a user created, edited, disabled and deleted; a share permission, an application
privilege and a quota; a container started, stopped and restarted; a package installed and
uninstalled; each change read back from the device through the app's bridge. Then, as
the demo's account that is not an administrator, the device's refusals shown plainly."""

import json

from desktop import Timeout, wait_until
from walk import WalkCase, main, module_window

window = None


class AdminWalk(WalkCase):
    def device(self, cmd, args=None):
        answer = window.session.invoke(cmd, args or {})
        self.assertNotIn("error", answer, answer)
        return answer["value"]

    def user(self, name):
        return self.device("user_get", {"name": name})

    def confirm(self, text):
        window.session.click_among(".confirm-dialog button", text)

    def test_1_users_permissions_privileges_and_quotas(self):
        s = window.session
        window.open_view("Users & Groups")
        s.wait_for("[data-user='alice']", 60)

        s.click(".ug__create-btn")
        s.fill("input[placeholder='username']", "erin")
        s.fill("input[placeholder='Min 8 chars, mixed case + number']", "Secret123")
        s.click(".ug__modal button[type='submit']")
        s.click("[data-user='erin']", 60)
        s.wait_for_content(".ug__profile-name", "erin")
        self.assertTrue(self.user("erin")["success"])

        # The profile pane slides in when erin is picked; a click while it moves can land
        # on the button beside Edit (Disable), so it waits for the pane to rest.
        email = ".ug__modal input[placeholder='user@example.com']"
        s.wait_for_still()
        # On two busy cores one press was seen to open nothing (the pane at rest, no
        # dialog 30 s later): press again until the dialog shows, as a user would.
        def edit_dialog():
            if not s.find_all(email):
                try:
                    s.click_among(".ug__profile-action-btn", "Edit", 5)
                except Timeout:  # the dialog rose over the button meanwhile
                    pass
            return s.find_all(email)
        wait_until(edit_dialog, 60, "the Edit dialog", interval=2)
        s.fill(email, "erin@example.com")
        s.click_among(".ug__modal button", "Save Changes")
        s.wait_for_content("[data-user='erin'] .mc__desc", "erin@example.com")
        self.assertIn("erin@example.com", json.dumps(self.user("erin")))

        s.click_among(".ug__profile-action-btn", "Disable")
        self.confirm("Disable")
        s.wait_for(".ug__profile-status--disabled")
        self.assertIn(json.dumps(self.user("erin")).count('"expired": "now"') + json.dumps(self.user("erin")).count('"expired": "true"'), (1, 2))

        s.click_among(".ug__profile-action-btn", "View Permissions")
        s.click("[data-folder='photo'] button[title='Read/Write']")
        s.wait_for("[data-folder='photo'][data-state='rw']")
        shares = self.device("share_permissions_by_user", {"name": "erin"})["data"]["shares"]
        self.assertTrue(next(share for share in shares if share["name"] == "photo")["is_writable"])

        s.click_among(".ug__perm-tabs button", "Apps")
        s.click("[data-app='SYNO.SDS.App.FileStation3.Instance'] button[title='Deny']")
        s.wait_for("[data-app='SYNO.SDS.App.FileStation3.Instance'][data-state='deny']")
        rules = self.device("app_priv_rules_batch", {"appIds": ["SYNO.SDS.App.FileStation3.Instance"]})
        self.assertIn("erin", json.dumps(rules))

        s.click_among(".ug__perm-tabs button", "Quota")
        s.click("[data-volume='/volume1'] button[title='Edit quota']")
        s.fill("input[placeholder='MB (0=unlimited)']", "100")
        s.click_among(".ug__quota-editor button", "Set")
        s.wait_for_content("[data-volume='/volume1'] .ug__quota-text", "0 B / 100.00 MB")
        self.assertIn("104857600", json.dumps(self.device("user_quota_dsm", {"name": "erin"})))

        s.click_among(".ug__profile-action-btn", "Delete")
        self.confirm("Delete User")
        s.wait_for("[data-user='alice']")
        wait_until(lambda: not s.find_all("[data-user='erin']"), 30, "erin to leave the list")
        self.assertFalse(self.user("erin").get("success"))

        # Groups and their members, as the device gives them.
        groups = self.device("group_member_list", {"group": "administrators"})
        self.assertIn("demo", json.dumps(groups))

    def test_2_containers(self):
        s = window.session
        window.open_view("Docker")
        pihole = "[data-container='pihole']"
        s.click(f"{pihole} button[title='Start']", 60)
        s.wait_for(f"{pihole}.docker-card--running", 30)
        s.click(f"{pihole} button[title='Stop']")
        s.wait_for(f"{pihole}:not(.docker-card--running) button[title='Start']", 30)
        s.click("[data-container='jellyfin'] button[title='Restart']")
        s.wait_for_content("[data-container='jellyfin'] .docker-card__uptime", "Up 0m", 30)
        containers = json.dumps(self.device("docker_list"))
        self.assertIn("pihole", containers)

    def test_3_packages(self):
        s = window.session
        window.open_view("Packages")
        s.click_among("button", "All Packages")
        s.click("[data-package='NoteStation'] .server-card__install-btn", 60)
        self.confirm("Install")
        # The page keeps the installation and shows its outcome over whatever view is open.
        s.wait_for_content(".install-status", lambda text: "has been successfully installed." in text, 120)
        s.click(".install-status button[title='Dismiss']", 30)
        s.wait_for("[data-package='NoteStation'] .server-card__installed-badge", 30)
        self.assertIn("NoteStation", json.dumps(self.device("package_list_installed")))
        s.click_among("button", "Installed")
        s.hover("[data-package='NoteStation']", 30)
        s.click("[data-package='NoteStation'] button[title='Uninstall']", 30)
        self.confirm("Uninstall")
        s.wait_for_content(".confirm-dialog__title", "Uninstalled", 60)
        self.confirm("OK")
        self.assertNotIn("NoteStation", json.dumps(self.device("package_list_installed")))

    def test_4_refusals_for_an_account_that_is_not_an_administrator(self):
        s = window.session
        window.sign_in("guest", "guest")
        # The navigation offers no administration to this account; its routes still answer plainly.
        wait_until(lambda: not s.find_all("nav[aria-label='Navigation'] button.sidebar__item[title='Docker']"), 30,
                   "the administration to leave the navigation")
        for path, selector in (("/app/users", ".ug__error"), ("/app/docker", ".device-state"), ("/app/packages", ".device-state")):
            with self.subTest(path=path):
                window.open_route(path)
                # The device's refusal (DSM error 105, no permission), in the view's own words.
                s.wait_for_content(selector, lambda text: "refused" in text or "105" in text, 60)


setUpModule, tearDownModule = module_window(AdminWalk)

if __name__ == "__main__":
    main()
