"""The real window, driven through WebKitWebDriver: the page is served from the
asset table, the bridge answers, the access table refuses, routes load the page."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from desktop import Session, WebDriverError, shared_session, wait_until

APP = os.environ.get("TARVELO_APP")
desktop = None
session = None


setUpModule, tearDownModule = shared_session(sys.modules[__name__])


class PageAndBridge(unittest.TestCase):
    def setUp(self):
        if not session.execute("return location.href").startswith("app://localhost/"):
            session.navigate("app://localhost/index.html")
        session.wait_for_page()

    def test_page_comes_from_the_asset_table(self):
        self.assertEqual(session.execute("return document.title"), "Tarvelo Pro")
        self.assertTrue(session.execute("return document.getElementById('root') !== null"))
        self.assertTrue(session.execute("return location.href").startswith("app://localhost/"))
        # The module script ran and rendered into the root; the style sheet applied.
        wait_until(lambda: session.execute("return document.getElementById('root').childElementCount > 0"
                                           " || document.getElementById('root').dataset.ready === 'yes'"), 20, "script ran")
        self.assertNotEqual(session.execute("return getComputedStyle(document.body).backgroundColor"), "rgba(0, 0, 0, 0)")
        types = session.execute_async(
            "const done = arguments[0];"
            "const urls = [...document.querySelectorAll('script[src], link[rel=stylesheet]')].map((e) => e.src || e.href);"
            "Promise.all(urls.map((u) => fetch(u).then((r) => [new URL(u).pathname, r.status, r.headers.get('content-type')])))"
            "  .then(done, (e) => done(String(e)));")
        self.assertIsInstance(types, list)
        self.assertTrue(types, "the page names a script and a style sheet")
        for path, status, content_type in types:
            self.assertEqual(status, 200, path)
            expected = "text/javascript" if path.endswith(".js") else "text/css"
            self.assertEqual(content_type, expected, path)

    def test_client_routes_load_the_page(self):
        session.navigate("app://localhost/app/files")
        session.wait_for_page()
        self.assertEqual(session.execute("return document.title"), "Tarvelo Pro")
        self.assertTrue(session.execute("return document.getElementById('root') !== null"))
        self.assertEqual(session.execute("return typeof window.__TARVELO_INTERNALS__.invoke"), "function")

    def test_program_commands_reach_the_dispatcher(self):
        self.assertEqual(session.invoke("no_such_command", {}),
                         {"error": "Command no_such_command not found", "type": "string"})
        self.assertEqual(session.invoke("secure_Save", {}),
                         {"error": "Command secure_Save not found", "type": "string"})
        answer = session.invoke("secure_load", {"userUid": "t", "key": "k"})
        self.assertNotIn("error", answer, answer)
        self.assertIsNone(answer["value"])
        missing = session.invoke("secure_load", {"userUid": "t"})
        self.assertEqual(missing["type"], "string")
        self.assertIn("key", missing["error"])

    def test_large_answers_arrive_whole_each_to_its_own_call(self):
        check_large_answers(self, session)
        # They came through the shared blocks the page's web process has mapped.
        self.assertTrue(web_processes_with_answer_blocks(session.browser_pid()), "no web process maps an answer block")

    def test_shell_commands_are_checked_against_the_access_table(self):
        cases = [
            ("plugin:window|set_title", {"label": "main", "value": "x"}, "Command plugin:window|set_title not allowed by ACL"),
            ("plugin:opener|open_path", {"path": "/etc"}, "Command plugin:opener|open_path not allowed by ACL"),
            ("plugin:window|is_decorated", {}, "Command plugin:window|is_decorated not allowed by ACL"),
            ("plugin:opener|open_url", {"url": "file:///etc/passwd"}, "Not allowed to open url file:///etc/passwd"),
            ("plugin:opener|open_url", {"url": "ftp://example.com/x"}, "Not allowed to open url ftp://example.com/x"),
        ]
        for name, args, text in cases:
            with self.subTest(name=name, args=args):
                self.assertEqual(session.invoke(name, args), {"error": text, "type": "string"})
        # An allowed URL passes the scope and reaches the (absent) default handler.
        opened = session.invoke("plugin:opener|open_url", {"url": "https://example.com/"})
        self.assertTrue("error" not in opened or "not allowed" not in opened["error"], opened)

    def test_window_operations_of_the_title_bar(self):
        self.assertEqual(session.invoke("plugin:window|is_maximized", {"label": "main"}), {"value": False})
        self.assertEqual(session.invoke("plugin:window|maximize", {"label": "main"}), {"value": None})
        wait_until(lambda: session.invoke("plugin:window|is_maximized", {"label": "main"}) == {"value": True}, 20, "maximised")
        session.invoke("plugin:window|unmaximize", {"label": "main"})
        wait_until(lambda: session.invoke("plugin:window|is_maximized", {"label": "main"}) == {"value": False}, 20, "restored")
        self.assertEqual(session.invoke("plugin:window|minimize", {"label": "other"}),
                         {"error": "window not found: other", "type": "string"})

    def test_window_opens_centred_frameless_at_its_size(self):
        rect = session.command("GET", "/window/rect")
        self.assertEqual((rect["width"], rect["height"]), (1280, 800))
        self.assertEqual((rect["x"], rect["y"]), ((1920 - 1280) // 2, (1080 - 800) // 2))
        self.assertTrue(desktop.asks_for_no_frame())

    def test_window_keeps_its_minimum_size(self):
        session.command("POST", "/window/rect", {"width": 500, "height": 400})
        rect = session.command("GET", "/window/rect")
        self.assertGreaterEqual((rect["width"], rect["height"]), (960, 640))
        self.assertGreaterEqual(rect["height"], 640)
        session.command("POST", "/window/rect", {"width": 1280, "height": 800})

    def test_double_click_on_the_drag_region_toggles_maximise(self):
        session.execute(
            "const region = document.createElement('div');"
            "region.id = 'test-drag-region';"
            "region.setAttribute('data-tarvelo-drag-region', '');"
            "region.style.cssText = 'position:fixed;left:200px;top:200px;width:120px;height:60px;z-index:99999;background:red';"
            "document.body.appendChild(region);")
        element = session.command("POST", "/element", {"using": "css selector", "value": "#test-drag-region"})
        def double_click(offset):
            # Each double click lands elsewhere on the region, so that the two are not
            # counted as one quadruple click.
            return {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
                {"type": "pointerMove", "origin": element, "x": offset, "y": 0},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]}
        try:
            session.command("POST", "/actions", double_click(-40))
            wait_until(lambda: session.invoke("plugin:window|is_maximized", {}) == {"value": True}, 20, "maximised by double click")
            session.command("POST", "/actions", double_click(40))
            wait_until(lambda: session.invoke("plugin:window|is_maximized", {}) == {"value": False}, 20, "restored by double click")
        finally:
            session.command("DELETE", "/actions")
            session.execute("document.getElementById('test-drag-region').remove()")
            session.invoke("plugin:window|unmaximize", {})

    def pointer(self, *steps):
        """Real pointer input through the X server (xdotool), as a user's mouse gives it."""
        for step in steps:
            subprocess.run(["xdotool", *step.split()], env=desktop.env, check=True, timeout=10)

    def drag_pointer(self, start, end, pressed=None, arrived=None, steps=8):
        """Presses at `start`, waits for `pressed()` (the press has reached its handler),
        moves to `end`, waits for `arrived()` (the window followed) and releases."""
        (x0, y0), (x1, y1) = start, end
        self.pointer(f"mousemove {x0} {y0}", "mousedown 1")
        try:
            if pressed:
                wait_until(pressed, 20, "the press to reach the page")
            for i in range(1, steps + 1):
                self.pointer(f"mousemove {x0 + (x1 - x0) * i // steps} {y0 + (y1 - y0) * i // steps}")
            return wait_until(arrived, 20, "the window to follow the pointer")
        finally:
            self.pointer("mouseup 1")

    def test_border_resizes_and_drag_region_moves_the_window(self):
        rect = session.command("GET", "/window/rect")
        x, y, width, height = rect["x"], rect["y"], rect["width"], rect["height"]
        try:
            # The bottom-right corner of a frameless window still resizes it.
            rect_now = lambda: session.command("GET", "/window/rect")
            grown = self.drag_pointer((x + width - 2, y + height - 2), (x + width + 98, y + height + 58),
                                      arrived=lambda: (lambda r: r if r["width"] >= width + 80 and r["height"] >= height + 40 else None)(rect_now()))
            self.assertEqual((grown["x"], grown["y"]), (x, y))

            # A press on an element carrying the drag-region attribute moves the window.
            session.execute(
                "const region = document.createElement('div');"
                "region.id = 'test-move-region';"
                "region.setAttribute('data-tarvelo-drag-region', '');"
                "region.style.cssText = 'position:fixed;left:300px;top:300px;width:200px;height:80px;z-index:99999;background:blue';"
                "region.addEventListener('mousedown', () => { window.__pressed = true; });"
                "document.body.appendChild(region);")
            moved = self.drag_pointer((x + 400, y + 340), (x + 300, y + 280),
                                      pressed=lambda: session.execute("return window.__pressed === true"),
                                      arrived=lambda: (lambda r: r if r["x"] <= x - 80 and r["y"] <= y - 40 else None)(rect_now()))
            self.assertGreaterEqual((moved["width"], moved["height"]), (grown["width"], grown["height"]))
        finally:
            session.execute("const e = document.getElementById('test-move-region'); if (e) e.remove();")
            session.command("POST", "/window/rect", {"x": x, "y": y, "width": width, "height": height})

    def test_web_links_go_to_the_default_handler_never_into_the_window(self):
        start = session.execute("return location.href")
        handed_over = session.log_text().count("Could not open a link in the default handler")
        for target in ("", "_blank"):
            with self.subTest(target=target):
                session.execute(
                    "const link = document.createElement('a');"
                    "link.id = 'test-link'; link.href = 'https://example.com/'; link.textContent = 'out';"
                    "link.target = arguments[0];"
                    "link.style.cssText = 'position:fixed;left:10px;top:100px;z-index:99999;font-size:30px';"
                    "document.body.appendChild(link);", target)
                link = session.command("POST", "/element", {"using": "css selector", "value": "#test-link"})
                session.command("POST", f"/element/{next(iter(link.values()))}/click", {})
                handed_over += 1
                # No default handler is installed here, so the hand-over is logged as failed.
                wait_until(lambda: session.log_text().count("Could not open a link in the default handler") >= handed_over,
                           20, "the link to reach the default handler")
                self.assertEqual(session.execute("return location.href"), start)
                self.assertEqual(len(session.command("GET", "/window/handles")), 1)
                session.execute("document.getElementById('test-link').remove()")

    def test_the_page_hears_when_the_window_is_minimised_and_shown_again(self):
        # The page's ambient motion stops while nobody looks at the window.
        session.execute("window.__states = [];"
                        "window.addEventListener('tarvelo-window-state', (e) => window.__states.push(e.detail.active));")
        self.assertEqual(session.invoke("plugin:window|minimize", {"label": "main"}), {"value": None})
        wait_until(lambda: session.execute("return window.__states.at(-1) === false"), 30, "the page told of the minimised window")
        self.assertEqual(session.execute("return document.documentElement.dataset.motion"), "still")
        for window in subprocess.run(["xdotool", "search", "--class", "tarvelo-pro"], env=desktop.env,
                                     capture_output=True, text=True, timeout=10).stdout.split():
            subprocess.run(["xdotool", "windowactivate", window], env=desktop.env, capture_output=True, timeout=10)
        wait_until(lambda: session.execute("return window.__states.at(-1) === true"), 30, "the page told of the shown window")
        self.assertEqual(session.execute("return document.documentElement.dataset.motion"), "running")

    def test_frames_of_other_origins_reach_nothing(self):
        # A sandboxed frame has an opaque origin and never gets the page script; even
        # posting straight to the handler is refused. The page's policy refuses inline
        # script in the frame too, so the driver runs the frame's script.
        session.execute(
            "const frame = document.createElement('iframe');"
            "frame.id = 'test-frame'; frame.sandbox = 'allow-scripts'; frame.srcdoc = '<p>frame</p>';"
            "document.body.appendChild(frame);")
        frame = session.command("POST", "/element", {"using": "css selector", "value": "#test-frame"})
        session.command("POST", "/frame", {"id": frame})
        try:
            answer = session.execute_async(
                "const done = arguments[0];"
                "const has = typeof window.__TARVELO_INTERNALS__;"
                "const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarvelo;"
                "if (!h) done({ has, reply: 'no handler' });"
                "else h.postMessage(JSON.stringify(['', 'secure_load', { userUid: 't', key: 'k' }]))"
                "  .then((r) => done({ has, reply: String(r) }), (e) => done({ has, reply: 'rejected ' + e }));")
        finally:
            session.command("POST", "/frame/parent", {})
            session.execute("document.getElementById('test-frame').remove()")
        self.assertEqual(answer["has"], "undefined")
        self.assertEqual(answer["reply"], "0Command secure_load not allowed by ACL")

    def test_script_that_reaches_the_page_as_markup_does_not_run(self):
        # Every response names the policy; markup put into the page (a script element,
        # an inline handler) runs nothing, and each is reported.
        answer = session.execute_async(
            "const done = arguments[0];"
            "const refused = [];"
            "document.addEventListener('securitypolicyviolation', (e) => refused.push(e.violatedDirective));"
            "const holder = document.createElement('div');"
            "holder.id = 'test-injected';"
            "holder.innerHTML = '<img src=\"/no-such-picture.png\" onerror=\"window.__injected = 1\">';"
            "document.body.appendChild(holder);"
            "const script = document.createElement('script');"
            "script.textContent = 'window.__injected = 2';"
            "document.body.appendChild(script);"
            "fetch('/index.html').then((r) => {"
            "  const policy = r.headers.get('content-security-policy');"
            "  const finish = () => done({ injected: window.__injected ?? null, refused, policy });"
            "  if (refused.length >= 2) return finish();"
            "  document.addEventListener('securitypolicyviolation', () => { if (refused.length >= 2) finish(); });"
            "});")
        session.execute("document.getElementById('test-injected').remove()")
        self.assertIsNone(answer["injected"])
        self.assertEqual(len(answer["refused"]), 2, answer["refused"])
        self.assertTrue(all(d.startswith("script-src") for d in answer["refused"]), answer["refused"])
        self.assertTrue(answer["policy"].startswith("default-src 'none'; script-src 'self'; "), answer["policy"])


