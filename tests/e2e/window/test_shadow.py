"""The window's shadow on a compositing desktop (xfwm4): the window carries no native
frame, GTK draws the theme's shadow around the page and tells the window manager where
it lies (_GTK_FRAME_EXTENTS), the page keeps its size, and a maximised window has
neither shadow nor gap."""

import os
import re
import subprocess
import sys
import unittest

from desktop import shared_session, wait_until

APP = os.environ.get("TARVELO_APP")
desktop = None
session = None


def run(*command):
    return subprocess.run(command, env=desktop.env, capture_output=True, text=True, timeout=20).stdout


BACKDROP = (0xd8, 0xd8, 0xd8)
setUpModule, tearDownModule = shared_session(sys.modules[__name__], window_manager="xfwm4",
                                             backdrop="#{:02x}{:02x}{:02x}".format(*BACKDROP))


def app_window():
    """The app's top-level X window (the one GTK shows)."""
    found = run("xdotool", "search", "--onlyvisible", "--class", "tarvelo-pro").split()
    return found[-1] if found else None


def frame_extents(window):
    """_GTK_FRAME_EXTENTS as (left, right, top, bottom), or None when it is not set."""
    numbers = re.findall(r"\d+", run("xprop", "-id", window, "_GTK_FRAME_EXTENTS").partition("=")[2])
    return tuple(map(int, numbers)) if len(numbers) == 4 else None


def geometry(window):
    """The X window's position and size on the screen, shadow margins included."""
    info = run("xwininfo", "-id", window)
    field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
    return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")


class Screen:
    """One grab of the whole screen, as 8-bit RGB."""

    def __init__(self):
        self.width, height = desktop.size
        self.pixels = subprocess.run(
            ["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-video_size", f"{self.width}x{height}",
             "-i", desktop.env["DISPLAY"], "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
            env=desktop.env, capture_output=True, check=True, timeout=30).stdout

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def brightness(self, x, y):
        return sum(self.at(x, y))


def maximised(value):
    return session.invoke("plugin:window|is_maximized", {}) == {"value": value}


class Shadow(unittest.TestCase):
    def test_the_shadow_lies_outside_the_page_on_every_side(self):
        window = wait_until(app_window, 20, "the app's window")
        extents = wait_until(lambda: frame_extents(window), 20, "the frame extents")
        self.assertTrue(all(margin > 0 for margin in extents), extents)
        left, right, top, bottom = extents
        x, y, width, height = geometry(window)
        # The page keeps its size and place; the shadow only adds margins around it.
        rect = session.command("GET", "/window/rect")
        self.assertEqual((rect["width"], rect["height"]), (1280, 800))
        self.assertEqual((width - left - right, height - top - bottom), (1280, 800))
        self.assertTrue(desktop.asks_for_no_frame())

        page_left, page_top = x + left, y + top
        page_right, page_bottom = page_left + 1280, page_top + 800
        middle_x, middle_y = (page_left + page_right) // 2, (page_top + page_bottom) // 2
        screen = wait_until(lambda: (lambda s: s if s.brightness(middle_x, page_bottom + 3) < s.brightness(middle_x, page_bottom + 60) else None)(Screen()),
                            20, "the shadow to be drawn")
        far = {"left": (page_left - 60, middle_y), "right": (page_right + 60, middle_y), "bottom": (middle_x, page_bottom + 60)}
        near = {"left": (page_left - 3, middle_y), "right": (page_right + 2, middle_y), "bottom": (middle_x, page_bottom + 3)}
        for side in near:
            with self.subTest(side=side):
                self.assertEqual(screen.at(*far[side]), BACKDROP, "the backdrop far from the window")
                self.assertLess(screen.brightness(*near[side]), screen.brightness(*far[side]) - 12,
                                f"no shadow beside the page: {screen.at(*near[side])}")

    def test_maximised_the_window_has_no_shadow_and_fills_the_screen(self):
        window = wait_until(app_window, 20, "the app's window")
        before = wait_until(lambda: frame_extents(window), 20, "the frame extents")
        try:
            session.invoke("plugin:window|maximize", {})
            wait_until(lambda: maximised(True), 20, "maximised")
            wait_until(lambda: frame_extents(window) in (None, (0, 0, 0, 0)), 20, "the shadow to go")
            wait_until(lambda: geometry(window) == (0, 0, *desktop.size), 20, "the window to fill the screen")
            rect = session.command("GET", "/window/rect")
            self.assertEqual((rect["x"], rect["y"], rect["width"], rect["height"]), (0, 0, *desktop.size))
        finally:
            session.invoke("plugin:window|unmaximize", {})
        wait_until(lambda: maximised(False), 20, "restored")
        wait_until(lambda: frame_extents(window) == before, 20, "the shadow to come back")


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and not result.skipped else 1)
