package jp.nekomichi.game;

import java.util.ArrayList;
import java.util.List;

// A stand-in for the app's host activity: the same static methods the game
// calls, recording each call, and the native answers the game exports,
// fired back from threads of its own as a real activity would.
public final class AppActivity {
    static { System.loadLibrary("nekomichi"); }

    public static native void onSignin();
    public static native void onSignout();
    public static native void onLoaded(String snapshot);
    public static native void onOpenAd();
    public static native void onClosedAd();
    public static native int shouldLoadUrl(String url);

    private static final List<String> calls = new ArrayList<>();
    public static String snapshot = null;
    public static boolean maioReady = false;
    public static String lastText = null;

    private static synchronized void record(String call) { calls.add(call); }

    public static synchronized String takeCalls() {
        String joined = String.join("\n", calls);
        calls.clear();
        return joined;
    }

    private static void onThread(Runnable r) {
        Thread t = new Thread(r);
        t.start();
        try { t.join(); } catch (InterruptedException e) { Thread.currentThread().interrupt(); }
    }

    // ---- the game's calls ----
    public static void postTweet(String text, String path) {
        lastText = text;
        record("postTweet(" + text + "," + path + ") codepoints=" + text.codePointCount(0, text.length()));
    }
    public static void unlockAchievement(String id) { record("unlockAchievement(" + id + ")"); }
    public static void saveGPG(String json) { record("saveGPG(" + json + ")"); }
    public static void loadGPG() {
        record("loadGPG()");
        final String s = snapshot;
        onThread(() -> onLoaded(s));
    }
    public static void initMaio() { record("initMaio()"); }
    public static boolean isAvailableMaio() { return maioReady; }
    public static void showMaio() {
        record("showMaio()");
        onThread(() -> { onOpenAd(); onClosedAd(); });
    }
    public static void logScreen(String name) { record("logScreen(" + name + ")"); }
    public static void logEvent(String category, String action, String label, int value) {
        record("logEvent(" + category + "," + action + "," + label + "," + value + ")");
    }
    public static void openURL(String url) { throw new IllegalStateException("no browser in tests"); }
    public static void openWebView(String url, float left, float top, float width, float height) {
        record(String.format(java.util.Locale.ROOT, "openWebView(%s,%.3f,%.3f,%.3f,%.3f)", url, left, top, width, height));
    }
    public static void closeWebView() { record("closeWebView()"); }

    // ---- what the activity does on its own ----
    public static void signInFromUiThread() { onThread(AppActivity::onSignin); }
    public static void signOutFromUiThread() { onThread(AppActivity::onSignout); }
    public static String echo(String s) { return s; }
    public static int linkVerdict(String url) { return shouldLoadUrl(url); }
}
