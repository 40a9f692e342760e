// The JNI bridge against a real JVM: the Java test host records the game's
// calls and answers through the exported natives from threads of its own.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>

#include "AndroidHost.h"
#include "JniStrings.h"
#include "PlatformFixture.h"

// The test program is the host's native library: the JVM finds the exported
// natives here when the host class loads "nekomichi".
extern "C" JNIEXPORT jint JNI_OnLoad_nekomichi(JavaVM*, void*) { return JNI_VERSION_1_8; }

// Under LeakSanitizer: the JVM is never torn down (it cannot be restarted in
// a process), so what it allocated for itself is still held at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\n"; }

namespace {

using platform::AndroidHost;
using platform::jni::fromJava;
using platform::jni::toJava;

// Filled in by the first startJvm() call, which therefore has to come before any AndroidHost is
// built on it.
JavaVM* g_vm = nullptr;

// The lambda runs once per process and its result is kept, a null one too, so after a failed start
// each later test stops in SetUp instead of trying again. A JNIEnv belongs to the thread that
// created it, so the tests must use it on this thread only.
JNIEnv* startJvm() {
  static JNIEnv* env = [] {
    // NEKO_TEST_CLASSPATH comes from the build and must be a string literal or convertible to a
    // string.
    static std::string classpath = std::string("-Djava.class.path=") + NEKO_TEST_CLASSPATH;
    JavaVMOption options[2];
    options[0].optionString = classpath.data();
    // Makes the JVM check the arguments and state of JNI calls, so misuse by the bridge is
    // reported during these tests.
    options[1].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    // An option the JVM does not know makes the start fail instead of being dropped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* e = nullptr;
    if (JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&e), &args) != JNI_OK) return static_cast<JNIEnv*>(nullptr);
    return e;
  }();
  return env;
}

class AndroidBridgeTest : public platformtest::PlatformFixture {
 protected:
  // The JVM and the host class's static fields outlive each test, so the snapshot, the ready flag
  // and the recorded calls are reset here. takeCalls() comes last to drop what the setup itself
  // may have recorded.
  void SetUp() override {
    env = startJvm();
    ASSERT_NE(env, nullptr) << "could not start the JVM";
    PlatformFixture::SetUp();
    host = std::make_unique<AndroidHost>(g_vm);
    ASSERT_TRUE(host->hasHostClass());
    platform::setHost(host.get());
    cls = env->FindClass(AndroidHost::kHostClass);
    ASSERT_NE(cls, nullptr);
    setStaticString("snapshot", nullptr);
    setMaioReady(false);
    takeCalls();
  }
  // The host is unregistered before it is destroyed, so the platform never holds a dangling
  // pointer. The class is null when SetUp stopped early.
  void TearDown() override {
    platform::setHost(nullptr);
    host.reset();
    if (cls) env->DeleteLocalRef(cls);
    PlatformFixture::TearDown();
  }
  // Returns the calls recorded since the last take, one per line, and tests rely on the record
  // being emptied: a second take with nothing in between gives "". A Java null becomes "<null>" to
  // stay distinct from that. The local reference is deleted by hand because this thread does not
  // return to Java, which would free it.
  std::string takeCalls() {
    jmethodID m = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(cls, m));
    EXPECT_FALSE(env->ExceptionCheck());
    std::string r = fromJava(env, s).value_or("<null>");
    env->DeleteLocalRef(s);
    return r;
  }
  // The assertion leaves only this helper, not the test that called it.
  void callStatic(const char* name) {
    jmethodID m = env->GetStaticMethodID(cls, name, "()V");
    env->CallStaticVoidMethod(cls, m);
    ASSERT_FALSE(env->ExceptionCheck());
  }
  // A null pointer stores a Java null, which is not the same as an empty string.
  void setStaticString(const char* field, const char* utf8) {
    jfieldID f = env->GetStaticFieldID(cls, field, "Ljava/lang/String;");
    jstring s = utf8 ? toJava(env, utf8) : nullptr;
    env->SetStaticObjectField(cls, f, s);
    if (s) env->DeleteLocalRef(s);
  }
  void setMaioReady(bool ready) {
    env->SetStaticBooleanField(cls, env->GetStaticFieldID(cls, "maioReady", "Z"), ready ? JNI_TRUE : JNI_FALSE);
  }
  JNIEnv* env = nullptr;
  jclass cls = nullptr;
  std::unique_ptr<AndroidHost> host;
};

