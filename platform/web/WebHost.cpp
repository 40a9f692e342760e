#include "WebHost.h"

#include <emscripten/emscripten.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/Log.h"

namespace platform {

namespace {
// A new tab that is not handed the game's page (its opener is cut; the
// "noopener" feature would do the same but hides whether a tab opened).
EM_JS(int, neko_open_tab, (const char* url), {
  const w = window.open(UTF8ToString(url), "_blank");
  if (!w) return 0;
  w.opener = null;
  return 1;
});

// Defined by the page (shell/nekomichi.pre.js): shares or downloads.
EM_JS(void, neko_share_post, (const char* text, const unsigned char* png, int pngSize), {
  const picture = pngSize > 0 ? HEAPU8.slice(png, png + pngSize) : null;
  Module.nekoSharePost(UTF8ToString(text), picture);
});

// The system clipboard through the page: writing is allowed on a tap, and
// reading asks the player, so the text comes back later, as a paste
// (neko_web_paste). A refusal leaves Ctrl+V, which the page passes on.
EM_JS(void, neko_clipboard_write, (const char* text), {
  const t = UTF8ToString(text);
  if (navigator.clipboard && navigator.clipboard.writeText)
    navigator.clipboard.writeText(t).catch(function (e) { console.warn('clipboard not written: ' + e); });
});
EM_JS(void, neko_clipboard_read, (), {
  if (!navigator.clipboard || !navigator.clipboard.readText) {
    console.warn('this browser does not let the game read the clipboard: paste with Ctrl+V');
    return;
  }
  navigator.clipboard.readText().then(function (t) {
    if (t) Module.ccall('neko_web_paste', null, ['string'], [t.slice(0, 4096)]);
  }).catch(function (e) { console.warn('clipboard not read (' + e + '): paste with Ctrl+V'); });
});

DesktopHost::Options webOptions() {
  DesktopHost::Options o;
  o.openUrlFunc = [](const std::string& url) {
    // A blocked pop-up leaves the game where it is; say so in the console.
    if (neko_open_tab(url.c_str()) == 0) NEKO_LOGW("the browser did not open a tab for %s", url.c_str());
    return true;
  };
  return o;
}
}  // namespace

WebHost::WebHost() : DesktopHost(webOptions()) {}

WebHost* WebHost::install() {
  static WebHost host;
  setHost(&host);
  host.start();
  return &host;
}

void WebHost::setClipboardText(const std::string& text) {
  DesktopHost::setClipboardText(text);
  neko_clipboard_write(text.c_str());
}

std::string WebHost::getClipboardText() {
  neko_clipboard_read();
  return {};
}

void WebHost::postTweet(const std::string& text, const std::string& imagePath) {
  std::string picture;
  if (!imagePath.empty()) {
    std::ifstream in(imagePath, std::ios::binary);
    picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (picture.empty()) NEKO_LOGW("post: picture '%s' missing, sharing the text only", imagePath.c_str());
  neko_share_post(text.c_str(), reinterpret_cast<const unsigned char*>(picture.data()),
                  static_cast<int>(picture.size()));
  NEKO_LOGI("post offered to the browser (%zu bytes of picture)", picture.size());
}

}  // namespace platform
