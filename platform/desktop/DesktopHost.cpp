/*
 * Stands in for the phone's services with local files and in-game views, all under one data
 * directory. Posts become text and picture files, the cloud save is a snapshot file beside a
 * marker that means signed out, and achievements and analytics are appended as JSON lines. Answers
 * go back through HostCallbacks, as they do from a real service. Analytics hits wait in memory
 * until dispatchHits, and addresses pass a host check before they reach the browser.
 */
#include "DesktopHost.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <picojson.h>

#include "Extension/ExSaveData.h"
#include "Helper.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/asset/FileUtils.h"
#include "engine/base/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/backend/RunOptions.h"
#include "engine/base/Log.h"
#include "neko_deployment.h"
#include "platform/HostCallbacks.h"
#include "platform/TextWebView.h"
#include "platform/UrlFilter.h"
#include "platform/VideoClip.h"

namespace platform {

namespace {

const char kSharesDir[] = "shares/";
const char kCloudDir[] = "cloud/";
const char kSnapshotFile[] = "cloud/snapshot.json";
// Only the existence of this file matters; its content is never read back.
const char kSignedOutFile[] = "cloud/signed-out";
const char kAchievementsFile[] = "achievements.jsonl";
const char kAnalyticsFile[] = "analytics.jsonl";

// A file that exists but cannot be opened counts as absent.
bool fileExists(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return f.good();
}

// An empty file reads successfully as empty text, so callers that need content test for that
// themselves.
bool readWhole(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return !f.bad();
}

// The serializer escapes line breaks inside strings, so a record stays on one line. The
// line-by-line reading in unlockAchievement depends on this.
std::string jsonLine(const picojson::object& o) { return picojson::value(o).serialize(); }

// The code becomes part of the policy's file name in loadPolicyText, so a new language here needs
// a matching privacy text.
std::string languageCode() {
  switch (Helper::getCurrentLanguage()) {
    case 9: return "ja";
    case 5: return "es";
    default: return "en";
  }
}

// The same page, ignoring a fragment and a trailing slash.
bool samePage(const std::string& a, const std::string& b) {
  // The fragment goes first because a slash before it only becomes the last character once it is
  // cut: "page/#top" becomes "page/" and then "page".
  auto norm = [](std::string s) {
    const size_t hash = s.find('#');
    if (hash != std::string::npos) s.resize(hash);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
  };
  return norm(a) == norm(b);
}

// A short line over the running scene telling the player where the post went.
void showNotice(const std::string& text) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return;
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 vo = engine::Director::getInstance()->getVisibleOrigin();
  auto* label = engine::Label::createWithTTF(text, "fonts/rounded-mplus-2p-bold.ttf", 32);
  // The text wraps 40 units narrower than the box. On a visible width of 640 the box is 560 wide
  // and the text at most 520, leaving 20 on each side.
  label->setMaxLineWidth(vs.width - 120);
  label->setAlignment(engine::TextHAlignment::CENTER);
  // Measured after the wrap width is set, because the number of lines decides the height of the
  // box.
  const engine::Size ls = label->getContentSize();
  auto* box = engine::LayerColor::create(engine::Color4B(0, 0, 0, 190), vs.width - 80, ls.height + 40);
  box->setPosition(vo.x + 40, vo.y + 120);
  // The fade below runs on the box alone; this carries it over to the label.
  box->setCascadeOpacityEnabled(true);
  label->setPosition((vs.width - 80) / 2, (ls.height + 40) / 2);
  box->addChild(label);
  box->setName("desktop.notice");
  scene->addChild(box, 100001);
  // Holds for 3 seconds, fades for 0.3 and then removes the box, so nobody has to keep a pointer
  // to it. The nullptr ends the argument list.
  box->runAction(engine::Sequence::create(engine::DelayTime::create(3.0f), engine::FadeOut::create(0.3f),
                                          engine::RemoveSelf::create(), nullptr));
}

const char* savedForSharingText() {
  switch (Helper::getCurrentLanguage()) {
    case 9: return "シェア用に保存しました: ";
    case 5: return "Guardado para compartir: ";
    default: return "Saved for sharing: ";
  }
}

}  // namespace

DesktopHost::DesktopHost() : DesktopHost(Options{}) {}

DesktopHost::DesktopHost(Options options) : options_(std::move(options)) {}

// The function-local static gives one host that lasts until the process exits, which the pointer
// handed to setHost needs. It is registered before start() so that it is in place when the first
// answer arrives.
DesktopHost* DesktopHost::install() {
  static DesktopHost host;
  setHost(&host);
  host.start();
  return &host;
}