// logProgress(0, 4, 3) is logged as 1-5 with 3: the first two numbers count from zero and are
// shown from one.
TEST_F(AndroidBridgeTest, TheGamesCallsReachTheHostsStaticMethods) {
  Native::unlockAchievement("ACH_LEVEL_01");
  Native::saveGPG("{\"point\":1}");
  Native::initMaio();
  Ad::getInstance()->logScreen(Ad::eScreen::TITLE);
  Ad::getInstance()->logProgress(0, 4, 3);
  EXPECT_EQ(takeCalls(),
            "unlockAchievement(ACH_LEVEL_01)\nsaveGPG({\"point\":1})\ninitMaio()\nlogScreen(TITLE)\n"
            "logEvent(Play,Stage clear,1-5,3)");
  EXPECT_FALSE(Native::isAvailableMaio());
  setMaioReady(true);
  EXPECT_TRUE(Native::isAvailableMaio());
}

// These characters take four bytes in UTF-8 and a surrogate pair in Java, while JNI's own UTF
// functions use a modified form. The text has 14 code points but 17 UTF-16 units, so the count
// from Java shows that the pairs arrived whole.
TEST_F(AndroidBridgeTest, TextOutsideTheBasicPlaneCrossesIntactBothWays) {
  const std::string text = "ステージ1-5クリア🐱🎉 𠮷";
  Native::postTweet(text, "/data/ss.png");
  EXPECT_EQ(takeCalls(), "postTweet(" + text + ",/data/ss.png) codepoints=14");
  jmethodID echo = env->GetStaticMethodID(cls, "echo", "(Ljava/lang/String;)Ljava/lang/String;");
  // The empty string is in the list because it must come back as a value, not as the missing value
  // a Java null gives.
  for (const std::string& s : {text, std::string(""), std::string("plain"), std::string("\xF0\x9F\x98\xBA")}) {
    jstring in = toJava(env, s);
    auto out = static_cast<jstring>(env->CallStaticObjectMethod(cls, echo, in));
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(fromJava(env, out), s);
    env->DeleteLocalRef(in);
    env->DeleteLocalRef(out);
  }
}

// Two trips through the engine's queue are tested apart: the first frame handles the sign-in and
// asks for the snapshot, the second handles the answer.
TEST_F(AndroidBridgeTest, SignInFromTheUiThreadFetchesTheSnapshotOnTheEngineThread) {
  loadSaveWithStars(3);
  Native::connectSaveData();
  setStaticString("snapshot", nullptr);  // the cloud has nothing yet
  callStatic("signInFromUiThread");
  EXPECT_FALSE(SaveData::isSignin());  // nothing runs off the engine thread
  frames(1);
  EXPECT_TRUE(SaveData::isSignin());
  EXPECT_EQ(takeCalls(), "loadGPG()");
  SaveData::addPoint(5);  // held back: the answer is still queued
  EXPECT_EQ(takeCalls(), "");
  frames(1);  // the null snapshot arrives: "nothing", and the held save goes up
  const std::string calls = takeCalls();
  EXPECT_EQ(calls.rfind("saveGPG(", 0), 0u) << calls;
  EXPECT_NE(calls.find("\"point\":5"), std::string::npos);

  callStatic("signOutFromUiThread");
  frames(1);
  EXPECT_FALSE(SaveData::isSignin());
}

// The cloud's 6 stars beat the local 3, and the points are taken from the same snapshot. Its star
// field agrees with its two stages of rank 3.
TEST_F(AndroidBridgeTest, ASnapshotWithMoreStarsArrivesAndWins) {
  loadSaveWithStars(3);
  Native::connectSaveData();
  setStaticString("snapshot",
                  "{\"point\":77,\"star\":6,\"leveldata\":[{\"stagedata\":["
                  "{\"clear\":true,\"starRank\":3,\"highScore\":1,\"playNum\":1,\"hint\":false},"
                  "{\"clear\":true,\"starRank\":3,\"highScore\":1,\"playNum\":1,\"hint\":false}]}]}");
  callStatic("signInFromUiThread");
  // The sign-in and the answer take a frame each, so three leave one to spare.
  frames(3);
  EXPECT_EQ(SaveData::getStar(), 6);
  EXPECT_EQ(SaveData::getPoint(), 77);
}

