#pragma once
// The console's navigation table: every command of the menu bar and the
// buttons, with the back-office page it sends the browser to. Paths are
// stored exactly as the back office spells them, query strings included,
// and are appended unchanged to the base address.

#include <span>
#include <string_view>

#include "platform/types.h"

namespace jlz::console {

enum class Command {
  Navigate,    // writes the browser's address
  Submenu,     // opens its submenu; no action of its own
  Remittance,  // opens the remittance window, modal
  About,       // the about box
  OpenSite,    // the maker's web site in the default browser
  OpenForum,   // the maker's forum in the default browser
  ChatGroups,  // the chat-group list
  Hide,        // hides the console to its notification-area icon
};

// One menu item, in menu order. Items of a submenu name their parent item.
struct MenuRow {
  std::string_view group;
  std::string_view parent;  // the submenu item holding this one; empty for a group's own item
  std::string_view caption;
  Command command;
  std::string_view path;  // for Navigate
};

// One button of the console, with its place.
struct ButtonRow {
  std::string_view name;
  std::string_view caption;
  platform::Rect place;     // relative to its parent
  std::string_view parent;  // the quick-operation frame, or empty for the window
  Command command;
  std::string_view path;  // for Navigate
};

// The twelve menu groups, left to right.
std::span<const std::string_view> MenuGroups();
std::span<const MenuRow> MenuRows();
std::span<const ButtonRow> ButtonRows();

// The page the start-up timer shows, and the page the browser starts on.
inline constexpr std::string_view kFirstPagePath = "/User_User/Admin_Index_Main.asp";
inline constexpr std::string_view kInitialPath = "/User_User/Admin_Index_Top.asp?FengGe=5";
// The back office's login page, where a lapsed session also leads.
inline constexpr char kLoginPagePath[] = "/User_User/Admin_Login.asp";

}  // namespace jlz::console