// The posted function captures this, so the host has to be alive when it runs. The sign-in state
// is read at that moment, not when start() is called.
void DesktopHost::start() {
  // Deferred to the first frame: the data directory is known by then.
  // Either answer ends the game's wait for the cloud copy at start-up.
  HostCallbacks::post([this] {
    removeStaleTemporaries();
    if (isSignedIn())
      HostCallbacks::onSignin();
    else
      HostCallbacks::onSignout();
  });
}

void DesktopHost::removeStaleTemporaries() {
  // A kill in the middle of a cloud write leaves its temporary behind; each
  // start clears those whose writer is gone (this process holds the folder).
  const std::string dir = getDataDir() + kCloudDir;
  // The names inside the cloud folder: the paths without their "cloud/".
  engine::FileUtils::removeStaleTemporaries(dir, kSnapshotFile + (sizeof kCloudDir - 1));
  // sizeof counts the closing zero, so one less is 6, the length of "cloud/". Moving the pointer
  // that far leaves "signed-out" here and "snapshot.json" above. Both constants must therefore
  // keep starting with the text of kCloudDir.
  engine::FileUtils::removeStaleTemporaries(dir, kSignedOutFile + (sizeof kCloudDir - 1));
}

// The result is never empty and always ends in a slash, so callers can append a relative name
// directly.
std::string DesktopHost::getDataDir() const {
  std::string dir = options_.dataDir.empty() ? engine::FileUtils::getInstance()->getWritablePath() : options_.dataDir;
  if (dir.empty()) dir = "./";
  if (dir.back() != '/') dir += '/';
  return dir;
}

bool DesktopHost::confirmsQuit() const { return !engine::currentRunOptions().headless; }

// Signed in is the default: a new data directory has no marker.
bool DesktopHost::isSignedIn() const { return !fileExists(getDataDir() + kSignedOutFile); }

// ---- social ----

void DesktopHost::postTweet(const std::string& text, const std::string& imagePath) {
  // The text file is the post itself, and failing to write it ends the call. The picture is
  // optional: if it is missing, empty or cannot be written, the post still counts and the notice
  // is shown.
  const std::string dir = getDataDir() + kSharesDir;
  if (!engine::FileUtils::createDirectories(dir)) {
    NEKO_LOGE("post: cannot create %s", dir.c_str());
    return;
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // The time stamp only resolves seconds; the counter keeps two posts made within one second
  // apart.
  const std::string base = dir + "post-" + stamp + "-" + std::to_string(++postCounter_);
  const std::string textPath = base + ".txt";
  if (!engine::FileUtils::writeFileAtomically(textPath, text.data(), text.size())) {
    NEKO_LOGE("post: cannot write %s", textPath.c_str());
    return;
  }
  std::string picture;
  if (imagePath.empty() || !readWhole(imagePath, picture) || picture.empty()) {
    NEKO_LOGW("post: picture '%s' missing, saved the text only", imagePath.c_str());
  } else if (!engine::FileUtils::writeFileAtomically(base + ".png", picture.data(), picture.size())) {
    NEKO_LOGE("post: cannot write %s.png", base.c_str());
  }
  // Stored without an extension, since the text and the picture share this base name.
  lastPostPath_ = base;
  NEKO_LOGI("post saved: %s.txt (and its picture) in %s", base.substr(dir.size()).c_str(), dir.c_str());
  showNotice(savedForSharingText() + dir);
}

void DesktopHost::setClipboardText(const std::string& text) {
  // A copy is kept in every case, so that a run without a window can still read back what it set.
  clipboard_ = text;
  if (SDL_WasInit(SDL_INIT_VIDEO) && !engine::currentRunOptions().headless && SDL_SetClipboardText(text.c_str()) != 0)
    NEKO_LOGW("clipboard: %s", SDL_GetError());
}

std::string DesktopHost::getClipboardText() {
  // With a window the system clipboard wins, as another program may have changed it since. The
  // kept copy answers only when there is no window or the system holds no text.
  if (SDL_WasInit(SDL_INIT_VIDEO) && !engine::currentRunOptions().headless && SDL_HasClipboardText()) {
    std::string text;
    if (char* t = SDL_GetClipboardText()) {
      text = t;
      // SDL allocates this text and the caller has to free it with SDL_free.
      SDL_free(t);
    }
    return text;
  }
  return clipboard_;
}

// ---- game service ----

void DesktopHost::signIn() {
  // Removing the marker is the whole sign-in. When already signed in there is nothing to remove,
  // so the result is not checked.
  std::remove((getDataDir() + kSignedOutFile).c_str());
  HostCallbacks::onSignin();
}

void DesktopHost::signOut() {
  // The folder may not exist yet if nothing was ever saved, and the marker lives in it. The
  // snapshot stays where it is and can be loaded again after the next sign-in.
  const std::string dir = getDataDir() + kCloudDir;
  engine::FileUtils::createDirectories(dir);
  const char mark[] = "signed out\n";
  if (!engine::FileUtils::writeFileAtomically(getDataDir() + kSignedOutFile, mark, sizeof mark - 1))
    NEKO_LOGW("cloud: cannot record the sign-out in %s", dir.c_str());
  // Sent even if the marker could not be written, so the game always gets its answer.
  HostCallbacks::onSignout();
}

void DesktopHost::unlockAchievement(const std::string& id) {
  const std::string path = getDataDir() + kAchievementsFile;
  if (!unlocked_) {
    // The set is created before reading, so a missing file leaves it empty and the file is read at
    // most once per host.
    unlocked_.emplace();
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      picojson::value v;
      // A damaged line is skipped and the records after it still count.
      if (!picojson::parse(v, line).empty() || !v.is<picojson::object>()) continue;
      const auto& o = v.get<picojson::object>();
      auto it = o.find("id");
      if (it != o.end() && it->second.is<std::string>()) unlocked_->insert(it->second.get<std::string>());
    }
  }
  if (unlocked_->count(id)) return;  // the service reports an unlock once
  picojson::object o;
  o["id"] = picojson::value(id);
  o["time"] = picojson::value(static_cast<double>(std::time(nullptr)));
  // The id is remembered only after the record was written; after a failed write the next unlock
  // of the same id tries again.
  if (appendLines(path, {jsonLine(o)})) {
    unlocked_->insert(id);
    NEKO_LOGI("achievement unlocked: %s", id.c_str());
  }
}

