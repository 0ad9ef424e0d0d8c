#!/usr/bin/env python3
"""Plays the web build in headless Chromium and checks it against the native game:

  - every shipped replay prints, in the browser console, the native trace of the same replay,
    byte for byte;
  - a save made in one page load is read back after a reload, and after the tab is closed;
  - touches sent to the page reach the game as its pointer events, one pointer a finger, at
    the place touched in the game's pixels, and the direction buttons steer the hero;
  - the game's audio waits for the first touch, as browsers ask;
  - the page has a valid manifest, and after the first visit it opens with no network.

    run_tests.py --page build/web/page --native build/test/src/nightshift [--figures]

--figures also measures what the page reports of itself: the first frame's time, the frame
time of the busiest level, the cost of a save to IndexedDB, and the sizes of what is served.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from browser import Browser, BrowserError  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
TRACE = "trace: "


class Server:
    """scripts/web/serve.py on a free port of 127.0.0.1."""

    def __init__(self, folder):
        env = dict(os.environ, NIGHTSHIFT_SERVE_QUIET="1")
        self.proc = subprocess.Popen(
            [sys.executable, str(ROOT / "scripts/web/serve.py"), str(folder), "--port", "0"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        line = self.proc.stdout.readline()
        m = re.search(r"(http://\S+)", line)
        if not m:
            self.proc.kill()
            raise RuntimeError(f"the page server did not start: {line.strip()}")
        self.url = m.group(1)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def trace_of(console):
    return [line[len(TRACE):] for line in console if line.startswith(TRACE)]


def native_trace(native, replay):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    out = subprocess.run([str(native), "--headless", "--replay", str(replay)], env=env,
                         capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        raise AssertionError(f"the native game failed on {replay.name}: {out.stderr.strip()}")
    return out.stdout.splitlines()


def first_difference(expected, got):
    for i, (a, b) in enumerate(zip(expected, got)):
        if a != b:
            return f"line {i + 1} differs:\n    native: {a}\n    web:    {b}"
    if len(expected) != len(got):
        shorter = "web" if len(got) < len(expected) else "native"
        extra = (expected if shorter == "web" else got)[min(len(expected), len(got))]
        return (f"{shorter} trace ends after {min(len(expected), len(got))} lines; the other "
                f"goes on with:\n    {extra}")
    return ""


def events(trace, event):
    found = []
    for line in trace:
        record = json.loads(line)
        if record.get("event") == event:
            found.append(record)
    return found


# -- tests ----------------------------------------------------------------------------------

def test_replays(url, native, replays, pool, pages):
    """Each shipped replay, in the page and natively: the same trace to the last byte. The
    native traces are made side by side on `pool`, and the replays shared among `pages`
    browsers, each playing its share in turn."""
    expected = {replay: pool.submit(native_trace, native, replay) for replay in replays}

    def play_share(share):
        failures = []
        with Browser() as browser:
            for replay in share:
                browser.open(f"{url}?replay={replay.stem}")
                browser.wait_for(lambda c: any(l.startswith("replay: finished") for l in c), 300,
                                 f"end of replay {replay.stem}")
                got = trace_of(browser.console)
                native_lines = expected[replay].result()
                difference = first_difference(native_lines, got)
                if difference:
                    failures.append(f"{replay.name}: {difference}")
                elif not native_lines:
                    failures.append(f"{replay.name}: the native trace is empty")
        return failures

    shares = [replays[i::pages] for i in range(pages) if replays[i::pages]]
    with concurrent.futures.ThreadPoolExecutor(len(shares)) as players:
        results = list(players.map(play_share, shares))
    failures = sorted(f for share in results for f in share)
    if failures:
        raise AssertionError("\n".join(failures))


def wait_saved(browser, what):
    browser.wait_for(lambda c: any(l.startswith("storage: saved") for l in c), 60, what)


def player_load(browser, what):
    browser.wait_for(lambda c: events(trace_of(c), "player_load"), 60, what)
    return events(trace_of(browser.console), "player_load")[0]["source"]


def test_save_survives_reload(url):
    """The first visit stores a fresh record in IndexedDB; a reload and a new tab read it."""
    profile = tempfile.mkdtemp(prefix="nightshift-profile-")
    try:
        with Browser(profile=profile) as browser:
            browser.open(f"{url}?trace")
            source = player_load(browser, "the first visit's player record")
            if source != "fresh":
                raise AssertionError(f"a new profile loaded a '{source}' record, not a fresh one")
            wait_saved(browser, "the first save to IndexedDB")
            saved = events(trace_of(browser.console), "save")
            if not saved or not saved[0]["stored"]:
                raise AssertionError(f"the first visit saved nothing: {saved}")
            browser.reload()
            source = player_load(browser, "the player record after a reload")
            if source != "stored":
                raise AssertionError(f"after a reload the record came from '{source}'")
        with Browser(profile=profile) as browser:
            browser.open(f"{url}?trace")
            source = player_load(browser, "the player record in a new tab")
            if source != "stored":
                raise AssertionError(f"after the tab was closed the record came from '{source}'")
    finally:
        import shutil
        shutil.rmtree(profile, ignore_errors=True)


def probe(browser):
    """The running game's own answer: screen size, hero position, pointer events seen."""
    return json.loads(browser.evaluate("Module.UTF8ToString(Module._nightshift_probe())"))