LARGE_ANSWERS = (
    "const done = arguments[0];"
    "const bridge = window.__TARVELO_INTERNALS__;"
    "const piece = ' \\u2028\\u2029 </script> \\'\\\\\\\"quoted\\\\\\\" \\\\u0070 e\\u0301 \\u6f22 \\ud83d\\ude00 \\u0001 \\n';"
    "const texts = { a: 'a' + piece.repeat(4000), b: '\\\"__proto__\\\":' + 'b'.repeat(300000), c: 'small' };"
    "(async () => {"
    "  for (const [key, data] of Object.entries(texts)) await bridge.invoke('secure_save', { userUid: 'large', key, data });"
    "  const keys = ['a', 'c', 'b', 'a', 'c', 'b'];"
    "  const values = await Promise.all(keys.map((key) => bridge.invoke('secure_load', { userUid: 'large', key })));"
    "  done({ whole: values.map((value, i) => value === texts[keys[i]]),"
    "         sizes: values.map((value) => value.length),"
    "         names: Object.keys(window).filter((name) => name.startsWith('__tarvelo')) });"
    "})().catch((error) => done({ error: String(error) }));")


def check_large_answers(test, driven):
    """Values of a few hundred kilobytes in flight at once with small ones, each
    answering its own call; the texts hold what a script, a literal or an escape could
    read otherwise."""
    answer = driven.execute_async(LARGE_ANSWERS)
    test.assertNotIn("error", answer, answer)
    test.assertEqual(answer["whole"], [True] * 6, answer["sizes"])
    test.assertGreater(min(answer["sizes"][i] for i in (0, 2, 3, 5)), 100_000)
    test.assertEqual(answer["names"], [])


