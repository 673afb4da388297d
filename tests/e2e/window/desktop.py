"""A throw-away desktop for window tests: Xvfb, openbox and WebKitWebDriver, with a
minimal W3C WebDriver client. Python standard library only; every wait has a deadline."""

import json
import os
import re
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request


class Timeout(Exception):
    pass


class DesktopFailed(Exception):
    """A desktop that did not come up; the message ends with what its programs printed."""


def wait_until(condition, timeout, what, interval=0.05):
    """Polls `condition` until it answers something truthy; raises after `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


# An X connection's set-up request: little-endian, protocol 11.0, no authorisation.
SETUP_REQUEST = struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0)


def set_up_answer(connection):
    """The first byte of the X server's answer to a set-up request on `connection`
    (1: accepted), or None when the server closed the connection instead."""
    try:
        connection.sendall(SETUP_REQUEST)
        answer = connection.recv(1)
    except ConnectionError:
        return None
    return answer[0] if answer else None


def accepts_clients(number, timeout=10):
    """Whether the X server of display `number` in this network namespace (on its
    abstract socket) accepts a client."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(timeout)
        try:
            connection.connect(f"\0/tmp/.X11-unix/X{number}")
            return set_up_answer(connection) == 1
        except OSError:
            return False


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


# Desktops take display numbers from here up (below are those that users' own X servers
# usually take).
FIRST_DISPLAY = 20

# Window managers a desktop can run: openbox draws no shadows; xfwm4 composites and
# reads the frame extents that GTK's client-side decorations set, so windows there get
# the desktop's shadow.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=on", "--vblank=off", "--sm-client-disable"],
}


