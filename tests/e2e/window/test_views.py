"""Every view in the real window, signed in to the demo device as its administrator:
each opens from the navigation with its own script and style sheet, which the app's
asset table serves when the view is first opened and not before; and the page hears when the window is
minimised (its polls rest then) and shown again."""

import subprocess

from desktop import wait_until
from walk import WalkCase, main, module_window

window = None

# The navigation's label, the view's name and the base name of its script.
VIEWS = [
    ("File Station", "File Station", "FileStation"),
    ("Media", "Media", "Media"),
    ("Photos", "Photos", "Photos"),
    ("Resource Monitor", "Resource Monitor", "ResourceMonitor"),
    ("Users & Groups", "Users & Groups", "UsersGroups"),
    ("Packages", "Packages", "Packages"),
    ("Docker", "Docker", "Docker"),
    ("Log Center", "Log Center", "LogCenter"),
    ("NAS Account", "NAS Account", "NasAccount"),
    ("Dashboard", "Dashboard", "Dashboard"),
]

# The views whose files the page has loaded so far, by base name: a view's style sheet
# comes with its script, added to the head once the app's table answered it (its rules
# are there to read).
LOADED = ("return [...document.querySelectorAll('link[rel=stylesheet]')]"
          "  .filter((link) => link.sheet && link.sheet.cssRules.length > 0)"
          "  .map((link) => (new URL(link.href).pathname.match(/^\\/assets\\/([A-Za-z]+)-[\\w-]+\\.css$/) || [])[1])"
          "  .filter((name) => name && name !== 'index')")


class ViewsWalk(WalkCase):
    def test_1_every_view_opens_with_its_own_script(self):
        s = window.session
        s.wait_for("[data-view='Dashboard']", 60)
        loaded = set(s.execute(LOADED))
        for label, view, script in VIEWS:
            with self.subTest(view=view):
                if script != "Dashboard":
                    self.assertNotIn(script, loaded, "loaded before the view was opened")
                window.open_view(label)
                s.wait_for(f".app-layout__content > [data-view='{view}']", 60)
                loaded = set(s.execute(LOADED))
                self.assertIn(script, loaded)
        self.assertFalse(s.find_all("[data-view-loading]"))

    def test_2_the_page_hears_that_the_minimised_window_is_not_shown(self):
        s = window.session
        s.execute("window.__shown = [];"
                  "window.addEventListener('tarvelo-window-state', (e) => window.__shown.push(e.detail.shown));")
        s.invoke("plugin:window|minimize", {"label": "main"})
        wait_until(lambda: s.execute("return window.__shown.at(-1) === false"), 30, "the page told the window is not shown")
        for found in subprocess.run(["xdotool", "search", "--class", "tarvelo-pro"], env=window.desktop.env,
                                    capture_output=True, text=True, timeout=10).stdout.split():
            subprocess.run(["xdotool", "windowactivate", found], env=window.desktop.env, capture_output=True, timeout=10)
        wait_until(lambda: s.execute("return window.__shown.at(-1) === true"), 30, "the page told the window is shown")


setUpModule, tearDownModule = module_window(ViewsWalk)

if __name__ == "__main__":
    main()
