// The browser host: the desktop host's services, with the page as the
// machine. Its data folder is the page's persistent storage (IndexedDB,
// mounted by the page at /save), so the cloud slot, achievements and
// analytics lines persist there like the save. Rewarded videos are the
// desktop's in-game clip and the privacy page its in-game text view.
// Differences:
//   - a post is offered through the Web Share API when the browser can share
//     a picture, and otherwise downloaded (the picture and the text as two
//     files);
//   - addresses pass the same host filter, then open in a new tab.
#pragma once

#include "DesktopHost.h"

namespace platform {

class WebHost : public DesktopHost {
 public:
  WebHost();
  static WebHost* install();

  void postTweet(const std::string& text, const std::string& imagePath) override;
  std::string getPlatformName() const override { return "Web"; }
  // The page's clipboard: the text read comes back later as a paste.
  void setClipboardText(const std::string& text) override;
  std::string getClipboardText() override;
};

}  // namespace platform
