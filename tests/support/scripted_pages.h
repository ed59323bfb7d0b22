#pragma once
// Scripted pages for the flows' tests: documents the page object can
// catalogue (body, all, tags, frames) with text inputs inside one form.

#include <functional>
#include <string>
#include <vector>

#include "browser/variant.h"
#include "platform/sim/scripted/scripted_object.h"

namespace jlz::testing {

struct ScriptedPage {
  sim::ScriptedObject* document = nullptr;
  sim::ScriptedObject* form = nullptr;  // null for a page without a form
  sim::ScriptedObject* body = nullptr;
  std::vector<sim::ScriptedObject*> text_inputs;
  browser::DispatchRef Ref() const { return sim::ObjectPool::Ref(*document); }
  // The value last written into text input `position` (from 1).
  std::string Value(int position) const {
    return text_inputs[position - 1]->Value("value").value_or(browser::Variant()).ToText().value_or("");
  }
};

// A page titled `title` whose form (if `with_form`) holds `text_inputs` text
// inputs; its "submit" runs `on_submit`.
inline ScriptedPage MakePage(sim::ObjectPool& pool, const std::string& label, const std::string& title, int text_inputs,
                             bool with_form, std::function<void()> on_submit = {}) {
  ScriptedPage page;
  page.document = &pool.Make(label);
  page.document->Set("title", browser::Variant(title)).Set("readyState", browser::Variant("complete"));
  std::vector<sim::ScriptedObject*> elements;
  for (int i = 0; i < text_inputs; ++i) {
    auto& input = pool.MakeElement(label + ".input" + std::to_string(i + 1), "input");
    input.Set("type", browser::Variant(i == 1 ? "password" : "text")).Set("value", browser::Variant(""));
    page.text_inputs.push_back(&input);
    elements.push_back(&input);
  }
  if (with_form) {
    page.form = &pool.MakeElement(label + ".form", "form");
    page.form->SetMethod("submit", [on_submit](std::span<const browser::Variant>) {
      if (on_submit) on_submit();
      return browser::Variant();
    });
    elements.insert(elements.begin(), page.form);
  }
  auto& body = pool.MakeElement(label + ".body", "body");
  body.SetObject("all", &pool.MakeCollection(label + ".all", elements));
  page.document->SetObject("body", &body);
  page.body = &body;
  page.document->SetObject("frames", &pool.MakeCollection(label + ".frames", {}));
  return page;
}

}  // namespace jlz::testing
