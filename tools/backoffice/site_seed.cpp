/*
 * Builds the demo site's data without touching the store: a fixed settings map, and entries
 * generated from small word tables. Each table is indexed by the entry number modulo its length. A
 * number is added wherever that repetition would make two records alike. One running minute
 * counter stamps articles, then messages, then members, so the entries come out oldest first.
 */
#include "site_seed.h"

#include <cstdio>
#include <iterator>
#include <string_view>

namespace backoffice {

namespace {

// Author and question repeat together after this many messages.
constexpr int kDistinctMessages = 40;

constexpr const char* kTopics[] = {"新品发布", "参加展会", "技术讲座", "年度总结", "客户回访",
                                   "质量认证", "招聘启事", "节日放假", "合作签约"};
// The same names that the articles' LanMu field offers, so every seeded article holds a valid
// choice.
constexpr const char* kArticleColumns[] = {"公司新闻", "产品展示", "行业动态", "技术支持"};
constexpr const char* kAuthors[] = {"管理员", "市场部", "技术部", "编辑小王"};
constexpr const char* kPeople[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆", "赵磊", "黄敏"};
constexpr const char* kQuestions[] = {"请问产品的保修期是多久？", "网站做得很漂亮，支持一下！",
                                      "怎样成为你们的代理商？", "订单什么时候发货？", "希望增加更多的产品图片。"};
constexpr const char* kSurnames[] = {"zhang", "wang", "li", "liu", "chen", "yang"};

struct Link {
  const char* name;
  const char* address;
  const char* note;
};
constexpr Link kLinks[] = {
    {"霁蓝舟建站", "http://www.example.com/", "本站的建站服务商"},
    {"中文网址导航", "http://nav.example.org/", "常用网站大全"},
    {"行业资讯网", "http://news.example.net/", "每日行业新闻"},
    {"建站素材库", "http://sucai.example.com/", "图片与模板素材"},
    {"站长之家", "http://zhanzhang.example.org/", "站长工具与教程"},
    {"企业黄页", "http://huangye.example.com/", "企业名录查询"},
    {"天气预报", "http://tianqi.example.net/", "各地天气"},
    {"在线翻译", "http://fanyi.example.com/", "中英互译"},
    {"地图搜索", "http://ditu.example.org/", "查找公司位置"},
    {"物流查询", "http://wuliu.example.net/", "快递单号查询"},
    {"电子商务协会", "http://xiehui.example.org/", "行业协会"},
    {"合作伙伴", "http://huoban.example.com/", "长期合作单位"},
};

// A time stamp `minutes` after the site opened, as the back office writes them.
std::string Stamp(int minutes) {
  // A month is taken as 28 days, so day 28 gives month field 4 and day field 1. The hour wraps at
  // 24 and the minute at 60.
  const int day = minutes / (24 * 60);
  char text[32];
  std::snprintf(text, sizeof text, "2010-%02d-%02d %02d:%02d", 3 + day / 28, 1 + day % 28, (minutes / 60) % 24,
                minutes % 60);
  return text;
}

template <std::size_t N>
const char* Pick(const char* const (&choices)[N], int n) {
  // Cycles through the table: with four authors, n = 6 picks the third.
  return choices[static_cast<std::size_t>(n) % N];
}

}  // namespace

Values DemoSettings() {
  return {
      {"WangZhanMingCheng", "霁蓝舟示范网站"},
      {"GuanJianZi", "建站,企业网站,示范"},
      {"MiaoShu", "这是霁蓝舟建站的示范网站，展示后台管理的各项功能。"},
      {"XianShi", "访问统计,在线留言,友情链接"},
      {"DianHua", "010-12345678"},
      {"Email", "service@example.com"},
      {"DingBuXinXi", "欢迎光临霁蓝舟示范网站！"},
      {"BanQuanXinXi", "霁蓝舟示范网站 版权所有"},
  };
}

// The demo's links, then made-up ones numbered after them.
Link LinkAt(int n, std::string& name, std::string& address) {
  constexpr int kNamed = static_cast<int>(std::size(kLinks));
  // Below the count of named links, the link is returned as it is. From there on, n = 12 takes the
  // first link's name with "（13）" and the address site13. The returned pointers then point into
  // `name` and `address`, which must outlive the result.
  if (n < kNamed) return kLinks[n];
  const Link& model = kLinks[n % kNamed];
  name = std::string(model.name) + "（" + std::to_string(n + 1) + "）";
  address = "http://site" + std::to_string(n + 1) + ".example.com/";
  return {name.c_str(), address.c_str(), model.note};
}

std::vector<DemoEntry> DemoEntries(const DemoSize& size) {
  std::vector<DemoEntry> entries;
  // The clock starts at 9:00 on day 0 and keeps running across the lists. Articles are 7h13m
  // apart, messages 5h31m and members 3h17m, and each list starts where the one before it stopped.
  int minute = 9 * 60;
  for (int n = 0; n < size.articles; ++n, minute += 7 * 60 + 13) {
    const std::string number = std::to_string(n + 1);
    entries.push_back({"articles",
                       {{"BiaoTi", std::string(Pick(kTopics, n)) + "（第" + number + "期）"},
                        {"LanMu", Pick(kArticleColumns, n)},
                        {"ZuoZhe", Pick(kAuthors, n)},
                        {"NeiRong", std::string("本文介绍") + Pick(kTopics, n) + "的详细情况，欢迎各位客户关注。"}},
                       Stamp(minute)});
  }
  for (int n = 0; n < size.messages; ++n, minute += 5 * 60 + 31) {
    // Eight people and five questions repeat together every 40 messages. For example, n = 3 and n
    // = 43 both give the fourth person and the fourth question, so only the later one gets
    // "（第44条）".
    const std::string number = n < kDistinctMessages ? "" : "（第" + std::to_string(n + 1) + "条）";
    // Every third message, starting with the first, is left without a reply.
    entries.push_back({"messages",
                       {{"XingMing", Pick(kPeople, n)},
                        {"NeiRong", Pick(kQuestions, n) + number},
                        {"HuiFu", n % 3 == 0 ? "" : "感谢您的留言，我们会尽快与您联系。"}},
                       Stamp(minute)});
  }
  for (int n = 0; n < size.links; ++n) {
    std::string name;
    std::string address;
    const Link link = LinkAt(n, name, address);
    // Links have no stamp field, so their stamp stays empty.
    entries.push_back({"links", {{"MingCheng", link.name}, {"WangZhi", link.address}, {"ShuoMing", link.note}}, {}});
  }
  for (int n = 0; n < size.members; ++n, minute += 3 * 60 + 17) {
    // The number 100 + 7n differs for each n, so names stay unique where the surname repeats.
    // Every fifth member, starting with the first, is VIP.
    const std::string name = std::string(Pick(kSurnames, n)) + std::to_string(100 + n * 7);
    entries.push_back(
        {"members",
         {{"YongHuMing", name}, {"Email", name + "@example.com"}, {"LeiXing", n % 5 == 0 ? "VIP会员" : "普通会员"}},
         Stamp(minute)});
  }
  return entries;
}

}  // namespace backoffice
