// The element catalogue: one walk of the attached document that sorts its
// elements into the thirteen lists. The order of the walk is what gives the
// callers' positions their meaning: the login form's text inputs 1 to 3 are
// the first three text, password or file inputs in document order.

#include <array>
#include <string_view>

#include "browser/access.h"
#include "page/path.h"
#include "page/web_page.h"

namespace jlz::page {

using namespace browser;

namespace {

// Inputs by their "type", in the order of comparison; the first match decides.
struct InputKind {
  std::string_view type;
  ElementList WebPage::*list;
};
constexpr std::array<InputKind, 10> kInputKinds = {{
    {"button", &WebPage::Buttons},
    {"submit", &WebPage::Buttons},
    {"reset", &WebPage::Buttons},
    {"radio", &WebPage::Radios},
    {"checkbox", &WebPage::Checkboxes},
    {"text", &WebPage::TextInputs},
    {"password", &WebPage::TextInputs},
    {"file", &WebPage::TextInputs},
    {"hidden", &WebPage::HiddenInputs},
    {"image", &WebPage::Images},
}};

// The tag passes after the inputs and the frames, in order.
struct TagPass {
  std::string_view tag;
  ElementList WebPage::*list;
};
constexpr std::array<TagPass, 9> kTagPasses = {{
    {"form", &WebPage::Forms},
    {"image", &WebPage::Images},
    {"img", &WebPage::Images},
    {"button", &WebPage::Buttons},
    {"table", &WebPage::Tables},
    {"select", &WebPage::Selects},
    {"textarea", &WebPage::TextAreas},
    {"a", &WebPage::Links},
    {"div", &WebPage::Divs},
}};

// Index i of a pass, 0-based, as the floating-point number "item" is given.
Variant PassIndex(std::int32_t i) {
  return Variant(static_cast<double>(i));
}

}  // namespace

void WebPage::CatalogueElements() {
  // Phase 1: the inputs, by type. "type" is read afresh for every
  // comparison, and nothing is cached between them.
  DispatchRef body = GetObjectProperty(document_, "body");
  DispatchRef all = GetObjectProperty(body, "all");
  body.Release();
  DispatchRef collection = CallObjectMethod(all, "tags", {Variant("input")});
  DispatchRef element;
  const std::int32_t inputs = path::Length(collection);  // read once: the pass does not follow changes
  for (std::int32_t i = 0; i < inputs; ++i) {
    element = CallObjectMethod(collection, "item", {PassIndex(i)});
    for (const InputKind& kind : kInputKinds) {
      if (GetTextProperty(element, "type") == kind.type) {
        (this->*kind.list).push_back(element);
        break;
      }
    }
  }

  // Phase 2: the frames' window objects, the collection fetched afresh per step.
  DispatchRef frames = GetObjectProperty(document_, "frames");
  const std::int32_t frame_count = path::Length(frames);
  frames.Release();
  for (std::int32_t i = 0; i < frame_count; ++i) {
    frames = GetObjectProperty(document_, "frames");
    DispatchRef frame = CallObjectMethod(frames, "item", {PassIndex(i)});
    frames.Release();
    Frames.push_back(std::move(frame));
  }

  // Phase 3: the tag passes. They test nothing, so an object that could not
  // be fetched goes in as an empty reference.
  for (const TagPass& pass : kTagPasses) {
    collection = CallObjectMethod(all, "tags", {Variant(std::string(pass.tag))});
    const std::int32_t count = path::Length(collection);
    for (std::int32_t i = 0; i < count; ++i) {
      (this->*pass.list).push_back(CallObjectMethod(collection, "item", {PassIndex(i)}));
    }
  }

  all.Release();
  collection.Release();
  element.Release();
}

}  // namespace jlz::page
