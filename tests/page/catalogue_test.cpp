// The element catalogue: the order of the walk, which gives positions their
// meaning, and its exact calls.

#include <gtest/gtest.h>

#include "page/web_page.h"
#include "page_fixture.h"

namespace jlz::page::testing {
namespace {

using Strings = std::vector<std::string>;

// Each test attaches a built document and reads the lists, the call log or the reference counts it
// leaves.
class CatalogueTest : public PageTest {};

// Inputs are walked before the tag passes, so input buttons precede the button tag, and image
// inputs precede "image" tags, which precede "img" tags.
TEST_F(CatalogueTest, ListsFollowTheWalkOrder) {
  PageBuilder b(pool);
  b.Tag("buttonTag", "button");
  b.Input("submit", "submit");  // after the button tag in the page, yet Buttons 1
  b.Tag("img", "img");
  b.Tag("imageTag", "image");
  b.Input("imageInput", "image");  // before every img element
  b.Input("plain", "text");        // an input without a type attribute reads "text"
  b.Input("colour", "color");      // a type outside the table: skipped
  b.UntypedInput("untyped");       // a type that cannot be read: skipped
  b.Input("shouting", "TEXT");     // types compare with case: skipped
  b.Input("password", "password");
  b.Input("upload", "file");
  b.Input("tick", "checkbox");
  b.Input("choice", "radio");
  b.Input("secret", "hidden");
  b.Input("reset", "reset");
  b.Input("push", "button");
  for (const char* tag : {"form", "table", "select", "textarea", "a", "div"}) b.Tag(std::string(tag) + "1", tag);
  // TextInputs gathers text, password and file inputs; the unread, unlisted and upper-case types
  // fall into no list.
  page.AttachToDocument(DocumentRef(b.Build()));

  struct Case {
    const char* list;
    const ElementList& got;
    Strings want;
  };
  const Case cases[] = {
      {"Buttons", page.Buttons, {"submit", "reset", "push", "buttonTag"}},
      {"Images", page.Images, {"imageInput", "imageTag", "img"}},
      {"TextInputs", page.TextInputs, {"plain", "password", "upload"}},
      {"Checkboxes", page.Checkboxes, {"tick"}},
      {"Radios", page.Radios, {"choice"}},
      {"HiddenInputs", page.HiddenInputs, {"secret"}},
      {"Forms", page.Forms, {"form1"}},
      {"Tables", page.Tables, {"table1"}},
      {"Selects", page.Selects, {"select1"}},
      {"TextAreas", page.TextAreas, {"textarea1"}},
      {"Links", page.Links, {"a1"}},
      {"Divs", page.Divs, {"div1"}},
      {"Frames", page.Frames, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Labels(c.got), c.want) << c.list;
}

// One text input, one div and one frame give a short walk whose every call can be listed.
TEST_F(CatalogueTest, TheWalkMakesExactlyTheseCalls) {
  PageBuilder b(pool);
  b.Input("in", "text");
  b.Tag("div", "div");
  b.Frame("frame");
  page.AttachToDocument(DocumentRef(b.Build()));

  Strings want = {"doc.get body", "body.get all", "all.call tags", "all.tags(input).get length",
                  "all.tags(input).call item"};
  // The type is read afresh for each comparison until "text" matches on the sixth.
  for (int i = 0; i < 6; ++i) want.push_back("in.get type");  // button, submit, reset, radio, checkbox, text
  // The frames collection is fetched twice: once for its length, once more to fetch the item.
  for (const char* line : {"doc.get frames", "frames.get length", "doc.get frames", "frames.call item"}) {
    want.push_back(line);
  }
  // Each tag pass asks for the collection and its length; only the div pass finds an element to
  // fetch.
  for (const char* tag : {"form", "image", "img", "button", "table", "select", "textarea", "a", "div"}) {
    want.push_back("all.call tags");
    want.push_back("all.tags(" + std::string(tag) + ").get length");
  }
  want.push_back("all.tags(div).call item");
  EXPECT_EQ(pool.Log().Lines(), want);

  // The tags asked for, in order, and the index given to "item" as a floating-point number.
  Strings tags;
  for (const auto& call : pool.Log().Calls()) {
    if (call.member == "tags") tags.push_back(*call.args.at(0).ToText());
    if (call.member == "item") {
      ASSERT_EQ(call.args.size(), 1u);
      EXPECT_EQ(call.args[0].Type(), browser::VariantType::Double) << call.object;
      EXPECT_EQ(*call.args[0].ToNumber(), 0.0);
    }
  }
  // Frames are not a tag pass; they come from the document's frames collection.
  EXPECT_EQ(tags, (Strings{"input", "form", "image", "img", "button", "table", "select", "textarea", "a", "div"}));
}

// Types are compared in a fixed order, one read per comparison: "hidden" is the ninth, "image" the
// tenth, and a type matching none costs all 10 reads.
TEST_F(CatalogueTest, TheTypeIsReadAfreshForEveryComparison) {
  struct Case {
    const char* type;
    int reads;
  };
  const Case cases[] = {{"button", 1},   {"submit", 2}, {"reset", 3},  {"radio", 4},  {"checkbox", 5}, {"text", 6},
                        {"password", 7}, {"file", 8},   {"hidden", 9}, {"image", 10}, {"color", 10},   {"", 10}};
  for (const Case& c : cases) {
    ObjectPool local;
    sim::SimHost local_host;
    WebPage local_page(local_host, local_host);
    PageBuilder b(local);
    b.Input("in", c.type);
    local_page.AttachToDocument(ExposeDocument(b.Build()));
    EXPECT_EQ(local.Log().Count("in", RecordedCall::Kind::Get, "type"), c.reads) << c.type;
  }
}

// The hidden input is still fetched by index 2 but lands in no text list.
TEST_F(CatalogueTest, ItemIndicesCountFromZeroAsDoubles) {
  PageBuilder b(pool);
  b.Input("first", "text");
  b.Input("second", "text");
  b.Input("third", "hidden");
  page.AttachToDocument(DocumentRef(b.Build()));
  std::vector<double> indices;
  for (const auto& call : pool.Log().Calls()) {
    if (call.object == "all.tags(input)" && call.member == "item") {
      EXPECT_EQ(call.args.at(0).Type(), browser::VariantType::Double);
      indices.push_back(*call.args[0].ToNumber());
    }
  }
  EXPECT_EQ(indices, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(Labels(page.TextInputs), (Strings{"first", "second"}));
}

// Each frame entry is the frame's window; its document is not walked, so its input is not listed.
TEST_F(CatalogueTest, AFramesetYieldsOneEntryPerFrameWindowAndNotTheFramesInputs) {
  PageBuilder b(pool);
  ScriptedObject& left = b.Frame("leftWindow");
  b.Frame("rightWindow");
  // The frame's own document has an input; the catalogue does not go there.
  PageBuilder inner(pool);
  inner.Input("innerInput", "text");
  left.SetObject("document", &inner.Build());
  page.AttachToDocument(DocumentRef(b.Build()));
  EXPECT_EQ(Labels(page.Frames), (Strings{"leftWindow", "rightWindow"}));
  EXPECT_EQ(page.TextInputs.size(), 0u);
  // The frames length is read once, however many frames there are.
  EXPECT_EQ(pool.Log().Count("frames", RecordedCall::Kind::Get, "length"), 1);
}

// CatalogueElements appends to the lists without emptying them, so a second pass after the attach
// doubles each entry.
TEST_F(CatalogueTest, ASecondCatalogueWithoutClearDoublesEveryList) {
  PageBuilder b(pool);
  b.Input("name", "text");
  b.Input("go", "submit");
  b.Tag("form", "form");
  b.Tag("box", "div");
  b.Frame("frame");
  page.AttachToDocument(DocumentRef(b.Build()));
  page.CatalogueElements();
  EXPECT_EQ(Labels(page.TextInputs), (Strings{"name", "name"}));
  EXPECT_EQ(Labels(page.Buttons), (Strings{"go", "go"}));
  EXPECT_EQ(Labels(page.Forms), (Strings{"form", "form"}));
  EXPECT_EQ(Labels(page.Divs), (Strings{"box", "box"}));
  EXPECT_EQ(Labels(page.Frames), (Strings{"frame", "frame"}));
}

// Every tag call but "div" fails, and the div collection has a length but no way to fetch an item.
TEST_F(CatalogueTest, TagPassesAppendWhatCouldNotBeFetchedAsEmptyReferences) {
  // A collection that claims two divs but cannot hand them out.
  ScriptedObject& broken = pool.Make("broken").Set("length", Variant(std::int32_t{2}));
  ScriptedObject& all =
      pool.Make("all").SetMethod("tags", [&](std::span<const Variant> args) -> std::optional<Variant> {
        if (args[0].ToText() == "div") return Variant(ObjectPool::Ref(broken));
        return std::nullopt;
      });
  ScriptedObject& body = pool.Make("body").SetObject("all", &all);
  ScriptedObject& doc = pool.Make("doc").SetObject("body", &body);
  page.AttachToDocument(DocumentRef(doc));
  // Each of the two claimed items is appended as an empty reference rather than skipped.
  EXPECT_EQ(Labels(page.Divs), (Strings{"<empty>", "<empty>"}));
  EXPECT_EQ(page.TextInputs.size() + page.Forms.size() + page.Frames.size(), 0u);
}

// An empty page still attaches: the document is kept and all 13 lists stay empty.
TEST_F(CatalogueTest, APageWithNothingListedLeavesEveryListEmpty) {
  ScriptedObject& doc = PageBuilder(pool).Build();
  page.AttachToDocument(DocumentRef(doc));
  for (const ElementList* list :
       {&page.Divs, &page.Buttons, &page.Tables, &page.Radios, &page.Checkboxes, &page.TextInputs, &page.Selects,
        &page.Links, &page.HiddenInputs, &page.Images, &page.TextAreas, &page.Frames, &page.Forms}) {
    EXPECT_TRUE(list->empty());
  }
  EXPECT_EQ(ScriptedBehind(page.Document()), &doc);
}

// With no document there is nothing to walk.
TEST_F(CatalogueTest, OnADetachedObjectNothingIsAppended) {
  page.CatalogueElements();
  EXPECT_EQ(page.TextInputs.size() + page.Frames.size() + page.Divs.size(), 0u);
}

TEST_F(CatalogueTest, EveryReferenceTakenIsGivenBack) {
  PageBuilder b(pool);
  ScriptedObject& in = b.Input("in", "text");
  b.Input("skipped", "color");
  b.Tag("div", "div");
  b.Frame("frame");
  page.AttachToDocument(DocumentRef(b.Build()));
  page.CatalogueElements();
  // The attach and the extra pass each add one entry; any reference the walk held would raise this
  // count.
  EXPECT_EQ(in.RefCount(), 2);  // one per list entry, nothing held by the walk
  page.Clear();
  // After Clear no pool object is still referenced.
  EXPECT_EQ(pool.Leaks(), Strings{});
  EXPECT_FALSE(pool.AnyOverReleased());
}

}  // namespace
}  // namespace jlz::page::testing
