// The screens' create(): allocate, give it the root's content catalogue,
// init(), and hand the object to the autorelease pool; when init() fails the
// object is destroyed and the caller gets null. A macro rather than a
// base-class template so that it expands inside the class and the
// constructors can stay private.
#pragma once

#include "engine/base/Ref.h"

#define NEKO_SCREEN_CREATE_FUNC(Type) \
  static Type* create(Catalog* catalog = nullptr) { \
    return engine::autoreleased(new Type(), [&](Type& screen) { \
      screen.setCatalog(catalog); \
      return screen.init(); \
    }); \
  }
