// The native methods the host activity declares (static native void ...).
// They run on whatever thread the activity calls them from, so each only
// queues its answer for the engine thread.
#include <jni.h>

#include "JniStrings.h"
#include "engine/base/Log.h"
#include "neko_deployment.h"
#include "platform/HostCallbacks.h"
#include "platform/UrlFilter.h"

using platform::HostCallbacks;

extern "C" {

JNIEXPORT void JNICALL Java_jp_nekomichi_game_AppActivity_onSignin(JNIEnv*, jclass) { HostCallbacks::onSignin(); }

JNIEXPORT void JNICALL Java_jp_nekomichi_game_AppActivity_onSignout(JNIEnv*, jclass) { HostCallbacks::onSignout(); }

JNIEXPORT void JNICALL Java_jp_nekomichi_game_AppActivity_onLoaded(JNIEnv* env, jclass, jstring snapshot) {
  // A null snapshot means the cloud has none.
  HostCallbacks::onLoaded(platform::jni::fromJava(env, snapshot));
}

JNIEXPORT void JNICALL Java_jp_nekomichi_game_AppActivity_onOpenAd(JNIEnv*, jclass) { HostCallbacks::onOpenAd(); }

JNIEXPORT void JNICALL Java_jp_nekomichi_game_AppActivity_onClosedAd(JNIEnv*, jclass) { HostCallbacks::onClosedAd(); }

// The activity's web view asks before every load: 0 load it, 1 hand it to
// the system browser, 2 do nothing. A pure check, safe on any thread.
JNIEXPORT jint JNICALL Java_jp_nekomichi_game_AppActivity_shouldLoadUrl(JNIEnv* env, jclass, jstring url) {
  const std::string text = platform::jni::fromJava(env, url).value_or("");
  const platform::LinkAction action = platform::classifyLink(text, neko::deployment::kWEB_HOST);
  if (action == platform::LinkAction::IGNORE) NEKO_LOGW("web view: link ignored: %s", text.c_str());
  return static_cast<jint>(action);
}

}  // extern "C"
