"""Screenshots of the real window for looking at, not a test: Photos, Media (library and
player), Users & Groups, Packages and Docker, in both themes, at the smallest size and at
1440x900, signed in to the demo device. Written to $TARVELO_SHOTS (/tmp/tarvelo-shots).

    unshare -rn sh -c 'ip link set lo up; cd tests/e2e/window; TARVELO_APP=... dbus-run-session -- python3 shots.py'
"""

import os

from desktop import wait_until
from walk import SHOTS, Window

VIEWS = [
    ("Photos", ".photos__tile img"),
    ("Media", "[aria-label='Movies'] .media-card"),
    ("Users & Groups", "[data-user='alice']"),
    ("Packages", "[data-package]"),
    ("Docker", "[data-container]"),
]


def main():
    os.makedirs(SHOTS, exist_ok=True)
    window = Window(movie_service=True)
    s = window.session
    try:
        window.sign_in()
        window.open_view("Media")
        s.click("button[aria-label='Select video']", 60)
        s.click_text("Start Scanning")
        s.wait_for("[aria-label='Movies'] .media-card", 60)
        for theme in ("dark", "light"):
            current = s.execute("return document.documentElement.dataset.theme || ''")
            if theme not in current:
                s.click(f"button[aria-label='Switch to {theme} theme']")
            for width, height in ((960, 640), (1440, 900)):
                s.command("POST", "/window/rect", {"width": width, "height": height})
                wait_until(lambda: s.execute("return innerWidth") == width, 20, "the window's size")
                for label, ready in VIEWS:
                    window.open_view(label)
                    s.wait_for(ready, 60)
                    s.execute("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
                    name = label.replace(" & ", "-").replace(" ", "-").lower()
                    s.screenshot(os.path.join(SHOTS, f"{name}-{theme}-{width}x{height}.png"))
                window.open_view("Media")
                s.click("[aria-label='Movies'] .media-card", 60)
                s.wait_for("[data-testid='media-player'] video")
                s.screenshot(os.path.join(SHOTS, f"media-player-{theme}-{width}x{height}.png"))
                s.click("button[aria-label='Close player']")
    finally:
        window.close()


if __name__ == "__main__":
    main()
