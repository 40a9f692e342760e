#!/usr/bin/env python3
"""The browser build in a real headless Chromium: serves the built page on
localhost, waits for the title, checks that sound plays after the first
touch, that the sister app's address opens in a new tab and that a second
tab of the game is held back while the first plays, plays
stage 1-1 to the result with pointer events (the same drops as the road
scenario) and shares the result, reloads the page and checks that the clear
and the points survived in the browser's storage, goes back from the stage
select with Escape and with the browser's back, and starts once more on a
damaged save (kept aside, the backup read) and in a landscape page.
Screenshots go to OUT.

    browser_test.py PAGE_DIR OUT_DIR
"""
import functools
import http.server
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Browser  # noqa: E402

# The default desktop window: 540 x 960 pixels show 1080 x 1920 design units.
WIDTH, HEIGHT = 540, 960
UNITS = 1080.0 / WIDTH


def page_xy(x, y):
    """Design units (origin bottom left, y up) to page pixels."""
    return x / UNITS, HEIGHT - y / UNITS


class Failure(Exception):
    pass


class Game:
    def __init__(self, browser, out):
        self.b = browser
        self.out = out

    def ask(self, fn, *args):
        types = ", ".join("'number'" for _ in args)
        ret = "'string'" if fn == "neko_web_state" else "'number'"
        return self.b.js("return (window.Module && Module.calledRun) ? Module.ccall('%s', %s, [%s], [%s]) : null"
                         % (fn, ret, types, ", ".join(str(a) for a in args)))

    def state(self):
        return self.ask("neko_web_state")

    def wait_state(self, want, seconds):
        deadline = time.time() + seconds
        got = None
        while time.time() < deadline:
            got = self.state()
            if got == want:
                return
            time.sleep(0.1)
        raise Failure("state %s expected within %.0f s, got %r\n%s" % (want, seconds, got, self.log_tail()))

    def wait_frames(self, n):
        """Lets the game run n frames (the animation frame may be slower
        than 60 Hz in a headless browser)."""
        start = self.b.js("return Module.nekoFrames || 0")
        deadline = time.time() + 30
        while self.b.js("return Module.nekoFrames || 0") < start + n:
            if time.time() > deadline:
                raise Failure("the frame loop stopped")
            time.sleep(0.05)

    def wait(self, seconds):
        """Lets the game run for about `seconds` of its own time (it steps on
        the wall clock) and at least one frame per 1/20 s."""
        start = self.b.js("return Module.nekoFrames || 0")
        time.sleep(seconds)
        self.wait_frames(max(1, int(seconds * 20)) - (self.b.js("return Module.nekoFrames || 0") - start))

    def tap(self, x, y):
        px, py = page_xy(x, y)
        self.b.pointer([("move", px, py, 0), ("down",), ("pause", 60), ("up",)])

    def tap_button(self, name):
        """Taps the centre of the first enabled button of that name on the
        screen shown (the game says where), with real pointer events."""
        xy = self.b.js("var n = arguments[0]; return [0, 1].map(function (a) {"
                       " return Module.ccall('neko_web_button', 'number', ['string', 'number'], [n, a]); })", name)
        if xy[0] < 0:
            raise Failure("no enabled button %s on %s\n%s" % (name, self.state(), self.log_tail()))
        self.tap(xy[0], xy[1])

    def paste(self, text):
        """Pastes `text` into the page as the browser does on Ctrl+V."""
        self.b.js("var t = new DataTransfer(); t.setData('text/plain', arguments[0]);"
                  " document.dispatchEvent(new ClipboardEvent('paste', {clipboardData: t, bubbles: true}));", text)

    def drag(self, x1, y1, x2, y2, seconds, kind="mouse"):
        ax, ay = page_xy(x1, y1)
        bx, by = page_xy(x2, y2)
        self.b.pointer([("move", ax, ay, 0), ("down",), ("pause", 60), ("move", bx, by, seconds * 1000),
                        ("pause", 60), ("up",)], kind)

    def shot(self, name):
        path = os.path.join(self.out, name)
        self.b.screenshot(path)
        print("screenshot", path)

    def expect(self, what, got, want):
        if got != want:
            raise Failure("%s: expected %r, got %r\n%s" % (what, want, got, self.log_tail()))

    def log_tail(self):
        try:
            lines = self.b.js("return (window.Module && Module.nekoLog || []).slice(-25)")
            errors = self.b.js("return window.nekoErrors || []")
            return "page log:\n  " + "\n  ".join(lines) + ("\npage errors: %s" % errors if errors else "")
        except Exception as e:  # the page itself may be gone
            return "page log unavailable: %s" % e


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run(page_dir, out):
    os.makedirs(out, exist_ok=True)
    server = serve(page_dir)
    url = "http://127.0.0.1:%d/index.html?lang=en" % server.server_address[1]
    browser = Browser(WIDTH, HEIGHT, log_path=os.path.join(out, "chromedriver.log"))
    g = Game(browser, out)
    try:
        browser.get(url)
        g.expect("page size", browser.js("return [innerWidth, innerHeight]"), [WIDTH, HEIGHT])
        # A first start: the privacy page over the title.
        g.wait_state("TITLE", 60)
        g.expect("points at the first start", g.ask("neko_web_point"), 0)
        g.expect("page size of a 540-wide canvas (percent)", g.ask("neko_web_page_scale"), 50)
        g.expect("packs of pages fetched for it", sorted(browser.js("return Module.nekoPacks")),
                 ["pages-half-en", "pages-half-shared"])
        g.wait(1.0)
        g.shot("privacy.png")
        # Browsers hold sound back until the player touches the page (this
        # headless one lets it start at once): after a touch it plays.
        audio = "return (Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none'"
        g.tap(540, 200)
        g.wait(0.5)
        g.expect("sound after the first touch", browser.js(audio), "running")
        g.shot("title.png")

        # The sister app's button: the address passes the host filter and
        # opens in a new tab (which fails to load here: no network), the
        # game's tab going to the background until it is shown again.
        game_tab = browser.tabs()[0]
        g.tap(150, 1560)
        deadline = time.time() + 10
        while len(browser.tabs()) < 2:
            if time.time() > deadline:
                raise Failure("the sister app's address did not open a tab\n%s" % g.log_tail())
            time.sleep(0.1)
        g.expect("log lines about a blocked tab", browser.js(
            "return Module.nekoLog.filter(function (l) { return l.indexOf('did not open a tab') >= 0; })"), [])
        store_tab = [h for h in browser.tabs() if h != game_tab][0]
        browser.switch_tab(store_tab)
        browser.close_tab(game_tab)
        g.wait(0.5)
        g.expect("state back in the game's tab", g.state(), "TITLE")

        # A second tab of the same site waits for this one.
        first = browser.new_tab()
        browser.get(url)
        deadline = time.time() + 20
        while browser.js("return !!(window.Module && Module.nekoOpenElsewhere)") is not True:
            if time.time() > deadline:
                raise Failure("the second tab was not told the game is open elsewhere; its state: %r" % g.state())
            time.sleep(0.1)
        g.expect("the second tab's game", g.state(), "")
        g.shot("second_tab.png")
        browser.close_tab(first)

        g.tap(540, 758)
        g.wait_state("STAGE_SELECT", 30)
        g.wait(1.0)
        g.tap(286, 1206)
        g.wait_state("TUTORIAL", 30)
        g.wait(1.0)
        g.tap(540, 520)
        g.wait_state("PLAY", 30)
        g.wait(1.5)
        g.shot("stage_1_1.png")
        # The tray block onto the hint cell x=3 z=3 of stage 1-1 with a
        # finger (touch events; the taps are the mouse), then start.
        g.drag(540, 1680, 540, 1257, 0.4, kind="touch")
        g.wait(1.0)
        g.shot("stage_1_1_placed.png")
        syncs = browser.js("return Module.nekoSaveSyncs")
        g.tap(405, 135)
        g.wait_state("RESULT", 120)
        g.wait(1.5)
        g.shot("result_1_1.png")
        g.expect("stage 1-1 cleared", g.ask("neko_web_cleared", 1, 1), 1)
        g.expect("stars of stage 1-1", g.ask("neko_web_rank", 1, 1), 3)
        g.expect("points after the clear", g.ask("neko_web_point"), 30)
        # Share: the result's picture and text go to the browser (a download
        # here: headless Chromium has no share sheet).
        g.tap(776, 416)
        g.wait(1.5)
        offered = browser.js("return Module.nekoLog.filter(function (l) { return l.indexOf('post offered') >= 0; })")
        if len(offered) != 1 or "(0 bytes" in offered[0]:
            raise Failure("the share button did not hand a picture to the browser: %r\n%s" % (offered, g.log_tail()))
        g.expect("state after sharing", g.state(), "RESULT")

        # The clear reaches IndexedDB; a reload reads it back.
        deadline = time.time() + 20
        while browser.js("return Module.nekoSaveSyncs") <= syncs:
            if time.time() > deadline:
                raise Failure("the save was not written back to the browser's storage")
            time.sleep(0.1)
        g.expect("storage errors", browser.js("return Module.nekoSaveErrors"), 0)
        browser.refresh()
        g.wait_state("TITLE", 60)
        g.expect("stage 1-1 cleared after a reload", g.ask("neko_web_cleared", 1, 1), 1)
        g.expect("stars of stage 1-1 after a reload", g.ask("neko_web_rank", 1, 1), 3)
        g.expect("points after a reload", g.ask("neko_web_point"), 30)
        g.wait(1.0)
        g.shot("title_after_reload.png")

        # Escape and the browser's own back are the back key.
        for how in ("Escape", "the browser's back"):
            g.tap(540, 758)
            try:
                g.wait_state("STAGE_SELECT", 30)
            except Failure as e:
                raise Failure("the title's play button before %s: %s" % (how, e))
            g.wait(1.0)
            if how == "Escape":
                browser.key("\ue00c")
            else:
                browser.back()
            try:
                g.wait_state("TITLE", 30)
            except Failure as e:
                raise Failure("%s on the stage select: %s" % (how, e))
            g.wait(1.0)
        # The desktop's keys work in the page too: Enter presses the main
        # action the focus starts on (PLAY, then the first stage not cleared),
        # Escape goes back.
        enter, escape, backspace = "\ue007", "\ue00c", "\ue003"
        for key, want in ((enter, "STAGE_SELECT"), (enter, "PLAY"), (escape, "STAGE_SELECT"), (escape, "TITLE")):
            browser.key(key)
            g.wait_state(want, 30)
            g.wait(1.0)
        # A stage from a code: pasted into the field (with a stray character
        # at its end, which Backspace takes back), played with Enter.
        g.tap_button("ui_btn_make.png")
        g.wait_state("MY_STAGES", 30)
        g.wait(1.0)
        g.tap_button("ui_mystages_btn_code.png")
        g.wait_state("CODE", 30)
        g.wait(0.5)
        g.paste("AUSyAGoBVDVQBwMFzsC_A_8v6oowCQeOX")
        g.wait(0.3)
        browser.key(backspace)
        g.wait(0.3)
        g.shot("code_pasted.png")
        browser.key(enter)
        g.wait_state("PLAY", 30)
        g.wait(1.0)
        g.shot("code_stage.png")
        browser.key(escape)
        g.wait_state("MY_STAGES", 30)
        g.wait(0.5)
        browser.key(escape)
        g.wait_state("TITLE", 30)
        g.wait(1.0)

        # A damaged save in the browser's storage: kept aside, the backup
        # (the save before the last one) read instead, and the game starts.
        browser.js("FS.writeFile('/save/save.dat', 'not a save'); FS.syncfs(false, function (e) {"
                   " window.nekoDamaged = e ? String(e) : 'ok'; });")
        deadline = time.time() + 20
        while browser.js("return window.nekoDamaged || ''") != "ok":
            if time.time() > deadline:
                raise Failure("could not damage the save: %r" % browser.js("return window.nekoDamaged"))
            time.sleep(0.1)
        browser.refresh()
        g.wait_state("TITLE", 60)
        kept = browser.js("return FS.readdir('/save').filter(function (n) { return n.indexOf('save.dat.broken-') === 0; })")
        g.expect("damaged saves kept aside", len(kept), 1)
        g.expect("stage 1-1 cleared, from the backup", g.ask("neko_web_cleared", 1, 1), 1)
        g.expect("points, from the backup", g.ask("neko_web_point"), 30)
        g.wait(0.5)
        g.shot("title_after_damaged_save.png")

        # The canvas follows the page: a landscape window letterboxes the
        # portrait design, drawn at the new size.
        browser.set_page_size(HEIGHT, WIDTH)
        g.wait(1.0)
        g.expect("canvas size in a landscape page", browser.js(
            "var c = document.getElementById('canvas'); return [c.width, c.height]"), [HEIGHT, WIDTH])
        g.shot("title_landscape.png")
        # A canvas showing the design at more than half size fetches the
        # full pages (drawing the half ones meanwhile), then draws with them.
        browser.set_page_size(1080, 1920)
        deadline = time.time() + 30
        while g.ask("neko_web_page_scale") != 100:
            if time.time() > deadline:
                raise Failure("the full pages did not come for a 1080-wide canvas: packs %r\n%s"
                              % (browser.js("return Module.nekoPacks"), g.log_tail()))
            time.sleep(0.2)
        g.expect("packs of pages after growing", sorted(browser.js("return Module.nekoPacks")),
                 ["pages-full-en", "pages-full-shared", "pages-half-en", "pages-half-shared"])
        g.wait(1.0)
        g.shot("title_full_pages.png")

        # The game's own complaints in this visit (after the damaged save):
        # none at error level, and no library function missing from the
        # page (pictures, text or sound would be off without a word here).
        complaints = browser.js("return Module.nekoLog.filter(function (l) {"
                                " return l.indexOf('[nekomichi E]') === 0 || l.indexOf('not linked') >= 0; })")
        g.expect("error lines in the page log", complaints, [])

        errors = browser.js("return window.nekoErrors")
        g.expect("script errors", errors, [])
        print("browser test passed")
        return 0
    except Failure as e:
        print("FAILED:", e)
        try:
            g.shot("failure.png")
        except Exception:
            pass
        return 1
    finally:
        browser.close()
        server.shutdown()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(sys.argv[1], sys.argv[2]))
