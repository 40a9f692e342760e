#!/usr/bin/env python3
"""Figures of the browser build (see bench/web.sh): the page's download size,
the time from navigation to the title drawn in headless Chromium against the
desktop build's start-up, and the frame time of the largest board.

    web_bench.py PAGE_DIR NATIVE_BUILD_DIR RUNS
"""
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import serve, Game  # noqa: E402
from webdriver import Browser  # noqa: E402

LARGEST = (27, 3)  # the largest board of the stage set (bench_title's)


# What a 540-wide English page fetches before its title: the page, its
# preloaded core and the half-size packs of its language and the shared ones.
FIRST_VISIT = ["index.html", "index.js", "index.wasm", "index.data", "pages-half-en.pack", "pages-half-shared.pack"]
# Fetched only when the canvas grows past the half pages.
LATER = ["pages-full-en.pack", "pages-full-shared.pack"]


def sizes(page, names):
    rows = []
    for name in names:
        raw = open(os.path.join(page, name), "rb").read()
        rows.append((name, len(raw), len(gzip.compress(raw, 9))))
    return rows


def title_ms(browser, url, reload=False):
    if reload:
        browser.refresh()
    else:
        browser.get(url)
    deadline = time.time() + 90
    while True:
        t = browser.js("return (window.Module && Module.nekoTitleAt) || 0")
        if t:
            return t
        if time.time() > deadline:
            raise RuntimeError("no title within 90 s")
        time.sleep(0.02)


def desktop_title_ms(native, runs):
    game = os.path.join(native, "nekomichi")
    if not os.access(game, os.X_OK):
        return None
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    out = []
    for i in range(runs + 1):
        with tempfile.TemporaryDirectory() as data:
            t0 = time.perf_counter()
            subprocess.run([game, "--headless", "--frames", "2", "--render-every-frame", "--data-dir", data],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            if i:  # the first is the warm-up
                out.append((time.perf_counter() - t0) * 1000)
    return statistics.median(out)


def frame_times(browser, seconds=4.0):
    f0, w0, t0 = browser.js("return [Module.nekoFrames, Module.nekoFrameMsTotal, performance.now()]")
    time.sleep(seconds)
    f1, w1, t1 = browser.js("return [Module.nekoFrames, Module.nekoFrameMsTotal, performance.now()]")
    n = max(1, f1 - f0)
    return (w1 - w0) / n, (t1 - t0) / n


def main(page, native, runs):
    server = serve(page)
    url = "http://127.0.0.1:%d/index.html?lang=en" % server.server_address[1]
    print("| file | bytes | gzip -9 |")
    print("|---|---|---|")
    total = [0, 0]
    for name, raw, packed in sizes(page, FIRST_VISIT):
        print("| %s | %.2f MB | %.2f MB |" % (name, raw / 1e6, packed / 1e6))
        total[0] += raw
        total[1] += packed
    print("| a 540-wide English page's download | %.2f MB | %.2f MB |" % (total[0] / 1e6, total[1] / 1e6))
    later = [0, 0]
    for name, raw, packed in sizes(page, LATER):
        print("| %s (only for a canvas past the half pages) | %.2f MB | %.2f MB |" % (name, raw / 1e6, packed / 1e6))
        later[0] += raw
        later[1] += packed
    print("| a larger canvas's download, all told | %.2f MB | %.2f MB |"
          % ((total[0] + later[0]) / 1e6, (total[1] + later[1]) / 1e6))

    first, again = [], []
    for _ in range(runs):
        b = Browser(540, 960)  # a new profile: a first start, nothing cached
        try:
            first.append(title_ms(b, url))
            Game(b, "").wait_frames(10)
            again.append(title_ms(b, url, reload=True))
        finally:
            b.close()
    desktop = desktop_title_ms(native, runs)
    print()
    print("| navigation to the title drawn (%d runs, medians) | ms |" % runs)
    print("|---|---|")
    print("| headless Chromium, first visit (download, compile, start, privacy page over the title) | %.0f |"
          % statistics.median(first))
    print("| headless Chromium, reload (files from the browser's cache, the save read back) | %.0f |"
          % statistics.median(again))
    if desktop is not None:
        print("| desktop build, headless, title drawn, first start (whole process) | %.0f |" % desktop)

    b = Browser(540, 960)
    try:
        g = Game(b, "")
        b.get(url)
        g.wait_state("TITLE", 90)
        g.wait_frames(30)
        g.tap(540, 200)  # the privacy page closes
        g.wait_frames(60)
        title_work, title_interval = frame_times(b)
        if not g.ask("neko_web_open_stage", *LARGEST):
            raise RuntimeError("stage %d-%d not found" % LARGEST)
        g.wait_state("PLAY", 10)
        g.wait_frames(120)
        play_work, play_interval = frame_times(b)
        renderer = b.js("var c = document.createElement('canvas').getContext('webgl');"
                        "var i = c && c.getExtension('WEBGL_debug_renderer_info');"
                        "return c ? (i ? c.getParameter(i.UNMASKED_RENDERER_WEBGL) : 'WebGL') : 'no WebGL'")
    finally:
        b.close()
    print()
    print("| frame in headless Chromium (%s) | game's work per frame | frame interval |" % renderer)
    print("|---|---|---|")
    print("| title screen | %.2f ms | %.1f ms |" % (title_work, title_interval))
    print("| play screen, largest board (level %d, stage %d) | %.2f ms | %.1f ms |"
          % (LARGEST + (play_work, play_interval)))
    server.shutdown()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
