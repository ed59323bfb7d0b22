/*
 * Gives the page object a way into a WebKit page through JavaScript alone: each get, put or call
 * on a member becomes one call of a script function, and the main loop is spun until its answer
 * arrives. The script keeps a table on the page's window that maps numeric handles to page
 * objects; id 0 is the document, and every object or function a call returns is stored under a new
 * handle and comes back as a new EvaluateObject. EvaluateCatalogue fills the same table in one
 * call and returns its handles as thirteen lists. Strings go in through gtk::ToUtf8 and come back
 * through gtk::ToGbk.
 */
#include "evaluate_dispatch.h"

#include <optional>
#include <string>

#include "browser/dispatch.h"
#include "browser/variant.h"
#include "platform/gtk/text.h"

namespace jlz::bench {
namespace {

using browser::Variant;

// One call: op ("get", "put", "call"), id (0 for the document), name, value,
// and args as a dictionary of "length" and the indices (the engine passes
// dictionaries, not lists of mixed values).
constexpr char kBody[] = R"JS(
const table = window.__jlzBaseline || (window.__jlzBaseline = { next: 0, objects: new Map() });
const target = id === 0 ? document : table.objects.get(id);
if (target === undefined) return { status: 'stale' };
// The original engine's members that the page object's walks use and
// today's engines lack (the bridge supplies them out of the page's sight).
const supplied = {
  all: t => ({ tags: tag => t.getElementsByTagName(tag) }),
  frames: () => ({ length: window.frames.length, item: i => window.frames[i] }),
};
if (!(name in target) && Object.hasOwn(supplied, name.toLowerCase())) {
  table.objects.set(++table.next, supplied[name.toLowerCase()](target));
  return { status: 'ok', handle: table.next };
}
let key = name;
if (!(key in target)) {
  key = undefined;
  const wanted = name.toLowerCase();
  for (let p = target; p && key === undefined; p = Object.getPrototypeOf(p)) {
    for (const k of Object.getOwnPropertyNames(p)) if (k.toLowerCase() === wanted) { key = k; break; }
  }
  if (key === undefined) return { status: 'missing' };
}
const unwrap = a => (a !== null && typeof a === 'object' && 'handle' in a) ? table.objects.get(a.handle) : a;
let result;
if (op === 'get') result = target[key];
else if (op === 'put') { target[key] = unwrap(value); return { status: 'ok' }; }
else {
  const list = [];
  for (let i = 0; i < args.length; i++) list.push(unwrap(args[String(i)]));
  result = target[key].apply(target, list);
}
if (result !== null && (typeof result === 'object' || typeof result === 'function')) {
  table.objects.set(++table.next, result);
  return { status: 'ok', handle: table.next };
}
return { status: 'ok', value: result === undefined ? null : result };
)JS";

// Only int32, double, bool and string keep their kind; any other Variant, a page object included,
// is sent as an empty string. The floating references returned here are taken by
// g_variant_dict_insert_value in Run.
GVariant* ToGVariant(const Variant& value) {
  if (const auto* i = value.As<std::int32_t>()) return g_variant_new_int32(*i);
  if (const auto* d = value.As<double>()) return g_variant_new_double(*d);
  if (const auto* b = value.As<bool>()) return g_variant_new_boolean(*b);
  if (const auto* t = value.As<std::string>()) return g_variant_new_string(gtk::ToUtf8(*t).c_str());
  return g_variant_new_string("");
}

// One object on the page, named by its handle in the script's table; the reference count starts at
// 1 for its creator, and the last Release deletes it.
class EvaluateObject final : public browser::Dispatch {
 public:
  EvaluateObject(WebKitWebView* view, double id) : view_(view), id_(id) {}
  void AddRef() override { ++references_; }
  void Release() override {
    if (--references_ == 0) delete this;
  }

 private:
  std::optional<Variant> DoGet(std::string_view member) override { return Run("get", member, {}, {}); }
  // A successful put answers status 'ok' with no value, which Convert turns into an empty Variant,
  // so has_value() means the put was done.
  bool DoPut(std::string_view member, const Variant& value) override {
    return Run("put", member, value, {}).has_value();
  }
  std::optional<Variant> DoCall(std::string_view member, std::span<const Variant> args) override {
    return Run("call", member, {}, args);
  }
  std::optional<Variant> Run(const char* op, std::string_view member, const Variant& value,
                             std::span<const Variant> args);
  std::optional<Variant> Convert(JSCValue* answer);

  WebKitWebView* view_;
  // Held as a double because it travels as a GVariant "d" and returns as a script number; 0 makes
  // the script use the document.
  double id_;
  int references_ = 1;
};

std::optional<Variant> EvaluateObject::Run(const char* op, std::string_view member, const Variant& value,
                                           std::span<const Variant> args) {
  // The arguments travel as a dictionary of "length" and string indices: two arguments become
  // {length: 2, "0": ..., "1": ...}, read back by the script as args[String(i)].
  GVariantDict list;
  g_variant_dict_init(&list, nullptr);
  g_variant_dict_insert(&list, "length", "i", static_cast<gint32>(args.size()));
  for (size_t i = 0; i < args.size(); ++i)
    g_variant_dict_insert_value(&list, std::to_string(i).c_str(), ToGVariant(args[i]));
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert(&dict, "op", "s", op);
  g_variant_dict_insert(&dict, "id", "d", id_);
  g_variant_dict_insert(&dict, "name", "s", gtk::ToUtf8(std::string(member)).c_str());
  g_variant_dict_insert_value(&dict, "value", ToGVariant(value));
  // Closing the inner dictionary yields a floating a{sv} that the outer one takes over.
  g_variant_dict_insert_value(&dict, "args", g_variant_dict_end(&list));
  struct Wait {
    bool done = false;
    JSCValue* answer = nullptr;
  } wait;
  // Each key of the dictionary becomes a parameter of kBody's function, so op, id, name, value and
  // args must keep these names.
  webkit_web_view_call_async_javascript_function(
      view_, kBody, -1, g_variant_dict_end(&dict), nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        w->answer = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        w->done = true;
      },
      &wait);
  while (!wait.done) g_main_context_iteration(nullptr, TRUE);
  // A script that throws or a call that fails leaves answer null, which ends the same way as a
  // 'stale' or 'missing' status.
  if (wait.answer == nullptr) return std::nullopt;
  auto converted = Convert(wait.answer);
  g_object_unref(wait.answer);
  return converted;
}

