#pragma once
// The small pictures of the site templates that the template page shows:
// each a sketch of a page in the template's colours, with its number.

#include <string>

namespace backoffice {

inline constexpr int kTemplatePictureWidth = 120;
inline constexpr int kTemplatePictureHeight = 90;

// The JPEG of template `number` (1 to kTemplateCount); empty for any other.
const std::string& TemplatePicture(int number);

}  // namespace backoffice
