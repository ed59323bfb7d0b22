// The decoder set of this host on the Windows Imaging Component, and the
// bitmaps and icons made from decoded pictures. The dimensions a picture
// declares are checked before any pixel is copied.

#include "platform/win32/picture.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

namespace jlz::win32 {
namespace {

template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p != nullptr) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

std::optional<common::Image> DecodeWithWic(std::span<const std::uint8_t> bytes, const common::PictureLimits& limits) {
  Released<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&factory)))) {
    return std::nullopt;
  }
  Released<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())))) {
    return std::nullopt;
  }
  Released<IWICBitmapDecoder> decoder;
  Released<IWICBitmapFrameDecode> frame;
  if (FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame))) {
    return std::nullopt;
  }
  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || !common::WithinLimits(width, height, limits)) return std::nullopt;
  Released<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom))) {
    return std::nullopt;
  }
  common::Image image{static_cast<int>(width), static_cast<int>(height), {}};
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.rgba.size()), image.rgba.data()))) {
    return std::nullopt;
  }
  return image;
}

// One image of an icon or a cursor file. The system's icon decoder reads
// icon files only; a cursor's image is the same bitmap, and the two fields
// that differ (its hot spot) are not looked at.
std::optional<common::Image> DecodeIconImage(std::span<const std::uint8_t> bytes, const common::PictureLimits& limits) {
  std::vector<std::uint8_t> icon(bytes.begin(), bytes.end());
  if (icon.size() > 2) icon[2] = 1;
  return DecodeWithWic(icon, limits);
}

// Straight RGBA to the premultiplied BGRA of a 32-bit DIB section.
HBITMAP ToBitmap(const common::Image& image) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (size_t at = 0; at < image.rgba.size(); at += 4) {
    const unsigned alpha = image.rgba[at + 3];
    out[at] = static_cast<std::uint8_t>(image.rgba[at + 2] * alpha / 255);
    out[at + 1] = static_cast<std::uint8_t>(image.rgba[at + 1] * alpha / 255);
    out[at + 2] = static_cast<std::uint8_t>(image.rgba[at] * alpha / 255);
    out[at + 3] = static_cast<std::uint8_t>(alpha);
  }
  return bitmap;
}

}  // namespace

const common::PictureDecoders& PictureDecoders() {
  static constexpr common::PictureDecoders kDecoders{
      .jpeg = &DecodeWithWic,
      .bmp = &DecodeWithWic,
      .gif = &DecodeWithWic,
      .icon_image = &DecodeIconImage,
  };
  return kDecoders;
}

HBITMAP MakeBitmap(const platform::Bytes& picture, SIZE& size) {
  const std::optional<common::Image> image = common::DecodePicture(picture, PictureDecoders());
  if (!image) return nullptr;
  size = SIZE{image->width, image->height};
  return ToBitmap(*image);
}

HICON MakeIcon(const platform::Bytes& ico, int side) {
  const std::vector<common::Image> images = common::DecodeIcoImages(ico, side, PictureDecoders());
  if (images.empty()) return nullptr;
  HBITMAP colour = ToBitmap(images.front());
  HBITMAP mask = CreateBitmap(images.front().width, images.front().height, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = colour != nullptr && mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  if (colour != nullptr) DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  return icon;
}

}  // namespace jlz::win32