# Centres of the level's direction buttons on the 1080 x 1920 canvas (scenes/hud_controls.cpp),
# in CSS pixels of a 540 x 960 page at pixel ratio 2.
BUTTON_RIGHT = (185, 870)
BUTTON_UP = (470, 755)


def wait_frames(browser, seconds):
    """Lets the page run; the game's frames come from the browser's own clock."""
    browser.pump(seconds)


def test_touch(url):
    """Touches on the page reach the game as its pointer events, one pointer a finger, at the
    place touched in the game's pixels (the canvas is CSS size x devicePixelRatio); two
    fingers on two direction buttons steer the hero both ways at once, and lifting them
    stops it."""
    with Browser(width=540, height=960, scale=2.0) as browser:
        browser.open(f"{url}?level=1&trace")
        browser.wait_for(lambda c: any(e["status"] == "Playing"
                                       for e in events(trace_of(c), "status")), 60,
                         "the level to start")
        start = probe(browser)
        if start["screen"] != [1080, 1920]:
            raise AssertionError(f"a 540 x 960 page at pixel ratio 2 gave a "
                                 f"{start['screen']} screen, not [1080, 1920]")
        if start["hero"] is None:
            raise AssertionError("the level is playing but the game reports no hero")

        # Two fingers on open floor: pointer events only.
        browser.touch("touchStart", [(135, 720, 1)])
        browser.touch("touchMove", [(150, 715, 1)])
        browser.touch("touchStart", [(150, 715, 1), (270, 480, 2)])
        browser.touch("touchMove", [(160, 710, 1), (270, 490, 2)])
        browser.touch("touchEnd", [])
        browser.wait_for(lambda c: probe(browser)["pointers"]["up"] >= 2, 10,
                         "both fingers to be lifted in the game")
        seen = probe(browser)["pointers"]
        for key, value in {"down": 2, "up": 2, "most_held": 2}.items():
            if seen[key] != value:
                raise AssertionError(f"pointer events {key}: {seen[key]}, expected {value} "
                                     f"({seen})")
        if seen["move"] < 2:
            raise AssertionError(f"the drags gave {seen['move']} pointer moves ({seen})")
        for (x, y), (ex, ey) in zip(seen["downs"], [(270, 1440), (540, 960)]):
            if abs(x - ex) > 2 or abs(y - ey) > 2:
                raise AssertionError(f"a touch at CSS ({ex / 2:.0f}, {ey / 2:.0f}) reached the "
                                     f"game at ({x:.0f}, {y:.0f}), not ({ex}, {ey})")

        # Right and up held together: the hero walks up and to the right.
        before = probe(browser)["hero"]
        browser.touch("touchStart", [(*BUTTON_RIGHT, 3)])
        browser.touch("touchStart", [(*BUTTON_RIGHT, 3), (*BUTTON_UP, 4)])
        wait_frames(browser, 0.6)
        browser.touch("touchEnd", [])
        wait_frames(browser, 0.2)
        lifted = probe(browser)["hero"]
        dx, dy = lifted[0] - before[0], lifted[1] - before[1]
        if dx < 0.3 or dy < 0.3:
            raise AssertionError(f"holding the right and up buttons moved the hero by "
                                 f"({dx:.2f}, {dy:.2f}) map units, not up and to the right")
        wait_frames(browser, 0.4)
        after = probe(browser)["hero"]
        if after != lifted:
            raise AssertionError(f"the hero walked on after the buttons were let go: from "
                                 f"{lifted} to {after}")


def test_audio_starts_on_first_touch(url):
    """Browsers keep sound off until the player touches the page: the game's audio waits
    suspended, and the first touch sets it going."""
    with Browser() as browser:
        browser.open(f"{url}?level=1&trace")
        browser.wait_for(lambda c: events(trace_of(c), "player_load"), 60, "the game to start")
        state = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : null"
        before = browser.evaluate(state)
        if before != "suspended":
            raise AssertionError(f"before any touch the game's audio is {before!r}, not "
                                 f"waiting ('suspended')")
        browser.touch("touchStart", [(270, 480, 1)])
        browser.touch("touchEnd", [])
        deadline = time.monotonic() + 5
        while browser.evaluate(state) != "running":
            if time.monotonic() > deadline:
                raise AssertionError(f"after a touch the game's audio is "
                                     f"{browser.evaluate(state)!r}, not 'running'")
            browser.pump(0.1)