// The host answers from its own thread, so the reward must still be 0 right after the call and is
// given once when the next frame runs.
TEST_F(AndroidBridgeTest, TheHostsVideoOpensAndClosesThroughTheExportedNatives) {
  setLanguage("ja");
  setMaioReady(true);
  int rewards = 0;
  Ad::getInstance()->setOnVideoFinishedFunc([&] { ++rewards; });
  Ad::getInstance()->showVideo(Ad::eVideoType::GACHA);
  EXPECT_EQ(takeCalls(), "showMaio()");
  EXPECT_EQ(rewards, 0);
  frames(1);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AndroidBridgeTest, MissingMethodsAndAMissingClassDoNothing) {
  AndroidHost empty(g_vm, "jp/nekomichi/game/EmptyActivity");
  ASSERT_TRUE(empty.hasHostClass());
  platform::setHost(&empty);
  Native::postTweet("x", "y");
  Native::loadGPG();
  EXPECT_FALSE(Native::isAvailableMaio());
  EXPECT_FALSE(Native::isCloudSaveHeld());  // no answer will come
  EXPECT_FALSE(env->ExceptionCheck());

  // Both local hosts stay registered only while they live: the fixture's host is put back before
  // this scope ends.
  AndroidHost none(g_vm, "jp/nekomichi/game/NoSuchActivity");
  EXPECT_FALSE(none.hasHostClass());
  platform::setHost(&none);
  Native::showMaio();
  EXPECT_FALSE(Native::isAvailableMaio());
  EXPECT_FALSE(env->ExceptionCheck());

  // the real host's method that throws is survived too
  platform::setHost(host.get());
  // A Java exception left pending would make most later JNI calls illegal, so the bridge must
  // clear it before returning.
  host->openURL("https://nekomichi.example.jp/");
  EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(AndroidBridgeTest, TheWebViewAsksTheGameBeforeEveryLoad) {
  jmethodID verdict = env->GetStaticMethodID(cls, "linkVerdict", "(Ljava/lang/String;)I");
  // The second address has the game's host only in its query and the third only at the start of a
  // longer host name, so a plain text search would wrongly give them 0.
  const std::pair<const char*, int> cases[] = {
      {"https://nekomichi.example.jp/privacy/", 0},
      {"https://evil.com/?nekomichi.example.jp", 1},
      {"https://nekomichi.example.jp.evil.com/", 1},
      {"javascript:alert(1)", 2},
  };
  for (const auto& [url, expected] : cases) {
    jstring u = toJava(env, url);
    const jint got = env->CallStaticIntMethod(cls, verdict, u);
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(got, expected) << url;
    env->DeleteLocalRef(u);
  }
}

// The view is passed as fractions of the visible area, measured from the top left: 70 / 1080 =
// 0.065, (1920 - 1850) / 1920 = 0.036, 940 / 1080 = 0.870 and 1570 / 1920 = 0.818.
TEST_F(AndroidBridgeTest, ThePrivacyPageOverlaysTheActivitysWebViewInThePanel) {
  Ad::getInstance()->setOnVideoFinishedFunc([] {});
  Ad::getInstance()->showPrivacyPolicy(scene);
  // visible 1080 x 1920: the view's corner at (70, 1850), 940 x 1570 units
  EXPECT_EQ(takeCalls(), "openWebView(https://nekomichi.example.jp/privacy/,0.065,0.036,0.870,0.818)");
  engine::Node* panel = scene->getChildByName("privacy.panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getChildByName("privacy.webview"), nullptr);  // nothing of the game's own
}

// ---- the text conversions on their own ----

TEST(JniStrings, MalformedUtf8AndLoneSurrogatesBecomeReplacementCharacters) {
  using platform::jni::utf16ToUtf8;
  using platform::jni::utf8ToUtf16;
  // The four bytes are U+1F431; less 0x10000 that is 0xF431, whose upper ten bits 0x3D give 0xD83D
  // and lower ten 0x31 give 0xDC31.
  EXPECT_EQ(utf8ToUtf16("a\xF0\x9F\x90\xB1"), (std::u16string{u'a', 0xD83D, 0xDC31}));
  // Each bad byte gives its own replacement character, so two bytes make two here and the three of
  // the surrogate below make three.
  EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD}));  // overlong
  EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), (std::u16string{0xFFFD, 0xFFFD, 0xFFFD}));  // a surrogate
  EXPECT_EQ(utf8ToUtf16("\xE3\x81"), (std::u16string{0xFFFD, 0xFFFD}));  // cut short
  EXPECT_EQ(utf16ToUtf8(std::u16string{0xD83D}), "\xEF\xBF\xBD");
  // A low surrogate with no high one before it is replaced alone, and the character after it is
  // kept.
  EXPECT_EQ(utf16ToUtf8(std::u16string{0xDC31, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(utf16ToUtf8(utf8ToUtf16("ネコ🐾")), "ネコ🐾");
}

}  // namespace