class Desktop:
    """Xvfb with a window manager (a name in WINDOW_MANAGERS, or a command); `env` is
    the environment for programs on it."""

    def __init__(self, width=1920, height=1080, window_manager="openbox"):
        self.size = (width, height)
        self.home = tempfile.TemporaryDirectory(prefix="tarvelo-desktop-", ignore_cleanup_errors=True)
        root = self.home.name
        self.backdrop = self.window_manager = self.xvfb = None
        self.xvfb_log = os.path.join(root, "xvfb.log")
        self.window_manager_log = os.path.join(root, "window-manager.log")
        self.display = self._start_server(width, height)
        for name in ("home", "config", "data", "cache", "shared-data", "runtime"):
            os.makedirs(os.path.join(root, name), exist_ok=True)
        os.chmod(os.path.join(root, "runtime"), 0o700)
        # The shared data that GTK needs, without the desktop files of installed programs.
        for shared in ("glib-2.0", "mime", "icons", "themes", "fonts"):
            if os.path.exists(f"/usr/share/{shared}"):
                os.symlink(f"/usr/share/{shared}", os.path.join(root, "shared-data", shared))
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": f":{self.display}",
            "GDK_BACKEND": "x11",
            # A home of its own: nothing the program saves there (downloads) reaches the user's.
            "HOME": os.path.join(root, "home"),
            "XDG_CONFIG_HOME": os.path.join(root, "config"),
            "XDG_DATA_HOME": os.path.join(root, "data"),
            "XDG_CACHE_HOME": os.path.join(root, "cache"),
            # No URL handlers: links the program hands to the default handler fail
            # visibly instead of starting a browser.
            "XDG_DATA_DIRS": os.path.join(root, "shared-data"),
            "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "NO_AT_BRIDGE": "1",
            "MESA_SHADER_CACHE_DISABLE": "true",
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        command = WINDOW_MANAGERS[window_manager] if isinstance(window_manager, str) else list(window_manager)
        with open(self.window_manager_log, "w") as window_manager_log:
            self.window_manager = subprocess.Popen(command, env=self.env, stdout=window_manager_log, stderr=subprocess.STDOUT)
        try:
            wait_until(self._window_manager_running, 60, command[0])
        except Timeout as timeout:
            self._fail(str(timeout))
        except DesktopFailed:
            raise
        except BaseException:
            self.close()  # a desktop that did not come up leaves no X server behind
            raise

    def _start_server(self, width, height):
        """Starts Xvfb on the first display number free on this machine and answers it.
        The server claims its number through the lock file /tmp/.X<n>-lock, which
        every network namespace sees. (With -displayfd the server takes no lock and picks
        the first number whose sockets are free, and namespaces do not share those:
        desktops started at once in several namespaces all took :0, and the keymap each
        server compiles into a file named by its number, /var/lib/xkb/server-<n>.xkm,
        was replaced by another's while it read it: "Failed to compile keymap".)"""
        for number in range(FIRST_DISPLAY, FIRST_DISPLAY + 1000):
            # -noreset: a server that loses its last client resets, and a reset drops the
            # connections still being set up. The probes come and go while the window
            # manager starts, so on busy cores one left just as the window manager
            # connected, and the window manager quit ("Failed to open the display").
            # -nolisten unix: the server listens on its abstract socket alone, which stays
            # in this network namespace; no socket file in /tmp/.X11-unix lets a client of
            # another namespace reach it.
            with open(self.xvfb_log, "w") as xvfb_log:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", f":{number}", "-screen", "0", f"{width}x{height}x24",
                     "-noreset", "-nolisten", "tcp", "-nolisten", "unix"],
                    stdout=xvfb_log, stderr=subprocess.STDOUT)
            try:
                wait_until(lambda: self.xvfb.poll() is not None or self._serves(number), 60, "Xvfb")
            except Timeout as timeout:
                self._fail(str(timeout))
            if self.xvfb.poll() is None:
                return number
            with open(self.xvfb_log, errors="replace") as log:
                # "Server is already active for display n" (its lock is held) or "Make sure
                # an X server isn't already running" (its socket is taken here).
                if "already" not in log.read():
                    self._fail(f"Xvfb did not start (exit status {self.xvfb.returncode})")
        self._fail("no display number was free")

    def _serves(self, number):
        """Whether this desktop's server holds the number's lock and accepts clients."""
        try:
            with open(f"/tmp/.X{number}-lock") as lock:
                if int(lock.read().strip() or 0) != self.xvfb.pid:
                    return False
        except (OSError, ValueError):
            return False
        return accepts_clients(number)

    def _window_manager_running(self):
        status = self.window_manager.poll()
        if status is not None:
            self._fail(f"the window manager ended at start (exit status {status})")
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                               capture_output=True, text=True, timeout=10)
        return "window id" in probe.stdout

    def _fail(self, what):
        """Ends a desktop that did not come up, leaving no X server behind, and raises
        DesktopFailed with what its X server and window manager printed."""
        output = ""
        for name, log in (("Xvfb", self.xvfb_log), ("the window manager", self.window_manager_log)):
            if os.path.exists(log):
                with open(log, errors="replace") as text:
                    output += f"\n--- {name} printed:\n{text.read()}"
        self.close()
        raise DesktopFailed(what + output)

    def asks_for_no_frame(self, window_class="tarvelo-pro"):
        """Whether the visible window of that class asks the window manager for no frame:
        _MOTIF_WM_HINTS names decorations (flag 2) and asks for none."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", window_class], env=self.env,
                               capture_output=True, text=True, timeout=10).stdout.split()
        if not found:
            return False
        hints = subprocess.run(["xprop", "-id", found[-1], "_MOTIF_WM_HINTS"], env=self.env,
                               capture_output=True, text=True, timeout=10).stdout.partition("=")[2]
        numbers = [int(n, 0) for n in re.findall(r"0x[0-9a-fA-F]+|\d+", hints)]
        return len(numbers) >= 3 and numbers[0] & 2 != 0 and numbers[2] == 0

    def lay_backdrop(self, colour):
        """A plain window of `colour` over the whole screen, under the windows opened
        after it, so that what they draw around themselves (a shadow) shows."""
        width, height = self.size
        self.backdrop = subprocess.Popen(["xmessage", "-geometry", f"{width}x{height}+0+0", "-bg", colour, "-fg", colour,
                                          "-buttons", "", " "], env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Xmessage"], env=self.env,
                                          capture_output=True, text=True, timeout=10).stdout.strip(), 20, "the backdrop")

    def close(self):
        for process in (self.backdrop, self.window_manager, self.xvfb):
            if process is None:
                continue
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        self.home.cleanup()


def open_session(desktop, binary):
    """A session on `binary` whose page has loaded; when it does not come up, the
    driver's log goes to standard error."""
    try:
        session = Session(desktop, binary)
    except Exception:
        print(open(os.path.join(desktop.home.name, "webdriver.log")).read(), file=sys.stderr)
        raise
    session.wait_for_page()
    return session


