// Writes a scrambled save.dat for the save-size benchmark (bench/save_size.sh):
//   make_save DIR full         every stage of 29 levels of 16 cleared, all
//                              cats and themes owned: the biggest real save
//   make_save DIR flood MIB    {"leveldata":[{"stagedata":[{},{},...]}]} of
//                              about MIB MiB: well-formed, but no real save
//   make_save DIR cloud MIB    the same flood as the cloud snapshot (plain
//                              text in cloud/snapshot.json, as the desktop
//                              host keeps it)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/asset/FileUtils.h"
#include "neko_deployment.h"

namespace {

std::string fullSave() {
  std::string s = R"({"bgm":50,"se":50,"point":123456,"star":1392,"textureset":3,"character":7,)";
  const auto bits = [](int n) {
    std::string b = "[";
    for (int i = 0; i < n; ++i) b += std::string(i ? "," : "") + R"({"unlock":true})";
    return b + "]";
  };
  s += "\"textureset_unlock\":" + bits(50) + ",\"character_unlock\":" + bits(100) + ",\"leveldata\":[";
  for (int l = 0; l < 29; ++l) {
    s += std::string(l ? "," : "") + "{\"stagedata\":[";
    for (int st = 0; st < 16; ++st)
      s += std::string(st ? "," : "") + R"({"clear":true,"starRank":3,"highScore":99999,"playNum":123,"hint":true})";
    s += "]}";
  }
  return s + R"(],"lastPlayLevel":28,"newestLevel":28,"clearCount":999,"review":true})";
}

std::string flood(double mib) {
  const size_t want = static_cast<size_t>(mib * 1024 * 1024);
  std::string s = R"({"leveldata":[{"stagedata":[{})";
  s.reserve(want + 16);
  while (s.size() + 3 < want) s += ",{}";
  return s + "]}]}";
}

bool write(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 3 ? argv[2] : "";
  if (argc < 3 || (mode != "full" && mode != "flood" && mode != "cloud") || (mode != "full" && argc != 4)) {
    std::fprintf(stderr, "usage: %s DIR full | DIR flood MIB | DIR cloud MIB\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir / "cloud");
  std::string text = mode == "full" ? fullSave() : flood(std::atof(argv[3]));
  if (mode == "cloud") return write(dir / "cloud" / "snapshot.json", text) ? 0 : 1;
  engine::scrambleBytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), neko::deployment::kSCRAMBLE_KEY);
  return write(dir / "save.dat", text) ? 0 : 1;
}
