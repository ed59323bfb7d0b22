// The program is compiled so that its narrow literals hold GBK bytes.

#include <iconv.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// Converts UTF-8 text to the GBK bytes that the narrow literals are expected to hold, so the two
// can be compared byte for byte.
std::string Utf8ToGbk(const std::u8string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  std::string in(utf8.begin(), utf8.end());
  // GBK uses at most two bytes per character, never more than the UTF-8 input, so twice the input
  // size always leaves room.
  std::string out(in.size() * 2 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t src_left = in.size(), dst_left = out.size();
  const size_t result = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  EXPECT_NE(result, static_cast<size_t>(-1));
  // iconv counts `dst_left` down as it writes. Trimming by the remainder keeps only the converted
  // bytes.
  out.resize(out.size() - dst_left);
  return out;
}

TEST(Charset, ChineseLiteralsHoldTheirGbkBytes) {
  const std::string title = "霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】";
  // 25 wide characters at 2 bytes each plus 11 ASCII bytes make 61. The same text in UTF-8 would
  // take 86 bytes.
  EXPECT_EQ(title.size(), 61u);
  EXPECT_EQ(title, Utf8ToGbk(u8"霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】"));
}

TEST(Charset, EachChineseCharacterTakesTwoBytes) {
  EXPECT_EQ(std::string("登陆").size(), 4u);
  EXPECT_EQ(std::string("信息：").size(), 6u);
  EXPECT_EQ(std::string("登陆"), Utf8ToGbk(u8"登陆"));
}

}  // namespace
