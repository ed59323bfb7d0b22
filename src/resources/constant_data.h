#pragma once
// The files the program holds as constant data, each a record: a 32-bit 1,
// a 32-bit little-endian length, then that many bytes. They are generated
// when the program is built: the skin library from its sources, the skins
// from their stylesheet and palettes, the icon drawn by the generator.

#include <cstdint>
#include <span>

namespace jlz::resources {

extern const std::uint8_t kSkinLibraryRecord[];
extern const std::uint8_t kIconRecord[];
// The 23 skins, by skin number: kSkinRecords[0] is skin 1.
extern const std::uint8_t* const kSkinRecords[23];

// The bytes of a record.
inline std::span<const std::uint8_t> RecordBytes(const std::uint8_t* record) {
  const std::uint32_t length = static_cast<std::uint32_t>(record[4]) | static_cast<std::uint32_t>(record[5]) << 8 |
                               static_cast<std::uint32_t>(record[6]) << 16 |
                               static_cast<std::uint32_t>(record[7]) << 24;
  return {record + 8, length};
}

}  // namespace jlz::resources