def web_processes_with_answer_blocks(app):
    """The web processes of the application `app` that map a shared answer block."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            if parent != app:
                continue
            with open(f"/proc/{entry}/maps") as maps:
                if "memfd:tarvelo-answer" in maps.read():
                    found.append(int(entry))
        except OSError:
            pass
    return found


def process_ended(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except OSError:
        return True


class WithoutThePageExtension(unittest.TestCase):
    def test_large_answers_go_the_ordinary_way_when_the_extension_is_not_there(self):
        # The executable alone, without the folder of its web process extension.
        with tempfile.TemporaryDirectory() as folder:
            alone = os.path.join(folder, os.path.basename(APP))
            shutil.copy(APP, alone)
            own = Session(desktop, alone)
            try:
                own.wait_for_page()
                check_large_answers(self, own)
                self.assertEqual(web_processes_with_answer_blocks(own.browser_pid()), [])
            finally:
                own.close()


class Closing(unittest.TestCase):
    def test_closing_the_window_ends_the_program(self):
        own = Session(desktop, APP)
        try:
            own.wait_for_page()
            pid = own.browser_pid()
            self.assertIsNotNone(pid)
            self.assertFalse(process_ended(pid))
            try:
                # The driver may lose the window before the answer reaches it.
                self.assertEqual(own.invoke("plugin:window|close", {"label": "main"}), {"value": None})
            except WebDriverError:
                pass
            wait_until(lambda: process_ended(pid), 20, "the program to end")
        finally:
            own.close()


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and not result.skipped else 1)