def shared_session(module, window_manager="openbox", backdrop=None):
    """`setUpModule` and `tearDownModule` for a test module whose tests share one
    desktop and one session on the module's `APP`; they become its `desktop` and
    `session`. `backdrop` lays a plain window of that colour under the app."""
    def set_up():
        if not module.APP or not os.access(module.APP, os.X_OK):
            raise unittest.SkipTest(f"no application binary: {module.APP!r}")
        try:
            module.desktop = Desktop(window_manager=window_manager)
            if backdrop:
                module.desktop.lay_backdrop(backdrop)
            module.session = open_session(module.desktop, module.APP)
        except BaseException:
            tear_down()  # a module whose set-up fails is not torn down by unittest
            raise

    def tear_down():
        if module.session:
            module.session.close()
        if module.desktop:
            module.desktop.close()

    return set_up, tear_down


class WebDriverError(Exception):
    def __init__(self, status, payload):
        super().__init__(f"{status}: {payload}")
        self.payload = payload


ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"

# An element's box, its own and its ancestors' opacity, visibility and display, the
# animations on them, and whether the page is visible and has focus.
HOW_IT_STANDS = """
const element = arguments[0];
const rect = element.getBoundingClientRect();
const chain = [];
for (let e = element; e instanceof Element; e = e.parentElement) {
  const style = getComputedStyle(e);
  if (style.opacity !== '1' || style.visibility !== 'visible' || style.display === 'none' || e.getAnimations().length)
    chain.push({ tag: e.tagName, className: String(e.className), opacity: style.opacity, visibility: style.visibility,
                 display: style.display, animations: e.getAnimations().map((a) => ({ name: a.animationName || a.id,
                 state: a.playState, time: a.currentTime })) });
}
return { rect: [rect.x, rect.y, rect.width, rect.height], chain, visibility: document.visibilityState,
         focus: document.hasFocus(), now: performance.now(), timeline: document.timeline.currentTime };
"""


