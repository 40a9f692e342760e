/*
 * Forwards each platform service to a static method of one Java class, looked up by name and
 * signature. The constructor resolves the class; a service then gets this thread's JNIEnv from
 * env(), its method id from method(), makes the call and ends in finishCall(), which clears
 * whatever Java threw. A missing environment, class or method ends the call early with false, null
 * or the fallback. Strings cross as local references that are deleted here by hand.
 */
#include "AndroidHost.h"

#include <vector>

#include "JniStrings.h"
#include "Native.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

namespace platform {

// If there is no environment or no such class, hostClass_ stays null and method() answers null for
// everything, so the object is still usable and its services do nothing.
AndroidHost::AndroidHost(JavaVM* vm, const char* className) : vm_(vm) {
  JNIEnv* e = env();
  if (!e) return;
  jclass local = e->FindClass(className);
  if (!local) {
    // A failed FindClass leaves a Java exception pending, and most JNI calls are illegal until it
    // is cleared.
    e->ExceptionClear();
    NEKO_LOGW("android: host class %s not found; platform calls do nothing", className);
    return;
  }
  // A local reference is valid only on this thread and only until control returns to Java. The
  // global one can be kept in a field and used from later calls.
  hostClass_ = static_cast<jclass>(e->NewGlobalRef(local));
  e->DeleteLocalRef(local);
}

AndroidHost::~AndroidHost() {
  if (hostClass_) {
    if (JNIEnv* e = env()) e->DeleteGlobalRef(hostClass_);
  }
}

// A JNIEnv belongs to one thread, so it is asked for on each call and never stored. A thread the
// VM does not know yet is attached first.
JNIEnv* AndroidHost::env() {
  if (!vm_) return nullptr;
  void* raw = nullptr;
  const jint status = vm_->GetEnv(&raw, JNI_VERSION_1_6);
  if (status == JNI_OK) return static_cast<JNIEnv*>(raw);
  if (status == JNI_EDETACHED) {
    // The engine thread stays attached for the life of the process.
    JNIEnv* attached = nullptr;
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) == JNI_OK) return attached;
  }
  NEKO_LOGW("android: no Java environment on this thread");
  return nullptr;
}

// The key joins name and signature, as in "isAvailableVungle()Z", so overloads get separate
// entries. A failed lookup is cached as null too, which keeps a missing service to one lookup and
// one log line.
jmethodID AndroidHost::method(JNIEnv* e, const char* name, const char* signature) {
  if (!hostClass_) return nullptr;
  const std::string key = std::string(name) + signature;
  auto it = methods_.find(key);
  if (it != methods_.end()) return it->second;
  jmethodID id = e->GetStaticMethodID(hostClass_, name, signature);
  if (!id) {
    // GetStaticMethodID throws when it finds nothing; the exception must go before the next JNI
    // call.
    e->ExceptionClear();
    NEKO_LOGI("android: the host has no %s%s; that service does nothing", name, signature);
  }
  methods_.emplace(key, id);
  return id;
}

bool AndroidHost::hasMethod(const char* name, const char* signature) {
  JNIEnv* e = env();
  return e && method(e, name, signature) != nullptr;
}

// Must follow every call into Java: an exception left pending would break the next JNI call. False
// means the Java method threw.
bool AndroidHost::finishCall(JNIEnv* e, const char* name) {
  if (!e->ExceptionCheck()) return true;
  e->ExceptionDescribe();
  e->ExceptionClear();
  NEKO_LOGW("android: %s threw; ignored", name);
  return false;
}

// The signature must name one String parameter for each entry in args, because JNI reads as many
// values as the signature declares. True means that the call was made and did not throw, not that
// the service succeeded.
bool AndroidHost::callVoidStrings(const char* name, const char* signature, std::initializer_list<std::string> args) {
  JNIEnv* e = env();
  if (!e) return false;
  jmethodID id = method(e, name, signature);
  if (!id) return false;
  std::vector<jvalue> values;
  std::vector<jstring> made;
  for (const std::string& a : args) {
    jstring s = jni::toJava(e, a);
    if (!s) {
      // Strings made before the failure are released here, since an attached native thread has no
      // return to Java that would free them.
      for (jstring m : made) e->DeleteLocalRef(m);
      NEKO_LOGW("android: out of memory passing text to %s", name);
      return false;
    }
    made.push_back(s);
    jvalue v;
    v.l = s;
    values.push_back(v);
  }
  // The array form of the call lets one function serve any number of strings, including none.
  e->CallStaticVoidMethodA(hostClass_, id, values.data());
  for (jstring m : made) e->DeleteLocalRef(m);
  return finishCall(e, name);
}

bool AndroidHost::callBool(const char* name, const char* signature, bool fallback) {
  JNIEnv* e = env();
  if (!e) return fallback;
  jmethodID id = method(e, name, signature);
  if (!id) return fallback;
  const jboolean r = e->CallStaticBooleanMethod(hostClass_, id);
  // After an exception the returned value means nothing, so the fallback replaces it.
  return finishCall(e, name) ? r == JNI_TRUE : fallback;
}

// ---- the host activity's methods with fixed names and signatures ----

