// JPEG through libjpeg. Its errors end in error_exit, which by default calls
// exit(): ours jumps back here instead, so a broken picture is only a picture
// that cannot be shown.

#include <csetjmp>
#include <cstdio>

#include "platform/gtk/picture_formats.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace jlz::gtk {
namespace {

constexpr long kMaxDecoderMemory = 64L << 20;
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool cut_short = false;
  jpeg_progress_mgr progress;
  // The shared check counts the scans before the decoder sees the bytes
  // (PictureLimits::max_jpeg_scans); the decoder stops at the same count by
  // itself, in case a scan it reads was not counted there.
  int max_scans = 0;
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Called as the decoder reads input, scan by scan.
void RefuseManyScans(j_common_ptr info) {
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number >
                                   reinterpret_cast<ErrorManager*>(info->err)->max_scans) {
    ErrorExit(info);
  }
}

// Warnings are not printed; the one that says the data ended early is kept,
// because such a picture is treated as undecodable.
void EmitMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorManager*>(info->err)->cut_short = true;
}

void OutputMessage(j_common_ptr) {}

// Everything between setjmp and the last libjpeg call lives in `info` and
// `out`, which outlive a jump: no C++ object is skipped by it.
bool Decode(jpeg_decompress_struct& info, ErrorManager& errors, std::span<const std::uint8_t> bytes,
            const PictureLimits& limits, Image& out) {
  if (setjmp(errors.jump) != 0) return false;
  jpeg_create_decompress(&info);
  errors.max_scans = limits.max_jpeg_scans;
  errors.progress.progress_monitor = RefuseManyScans;
  info.progress = &errors.progress;
  info.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  if (!WithinLimits(info.image_width, info.image_height, limits)) return false;
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  while (info.output_scanline < info.output_height && !errors.cut_short) {
    JSAMPROW row = out.rgba.data() + static_cast<size_t>(info.output_scanline) * out.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  if (!errors.cut_short) jpeg_finish_decompress(&info);
  return !errors.cut_short;
}

}  // namespace

std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};

  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.emit_message = EmitMessage;
  errors.base.output_message = OutputMessage;
  Image image;
  const bool decoded = Decode(info, errors, bytes, limits, image);
  jpeg_destroy_decompress(&info);
  if (!decoded) return std::nullopt;
  return image;
}

}  // namespace jlz::gtk
