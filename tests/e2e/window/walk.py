"""What the window's walkthroughs share: one desktop, one demo device and the app
driven through WebKitWebDriver, signed in through the Add Server dialog as a user does."""

import os
import sys
import unittest

from desktop import Desktop, Session, wait_until
from device import FakeDevice

APP = os.environ.get("TARVELO_APP")
FAKE_NAS = os.environ.get("TARVELO_FAKE_NAS") or (os.path.join(os.path.dirname(APP), "fake-nas") if APP else None)

VIDEO = "[data-testid='media-player'] video"
AUDIO = "[data-testid='mini-player'] audio"


class Window:
    """A desktop, the demo device (with its movie service unless told otherwise) and the app."""

    def __init__(self, movie_service=True, size=(1280, 800), media_dir=None, device_args=()):
        for binary in (APP, FAKE_NAS):
            if not binary or not os.access(binary, os.X_OK):
                raise unittest.SkipTest(f"no binary: {binary!r}")
        self.desktop = Desktop()
        self.device = FakeDevice(FAKE_NAS, movie_service, media_dir, device_args)
        self.downloads = self._name_download_folder()
        self.desktop.env.update(self.device.movie_settings)
        self.opened = self._install_opener()
        self.session = None
        try:
            self.session = Session(self.desktop, APP)
            self.session.wait_for_page()
            self.session.wait_for(".app-layout")
            if size != (1280, 800):
                self.session.command("POST", "/window/rect", {"width": size[0], "height": size[1]})
        except Exception:
            log = os.path.join(self.desktop.home.name, "webdriver.log")
            if os.path.exists(log):
                print(open(log).read(), file=sys.stderr)
            self.close()
            raise

    def _name_download_folder(self):
        """The desktop's download folder, named in its user-dirs.dirs as xdg-user-dirs writes it."""
        with open(os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as out:
            out.write('XDG_DOWNLOAD_DIR="$HOME/Fetched"\n')
        return os.path.join(self.desktop.env["HOME"], "Fetched")

    def _install_opener(self):
        """A default handler for web links that writes each link it gets to a file."""
        root = self.desktop.home.name
        opened = os.path.join(root, "opened.txt")
        script = os.path.join(root, "opener.sh")
        with open(script, "w") as out:
            out.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
        os.chmod(script, 0o755)
        applications = os.path.join(root, "shared-data", "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "tarvelo-test-opener.desktop"), "w") as out:
            out.write("[Desktop Entry]\nType=Application\nName=Test opener\n"
                      f"Exec={script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
        with open(os.path.join(root, "config", "mimeapps.list"), "w") as out:
            out.write("[Default Applications]\nx-scheme-handler/http=tarvelo-test-opener.desktop\n"
                      "x-scheme-handler/https=tarvelo-test-opener.desktop\n")
        return opened

    def opened_links(self):
        try:
            with open(self.opened) as links:
                return links.read().split()
        except FileNotFoundError:
            return []

    def sign_in(self, account="demo", password="demo"):
        s = self.session
        # A click that lands while the page is still starting may open nothing: press again.
        def dialog_open():
            if not s.find_all(".nas-modal"):
                s.click(".nas-sidebar__add-btn")
            return s.find_all(".nas-modal .nas-discovery__footer button")
        wait_until(dialog_open, 60, "the Add Server dialog", interval=2)
        s.click_among(".nas-modal .nas-discovery__footer button", "Enter address manually")
        s.wait_for("#m-addr", 60, what="the address form")
        s.fill("#m-addr", f"127.0.0.1:{self.device.https_port}")
        s.fill("#m-user", account)
        s.fill("#m-pass", password)
        s.click_text("Connect")
        s.wait_for(".nas-sidebar__card--active .nas-sidebar__card-status--online", 60, what="the device online")
        s.wait_for("nav[aria-label='Navigation']", 30)

    def open_view(self, label):
        self.session.click(f"nav[aria-label='Navigation'] button.sidebar__item[title='{label}']")

    def scan(self, kind):
        """Picks the whole share of `kind` ("video" or "music") in the open Media tab and scans it."""
        self.session.click(f"button[aria-label='Select {kind}']", 60)
        self.session.click_text("Start Scanning")

    def scan_videos(self):
        """Opens Media, scans the whole video share and waits for the library's cards."""
        self.open_view("Media")
        self.scan("video")
        self.session.wait_for("[aria-label='Movies'] .media-card", 60)

    def media_state(self, selector, timeout=30):
        """The media element at `selector` as it plays, with the player's failure line
        (`note`), or None while there is none."""
        return self.session.execute(
            "const e = document.querySelector(arguments[0]);"
            "const note = document.querySelector(\"[data-testid='media-player'] [role='alert']\");"
            "const b = e && e.buffered;"
            "return e && { src: e.currentSrc, time: e.currentTime, ready: e.readyState, seeking: e.seeking,"
            "  paused: e.paused, duration: e.duration, error: e.error && e.error.code, note: note && note.textContent,"
            "  buffered: b && b.length ? [b.start(0), b.end(b.length - 1)] : null };", selector, timeout=timeout)

    def media_past(self, selector, seconds, playing=False):
        """The state of the media element at `selector` once its time is past `seconds`
        (and, with `playing`, while it plays and does not seek), else None. An element's
        error fails."""
        state = self.media_state(selector)
        if state and state["error"]:
            raise AssertionError(f"the element failed: {state}")
        if not state or state["time"] <= seconds or (playing and (state["paused"] or state["seeking"])):
            return None
        return state

    def played_a_second(self, seen=None):
        """The player's video state once it has played its first second, else None. The
        player's failure line fails it: an element that fails before it has played is
        replaced once by a fresh one, whose error shows that line. `seen`, a dict, keeps
        the last state read under "state"."""
        state = self.media_state(VIDEO, timeout=10)
        if seen is not None:
            seen["state"] = state
        if state and state["note"]:
            raise AssertionError(f"playback failed: {state}")
        return state if state and state["time"] >= 1.0 else None

    def play_each(self, case, openings, cards, on_open=None, after_close=None):
        """Opens the card of each kind in `openings` in turn (`cards`: kind to selector), one
        sub-test each: it plays its first second and closes. `on_open(kind)` runs once
        the card is clicked, `after_close()` once its player has closed."""
        for number, kind in enumerate(openings, 1):
            with case.subTest(opening=number, kind=kind):
                self.session.click(cards[kind])
                if on_open:
                    on_open(kind)
                seen = {}
                try:
                    wait_until(lambda: self.played_a_second(seen), 12, f"opening {number} ({kind}) to play a second")
                except Exception as error:
                    raise AssertionError(f"{error}; last seen {seen.get('state')}") from None
                finally:
                    self.close_player()
                if after_close:
                    after_close()

    def close_player(self):
        """Closes the video player and waits until it is gone."""
        self.session.click("button[aria-label='Close player']", 10)
        wait_until(lambda: not self.session.find_all("[data-testid='media-player']"), 10, "the player to close")

    def open_route(self, path):
        """Goes to a route the navigation does not offer, as the page's router does."""
        self.session.execute("history.pushState({}, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));", path)

    def shifted(self):
        """Elements of the frame that were scrolled sideways (the frame must never scroll)."""
        return self.session.execute(
            "return [document.scrollingElement, ...document.querySelectorAll('body, #root, #root *')]"
            "  .filter((e) => e.scrollLeft !== 0 || (e === document.scrollingElement && scrollX !== 0))"
            "  .map((e) => `${e.tagName}.${e.className} scrollLeft=${e.scrollLeft} scrollWidth=${e.scrollWidth} clientWidth=${e.clientWidth}`)")

    def close(self):
        if self.session:
            self.session.close()
        self.device.close()
        self.desktop.close()


def module_window(case, movie_service=False, media_dir=None, device_args=()):
    """`setUpModule` and `tearDownModule` for a test module whose tests share one window,
    signed in to the demo device. The window becomes the module's `window` and `case.window`.
    `media_dir`, when given, is called at set-up for the folder of media the demo serves."""
    module = sys.modules[case.__module__]

    def set_up():
        media = media_dir() if media_dir else None
        module.window = case.window = Window(movie_service=movie_service, media_dir=media, device_args=device_args)
        try:
            module.window.sign_in()
        except BaseException:
            module.window.close()
            raise

    def tear_down():
        if module.window:
            module.window.close()

    return set_up, tear_down


SHOTS = os.environ.get("TARVELO_SHOTS", "/tmp/tarvelo-shots")


class WalkCase(unittest.TestCase):
    """A test on `window`: a failure leaves a screenshot of the window in SHOTS."""
    window = None

    def run(self, result=None):
        result = result or self.defaultTestResult()
        before = len(result.errors) + len(result.failures)
        super().run(result)
        if len(result.errors) + len(result.failures) > before and type(self).window and type(self).window.session:
            try:
                os.makedirs(SHOTS, exist_ok=True)
                path = os.path.join(SHOTS, f"failed-{self.id()}.png")
                type(self).window.session.screenshot(path)
                print(f"screenshot: {path}; scrolled: {type(self).window.shifted()}", file=sys.stderr)
            except Exception as error:
                print(f"no screenshot: {error}", file=sys.stderr)
        return result


def main():
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and not result.skipped else 1)
