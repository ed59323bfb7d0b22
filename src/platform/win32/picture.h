#pragma once
// Pictures on the Windows host: the shared recognition and limits, with
// JPEG, BMP, GIF and icon images through the system's imaging component
// (WIC), and the results as the bitmaps and icons that windows draw.

#include <windows.h>

#include <optional>
#include <span>

#include "platform/common/picture.h"
#include "platform/types.h"

namespace jlz::win32 {

// This host's decoders.
const common::PictureDecoders& PictureDecoders();

// A 32-bit top-down bitmap of the picture the bytes hold; nullptr when they
// hold none. `size` receives its size.
HBITMAP MakeBitmap(const platform::Bytes& picture, SIZE& size);

// An icon from ICO bytes, the image nearest `side` pixels; nullptr when none decodes.
HICON MakeIcon(const platform::Bytes& ico, int side);

}  // namespace jlz::win32
