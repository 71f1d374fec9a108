"""A headless Chromium driven through the DevTools protocol over a pipe, with the standard
library alone: the pages are loaded from disk, and every console message, exception and dialog
is kept, so that a test can say that a page ran nothing and reported no error."""

import base64
import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time


def find_chromium():
    """Answers the path of Debian's chromium, or None."""
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class BrowserError(Exception):
    pass


class Browser:
    """One headless browser with a fresh profile; close() ends it."""

    def __init__(self, executable, timeout=60):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="pcgdump-chromium-")
        self.messages = []  # every event received, in order
        self.next_id = 0
        self.pending = b""
        # The protocol's pipe: the browser reads commands on descriptor 3 and writes on 4. The
        # ends are first moved above 10, so that the child's dup2 onto 3 and 4 meets neither.
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        child_r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD_CLOEXEC, 10)
        child_w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD_CLOEXEC, 10)
        os.close(to_browser_r)
        os.close(from_browser_w)

        def give_pipe():
            os.dup2(child_r, 3)
            os.dup2(child_w, 4)

        flags = [
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--disable-dev-shm-usage",
            "--hide-scrollbars",
            "--user-data-dir=" + self.profile,
            "--remote-debugging-pipe",
        ]
        # The sandbox cannot start as root; as anyone else it stays on.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.log = open(os.path.join(self.profile, "stderr.log"), "wb")
        self.process = subprocess.Popen(
            [executable] + flags + ["about:blank"],
            stdin=subprocess.DEVNULL,
            stdout=self.log,
            stderr=self.log,
            pass_fds=(3, 4),
            preexec_fn=give_pipe,
        )
        os.close(child_r)
        os.close(child_w)
        self.writer = to_browser_w
        self.reader = from_browser_r

    def close(self):
        try:
            if self.process.poll() is None:
                try:
                    self.send("Browser.close", timeout=10)
                except (BrowserError, OSError):
                    pass
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
        finally:
            for fd in (self.writer, self.reader):
                try:
                    os.close(fd)
                except OSError:
                    pass
            self.log.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def _read(self, deadline):
        """Reads what the browser has written, waiting until the deadline for it."""
        left = deadline - time.monotonic()
        if left <= 0:
            raise BrowserError("the browser did not answer in time")
        ready, _, _ = select.select([self.reader], [], [], left)
        if not ready:
            raise BrowserError("the browser did not answer in time")
        chunk = os.read(self.reader, 1 << 20)
        if not chunk:
            raise BrowserError("the browser closed its pipe")
        self.pending += chunk
        while b"\0" in self.pending:
            text, self.pending = self.pending.split(b"\0", 1)
            self.messages.append(json.loads(text))

    def wait_for(self, predicate, timeout=None):
        """Answers the first message, received or still to come, that the predicate takes,
        and removes it from those kept."""
        deadline = time.monotonic() + (timeout or self.timeout)
        seen = 0
        while True:
            for i in range(seen, len(self.messages)):
                if predicate(self.messages[i]):
                    return self.messages.pop(i)
            seen = len(self.messages)
            self._read(deadline)

    def send(self, method, params=None, session=None, timeout=None):
        """Sends one command and answers its result."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.writer, json.dumps(message).encode() + b"\0")
        number = self.next_id
        reply = self.wait_for(lambda m: m.get("id") == number, timeout)
        if "error" in reply:
            raise BrowserError("%s: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def events(self, session, method):
        """Answers the kept events of one page of one kind."""
        return [m for m in self.messages if m.get("sessionId") == session and m.get("method") == method]

    def open_page(self, width=1200, height=900):
        """Opens a new blank page and answers its session."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable", session=session)
        self.send(
            "Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False},
            session=session,
        )
        return session

    def load(self, session, path):
        """Loads a file from disk into the page and waits for its load event."""
        url = "file://" + os.path.abspath(path).replace("%", "%25").replace("#", "%23").replace("?", "%3F")
        self.send("Page.navigate", {"url": url}, session=session)
        self.wait_for(lambda m: m.get("sessionId") == session and m.get("method") == "Page.loadEventFired")

    def evaluate(self, session, expression):
        """Answers the value of an expression evaluated in the page."""
        result = self.send(
            "Runtime.evaluate", {"expression": expression, "returnByValue": True}, session=session
        )
        if "exceptionDetails" in result:
            raise BrowserError("evaluation failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def problems(self, session):
        """Answers what the page reported: console errors and warnings, exceptions, log errors
        and dialogs."""
        found = []
        for m in self.events(session, "Runtime.consoleAPICalled"):
            if m["params"]["type"] in ("error", "warning", "assert"):
                found.append("console: %s" % m["params"]["args"])
        for m in self.events(session, "Runtime.exceptionThrown"):
            found.append("exception: %s" % m["params"]["exceptionDetails"])
        for m in self.events(session, "Log.entryAdded"):
            if m["params"]["entry"]["level"] in ("error", "warning"):
                found.append("log: %s" % m["params"]["entry"]["text"])
        for m in self.events(session, "Page.javascriptDialogOpening"):
            found.append("dialog: %s" % m["params"]["message"])
        return found

    def screenshot(self, session, path, clip=None):
        """Saves a PNG of the page, or of a region of it."""
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(clip, scale=1)
            params["captureBeyondViewport"] = True
        data = self.send("Page.captureScreenshot", params, session=session)["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))
