"""Screenshots of the real window for looking at, not a test: the start screen and the
Add Server dialog before sign-in, then every view and the dialogs and popovers, in both
themes, at the smallest size (960x640), at 1280x800 and at 1440x900 (or the sizes that
$TARVELO_SHOT_SIZES names, as "960x640,1280x800"), signed in to the demo device.
A track is loaded in the mini player (paused) before the views are taken.
Written to $TARVELO_SHOTS (/tmp/tarvelo-shots) as {view}-{theme}-{width}x{height}.png.

Beside each picture it prints what a reviewer should look at first: texts cut off
without a title that shows them whole, and named regions that overlap.

    tools/netns.sh sh -c 'cd tests/e2e/window; TARVELO_APP=$PWD/../../../build/release/tarvelo-pro \\
        TARVELO_SHOTS=/tmp/shots dbus-run-session -- python3 shots.py'
"""

import base64
import os
import sys

from desktop import wait_until
from walk import SHOTS, Window

SIZES = tuple(tuple(int(side) for side in size.split("x"))
              for size in os.environ.get("TARVELO_SHOT_SIZES", "960x640,1280x800,1440x900").split(","))

# The views in the navigation, with the element that says each one has loaded.
VIEWS = [
    ("Dashboard", ".hero-card__name"),
    ("File Station", ".filestation__item"),
    ("Media", "[aria-label='Movies'] .media-card"),
    ("Photos", ".photos__tile img"),
    ("Resource Monitor", ".gauge-card"),
    ("Users & Groups", "[data-user='alice']"),
    ("Packages", "[data-package]"),
    ("Docker", "[data-container]"),
    ("Log Center", ".log-center__table tbody tr"),
    ("NAS Account", ".nas-acc-card"),
]

# Elements whose text the page cuts with an ellipsis, that give no title to read it
# whole; and pairs of siblings among the named regions whose boxes overlap.
FINDINGS = r"""
const cut = [...document.querySelectorAll('body *')].filter((e) => {
  if (!e.checkVisibility?.() || e.children.length > 0 || !e.textContent.trim()) return false;
  const style = getComputedStyle(e);
  return style.textOverflow === 'ellipsis' && e.scrollWidth > e.clientWidth + 1 && !e.closest('[title]');
}).map((e) => `${e.className || e.tagName}: ${e.textContent.trim().slice(0, 40)}`);
const regions = '.metric-card, .gauge-card, .vol-card, .resmon__disk-card, .resmon__net-card, .nas-acc-card, '
  + '.storage-capacity__row, .info-card__row, .disk-health__row, .filestation__item, .log-center__table tbody tr, '
  + '.docker-card, .server-card, .media-card, .photos__cell, .photos__group-title';
const boxes = [...document.querySelectorAll(regions)].filter((e) => e.checkVisibility?.());
const overlapping = [];
for (let i = 0; i < boxes.length; i++) for (let j = i + 1; j < boxes.length; j++) {
  const a = boxes[i].getBoundingClientRect(), b = boxes[j].getBoundingClientRect();
  if (boxes[i].parentElement !== boxes[j].parentElement) continue;
  if (a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1)
    overlapping.push(`${boxes[i].className.split(' ')[0]} #${i} / #${j}`);
}
return { cut: [...new Set(cut)].slice(0, 12), overlapping: overlapping.slice(0, 12) };
"""

failures = []


def settle(s):
    """Waits until the page's entrances and transitions have ended, and two frames more."""
    s.execute("return Promise.all(document.getAnimations()"
              "  .filter((a) => a.playState === 'running' && a.effect?.getTiming().iterations !== Infinity)"
              "  .map((a) => a.finished.catch(() => null)))"
              ".then(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))))")


def picture(s):
    """The window's picture once it has caught up with the page. On a busy machine the
    picture can lag a frame or more behind the document (a list shown before its items
    arrived, half of a dialog's previous step), so it is taken until two in a row agree;
    moving content (a playing video) never does, and then the last one counts."""
    latest = None
    for _ in range(8):
        settle(s)
        taken = s.command("GET", "/screenshot")
        if taken == latest:
            break
        latest = taken
    return base64.b64decode(latest)


