#pragma once
// The one crossing between the program's text (GBK, code page 936) and the
// toolkit's (UTF-8). A character that GBK lacks becomes "?", and so does
// every byte sequence that is not valid in the source encoding: conversion
// never fails and never stops early.

#include <optional>
#include <string>
#include <string_view>

namespace jlz::gtk {

std::string ToUtf8(std::string_view gbk);
std::string ToGbk(std::string_view utf8);

// The strict crossing, for files the user reads and writes: nothing when a
// character is invalid in the source or has no form in the target.
std::optional<std::string> ToUtf8Strictly(std::string_view gbk);
std::optional<std::string> ToGbkStrictly(std::string_view utf8);

// Text to show: line breaks of carriage return and line feed become the
// toolkit's line feeds.
std::string ToDisplayUtf8(std::string_view gbk);

}  // namespace jlz::gtk
