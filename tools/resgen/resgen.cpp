// Build-time generator of the files the program holds as constant data:
//   resgen icon OUT.ico                       the program's icon, drawn here
//   resgen skin TEMPLATE.css PALETTE OUT.she  one skin file from the stylesheet template
//   resgen embed OUT.cpp NAME=FILE...         C++ arrays in the record form
//                                             (32-bit 1, 32-bit little-endian length, bytes)
// The skin palette is one line "name key=#rrggbb key=#rrggbb ...".

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void Put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// --- The icon: a boat with a white sail on a round sky-blue field -----------

struct Rgba {
  double r, g, b, a;
};

// The colour of the icon at a point of the unit square (y grows downwards).
Rgba IconColour(double x, double y) {
  const double dx = x - 0.5, dy = y - 0.5;
  const double radius = std::sqrt(dx * dx + dy * dy);
  if (radius > 0.48) return {0, 0, 0, 0};
  // Sail: a triangle from the mast at x = 0.52 leaning left.
  const bool sail = y > 0.2 && y < 0.62 && x < 0.52 && x > 0.52 - (y - 0.2) * 0.75;
  const bool sail2 = y > 0.3 && y < 0.62 && x > 0.55 && x < 0.55 + (y - 0.3) * 0.55;
  const bool hull = y > 0.65 && y < 0.76 && x > 0.24 + (y - 0.65) * 1.2 && x < 0.78 - (y - 0.65) * 1.2;
  const bool mast = x > 0.515 && x < 0.545 && y > 0.16 && y < 0.66;
  const bool water = y > 0.8;
  if (sail || sail2) return {1, 1, 1, 1};
  if (hull || mast) return {0.45, 0.25, 0.12, 1};
  if (water) return {0.08, 0.32, 0.62, 1};
  const double t = y;  // sky: lighter at the top
  return {0.35 - 0.2 * t, 0.68 - 0.25 * t, 0.95 - 0.15 * t, 1};
}

// One 32-bit image of the icon file: a bottom-up DIB with its AND mask.
Bytes IconImage(int size) {
  Bytes dib;
  Put32(dib, 40);
  Put32(dib, size);
  Put32(dib, size * 2);  // colour and mask, as icon images count them
  Put16(dib, 1);
  Put16(dib, 32);
  for (int i = 0; i < 6; ++i) Put32(dib, 0);
  const int samples = 4;
  for (int row = size - 1; row >= 0; --row) {
    for (int col = 0; col < size; ++col) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const Rgba c = IconColour((col + (sx + 0.5) / samples) / size, (row + (sy + 0.5) / samples) / size);
          sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
        }
      }
      const double n = samples * samples;
      const double a = sum.a / n;
      auto channel = [&](double v) { return static_cast<std::uint8_t>(std::lround(a > 0 ? v / sum.a * 255 : 0)); };
      dib.push_back(channel(sum.b));
      dib.push_back(channel(sum.g));
      dib.push_back(channel(sum.r));
      dib.push_back(static_cast<std::uint8_t>(std::lround(a * 255)));
    }
  }
  const int mask_stride = ((size + 31) / 32) * 4;
  dib.insert(dib.end(), static_cast<size_t>(mask_stride * size), 0);  // the alpha channel decides
  return dib;
}

Bytes MakeIcon() {
  const int sizes[] = {128, 64, 48, 32, 16};
  std::vector<Bytes> images;
  for (int size : sizes) images.push_back(IconImage(size));
  Bytes ico;
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, static_cast<unsigned>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    ico.push_back(static_cast<std::uint8_t>(sizes[i] == 256 ? 0 : sizes[i]));
    ico.push_back(static_cast<std::uint8_t>(sizes[i] == 256 ? 0 : sizes[i]));
    ico.push_back(0);
    ico.push_back(0);
    Put16(ico, 1);
    Put16(ico, 32);
    Put32(ico, static_cast<std::uint32_t>(images[i].size()));
    Put32(ico, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

// --- Skins -------------------------------------------------------------------

// The skin file: ".SHE", a 16-bit version, a 32-bit length, then the
// stylesheet in UTF-8 with the palette's colours filled in.
Bytes MakeSkin(const std::string& css_template, const std::string& palette_line) {
  std::istringstream words(palette_line);
  std::string name, word;
  words >> name;
  std::map<std::string, std::string> colours;
  while (words >> word) {
    const auto eq = word.find('=');
    if (eq != std::string::npos) colours[word.substr(0, eq)] = word.substr(eq + 1);
  }
  std::string css = "/* skin: " + name + " */\n" + css_template;
  for (const auto& [key, value] : colours) {
    const std::string placeholder = "@" + key + "@";
    for (size_t at = css.find(placeholder); at != std::string::npos; at = css.find(placeholder, at)) {
      css.replace(at, placeholder.size(), value);
    }
  }
  if (css.find('@') != std::string::npos) throw std::runtime_error("skin " + name + " leaves a colour unset");
  Bytes skin = {'.', 'S', 'H', 'E'};
  Put16(skin, 1);
  Put32(skin, static_cast<std::uint32_t>(css.size()));
  skin.insert(skin.end(), css.begin(), css.end());
  return skin;
}

// --- Embedding ---------------------------------------------------------------

void Embed(const std::string& out_path, int count, char** entries) {
  std::ostringstream out;
  out << "// Generated at build time by resgen; do not edit.\n#include <cstdint>\n\nnamespace jlz::resources {\n";
  for (int i = 0; i < count; ++i) {
    const std::string entry = entries[i];
    const auto eq = entry.find('=');
    const std::string name = entry.substr(0, eq);
    const Bytes bytes = ReadFile(entry.substr(eq + 1));
    Bytes record;
    Put32(record, 1);
    Put32(record, static_cast<std::uint32_t>(bytes.size()));
    record.insert(record.end(), bytes.begin(), bytes.end());
    out << "\nextern const std::uint8_t " << name << "[];\nalignas(4) const std::uint8_t " << name << "[] = {";
    for (size_t j = 0; j < record.size(); ++j) out << (j % 24 == 0 ? "\n" : "") << unsigned(record[j]) << ",";
    out << "\n};\n";
  }
  out << "\n}  // namespace jlz::resources\n";
  const std::string text = out.str();
  WriteFile(out_path, Bytes(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "icon" && argc == 3) {
      WriteFile(argv[2], MakeIcon());
    } else if (verb == "skin" && argc == 5) {
      const Bytes css = ReadFile(argv[2]);
      WriteFile(argv[4], MakeSkin(std::string(css.begin(), css.end()), argv[3]));
    } else if (verb == "embed" && argc >= 3) {
      Embed(argv[2], argc - 3, argv + 3);
    } else {
      std::fprintf(stderr, "usage: resgen icon OUT | skin TEMPLATE PALETTE OUT | embed OUT NAME=FILE...\n");
      return 2;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "resgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
