/*
 * Ends an object's life when its last reference goes, and lets one process-wide pool hold a new
 * object's first reference until the next drain.
 */
#include "engine/base/Ref.h"

#include <algorithm>

namespace engine {

Ref::~Ref() = default;

void Ref::release() {
  assert(refCount_ > 0);
  if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance()->addObject(this);
  return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
  static AutoreleasePool pool;
  return &pool;
}

void AutoreleasePool::clear() {
  std::vector<Ref*> drained;
  // Swapping first keeps this loop valid when a destructor run by release() adds objects to the
  // pool.
  drained.swap(objects_);
  for (Ref* obj : drained) obj->release();
}

bool AutoreleasePool::contains(const Ref* obj) const {
  return std::find(objects_.begin(), objects_.end(), obj) != objects_.end();
}

}  // namespace engine
