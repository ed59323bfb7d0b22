/*
 * Collects the 23 skin records into the table that constant_data.h declares, so a skin number can
 * find its bytes. Each record is declared extern here so the table can hold its address, and
 * RecordBytes reads the length and bytes of each.
 */
#include "resources/constant_data.h"

namespace jlz::resources {

extern const std::uint8_t kSkinRecord01[];
extern const std::uint8_t kSkinRecord02[];
extern const std::uint8_t kSkinRecord03[];
extern const std::uint8_t kSkinRecord04[];
extern const std::uint8_t kSkinRecord05[];
extern const std::uint8_t kSkinRecord06[];
extern const std::uint8_t kSkinRecord07[];
extern const std::uint8_t kSkinRecord08[];
extern const std::uint8_t kSkinRecord09[];
extern const std::uint8_t kSkinRecord10[];
extern const std::uint8_t kSkinRecord11[];
extern const std::uint8_t kSkinRecord12[];
extern const std::uint8_t kSkinRecord13[];
extern const std::uint8_t kSkinRecord14[];
extern const std::uint8_t kSkinRecord15[];
extern const std::uint8_t kSkinRecord16[];
extern const std::uint8_t kSkinRecord17[];
extern const std::uint8_t kSkinRecord18[];
extern const std::uint8_t kSkinRecord19[];
extern const std::uint8_t kSkinRecord20[];
extern const std::uint8_t kSkinRecord21[];
extern const std::uint8_t kSkinRecord22[];
extern const std::uint8_t kSkinRecord23[];

// Entry i is skin i + 1, so the order of this list is the skin numbering.
const std::uint8_t* const kSkinRecords[23] = {
    kSkinRecord01, kSkinRecord02, kSkinRecord03, kSkinRecord04, kSkinRecord05, kSkinRecord06,
    kSkinRecord07, kSkinRecord08, kSkinRecord09, kSkinRecord10, kSkinRecord11, kSkinRecord12,
    kSkinRecord13, kSkinRecord14, kSkinRecord15, kSkinRecord16, kSkinRecord17, kSkinRecord18,
    kSkinRecord19, kSkinRecord20, kSkinRecord21, kSkinRecord22, kSkinRecord23,
};

}  // namespace jlz::resources
