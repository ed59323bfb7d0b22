// Build-time tool: writes each image of the program's icon file as a PNG in
// the freedesktop icon theme's layout, <folder>/<side>x<side>/apps/<name>.png,
// so that the desktop shows the icon the program's windows show.
//   iconpng ICON-FILE FOLDER NAME

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gtk/picture.h"
#include "platform/gtk/pixbufs.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: iconpng ICON-FILE FOLDER NAME\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<jlz::gtk::Image> images = jlz::gtk::DecodeIcoImages(bytes, 0);
  if (images.empty()) {
    std::fprintf(stderr, "iconpng: %s holds no icon images\n", argv[1]);
    return 1;
  }
  for (const jlz::gtk::Image& image : images) {
    if (image.width != image.height) continue;  // the theme's folders are square sizes
    const std::string side = std::to_string(image.width);
    gchar* folder = g_build_filename(argv[2], (side + "x" + side).c_str(), "apps", nullptr);
    g_mkdir_with_parents(folder, 0755);
    gchar* file = g_build_filename(folder, (std::string(argv[3]) + ".png").c_str(), nullptr);
    GdkPixbuf* pixbuf = jlz::gtk::ToPixbuf(image);
    GError* error = nullptr;
    const bool saved = pixbuf != nullptr && gdk_pixbuf_save(pixbuf, file, "png", &error, nullptr);
    if (!saved) std::fprintf(stderr, "iconpng: cannot write %s: %s\n", file, error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    if (pixbuf != nullptr) g_object_unref(pixbuf);
    g_free(file);
    g_free(folder);
    if (!saved) return 1;
  }
  return 0;
}