// Anything other than status 'ok' gives nullopt ('stale' for a handle not in the table, 'missing'
// for a name absent even case-insensitively). A handle becomes a new object on the same view;
// otherwise the value is read by its script type.
std::optional<Variant> EvaluateObject::Convert(JSCValue* answer) {
  JSCValue* status = jsc_value_object_get_property(answer, "status");
  char* text = jsc_value_to_string(status);
  const bool ok = std::string(text) == "ok";
  g_free(text);
  g_object_unref(status);
  if (!ok) return std::nullopt;
  if (jsc_value_object_has_property(answer, "handle")) {
    JSCValue* handle = jsc_value_object_get_property(answer, "handle");
    const double id = jsc_value_to_double(handle);
    g_object_unref(handle);
    return Variant(browser::DispatchRef::Adopt(new EvaluateObject(view_, id)));
  }
  JSCValue* value = jsc_value_object_get_property(answer, "value");
  // Starting from an empty Variant means a null value, which the script also sends for undefined,
  // is a present but empty result rather than a failure.
  std::optional<Variant> result = Variant();
  if (jsc_value_is_string(value)) {
    char* utf8 = jsc_value_to_string(value);
    result = Variant(gtk::ToGbk(utf8));
    g_free(utf8);
  } else if (jsc_value_is_number(value)) {
    // Every script number comes back as a double, even when the page holds an integer.
    result = Variant(jsc_value_to_double(value));
  } else if (jsc_value_is_boolean(value)) {
    result = Variant(static_cast<bool>(jsc_value_to_boolean(value)));
  }
  g_object_unref(value);
  return result;
}

// The catalogue: inputs by type (the first match decides), then the frames,
// then the tag passes, each collection's length read once; the lists in the
// page object's order (buttons, radios, check boxes, text inputs, hidden
// inputs, images, frames, forms, tables, selects, text areas, links, divs).
constexpr char kCatalogue[] = R"JS(
const table = window.__jlzBaseline || (window.__jlzBaseline = { next: 0, objects: new Map() });
const lists = Array.from({ length: 13 }, () => []);
const keep = (list, object) => {
  table.objects.set(++table.next, object);
  lists[list].push(table.next);
};
const kinds = [['button', 0], ['submit', 0], ['reset', 0], ['radio', 1], ['checkbox', 2], ['text', 3],
               ['password', 3], ['file', 3], ['hidden', 4], ['image', 5]];
const body = document.body;
const inputs = body.getElementsByTagName('input');
for (let i = 0, n = inputs.length; i < n; i++) {
  const element = inputs.item(i);
  for (const [type, list] of kinds) {
    if (element.type === type) { keep(list, element); break; }
  }
}
for (let i = 0, n = window.frames.length; i < n; i++) keep(6, window.frames[i]);
const passes = [['form', 7], ['image', 5], ['img', 5], ['button', 0], ['table', 8], ['select', 9],
                ['textarea', 10], ['a', 11], ['div', 12]];
for (const [tag, list] of passes) {
  const found = body.getElementsByTagName(tag);
  for (let i = 0, n = found.length; i < n; i++) keep(list, found.item(i));
}
return lists;
)JS";

}  // namespace

// Runs kCatalogue once and reads its thirteen lists of handles; on a failed call, or an answer
// that isn't an array, the result is empty rather than thirteen empty lists.
std::vector<std::vector<double>> EvaluateCatalogue(WebKitWebView* view) {
  struct Wait {
    bool done = false;
    JSCValue* answer = nullptr;
  } wait;
  webkit_web_view_call_async_javascript_function(
      view, kCatalogue, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        w->answer = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        w->done = true;
      },
      &wait);
  while (!wait.done) g_main_context_iteration(nullptr, TRUE);
  std::vector<std::vector<double>> lists;
  if (wait.answer == nullptr || !jsc_value_is_array(wait.answer)) return lists;
  // 13 is the number of lists kCatalogue builds; index k here is the same list as lists[k] there.
  for (guint k = 0; k < 13; ++k) {
    JSCValue* list = jsc_value_object_get_property_at_index(wait.answer, k);
    JSCValue* length = jsc_value_object_get_property(list, "length");
    // Read once per list, so each list's vector is reserved to its full size before the handles
    // are read.
    const auto count = static_cast<guint>(jsc_value_to_int32(length));
    std::vector<double>& numbers = lists.emplace_back();
    numbers.reserve(count);
    for (guint i = 0; i < count; ++i) {
      JSCValue* number = jsc_value_object_get_property_at_index(list, i);
      numbers.push_back(jsc_value_to_double(number));
      g_object_unref(number);
    }
    g_object_unref(length);
    g_object_unref(list);
  }
  g_object_unref(wait.answer);
  return lists;
}

// Handle 0 needs no table entry, so this creates no state in the page until a member is first
// reached.
browser::DispatchRef EvaluateDocument(WebKitWebView* view) {
  return browser::DispatchRef::Adopt(new EvaluateObject(view, 0));
}

}  // namespace jlz::bench