def shoot(s, name, theme, size):
    path = os.path.join(SHOTS, f"{name}-{theme}-{size[0]}x{size[1]}.png")
    with open(path, "wb") as out:
        out.write(picture(s))
    found = s.execute(FINDINGS)
    notes = "; ".join(f"{key}: {', '.join(values)}" for key, values in found.items() if values)
    focused = s.execute("const e = document.activeElement; return e ? `${e.tagName}.${e.className}`.slice(0, 60) : ''")
    print(f"{os.path.basename(path)}  focus={focused}  {notes}", flush=True)


def press(s, key):
    s.command("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": [
        {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})


ESCAPE = "\ue00c"
TAB = "\ue004"
SHIFT = "\ue008"
SHIFT_TAB = "shift+tab"
ARROW_DOWN = "\ue015"
# The key that marks an element reference in WebDriver's messages.
WEB_ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def attempt(what, step):
    """Runs one picture's steps; a failure is reported, and the walk goes on."""
    try:
        step()
    except Exception as error:  # a tool for looking: report and go on
        failures.append(f"{what}: {error}")
        print(f"FAILED {what}: {error}", file=sys.stderr, flush=True)


def set_theme(s, theme):
    current = s.execute("return document.documentElement.dataset.theme || ''")
    if theme not in current:
        s.click(f"button[aria-label='Switch to {theme} theme']")
        wait_until(lambda: theme in s.execute("return document.documentElement.dataset.theme || ''"), 20, "the theme")


def set_size(s, size):
    s.command("POST", "/window/rect", {"width": size[0], "height": size[1]})
    wait_until(lambda: s.execute("return innerWidth") == size[0], 20, "the window's size")


def through_dialog(s, name, theme, size, shown, gone=None):
    """Waits for a dialog or popover (`shown`), takes its picture, and closes it with
    Escape, as a user would; `gone` is what must disappear (by default `shown`)."""
    s.wait_for(shown, 60)
    shoot(s, name, theme, size)
    press(s, ESCAPE)
    wait_until(lambda: not s.find_all(gone or shown), 10, f"{name} to close on Escape")


def right_click(s, element):
    """Opens an element's context menu as a right-click in its middle does. The press
    goes through WebDriver; its release is left out, because the driver delivers a right
    button's release as a left-button click, which closes the menu it has just opened."""
    s.command("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
        "actions": [{"type": "pointerMove", "origin": {WEB_ELEMENT: element}, "x": 0, "y": 0},
                    {"type": "pointerDown", "button": 2}]}]})


