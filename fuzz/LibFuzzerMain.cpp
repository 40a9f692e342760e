// The libFuzzer side of a broken promise: say what broke and abort, so the
// fuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>

#include "FuzzTarget.h"

namespace nekofuzz {

void reportFailure(const char* what, const char* file, int line) {
  // stdout: fuzz/run closes stderr to keep the readers' log lines out.
  std::printf("fuzz check failed: %s (%s:%d)\n", what, file, line);
  std::fflush(stdout);
  std::abort();
}

}  // namespace nekofuzz
