/*
 * Keeps DispatchRef's counting rules: Share and copying call AddRef, moving transfers the pointer,
 * and Release empties the holder before releasing the object.
 */
#include "browser/dispatch_ref.h"

#include "browser/dispatch.h"

namespace jlz::browser {

DispatchRef DispatchRef::Share(Dispatch* object) {
  if (object != nullptr) object->AddRef();
  return DispatchRef(object);
}

DispatchRef::DispatchRef(const DispatchRef& other) : object_(other.object_) {
  if (object_ != nullptr) object_->AddRef();
}

DispatchRef& DispatchRef::operator=(const DispatchRef& other) {
  // The copy takes its reference before the old one is given back, so reassigning the same object
  // never drops its count to zero midway.
  if (this != &other) *this = DispatchRef(other);
  return *this;
}

DispatchRef& DispatchRef::operator=(DispatchRef&& other) noexcept {
  if (this != &other) {
    Release();
    object_ = std::exchange(other.object_, nullptr);
  }
  return *this;
}

void DispatchRef::Release() {
  if (Dispatch* object = std::exchange(object_, nullptr)) object->Release();
}

}  // namespace jlz::browser
