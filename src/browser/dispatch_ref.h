#pragma once
// A counted reference to one automation object of a page's object model.

#include <utility>

namespace jlz::browser {

class Dispatch;

// Either empty or holding exactly one reference, which it owns. A copy takes
// a reference of its own; Release gives the reference back and leaves the
// holder empty. Releasing an empty holder does nothing.
class DispatchRef {
 public:
  DispatchRef() = default;
  // Takes ownership of a reference the caller already holds.
  static DispatchRef Adopt(Dispatch* object) { return DispatchRef(object); }
  // Takes a new reference to `object`.
  static DispatchRef Share(Dispatch* object);

  DispatchRef(const DispatchRef& other);
  DispatchRef(DispatchRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  DispatchRef& operator=(const DispatchRef& other);
  DispatchRef& operator=(DispatchRef&& other) noexcept;
  ~DispatchRef() { Release(); }

  void Release();
  bool IsEmpty() const { return object_ == nullptr; }
  explicit operator bool() const { return object_ != nullptr; }
  Dispatch* Get() const { return object_; }
  Dispatch* operator->() const { return object_; }

  friend bool operator==(const DispatchRef& a, const DispatchRef& b) { return a.object_ == b.object_; }

 private:
  explicit DispatchRef(Dispatch* object) : object_(object) {}
  Dispatch* object_ = nullptr;
};

}  // namespace jlz::browser
