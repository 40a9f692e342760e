#include "platform/Host.h"

namespace platform {

namespace {
// Everything off, nothing available: the game without a platform.
Host& silentHost() {
  static Host host;
  return host;
}
Host* g_host = nullptr;
}  // namespace

void setHost(Host* host) { g_host = host; }

Host* getHost() { return g_host ? g_host : &silentHost(); }

}  // namespace platform