def test_offline_after_first_visit(url):
    """The page names a valid manifest, and once its worker has kept the files, the game
    opens with no network at all."""
    with Browser() as browser:
        browser.open(url)
        browser.wait_for(lambda c: any(l.startswith("page: first frame") for l in c), 60,
                         "the first frame online")
        manifest = browser.call("Page.getAppManifest", session=True)
        if not manifest.get("url", "").endswith("manifest.webmanifest"):
            raise AssertionError(f"the page names no manifest: {manifest.get('url')!r}")
        if manifest.get("errors"):
            raise AssertionError(f"the manifest has errors: {manifest['errors']}")
        ready = browser.evaluate(
            "navigator.serviceWorker.ready.then(r => r.active ? r.active.state : 'none')")
        if ready not in ("activating", "activated"):
            raise AssertionError(f"the offline worker is {ready!r}")
        # The worker has every file once it is active (it fills its cache before that).
        browser.offline(True)
        browser.reload()
        browser.wait_for(lambda c: any(l.startswith("page: first frame") for l in c), 60,
                         "the first frame offline")


def busiest_level(assets):
    """The level (from 1) with the most guards and fans, as the benchmarks pick it."""
    best, most = 1, -1
    files = sorted(Path(assets, "MapJson").glob("*.json"), key=lambda f: int(f.stem))
    for f in files:
        count = len(json.loads(f.read_text()).get("spawnSecurityConfigs", []))
        if count > most:
            best, most = int(f.stem) + 1, count
    return best


def figures(url, page, assets):
    """What the page measures of itself, and the sizes of what it serves."""
    def number(pattern, lines):
        for line in lines:
            m = re.search(pattern, line)
            if m:
                return float(m.group(1))
        return None

    first_frames, saves = [], []
    for _ in range(3):
        with Browser() as browser:
            browser.open(url)
            browser.wait_for(lambda c: number(r"first frame after (\d+)", c) is not None, 60,
                             "the first frame")
            wait_saved(browser, "the first save")
            first_frames.append(number(r"first frame after (\d+)", browser.console))
            saves.append(number(r"storage: saved in ([\d.]+)", browser.console))
    level = busiest_level(assets)
    with Browser() as browser:
        browser.open(f"{url}?level={level}&stats")
        browser.wait_for(lambda c: sum("frame time:" in l for l in c) >= 2, 120,
                         "two frame-time reports")
        reports = [l for l in browser.console if "frame time:" in l]
    print(f"first frame after opening the page: {sorted(first_frames)} ms (3 fresh visits)")
    print(f"save of the player record to IndexedDB: {sorted(saves)} ms")
    print(f"busiest level ({level}), the page's own report: {reports[-1]}")
    for name in ("nightshift.wasm", "nightshift.data", "nightshift.js"):
        raw = Path(page, name).stat().st_size
        packed = Path(page, name + ".gz").stat().st_size
        print(f"{name}: {raw / 1e6:.2f} MB, {packed / 1e6:.2f} MB as served (gzip)")


TESTS = ["replays", "save", "touch", "audio", "offline"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, type=Path)
    parser.add_argument("--native", required=True, type=Path)
    parser.add_argument("--replays", type=Path, default=ROOT / "tests/data/replays")
    parser.add_argument("--only", choices=TESTS, action="append")
    parser.add_argument("--figures", action="store_true",
                        help="measure the page instead of testing it")
    parser.add_argument("--assets", type=Path, help="native assets (for --figures)")
    args = parser.parse_args()
    replays = sorted(args.replays.glob("*.json"))
    if not replays:
        print(f"web tests: no replays in {args.replays}", file=sys.stderr)
        return 1

    server = Server(args.page)
    if args.figures:
        try:
            figures(server.url, args.page, args.assets or args.native.parents[1] / "assets")
        finally:
            server.close()
        return 0
    # The tests share no browser and no profile: they run side by side, each in browsers of its
    # own. The replays are shared among up to four pages (half the jobs NIGHTSHIFT_JOBS allows),
    # while that many native games make the traces to compare with.
    jobs = max(1, int(os.environ.get("NIGHTSHIFT_JOBS") or os.cpu_count() or 1))
    chosen = args.only or TESTS
    pages = max(1, min(4, jobs // 2))
    passed, failed = 0, 0

    def run(name):
        start = time.monotonic()
        if name == "replays":
            test_replays(server.url, args.native, replays, natives, pages)
        elif name == "save":
            test_save_survives_reload(server.url)
        elif name == "touch":
            test_touch(server.url)
        elif name == "audio":
            test_audio_starts_on_first_touch(server.url)
        elif name == "offline":
            test_offline_after_first_visit(server.url)
        return time.monotonic() - start

    try:
        with concurrent.futures.ThreadPoolExecutor(jobs) as natives, \
                concurrent.futures.ThreadPoolExecutor(len(chosen)) as tests:
            running = {tests.submit(run, name): name for name in chosen}
            for done in concurrent.futures.as_completed(running):
                name = running[done]
                try:
                    seconds = done.result()
                    passed += 1
                    print(f"web test {name}: ok ({seconds:.1f} s)", flush=True)
                except (AssertionError, BrowserError) as e:
                    failed += 1
                    print(f"web test {name}: FAILED\n  {e}", flush=True)
    finally:
        server.close()
    print(f"web: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
