/*
 * Holds the console's menu bar and buttons as constant tables, which the console window reads
 * through three spans. BuildMenu makes one top-level menu per group caption and hangs each menu
 * row under the group whose caption it names. Each button row becomes a button control. A row's
 * command picks its handler, and a Navigate row's path is appended to the back office's base
 * address when the command runs. The tables live for the whole program, so handlers may keep views
 * of their paths.
 */
#include "console/navigation.h"

#include <array>

namespace jlz::console {
namespace {

// The menu bar's groups in their order, left to right. The count is part of the type: with fewer
// than twelve captions the remaining entries are empty views and still become menus with empty
// captions, and with more the array does not compile. Every MenuRow's group must equal one of
// these captions exactly, because BuildMenu looks the group up by caption and uses the result
// unchecked.
constexpr std::array<std::string_view, 12> kGroups = {
    "资料修改",    "设置管理", "样式管理", "封面管理", "内容管理", "会员管理",
    "充值升级VIP", "插件管理", "辅助功能", "广告设置", "日志管理", "帮助",
};

// clang-format off
constexpr MenuRow kMenu[] = {
    {"资料修改", "", "我要修改资料", Command::Navigate, "/User_User/Admin_xiugaiyonghuziliao.asp"},
    {"资料修改", "", "我要修改密码", Command::Navigate, "/User_User/Admin_xiugaiyonghuziliao.asp?menu=pass"},
    {"设置管理", "", "网站域名绑定", Command::Navigate, "/User_User/Admin_dingjiyumingshezhi2.asp"},
    {"设置管理", "", "网站名称设置", Command::Navigate, "/User_User/Admin_WangZhanMingChengSheZhi.asp"},
    {"设置管理", "", "网站语言设置", Command::Navigate, "/User_User/Admin_WangZhanYuYanSheZhi.asp"},
    {"设置管理", "", "顶部信息设置", Command::Navigate, "/User_User/Admin_wangzhandingbu.asp"},
    {"设置管理", "", "底部版权设置", Command::Navigate, "/User_User/Admin_banquanxinxishezhi.asp"},
    {"设置管理", "", "网站常规设置", Command::Navigate, "/User_User/Admin_wangzhanjibenshezhi.asp"},
    {"设置管理", "", "网页编辑器设置", Command::Navigate, "/User_User/Admin_BianJiQiSheZhi.asp"},
    {"设置管理", "", "IP地址黑白名单", Command::Navigate, "/User_User/Admin_IPDiZhiHeiBaiMingDan.asp"},
    {"样式管理", "", "网站模板设置", Command::Navigate, "/User_User/Admin_XuanZeWangZhanMuBan.asp"},
    {"样式管理", "", "网站布局设置", Command::Navigate, "/User_User/Admin_WangZhanBuJuSheZhi.asp"},
    {"样式管理", "", "网站标志设置", Command::Navigate, "/User_User/Admin_wangzhanbiaozhishezhi.asp"},
    {"样式管理", "", "顶部图片设置", Command::Navigate, "/User_User/Admin_TiHuanDingBuTuPian.asp"},
    {"样式管理", "", "背景音乐设置", Command::Navigate, "/User_User/Admin_BeiJingYinYueSheZhi.asp"},
    {"样式管理", "", "背景图片设置", Command::Navigate, "/User_User/Admin_BeiJingTuPianSheZhi.asp"},
    {"样式管理", "", "鼠标样式设置", Command::Navigate, "/User_User/Admin_ShuBiaoTeXiao.asp"},
    {"样式管理", "", "滚动条的样式", Command::Navigate, "/User_User/Admin_GunDongTiaoYangShiSheZhi.asp"},
    {"样式管理", "", "导航条的样式", Command::Navigate, "/User_User/Admin_LanMuDaoHangYangShi.asp"},
    {"样式管理", "", "验证码的样式", Command::Navigate, "/User_User/Admin_YanZhengMaDeYangShi.asp"},
    {"样式管理", "", "翻页样式设置", Command::Navigate, "/User_User/Admin_FanYeYangShiSheZhi.asp"},
    {"样式管理", "", "按钮样式设置", Command::Navigate, "/User_User/Admin_AnNiuYangShiSheZhi.asp"},
    {"样式管理", "", "装扮我的网站", Command::Navigate, "/User_User/Admin_ZhuangBanWangZhanGuanLi.asp"},
    {"封面管理", "", "选择封面模板", Command::Navigate, "/User_User/Admin_XuanZeFengMianMuBan.asp"},
    {"封面管理", "", "封面标志设置", Command::Navigate, "/User_User/Admin_FengMianBiaoZhiSheZhi.asp"},
    {"封面管理", "", "封面背景设置", Command::Navigate, "/User_User/Admin_FengMianBeiJingTuPian.asp"},
    {"封面管理", "", "自定义封面", Command::Navigate, "/User_User/Admin_ZiDingFengMianSheZhi.asp"},
    {"内容管理", "", "网站栏目添加", Command::Navigate, "/User_User/Admin_wangzhanlanmutianjia.asp"},
    {"内容管理", "", "网站内容管理", Command::Navigate, "/User_User/Admin_wangzhanneirongguanli.asp"},
    {"内容管理", "", "用户投稿管理", Command::Navigate, "/User_User/Admin_wangzhanneirongguanli.asp?menu=ShenHe"},
    {"内容管理", "", "首页内容编辑", Command::Navigate, "/User_User/Admin_wangzhanneirong.asp"},
    {"内容管理", "", "在线留言管理", Command::Navigate, "/User_User/Admin_zaixianliuyanguanli.asp"},
    {"内容管理", "", "网站评论管理", Command::Navigate, "/User_User/Admin_WangZhanPingLunGuanLi.asp"},
    {"内容管理", "", "回收站", Command::Submenu, ""},
    {"内容管理", "回收站", "查看回收站", Command::Navigate, "/User_User/Admin_HuiShouZhan.asp"},
    {"内容管理", "回收站", "清空回收站", Command::Navigate, "/User_User/Admin_HuiShouZhan.asp?menu=QingKong"},
    {"会员管理", "", "用户会员管理", Command::Navigate, "/User_User/Admin_erjiyumingguanli.asp?MemberSortDropDown=UserRegisterTime&SortOrderDropDown=desc"},
    {"会员管理", "", "注册登录设置", Command::Navigate, "/User_User/Admin_yonghuzhuceshezhi.asp"},
    {"会员管理", "", "会员类型设置", Command::Navigate, "/User_User/Admin_HuiYuanLeiXingSheZhi.asp"},
    {"会员管理", "", "会员公告设置", Command::Navigate, "/User_User/Admin_YongHuGongGao.asp"},
    {"会员管理", "", "网上购物设置", Command::Navigate, "/User_User/Admin_ZhiFuFangFa.asp"},
    {"会员管理", "", "产品订单管理", Command::Navigate, "/User_User/Admin_ChanPinDingDanGuanLi.asp"},
    {"会员管理", "", "汇款通知查询", Command::Navigate, "/User_User/Admin_HuiKuanTongZhiChaXun.asp"},
    {"会员管理", "", "在线支付设置", Command::Navigate, "/User_User/Admin_ZaiXianZhiFuGuanLi.asp?menu=ZhiFuJieKou"},
    {"会员管理", "", "在线充值记录", Command::Navigate, "/User_User/Admin_ZaiXianZhiFuGuanLi.asp?menu=ChongZhiJiLu"},
    {"充值升级VIP", "", "在线充值交费", Command::Navigate, "/User_User/Admin_ShengJiZhongXin.asp?menu=ChongZhi"},
    {"充值升级VIP", "", "转账汇款资料", Command::Remittance, ""},
    {"充值升级VIP", "", "我要升级网站", Command::Navigate, "/User_User/Admin_ShengJiZhongXin.asp?menu=DingGou"},
    {"充值升级VIP", "", "价格功能说明", Command::Navigate, "/User_User/Admin_ShengJiZhongXin.asp"},
    {"插件管理", "", "BBS论坛管理", Command::Navigate, "/User_User/Admin_ChaJian_BBSLunTanGuanLi.asp"},
    {"插件管理", "", "聊天室 管理", Command::Navigate, "/User_User/Admin_ChaJian_LiaoTianShiGuanLi.asp"},
    {"插件管理", "", "投票主题管理", Command::Navigate, "/User_User/Admin_TouPiaoXiTongSheZhi.asp?menu=gl"},
    {"插件管理", "", "统计代码设置", Command::Navigate, "/User_User/Admin_TongJiDaiMaSheZhi.asp"},
    {"辅助功能", "", "公告信息设置", Command::Navigate, "/User_User/Admin_gonggaoxinxishezhi.asp"},
    {"辅助功能", "", "自定区块管理", Command::Navigate, "/User_User/Admin_ZiDingYiQuKuai.asp"},
    {"辅助功能", "", "自定页面管理", Command::Navigate, "/User_User/Admin_ZiDingYiXieMianGuanLi.asp"},
    {"辅助功能", "", "自定表单管理", Command::Navigate, "/User_User/Admin_ZiDingYiBiaoDanGuanLi.asp"},
    {"辅助功能", "", "时间显示设置", Command::Navigate, "/User_User/Admin_ShiJianXianShiSheZhi.asp"},
    {"辅助功能", "", "在线客服设置", Command::Navigate, "/User_User/Admin_ZaiXianKeFuSheZhi.asp"},
    {"辅助功能", "", "友情链接管理", Command::Navigate, "/User_User/Admin_youqinglianjieguanli.asp"},
    {"辅助功能", "", "搜索引擎优化", Command::Navigate, "/User_User/Admin_sousuoyinqingyouhua.asp"},
    {"辅助功能", "", "站长工具宝箱", Command::Navigate, "/User_User/Admin_ZhanChangGongJu.asp"},
    {"辅助功能", "", "多管理员设置", Command::Navigate, "/User_User/Admin_DuoGuanLiYuan.asp"},
    {"辅助功能", "", "多个文件上传", Command::Navigate, "/User_User/Admin_DuoGeWenJianShangChuan.asp"},
    {"辅助功能", "", "网络硬盘管理", Command::Navigate, "/User_User/Admin_WenJianGuanLi.asp"},
    {"辅助功能", "", "申请网站展示", Command::Navigate, "/User_User/Admin_WangZhanZhanShi.asp"},
    {"广告设置", "", "全站顶底广告", Command::Navigate, "/User_User/Admin_WangZhanGuangGaoSheZhi.asp?menu=UserEdit1"},
    {"广告设置", "", "首页内容广告", Command::Navigate, "/User_User/Admin_WangZhanGuangGaoSheZhi.asp?menu=UserEdit2"},
    {"广告设置", "", "首页侧边广告", Command::Navigate, "/User_User/Admin_WangZhanGuangGaoSheZhi.asp?menu=UserEdit3"},
    {"广告设置", "", "浮动广告设置", Command::Navigate, "/User_User/Admin_WangZhanGuangGaoSheZhi.asp?menu=UserEdit5"},
    {"广告设置", "", "弹出广告设置", Command::Navigate, "/User_User/Admin_WangZhanGuangGaoSheZhi.asp?menu=UserEdit6"},
    {"广告设置", "", "幻灯广告设置", Command::Navigate, "/User_User/Admin_WangZhanGuangGaoSheZhi.asp?menu=UserEdit7&id=1"},
    {"广告设置", "", "特效代码设置", Command::Navigate, "/User_User/Admin_WangZhanGuangGaoSheZhi.asp?menu=UserEdit8"},
    {"日志管理", "", "查看登录日志", Command::Navigate, "/User_User/Admin_RiZhi.asp?menu=DengLu"},
    {"日志管理", "", "查看系统日志", Command::Navigate, "/User_User/Admin_RiZhi.asp?menu=XiTong"},
    {"帮助", "", "新手建站导航", Command::Navigate, "/User_User/Admin_XinShouJianZhanDaoHang.asp"},
    {"帮助", "", "关于软件", Command::About, ""},
    {"帮助", "", "官方首页", Command::OpenSite, ""},
    {"帮助", "", "官方论坛", Command::OpenForum, ""},
    {"帮助", "", "交流QQ群", Command::ChatGroups, ""},
};

// Order is part of the layout. The console takes the first nine rows as the quick buttons, placed
// after the quick-operation frame and anchored top-left, and every row from the tenth on as a
// bottom-right button placed after the note. A new quick button therefore goes among the first
// nine and changes that count. Only quick1 names the frame as its parent, so its 8,16 is inside
// the frame, which sits at 8,8; the others give window coordinates, stepping 88 from 104. A button
// that repeats a menu item's path holds its own copy, so changing one leaves the other as it was.
constexpr ButtonRow kButtons[] = {
    {"quick1", "网站内容管理", {8, 16, 80, 24},   "quickFrame", Command::Navigate, "/User_User/Admin_wangzhanneirongguanli.asp"},
    {"quick2", "网站模板设置", {104, 24, 80, 24}, "", Command::Navigate, "/User_User/Admin_XuanZeWangZhanMuBan.asp"},
    {"quick3", "网站常规设置", {192, 24, 80, 24}, "", Command::Navigate, "/User_User/Admin_wangzhanjibenshezhi.asp"},
    {"quick4", "网站用户管理", {280, 24, 80, 24}, "", Command::Navigate, "/User_User/Admin_erjiyumingguanli.asp?MemberSortDropDown=UserRegisterTime&SortOrderDropDown=desc"},
    {"quick5", "在线留言管理", {368, 24, 80, 24}, "", Command::Navigate, "/User_User/Admin_zaixianliuyanguanli.asp"},
    {"quick6", "友情链接管理", {456, 24, 80, 24}, "", Command::Navigate, "/User_User/Admin_youqinglianjieguanli.asp"},
    {"quick7", "网络硬盘管理", {544, 24, 80, 24}, "", Command::Navigate, "/User_User/Admin_WenJianGuanLi.asp"},
    {"quick8", "网站首页编辑", {632, 24, 80, 24}, "", Command::Navigate, "/User_User/Admin_wangzhanneirong.asp"},
    {"quick9", "升级VIP",      {720, 24, 56, 24}, "", Command::Navigate, "/User_User/Admin_ShengJiZhongXin.asp"},
    {"beginnerButton", "新手建站导航", {504, 576, 104, 24}, "", Command::Navigate, "/User_User/Admin_XinShouJianZhanDaoHang.asp"},
    {"homeButton",     "返回首页面板", {616, 576, 104, 24}, "", Command::Navigate, kFirstPagePath},
    {"hideButton",     "最小化",       {728, 576, 48, 24},  "", Command::Hide, ""},
};
// clang-format on

}  // namespace

// Each accessor returns a view of its static table, valid for the whole program. The two arrays
// without a stated size give spans sized by their initialisers, so rows can be added with no count
// to change.
std::span<const std::string_view> MenuGroups() {
  return kGroups;
}
// Rows come in menu order. BuildMenu appends each row to its group, or, when parent is set, to the
// children of the group's item with that caption. That item is looked up among the items already
// appended, and only one level deep. So a submenu's own row, with Command::Submenu and no handler,
// must come before its children, and a child's parent must be a direct item of the same group. For
// example, 内容管理 gets seven items, and the last, 回收站, holds the two rows that name it. Rows whose
// command is not Navigate leave path empty, and it is not read.
std::span<const MenuRow> MenuRows() {
  return kMenu;
}
// The buttons, in the order kButtons gives them. The homeButton row points at kFirstPagePath, the
// page the start-up timer first shows, and hideButton hides the console to its notification-area
// icon.
std::span<const ButtonRow> ButtonRows() {
  return kButtons;
}

}  // namespace jlz::console
