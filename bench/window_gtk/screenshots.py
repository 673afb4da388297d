"""Screenshots of the real window for comparing the look before and after a change:
the start screen and the Dashboard of the demo device, in both themes, at 960 x 640,
1280 x 800 and 1920 x 1080 (a maximised full-HD window), with every animation held at the same moment and the ambient motion
held where it is.

  python3 screenshots.py APP FAKE_NAS OUT_DIR [MOMENT_MS]
"""

import base64
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e", "window"))
from desktop import Desktop, Session, wait_until  # noqa: E402
from idle import sign_in_to_demo, start_device  # noqa: E402

# CSS animations are held at the moment; the ambient clock is held where it is (as
# when the window loses the focus).
HOLD = """
const moment = arguments[0];
window.dispatchEvent(new CustomEvent('tarvelo-window-state', { detail: { active: false } }));
for (const animation of document.getAnimations()) { animation.pause(); animation.currentTime = moment; }
"""


def shoot(session, out, name, moment):
    for theme in ("dark", "light"):
        session.execute("document.documentElement.dataset.theme !== arguments[0] &&"
                        " window.dispatchEvent(new KeyboardEvent('keydown', {code: 'KeyL', key: 'L', ctrlKey: true, shiftKey: true}))", theme)
        wait_until(lambda: session.execute("return document.documentElement.dataset.theme") == theme, 10, theme)
        for width, height in ((960, 640), (1280, 800), (1920, 1080)):
            session.command("POST", "/window/rect", {"width": width, "height": height})
            wait_until(lambda: session.execute("return innerWidth") == width, 10, f"width {width}")
            session.execute_async("const done = arguments[0]; setTimeout(done, 700)")  # theme and resize transitions end
            session.execute(HOLD, moment)
            session.execute_async("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done))")
            png = base64.b64decode(session.command("GET", "/screenshot"))
            with open(os.path.join(out, f"{name}-{theme}-{width}x{height}.png"), "wb") as file:
                file.write(png)


def main():
    app, fake_nas, out = sys.argv[1:4]
    moment = float(sys.argv[4]) if len(sys.argv) > 4 else 3000
    os.makedirs(out, exist_ok=True)
    desktop = Desktop()
    device, address = start_device(fake_nas)
    try:
        session = Session(desktop, app, ["--automation"])
        try:
            session.wait_for_page()
            wait_until(lambda: session.execute("return !!document.querySelector('.empty-state')"), 30, "the start screen")
            shoot(session, out, "start", moment)
            session.command("POST", "/window/rect", {"width": 1280, "height": 800})
            sign_in_to_demo(session, address)
            wait_until(lambda: session.execute("return !document.querySelector('[data-view=Dashboard] .spin, [data-view=Dashboard] .animate-spin')"), 30, "loaded")
            shoot(session, out, "dashboard", moment)
        finally:
            session.close()
    finally:
        device.stdin.close()
        device.wait(timeout=10)
        desktop.close()


if __name__ == "__main__":
    main()