void AndroidHost::postTweet(const std::string& text, const std::string& imagePath) {
  callVoidStrings(Native::kPostTweet.name, Native::kPostTweet.signature, {text, imagePath});
}

void AndroidHost::unlockAchievement(const std::string& id) {
  callVoidStrings(Native::kUnlockAchievement.name, Native::kUnlockAchievement.signature, {id});
}

void AndroidHost::saveGPG(const std::string& json) {
  callVoidStrings(Native::kSaveGPG.name, Native::kSaveGPG.signature, {json});
}

// True says only that the request reached the activity; the snapshot itself arrives later through
// onLoaded.
bool AndroidHost::loadGPG() { return callVoidStrings(Native::kLoadGPG.name, Native::kLoadGPG.signature, {}); }

void AndroidHost::initMaio() { callVoidStrings(Native::kInitMaio.name, Native::kInitMaio.signature, {}); }

bool AndroidHost::isAvailableMaio() {
  return callBool(Native::kIsAvailableMaio.name, Native::kIsAvailableMaio.signature, false);
}

void AndroidHost::showMaio() { callVoidStrings(Native::kShowMaio.name, Native::kShowMaio.signature, {}); }

// ---- services the activity may offer as well (same rule: missing = nothing) ----

void AndroidHost::initVungle(const std::string& appId) {
  callVoidStrings("initVungle", "(Ljava/lang/String;)V", {appId});
}

bool AndroidHost::isAvailableVungle() { return callBool("isAvailableVungle", "()Z", false); }

void AndroidHost::showVungle(const std::string& placement) {
  callVoidStrings("showVungle", "(Ljava/lang/String;)V", {placement});
}

void AndroidHost::initAnalytics(const std::string& trackingId) {
  callVoidStrings("initAnalytics", "(Ljava/lang/String;)V", {trackingId});
}

void AndroidHost::logScreen(const std::string& name) { callVoidStrings("logScreen", "(Ljava/lang/String;)V", {name}); }

// The trailing int keeps this from going through callVoidStrings, so the same steps are written
// out here.
void AndroidHost::logEvent(const std::string& category, const std::string& action, const std::string& label,
                           int value) {
  JNIEnv* e = env();
  if (!e) return;
  const char* sig = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
  jmethodID id = method(e, "logEvent", sig);
  if (!id) return;
  jstring c = jni::toJava(e, category), a = jni::toJava(e, action), l = jni::toJava(e, label);
  // The call is skipped unless all three strings were made; those that were made are still deleted
  // below.
  if (c && a && l) e->CallStaticVoidMethod(hostClass_, id, c, a, l, static_cast<jint>(value));
  for (jstring s : {c, a, l})
    if (s) e->DeleteLocalRef(s);
  finishCall(e, "logEvent");
}

void AndroidHost::setCustomDimension(int index, const std::string& value) {
  JNIEnv* e = env();
  if (!e) return;
  jmethodID id = method(e, "setCustomDimension", "(ILjava/lang/String;)V");
  if (!id) return;
  jstring v = jni::toJava(e, value);
  if (v) {
    e->CallStaticVoidMethod(hostClass_, id, static_cast<jint>(index), v);
    e->DeleteLocalRef(v);
  }
  finishCall(e, "setCustomDimension");
}

void AndroidHost::startSession() { callVoidStrings("startSession", "()V", {}); }
void AndroidHost::endSession() { callVoidStrings("endSession", "()V", {}); }
void AndroidHost::dispatchHits() { callVoidStrings("dispatchHits", "()V", {}); }

void AndroidHost::openURL(const std::string& url) { callVoidStrings("openURL", "(Ljava/lang/String;)V", {url}); }

engine::Node* AndroidHost::openWebView(const std::string& url, const WebViewFrame& frame) {
  JNIEnv* e = env();
  if (!e) return nullptr;
  jmethodID id = method(e, "openWebView", "(Ljava/lang/String;FFFF)V");
  if (!id) return nullptr;
  auto* director = engine::Director::getInstance();
  const engine::Size vs = director->getVisibleSize();
  const engine::Vec2 vo = director->getVisibleOrigin();
  // The sizes are divisors below, so an empty visible area ends the call here.
  if (vs.width <= 0 || vs.height <= 0) return nullptr;
  // With a visible area of 640 by 960 at origin 0,0, a frame with left 64 and top 864 gives left
  // 0.1 and top (960 - 864) / 960 = 0.1. The engine's y grows upwards and the activity's
  // downwards, hence the subtraction.
  const float left = (frame.left - vo.x) / vs.width;
  const float top = (vo.y + vs.height - frame.top) / vs.height;
  jstring u = jni::toJava(e, url);
  if (!u) return nullptr;
  e->CallStaticVoidMethod(hostClass_, id, u, static_cast<jfloat>(left), static_cast<jfloat>(top),
                          static_cast<jfloat>(frame.width / vs.width), static_cast<jfloat>(frame.height / vs.height));
  e->DeleteLocalRef(u);
  finishCall(e, "openWebView");
  // Null is returned on success as well as on failure, so a caller cannot tell the two apart by
  // it.
  return nullptr;
}

void AndroidHost::closeWebView() { callVoidStrings("closeWebView", "()V", {}); }

}  // namespace platform