void DesktopHost::saveGPG(const std::string& json) {
  if (!isSignedIn()) return;  // the cloud keeps what it had
  const std::string dir = getDataDir() + kCloudDir;
  if (!engine::FileUtils::createDirectories(dir) ||
      !engine::FileUtils::writeFileAtomically(getDataDir() + kSnapshotFile, json.data(), json.size()))
    NEKO_LOGW("cloud: cannot write the snapshot in %s (%s)", dir.c_str(), std::strerror(errno));
}

// False means signed out, and then no onLoaded follows. True means that onLoaded has been told
// something, with nullopt for a missing, unreadable, empty or oversized snapshot.
bool DesktopHost::loadGPG() {
  if (!isSignedIn()) return false;
  const std::string path = getDataDir() + kSnapshotFile;
  // The game refuses a snapshot beyond any save's size unparsed; not reading
  // it at all keeps its bytes out of memory too (the next save replaces it).
  std::error_code ec;
  // With the error code, a missing file does not throw. It falls through to readWhole, which fails
  // and so reports no snapshot.
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > ExSaveData::kMaxFileBytes) {
    NEKO_LOGW("cloud: %s is %llu bytes, more than any save (%zu); treated as no snapshot", path.c_str(),
              static_cast<unsigned long long>(size), ExSaveData::kMaxFileBytes);
    HostCallbacks::onLoaded(std::nullopt);
    return true;
  }
  std::string text;
  if (readWhole(path, text) && !text.empty())
    HostCallbacks::onLoaded(std::move(text));
  else
    HostCallbacks::onLoaded(std::nullopt);
  return true;
}

// ---- videos: both networks are the in-game clip ----

bool DesktopHost::isAvailableMaio() { return isAvailableVungle(); }

void DesktopHost::showMaio() { playClip(); }

bool DesktopHost::isAvailableVungle() {
  return options_.videoAvailable;
}

void DesktopHost::showVungle(const std::string&) { playClip(); }

void DesktopHost::playClip() {
  // Every opening needs a closing, which the clip's callback reports. If no clip could be shown,
  // the branch below sends the closing itself, with false for not completed.
  HostCallbacks::onOpenAd();
  if (!VideoClip::showOverRunningScene(options_.videoSeconds,
                                       [](bool completed) { HostCallbacks::onClosedAd(completed); })) {
    NEKO_LOGW("video: no scene to play the clip over");
    HostCallbacks::onClosedAd(false);
  }
}

// ---- analytics ----

void DesktopHost::queueHit(const std::string& line) { queuedHits_.push_back(line); }

// Like the other analytics calls, this only queues a line with a "type" field; nothing reaches the
// file before dispatchHits.
void DesktopHost::initAnalytics(const std::string& trackingId) {
  picojson::object o;
  o["type"] = picojson::value("init");
  o["tracker"] = picojson::value(trackingId);
  queueHit(jsonLine(o));
}

void DesktopHost::logScreen(const std::string& name) {
  picojson::object o;
  o["type"] = picojson::value("screen");
  o["name"] = picojson::value(name);
  queueHit(jsonLine(o));
}

void DesktopHost::logEvent(const std::string& category, const std::string& action, const std::string& label,
                           int value) {
  picojson::object o;
  o["type"] = picojson::value("event");
  o["category"] = picojson::value(category);
  o["action"] = picojson::value(action);
  o["label"] = picojson::value(label);
  // picojson keeps numbers as double, which holds any int exactly.
  o["value"] = picojson::value(static_cast<double>(value));
  queueHit(jsonLine(o));
}

