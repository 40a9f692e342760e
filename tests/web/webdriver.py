"""A small WebDriver client (the W3C protocol over HTTP, standard library
only) for driving Debian's chromium through chromium-driver."""
import base64
import json
import os
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriverError(RuntimeError):
    pass


class Browser:
    """One headless Chromium session; close() ends it and the driver."""

    def __init__(self, width, height, driver="chromedriver", binary="/usr/bin/chromium", log_path=None):
        self.port = free_port()
        self.profile = tempfile.mkdtemp(prefix="neko-chromium-")
        log = open(log_path, "w") if log_path else subprocess.DEVNULL
        self.proc = subprocess.Popen([driver, "--port=%d" % self.port], stdout=log, stderr=log)
        self.base = "http://127.0.0.1:%d" % self.port
        deadline = time.time() + 20
        while True:
            try:
                self._call("GET", "/status")
                break
            except (OSError, WebDriverError):
                if time.time() > deadline or self.proc.poll() is not None:
                    raise WebDriverError("chromium-driver did not start")
                time.sleep(0.1)
        args = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=%d,%d" % (width, height), "--force-device-scale-factor=1",
                "--autoplay-policy=user-gesture-required", "--user-data-dir=" + self.profile,
                "--enable-unsafe-swiftshader", "--use-angle=swiftshader"]
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": binary, "args": args},
            "goog:loggingPrefs": {"browser": "ALL"},
        }}}
        self.session = self._call("POST", "/session", caps)["sessionId"]
        self.set_page_size(width, height)

    def set_page_size(self, width, height):
        """--window-size is the window; this makes the page width x height."""
        inner = self.js("return [innerWidth, innerHeight]")
        rect = self._s("GET", "/window/rect")
        self._s("POST", "/window/rect", {"width": rect["width"] + width - inner[0],
                                          "height": rect["height"] + height - inner[1]})

    def _call(self, method, path, body=None, timeout=120):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise WebDriverError("%s %s: %s" % (method, path, e.read()[:500].decode(errors="replace")))

    def _s(self, method, path, body=None):
        return self._call(method, "/session/%s%s" % (self.session, path), body)

    def get(self, url):
        self._s("POST", "/url", {"url": url})

    def refresh(self):
        self._s("POST", "/refresh", {})

    def back(self):
        self._s("POST", "/back", {})

    def new_tab(self):
        """Opens a second tab and switches to it; returns the first tab's handle."""
        first = self._s("GET", "/window")
        handle = self._s("POST", "/window/new", {"type": "tab"})["handle"]
        self._s("POST", "/window", {"handle": handle})
        return first

    def tabs(self):
        return self._s("GET", "/window/handles")

    def switch_tab(self, handle):
        self._s("POST", "/window", {"handle": handle})

    def close_tab(self, back_to):
        self._s("DELETE", "/window")
        self._s("POST", "/window", {"handle": back_to})

    def js(self, script, *args):
        return self._s("POST", "/execute/sync", {"script": script, "args": list(args)})

    def screenshot(self, path):
        png = base64.b64decode(self._s("GET", "/screenshot"))
        with open(path, "wb") as f:
            f.write(png)

    def pointer(self, steps, kind="mouse"):
        """steps: a list of ("move", x, y, ms) / ("down",) / ("up",) / ("pause", ms)
        in CSS pixels of the viewport; kind "mouse" or "touch"."""
        actions = []
        for s in steps:
            if s[0] == "move":
                actions.append({"type": "pointerMove", "x": int(round(s[1])), "y": int(round(s[2])),
                                "duration": int(s[3]), "origin": "viewport"})
            elif s[0] == "down":
                actions.append({"type": "pointerDown", "button": 0})
            elif s[0] == "up":
                actions.append({"type": "pointerUp", "button": 0})
            elif s[0] == "pause":
                actions.append({"type": "pause", "duration": int(s[1])})
        self._s("POST", "/actions", {"actions": [{"type": "pointer", "id": "finger",
                                                   "parameters": {"pointerType": kind},
                                                   "actions": actions}]})
        self._s("DELETE", "/actions")

    def key(self, value):
        self._s("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": [
            {"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]}]})

    def console(self):
        """The page's console lines since the last call."""
        return [e.get("message", "") for e in self._s("POST", "/se/log", {"type": "browser"}) or []]

    def close(self):
        try:
            self._s("DELETE", "")
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
