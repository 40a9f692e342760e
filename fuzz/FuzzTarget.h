// One fuzz target = one function body that takes arbitrary bytes, feeds them
// to a reader and checks what the reader promises. The same body is built two
// ways: as a libFuzzer program (NEKO_LIBFUZZER defined, one target per
// executable) and into the replay test, which runs every committed corpus and
// regression file through every target in each ordinary (and sanitizer) build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nekofuzz {

// A broken promise (not a crash): the libFuzzer build aborts so the input is
// kept; the replay test records a failure naming the input.
void reportFailure(const char* what, const char* file, int line);

using Body = void (*)(const uint8_t* data, size_t size);

#ifndef NEKO_LIBFUZZER
struct Registrar {
  Registrar(const char* name, Body body);
};
#endif

inline std::string asText(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace nekofuzz

#define NEKO_FUZZ_CHECK(cond)                                                 \
  do {                                                                        \
    if (!(cond)) ::nekofuzz::reportFailure(#cond, __FILE__, __LINE__);        \
  } while (0)

#ifdef NEKO_LIBFUZZER
#define NEKO_FUZZ_ENTRY_(name)                                                     \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {        \
    nekoFuzzBody_##name(data, size);                                               \
    return 0;                                                                      \
  }
#else
#define NEKO_FUZZ_ENTRY_(name) static ::nekofuzz::Registrar nekoFuzzRegistrar_##name(#name, &nekoFuzzBody_##name);
#endif

#define NEKO_FUZZ_TARGET(name)                                       \
  static void nekoFuzzBody_##name(const uint8_t* data, size_t size); \
  NEKO_FUZZ_ENTRY_(name)                                             \
  static void nekoFuzzBody_##name(const uint8_t* data, size_t size)