void DesktopHost::setCustomDimension(int index, const std::string& value) {
  picojson::object o;
  o["type"] = picojson::value("dimension");
  o["index"] = picojson::value(static_cast<double>(index));
  o["value"] = picojson::value(value);
  queueHit(jsonLine(o));
}

void DesktopHost::startSession() {
  picojson::object o;
  o["type"] = picojson::value("session");
  o["state"] = picojson::value("start");
  queueHit(jsonLine(o));
}

// The end is only queued as well, so dispatchHits has to be called after it for the line to reach
// the file.
void DesktopHost::endSession() {
  picojson::object o;
  o["type"] = picojson::value("session");
  o["state"] = picojson::value("end");
  queueHit(jsonLine(o));
}

void DesktopHost::dispatchHits() {
  if (queuedHits_.empty()) return;
  // Kept queued when the file cannot be written; the next dispatch retries.
  if (appendLines(getDataDir() + kAnalyticsFile, queuedHits_)) queuedHits_.clear();
}

// Creates the data directory but no folder below it, so path must name a file directly inside.
// True means that every line was written and the file closed without error.
bool DesktopHost::appendLines(const std::string& path, const std::vector<std::string>& lines) {
  engine::FileUtils::createDirectories(getDataDir());
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) {
    NEKO_LOGW("cannot append to %s", path.c_str());
    return false;
  }
  bool ok = true;
  for (const std::string& line : lines) {
    // After the first failure the remaining lines are skipped.
    ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF;
  }
  // fclose stands first so that it runs even after a failed write. Its result counts because
  // buffered data may only reach the disk, or fail to, at this point.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) NEKO_LOGW("cannot append to %s", path.c_str());
  return ok;
}

// ---- addresses and the web view ----

void DesktopHost::openURL(const std::string& url) {
  // The check comes before the hook and the headless case, so a refused address reaches neither of
  // them.
  if (!isAllowedExternalUrl(url, neko::deployment::kSTORE_HOST, neko::deployment::kWEB_HOST)) {
    NEKO_LOGW("address not opened (not the game's web or store host): %s", url.c_str());
    return;
  }
  // When set, this function takes the place of the system browser, in headless runs too.
  if (options_.openUrlFunc) {
    options_.openUrlFunc(url);
    return;
  }
  if (engine::currentRunOptions().headless) {
    NEKO_LOGI("headless run: would open %s", url.c_str());
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0) NEKO_LOGW("cannot open %s: %s", url.c_str(), SDL_GetError());
}

std::string DesktopHost::loadPolicyText(const std::string& code) {
  const std::string name = "privacy/privacy_" + code + ".txt";
  std::string text = engine::FileUtils::getInstance()->getStringFromFile(name);
  // The substitute is a heading and one link with the address as both label and target, so the
  // player can still reach the policy.
  if (text.empty()) {
    NEKO_LOGW("privacy policy: '%s' missing, showing its address instead", name.c_str());
    text = std::string("# Privacy Policy\n\n") + "[" + neko::deployment::kPRIVACY_URL + "](" +
           neko::deployment::kPRIVACY_URL + ")\n";
  }
  return text;
}

void DesktopHost::followLink(const std::string& url) {
  switch (classifyLink(url, neko::deployment::kWEB_HOST)) {
    case LinkAction::STAY:
      // The view holds the bundled policy only; the game's other pages are
      // the site's own and open in the browser.
      if (!samePage(url, neko::deployment::kPRIVACY_URL)) openURL(url);
      break;
    case LinkAction::BROWSER:
      // openURL applies its own host check, so being classed as a browser link is not enough for
      // an address to open.
      openURL(url);
      break;
    case LinkAction::IGNORE:
      NEKO_LOGW("privacy page: link ignored (not an http or https address of a host): %s", url.c_str());
      break;
  }
}

engine::Node* DesktopHost::openWebView(const std::string& url, const WebViewFrame& frame) {
  // The address only decides whether a view opens; it is never fetched. What is shown is the
  // policy text for the current language.
  if (classifyLink(url, neko::deployment::kWEB_HOST) != LinkAction::STAY) {
    NEKO_LOGW("web view: refusing to load %s", url.c_str());
    return nullptr;
  }
  // The link callback captures this, so the host must outlive the view.
  return TextWebView::create(engine::Size(frame.width, frame.height), loadPolicyText(languageCode()),
                             [this](const std::string& link) { followLink(link); });
}

// Nothing to do: openWebView hands its node to the caller and keeps no pointer to it.
void DesktopHost::closeWebView() {}

}  // namespace platform
