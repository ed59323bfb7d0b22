// Edit boxes under the typing rules: byte limits counted in GBK, password
// characters, the digit filter, the whole-number rewrite when the focus
// leaves, and read-only fields whose text can still be selected and copied.

#include "gtk_test_support.h"
#include "test_designs.h"

namespace jlz::gtk::testing {
namespace {

// Each test opens a window from EditDesign, drives its GtkEntry with toolkit calls and reads the
// text back through the host.
class EditTest : public HostTest {
 protected:
  GtkWidget* Open(const platform::EditOptions& options) {
    design = EditDesign(options);
    handle = host->CreateNativeWindow(design, recorder);
    host->ShowNativeWindow(handle, platform::ShowCommand::Show);
    Settle();
    // The edit is control 0, the index that Text and SetControlText use.
    return host->Find(handle)->controls[0].widget;
  }

  // Characters one by one at the end, as typing inserts them.
  static void Type(GtkWidget* box, const std::string& gbk) {
    // The entry holds UTF-8, so the GBK literal is converted first and then inserted one UTF-8
    // character per call, as keystrokes arrive.
    const std::string utf8 = Utf8(gbk);
    for (const char* p = utf8.c_str(); *p != 0; p = g_utf8_next_char(p)) {
      // The end is re-read each time because a refused or cut character leaves it where it was.
      gint position = gtk_entry_get_text_length(GTK_ENTRY(box));
      gtk_editable_insert_text(GTK_EDITABLE(box), p, static_cast<gint>(g_utf8_next_char(p) - p), &position);
    }
  }
  // A paste: the whole text inserted at once.
  static void Paste(GtkWidget* box, const std::string& gbk) {
    gint position = gtk_entry_get_text_length(GTK_ENTRY(box));
    gtk_editable_insert_text(GTK_EDITABLE(box), Utf8(gbk).c_str(), -1, &position);
  }
  static void LeaveFocus(GtkWidget* box) {
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    // The window is referenced because gdk_event_free releases the event's window.
    event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(box)));
    event->focus_change.in = FALSE;
    // Focus-out is what triggers the whole-number rewrite checked below.
    gtk_widget_send_focus_change(box, event);
    gdk_event_free(event);
  }
  std::string Text() { return host->ControlText(handle, 0); }

  platform::WindowDesign design;
  Recorder recorder;
  platform::WindowHandle handle = 0;
};

TEST_F(EditTest, ByteLimitsCountGbkBytes) {
  struct Case {
    int limit;
    bool paste;
    std::string input;
    std::string kept;
  };
  // Characters are cut one at a time, so a narrower one after a refused one can still fit: in the
  // first row 'a' becomes byte 15.
  const Case cases[] = {
      {15, false, "一二三四五六七八a", "一二三四五六七a"},  // the eighth Chinese character would make 16 bytes
      {15, false, "abcdefghijklmnopq", "abcdefghijklmno"},
      {15, true, "一二三四五六七八", "一二三四五六七"},
      {4, false, "中文字", "中文"},
      {4, true, "a中文", "a中"},  // never half a character
      {0, true, "不限长度的一段很长的文字", "不限长度的一段很长的文字"},
  };
  for (const Case& c : cases) {
    GtkWidget* box = Open({.max_bytes = c.limit});
    c.paste ? Paste(box, c.input) : Type(box, c.input);
    EXPECT_EQ(Text(), c.kept) << c.input << " into " << c.limit;
    host->DestroyNativeWindow(handle);
  }
}

TEST_F(EditTest, PasswordBoxesShowTheirCharacter) {
  for (char mask : {'0', '*'}) {
    GtkWidget* box = Open({.max_bytes = 15, .password_char = mask});
    Type(box, "secret密");
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(box)));
    // The mask byte is compared as a code point, which matches for ASCII masks such as '0' and
    // '*'.
    EXPECT_EQ(gtk_entry_get_invisible_char(GTK_ENTRY(box)), static_cast<gunichar>(mask));
    EXPECT_EQ(Text(), "secret密");
    host->DestroyNativeWindow(handle);
  }
}

TEST_F(EditTest, DigitFilterRefusesOtherPrintableCharacters) {
  GtkWidget* box = Open({.filter = platform::InputFilter::DigitsAndMinus});
  // Typed and pasted text pass the same filter: the letters, the blank and the Chinese character
  // are dropped.
  Type(box, "12a-3 b中4");
  Paste(box, "x5y");
  EXPECT_EQ(Text(), "12-345");
}

TEST_F(EditTest, WholeNumberRewriteWhenTheFocusLeaves) {
  const std::pair<std::string, std::string> cases[] = {
      {"0", ""},
      {"-0", ""},
      {"42", "42"},
      {"007", "7"},
      {"-12-3", "-12"},
      {"99999999999", "2147483647"},
      {"-99999999999", "-2147483648"},
      {"2147483648", "2147483647"},
      {"-", ""},
  };
  GtkWidget* box = Open({.filter = platform::InputFilter::DigitsAndMinus, .whole_number = true});
  for (const auto& [typed, kept] : cases) {
    // One window serves every case, so each case is cleared through the host before typing.
    host->SetControlText(handle, 0, "");
    Type(box, typed);
    // Nothing is rewritten while typing: '007' and '-' stay as typed until focus leaves.
    EXPECT_EQ(Text(), typed);
    LeaveFocus(box);
    EXPECT_EQ(Text(), kept) << typed;
  }
}

TEST_F(EditTest, TypingRaisesChangeEventsAndTheProgramsTextDoesNot) {
  GtkWidget* box = Open({});
  // Only typing raises change events, one per inserted character, so 'ab' gives two.
  host->SetControlText(handle, 0, "程序");
  EXPECT_TRUE(recorder.events.empty());
  Type(box, "ab");
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"control 0", "control 0"}));
}

TEST_F(EditTest, ReadOnlyTextCanBeSelectedAndCopied) {
  GtkWidget* box = Open({.read_only = true, .centred = true});
  host->SetControlText(handle, 0, "6227 0000 建设银行");
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(box)));
  EXPECT_FLOAT_EQ(gtk_entry_get_alignment(GTK_ENTRY(box)), 0.5f);
  // Selection and copying still work on a read-only entry, and the clipboard hands back UTF-8.
  gtk_editable_select_region(GTK_EDITABLE(box), 0, -1);
  gtk_editable_copy_clipboard(GTK_EDITABLE(box));
  gchar* copied = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(copied, nullptr);
  EXPECT_STREQ(copied, Utf8("6227 0000 建设银行").c_str());
  g_free(copied);
}

}  // namespace
}  // namespace jlz::gtk::testing