class Session:
    """One WebKitWebDriver session driving `binary --automation`."""

    def __init__(self, desktop, binary, args=("--automation",), timeout=60):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.log = open(os.path.join(desktop.home.name, "webdriver.log"), "w")
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=desktop.env,
                                       stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(self._driver_ready, 20, "WebKitWebDriver")
        self.started = time.time()
        capabilities = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": list(args)}}}}
        reply = self._request("POST", "/session", capabilities, timeout=timeout)
        self.id = reply["sessionId"]

    def _driver_ready(self):
        try:
            return self._request("GET", "/status", timeout=2).get("ready")
        except (OSError, urllib.error.URLError, WebDriverError):
            return False

    def _request(self, method, path, body=None, timeout=30):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            raise WebDriverError(error.code, error.read().decode(errors="replace")) from None

    def command(self, method, path, body=None, timeout=30):
        return self._request(method, f"/session/{self.id}{path}", body, timeout)

    def execute(self, script, *args, timeout=30):
        return self.command("POST", "/execute/sync", {"script": script, "args": list(args)}, timeout)

    def execute_async(self, script, *args, timeout=30):
        return self.command("POST", "/execute/async", {"script": script, "args": list(args)}, timeout)

    def invoke(self, cmd, args=None, timeout=30):
        """Calls the page's bridge; answers {"value": v} or {"error": text, "type": typeof}."""
        return self.execute_async(
            "const [cmd, args, done] = arguments;"
            "window.__TARVELO_INTERNALS__.invoke(cmd, args).then("
            "  (value) => done({ value: value === undefined ? null : value }),"
            "  (error) => done({ error, type: typeof error }));",
            cmd, args, timeout=timeout)

    def navigate(self, url, timeout=30):
        return self.command("POST", "/url", {"url": url}, timeout)

    def wait_for_page(self, timeout=30):
        return wait_until(lambda: self.execute("return document.readyState") == "complete", timeout, "page load")

    # Elements, found as a user sees them: CSS selectors, or XPath for a text.
    def find_all(self, selector, using="css selector"):
        """The elements matching `selector`. WebKitWebDriver can fail a search that runs
        while the page replaces the elements it is collecting ("stale element
        reference", seen once as a list dropped a deleted user); the search is then
        asked again."""
        for attempt in range(5):
            try:
                found = self.command("POST", "/elements", {"using": using, "value": selector})
                return [next(iter(e.values())) for e in found]
            except WebDriverError as error:
                if "stale element reference" not in error.payload or attempt == 4:
                    raise
                time.sleep(0.05)

    def wait_for(self, selector, timeout=30, using="css selector", what=None):
        """The first element matching `selector` that is displayed."""
        def shown():
            for element in self.find_all(selector, using):
                try:
                    if self.command("GET", f"/element/{element}/displayed"):
                        return element
                except WebDriverError:
                    pass
            return None
        try:
            return wait_until(shown, timeout, what or selector, interval=0.1)
        except Timeout as timeout_error:
            found = self.find_all(selector, using)
            if not found:
                raise
            # There but never displayed (seen for a dialog's field on two busy cores):
            # how it stood, so that the failure tells why.
            raise Timeout(f"{timeout_error}; found {len(found)}, none displayed: "
                          f"{json.dumps(self.execute(HOW_IT_STANDS, {ELEMENT_KEY: found[0]}))}") from None

    def wait_for_text(self, text, timeout=30, tag="*"):
        literal = f"'{text}'" if "'" not in text else f'"{text}"'
        return self.wait_for(f"//{tag}[normalize-space(.)={literal}]", timeout, using="xpath", what=repr(text))

    def click(self, selector, timeout=30):
        element = self.wait_for(selector, timeout)
        wait_until(lambda: self._try_click(element), timeout, f"a click on {selector}", interval=0.1)
        return element

    def click_text(self, text, tag="button", timeout=30):
        element = self.wait_for_text(text, timeout, tag)
        wait_until(lambda: self._try_click(element), timeout, f"a click on {text!r}", interval=0.1)
        return element

    def wait_for_still(self, timeout=30):
        """Waits until every animation of the page that ends has ended (a pane that
        slides in, a dialog that rises), so that a click lands where its target stays."""
        wait_until(lambda: self.execute(
            "return document.getAnimations().every((a) => a.playState !== 'running'"
            " || a.effect.getComputedTiming().iterations === Infinity)"), timeout, "the page's animations to end")

    def click_among(self, selector, text, timeout=30):
        """Clicks the first element matching `selector` whose text contains `text`."""
        def found():
            element = self.execute("return [...document.querySelectorAll(arguments[0])]"
                                   ".find((e) => e.textContent.includes(arguments[1])) || null", selector, text)
            return next(iter(element.values())) if element else None
        element = wait_until(found, timeout, f"{selector} with {text!r}", interval=0.1)
        wait_until(lambda: self._try_click(element), timeout, f"a click on {text!r}", interval=0.1)
        return element

    def _try_click(self, element):
        try:
            self.command("POST", f"/element/{element}/click", {})
            return True
        except WebDriverError as error:
            if "not interactable" in str(error) or "intercepted" in str(error):
                return False
            raise

    def hover(self, selector, timeout=30):
        self.wait_for(selector, timeout)
        element = self.command("POST", "/element", {"using": "css selector", "value": selector})
        self.command("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "origin": element, "x": 0, "y": 0}]}]})
        self.command("DELETE", "/actions")

    def text_of(self, selector):
        return self.execute("const e = document.querySelector(arguments[0]); return e ? e.textContent.trim() : null;", selector)

    def wait_for_content(self, selector, text, timeout=30):
        """Waits until the element's text is `text` (or matches it, when it is a callable)."""
        test = text if callable(text) else (lambda got: got == text)
        return wait_until(lambda: (lambda got: got if got is not None and test(got) else None)(self.text_of(selector)),
                          timeout, f"{selector} to read {text!r}", interval=0.1)

    def fill(self, selector, text, timeout=30):
        element = self.wait_for(selector, timeout)
        self.command("POST", f"/element/{element}/clear", {})
        self.command("POST", f"/element/{element}/value", {"text": text})
        return element

    def screenshot(self, path):
        import base64
        with open(path, "wb") as out:
            out.write(base64.b64decode(self.command("GET", "/screenshot")))

    def log_text(self):
        self.log.flush()
        with open(self.log.name) as log:
            return log.read()

    def close(self):
        try:
            self._request("DELETE", f"/session/{self.id}", timeout=20)
        except Exception:
            pass
        self.driver.terminate()
        try:
            self.driver.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.driver.kill()

    def browser_pid(self):
        """The process that the driver started (the application)."""
        children = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                    if int(fields[1]) == self.driver.pid:
                        children.append(int(entry))
                except OSError:
                    pass
        return children[0] if children else None
