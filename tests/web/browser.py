"""A headless Chromium driven over its DevTools pipe: open pages, read their console, send
touches, reload. Only the standard library: the browser is Debian's chromium (or the one named
by $CHROMIUM)."""
import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import time


class BrowserError(RuntimeError):
    pass


def find_chromium():
    named = os.environ.get("CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise BrowserError("no chromium found on PATH (install Debian's chromium, or set CHROMIUM)")


class Browser:
    """One browser with one page. `profile` keeps the page's storage between two Browsers."""

    def __init__(self, profile=None, width=540, height=960, scale=2.0):
        self._own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="nightshift-browser-")
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        args = [find_chromium(), "--headless=new", "--remote-debugging-pipe",
                f"--user-data-dir={self.profile}", "--no-first-run", "--disable-gpu",
                "--enable-unsafe-swiftshader", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-extensions",
                "--mute-audio",
                f"--window-size={width},{height}", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # chromium refuses to start as root otherwise

        # Chromium reads its commands from fd 3 and writes its answers to fd 4. Bash puts the
        # pipe there between fork and exec: Python code run in the child (preexec_fn) is not
        # safe while other threads start browsers, and the fds 3 and 4 of this process belong
        # to whichever thread opened them. The ends are first copied above 10, so that moving
        # one onto 3 or 4 cannot overwrite the other.
        reading = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD_CLOEXEC, 10)
        writing = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD_CLOEXEC, 10)
        place_pipe = 'eval "exec 3<&$1 4>&$2 $1<&- $2>&-"; shift 2; exec "$@"'
        try:
            self._proc = subprocess.Popen(
                ["/bin/bash", "-c", place_pipe, "bash", str(reading), str(writing)] + args,
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                pass_fds=(reading, writing))
        finally:
            os.close(reading)
            os.close(writing)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._out = os.fdopen(to_browser_w, "wb", buffering=0)
        self._in = os.fdopen(from_browser_r, "rb", buffering=0)
        self._buffer = b""
        self._next_id = 0
        self._events = []
        self.console = []  # every console line of the page, in order
        self.errors = []   # uncaught exceptions of the page
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        for domain in ("Runtime", "Page"):
            self.call(f"{domain}.enable", session=True)
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width,
                  height=height, deviceScaleFactor=scale, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", session=True, enabled=True,
                  maxTouchPoints=5)

    # -- protocol ---------------------------------------------------------------------------
    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                return None
            if self._proc.poll() is not None:
                raise BrowserError(f"chromium stopped (exit {self._proc.returncode})")
            import select
            ready, _, _ = select.select([self._in], [], [], 0.2)
            if ready:
                chunk = self._in.read(1 << 16)
                if not chunk:
                    raise BrowserError("chromium closed its pipe")
                self._buffer += chunk
        raw, self._buffer = self._buffer.split(b"\0", 1)
        message = json.loads(raw)
        if "method" in message:
            self._on_event(message)
        return message

    def _on_event(self, message):
        method = message["method"]
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            parts = []
            for arg in params.get("args", []):
                parts.append(str(arg.get("value", arg.get("description", ""))))
            self.console.append(" ".join(parts))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self.errors.append(text)
        self._events.append(message)

    def call(self, method, session=False, timeout=30, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        self._out.write(json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read_message(deadline)
            if reply is None:
                raise BrowserError(f"{method}: no answer within {timeout} s")
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise BrowserError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})

    def pump(self, seconds):
        """Takes in events for `seconds`."""
        deadline = time.monotonic() + seconds
        while self._read_message(deadline) is not None:
            pass

    def wait_for(self, predicate, timeout, what):
        """Takes in events until predicate(console) holds; fails naming `what` after `timeout`."""
        deadline = time.monotonic() + timeout
        while not predicate(self.console):
            if self.errors:
                raise BrowserError(f"the page failed while waiting for {what}: {self.errors[0]}")
            if time.monotonic() > deadline:
                tail = "\n  ".join(self.console[-10:]) or "(nothing)"
                raise BrowserError(f"no {what} within {timeout} s; the page's console ended "
                                   f"with:\n  {tail}")
            self._read_message(min(deadline, time.monotonic() + 0.2))

    # -- page -------------------------------------------------------------------------------
    def open(self, url):
        self.console.clear()
        self.errors.clear()
        self.call("Page.navigate", session=True, url=url)

    def reload(self):
        self.console.clear()
        self.errors.clear()
        self.call("Page.reload", session=True, ignoreCache=False)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result.get("result", {}).get("value")

    def offline(self, on):
        """Cuts the page off the network (or gives it back), as a phone in a tunnel."""
        self.call("Network.enable", session=True)
        self.call("Network.emulateNetworkConditions", session=True, offline=on, latency=0,
                  downloadThroughput=-1, uploadThroughput=-1)

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y, id)] in CSS pixels."""
        self.call("Input.dispatchTouchEvent", session=True, type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i} for x, y, i in points])

    def screenshot(self, path):
        import base64
        data = self.call("Page.captureScreenshot", session=True, format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("Browser.close", timeout=5)
        except (BrowserError, OSError, ValueError):
            pass
        try:
            self._proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        for f in (self._in, self._out):
            try:
                f.close()
            except OSError:
                pass
        if self._own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
