#!/usr/bin/env python3
"""The longest gap between frames at a level start in the web build, in headless Chromium.

    bench/web_level_start.py [-r RUNS] [-l "1 8 18"] PAGE [PAGE...]

Each PAGE is a built page folder (scripts/web/build.sh prints one). For every level and run, a
fresh browser opens PAGE?level=N, which goes from the home screen straight into the level, and
the page's animation frames are timed: the time of each frame and how long the game's step in
it took. From the frame the level's scene first reports its status to one second after play
begins, it prints the longest gap between two frames (what the player sees as a stall) and the
longest step (the game's own share of it), median and worst over the runs. Pages are run in
turn, level by level, so an older build and this one meet the same machine.

The goal: no gap at a level start longer than two 60 Hz frames (33 ms). A headless browser
draws with its software GL, often at 30 frames a second even in steady play: the steady play
column is what the page gives with no level starting at all.
"""
import argparse
import statistics
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests/web"))
from browser import Browser, BrowserError  # noqa: E402
from run_tests import Server  # noqa: E402

# Put in the page before its scripts: every animation frame's time and the length of the
# callback run in it (the game's step), and the frame each console line was printed in.
FRAME_CLOCK = r"""
(function () {
  var ask = window.requestAnimationFrame.bind(window);
  var frames = [];
  var lines = [];
  window.__levelStart = { frames: frames, lines: lines };
  window.requestAnimationFrame = function (callback) {
    return ask(function (time) {
      var began = performance.now();
      callback(time);
      frames.push([time, performance.now() - began]);
    });
  };
  var log = console.log;
  console.log = function () {
    var text = Array.prototype.join.call(arguments, ' ');
    if (text.indexOf('"event":"status"') >= 0) lines.push([frames.length, text]);
    return log.apply(console, arguments);
  };
})();
"""

PLAYING = '"status":"Playing"'
AFTER_PLAY_MS = 1000.0
NEAR_PLAY = 3  # frames either side of play's first: where the map first shows


def measure(url, level):
    """(longest gap, longest step, longest gap in steady play, longest gap within three frames
    of play's first) in ms at one level start, and the frame the longest gap ended on, counted
    from the first frame of play."""
    with Browser() as browser:
        browser.call("Page.addScriptToEvaluateOnNewDocument", session=True, source=FRAME_CLOCK)
        browser.open(f"{url}?level={level}&trace")
        browser.wait_for(lambda c: any(PLAYING in line for line in c), 120,
                         f"level {level} to start")
        browser.pump(3.0)
        seen = browser.evaluate("window.__levelStart")
    frames, lines = seen["frames"], seen["lines"]
    if not lines or not any(PLAYING in text for _, text in lines):
        raise BrowserError(f"level {level}: the page's frame clock saw no status lines")
    first = lines[0][0]
    playing = next(index for index, text in lines if PLAYING in text)
    if playing >= len(frames):
        raise BrowserError(f"level {level}: no frames timed after play began")
    end_time = frames[playing][0] + AFTER_PLAY_MS
    # The gap that ends at the level's first status frame holds the step before it, where the
    # home screen loads the level's scene; the page's own first frame comes before that.
    start = max(first, 1)
    gaps, steps, steady = [], [], []
    for i in range(start, len(frames)):
        gap = frames[i][0] - frames[i - 1][0]
        if frames[i][0] <= end_time:
            gaps.append((gap, i - playing))
            steps.append(frames[i - 1][1])
        else:
            steady.append(gap)
    if not steady:
        raise BrowserError(f"level {level}: no frames of steady play were timed")
    longest, at = max(gaps)
    near_play = max(gap for gap, frame in gaps if abs(frame) <= NEAR_PLAY)
    return longest, max(steps), max(steady), near_play, at


def load():
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-r", "--runs", type=int, default=5)
    parser.add_argument("-l", "--levels", default="1 8 18 30 40")
    parser.add_argument("pages", nargs="+", type=Path)
    args = parser.parse_args()
    levels = [int(level) for level in args.levels.split()]
    for page in args.pages:
        if not (page / "index.html").is_file():
            parser.error(f"{page} is no built page folder (no index.html)")
    servers = [Server(page) for page in args.pages]
    results = [{level: [] for level in levels} for _ in args.pages]
    print(f"load before: {load()}", flush=True)
    try:
        for level in levels:
            for _ in range(args.runs):
                for i, server in enumerate(servers):
                    try:
                        results[i][level].append(measure(server.url, level))
                    except BrowserError as e:
                        print(f"page {i + 1}: {e}", file=sys.stderr)
    finally:
        for server in servers:
            server.close()
    print(f"load after:  {load()}")
    for page, result in zip(args.pages, results):
        print(f"{page} ({args.runs} runs a level; milliseconds, median / worst):")
        print("  level   longest gap       longest step      steady play gap   near play's start "
              "  (frame of the longest gap from play's first)")
        everything = []
        for level in levels:
            runs = result[level]
            everything += runs
            print(f"  {level:5d}   {row(runs)}   {' '.join(str(run[4]) for run in runs)}")
        print(f"  all     {row(everything)}")
    return 0


def row(runs):
    if not runs:
        return "no runs"
    cells = []
    for k in range(4):
        values = [run[k] for run in runs]
        cells.append(f"{statistics.median_low(values):6.1f} / {max(values):6.1f}")
    return "   ".join(cells)


if __name__ == "__main__":
    sys.exit(main())
