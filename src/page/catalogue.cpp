// The element catalogue: one walk of the attached document that sorts its
// elements into the thirteen lists. The order of the walk is what gives the
// callers' positions their meaning: the login form's text inputs 1 to 3 are
// the first three text, password or file inputs in document order.

#include <array>
#include <string_view>

#include "browser/access.h"
#include "browser/walk.h"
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

// The catalogue as one walk of the page; its output lists, in this order.
constexpr std::array<ElementList WebPage::*, 13> kCatalogueLists = {
    &WebPage::Buttons,   &WebPage::Radios, &WebPage::Checkboxes, &WebPage::TextInputs, &WebPage::HiddenInputs,
    &WebPage::Images,    &WebPage::Frames, &WebPage::Forms,      &WebPage::Tables,     &WebPage::Selects,
    &WebPage::TextAreas, &WebPage::Links,  &WebPage::Divs,
};

std::uint32_t ListNumber(ElementList WebPage::*list) {
  std::uint32_t number = 0;
  while (kCatalogueLists[number] != list) ++number;
  return number;
}

WalkProgram MakeCatalogueWalk() {
  WalkBuilder w;
  using Reg = WalkBuilder::Reg;
  const Reg document = w.Root();
  const Reg all = w.NewRegister();
  const Reg collection = w.NewRegister();
  const Reg count = w.NewRegister();
  const Reg element = w.NewRegister();
  const Reg value = w.NewRegister();
  const auto read_count = [&](Reg of) {
    w.Get(value, of, "length");
    w.Whole(count, value);
  };

  // Phase 1: the inputs, by type. "type" is read afresh for every
  // comparison, and nothing is cached between them.
  w.Get(value, document, "body");
  w.Get(all, value, "all");
  w.Call(collection, all, "tags", {w.Constant(Variant("input"))});
  read_count(collection);  // read once: the pass does not follow changes
  w.Loop(count, [&](Reg i) {
    w.Call(element, collection, "item", {i});
    const auto next = w.NewLabel();
    std::vector<WalkBuilder::Label> matched;
    for (const InputKind& kind : kInputKinds) {
      w.Get(value, element, "type");
      matched.push_back(w.NewLabel());
      w.JumpIfTextEquals(value, std::string(kind.type), matched.back());
    }
    w.Jump(next);
    for (std::size_t k = 0; k < kInputKinds.size(); ++k) {
      w.Place(matched[k]);
      w.EmitObject(ListNumber(kInputKinds[k].list), element);
      w.Jump(next);
    }
    w.Place(next);
  });

  // Phase 2: the frames' window objects, the collection fetched afresh per step.
  w.Get(element, document, "frames");
  read_count(element);
  w.Loop(count, [&](Reg i) {
    w.Get(value, document, "frames");
    w.Call(element, value, "item", {i});
    w.EmitObject(ListNumber(&WebPage::Frames), element);
  });

  // Phase 3: the tag passes. They test nothing, so an object that could not
  // be fetched goes in as an empty reference.
  for (const TagPass& pass : kTagPasses) {
    w.Call(collection, all, "tags", {w.Constant(Variant(std::string(pass.tag)))});
    read_count(collection);
    w.Loop(count, [&](Reg i) {
      w.Call(element, collection, "item", {i});
      w.EmitObject(ListNumber(pass.list), element);
    });
  }
  return w.Finish(static_cast<std::uint32_t>(kCatalogueLists.size()));
}

}  // namespace

void WebPage::CatalogueElements() {
  static const WalkProgram walk = MakeCatalogueWalk();
  WalkLists found = Walk(document_, walk);
  for (std::size_t k = 0; k < found.size(); ++k) {
    ElementList& list = this->*kCatalogueLists[k];
    for (const Variant& element : found[k]) list.push_back(element.ToObject());
  }
}

}  // namespace jlz::page