def dialogs(window, theme, size):
    s = window.session

    def preferences():
        s.click("button[aria-label='App Preferences']")
        through_dialog(s, "preferences", theme, size, ".nas-account-popover")

    def add_server():
        s.click(".nas-sidebar__add-btn")
        s.wait_for(".nas-modal")
        shoot(s, "add-server", theme, size)
        s.click_among(".nas-modal .nas-discovery__footer button", "Enter address manually")
        through_dialog(s, "add-server-manual", theme, size, "#m-addr", ".nas-modal")

    def file_dialogs():
        window.open_view("File Station")
        s.wait_for(".filestation__item", 60)
        for label, name in (("Properties", "file-properties"), ("QR", "file-share")):
            right_click(s, s.find_all(".filestation__item")[0])
            s.click_among(".ctx-menu__item", label)
            through_dialog(s, name, theme, size, "[role='dialog']")

    def photo_viewer():
        window.open_view("Photos")
        s.click(".photos__tile", 60)
        s.wait_for(".photos__viewer img", 60)
        shoot(s, "photo-viewer", theme, size)
        s.click(".photos__viewer button[aria-label='Information']")
        through_dialog(s, "photo-viewer-info", theme, size, ".photos__info-panel", ".photos__viewer")

    def photo_album_layers():
        # The album picker's backdrop, then the toast of the addition, over the mini player.
        window.open_view("Photos")
        s.wait_for(".photos__tile img", 60)
        right_click(s, s.find_all(".photos__tile")[0])  # a right-click selects a tile
        s.click_among(".photos__selection-bar button", "Add to album")
        s.wait_for(".photos__album-picker button", 60)
        shoot(s, "photo-add-to-album", theme, size)
        s.click(".photos__album-picker button")
        s.wait_for(".photos__toast", 60)
        shoot(s, "photo-toast", theme, size)

    def create_user():
        window.open_view("Users & Groups")
        s.click(".ug__create-btn", 60)
        through_dialog(s, "users-create", theme, size, ".ug__modal")

    def user_menu():
        # The menu of the last card, which lies low in the window: over the mini player and the footer.
        window.open_view("Users & Groups")
        s.wait_for("[data-user]", 60)
        right_click(s, s.find_all("[data-user]")[-1])
        through_dialog(s, "users-menu", theme, size, ".ug__ctx")

    def keyboard_focus():
        # Focus as Tab and the arrows leave it: a File Station row with its buttons,
        # a photo tile's check circle, a video card's ring.
        for view, ready, before, keys, name in (
                ("File Station", ".filestation__item", ".filestation__toolbar button[title='Refresh']", [TAB, ARROW_DOWN], "files-keyboard"),
                ("Photos", ".photos__tile img", ".photos__tile", [TAB], "photos-keyboard"),
                ("Media", "[aria-label='Movies'] .media-card", "[aria-label='Movies'] .media-card", [SHIFT_TAB, TAB], "media-keyboard")):
            window.open_view(view)
            s.wait_for(ready, 60)
            s.execute("document.querySelector(arguments[0]).focus()", before)
            for key in keys:
                if key == SHIFT_TAB:
                    s.command("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": [
                        {"type": "keyDown", "value": SHIFT}, {"type": "keyDown", "value": TAB},
                        {"type": "keyUp", "value": TAB}, {"type": "keyUp", "value": SHIFT}]}]})
                else:
                    press(s, key)
            shoot(s, name, theme, size)

    def player():
        window.open_view("Media")
        s.click("[aria-label='Movies'] .media-card", 60)
        s.wait_for("[data-testid='media-player'] video")
        shoot(s, "media-player", theme, size)
        s.click("button[aria-label='Close player']")

    for what, step in (("preferences", preferences), ("add server", add_server), ("file dialogs", file_dialogs),
                       ("photo viewer", photo_viewer), ("photo album layers", photo_album_layers),
                       ("create user", create_user), ("user menu", user_menu), ("keyboard focus", keyboard_focus),
                       ("player", player)):
        attempt(f"{what} {theme} {size}", step)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    window = Window(movie_service=True)
    s = window.session
    try:
        # Before sign-in: the start screen and the Add Server dialog.
        for theme in ("dark", "light"):
            set_theme(s, theme)
            for size in SIZES:
                set_size(s, size)
                attempt(f"start {theme} {size}", lambda: shoot(s, "start", theme, size))
        set_size(s, (1280, 800))
        window.sign_in()
        window.open_view("Media")
        s.click("button[aria-label='Select video']", 60)
        s.click_text("Start Scanning")
        s.wait_for("[aria-label='Movies'] .media-card", 60)
        # A track loaded and paused: the mini player stands in every picture, under the
        # layers that lie over the whole window, and nothing in it moves.
        s.click_text("Music", tag="*[@role='tab']")
        s.click("button[aria-label='Select music']", 60)
        s.click_text("Start Scanning")
        s.click("[data-testid='music-song']", 60)
        s.click("[data-testid='mini-player'] button[title='Pause']", 60)
        for theme in ("dark", "light"):
            set_theme(s, theme)
            for size in SIZES:
                set_size(s, size)
                for label, ready in VIEWS:
                    def view():
                        window.open_view(label)
                        s.wait_for(ready, 60)
                        shoot(s, label.replace(" & ", "-").replace(" ", "-").lower(), theme, size)
                    attempt(f"{label} {theme} {size}", view)
                dialogs(window, theme, size)
    finally:
        window.close()
    if failures:
        print("\n".join(["not taken:"] + failures), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
