#pragma once
// An owning pointer to a GObject: one reference, given back with g_object_unref.

#include <glib-object.h>

#include <utility>

namespace jlz::webkit {

template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller holds (a "transfer full" result).
  explicit GObjectPtr(T* adopted) : object_(adopted) {}
  // Takes a new reference (for a "transfer none" result).
  static GObjectPtr Share(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }
  GObjectPtr(const GObjectPtr& other) : GObjectPtr(Share(other.object_)) {}
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_ != nullptr) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace jlz::webkit
