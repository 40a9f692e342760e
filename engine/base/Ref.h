// Reference counting with a per-frame autorelease pool. create() functions
// return autoreleased objects; a parent (or a retaining container) keeps a
// child alive. The pool is drained once per frame by the Director.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain() { ++refCount_; }
  void release();
  Ref* autorelease();
  unsigned getReferenceCount() const { return refCount_; }

 protected:
  Ref() = default;

 private:
  unsigned refCount_ = 1;
};

// The body of every create(): `fresh` is a new object and `init` readies it
// (a lambda, written inside the class's own create() so that it may call
// private initialisers). On success the object goes to the autorelease pool;
// when new failed or init says no, the object is destroyed and the caller gets
// null, never a half-made object.
template <class T, class Init>
T* autoreleased(T* fresh, Init&& init) {
  if (!fresh) return nullptr;
  if (!init(*fresh)) {
    delete fresh;
    return nullptr;
  }
  fresh->autorelease();
  return fresh;
}

class AutoreleasePool {
 public:
  static AutoreleasePool* getInstance();
  void addObject(Ref* obj) { objects_.push_back(obj); }
  // Releases every object added since the last drain (objects added while
  // draining are kept for the next drain).
  void clear();
  bool contains(const Ref* obj) const;
  size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
};

// Retaining vector (the engine's Vector<T*>): push retains, erase/destroy releases.
template <class T>
class RefVector {
 public:
  RefVector() = default;
  RefVector(const RefVector& o) : v_(o.v_) { for (auto* p : v_) p->retain(); }
  RefVector& operator=(const RefVector& o) {
    if (this != &o) { RefVector tmp(o); std::swap(v_, tmp.v_); }
    return *this;
  }
  RefVector(RefVector&& o) noexcept : v_(std::move(o.v_)) { o.v_.clear(); }
  RefVector& operator=(RefVector&& o) noexcept {
    if (this != &o) { clear(); v_ = std::move(o.v_); o.v_.clear(); }
    return *this;
  }
  ~RefVector() { clear(); }

  void pushBack(T* p) { if (p) { p->retain(); v_.push_back(p); } }
  void insert(size_t i, T* p) { if (p) { p->retain(); v_.insert(v_.begin() + static_cast<long>(i), p); } }
  void eraseObject(T* p) {
    for (auto it = v_.begin(); it != v_.end(); ++it)
      if (*it == p) { v_.erase(it); p->release(); return; }
  }
  void erase(size_t i) { T* p = v_[i]; v_.erase(v_.begin() + static_cast<long>(i)); p->release(); }
  void clear() { auto old = std::move(v_); v_.clear(); for (auto* p : old) p->release(); }
  T* at(size_t i) const { return v_.at(i); }
  T* front() const { return v_.front(); }
  T* back() const { return v_.back(); }
  bool contains(const T* p) const { for (auto* q : v_) if (q == p) return true; return false; }
  size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }
  const std::vector<T*>& data() const { return v_; }

 private:
  std::vector<T*> v_;
};

}  // namespace engine
