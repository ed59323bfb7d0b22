#pragma once
// The skin: the skin library is written to the system directory at start-up
// unless the program's own copy is there, and the login window's creation writes the chosen skin
// file when it is missing and attaches it, so every window is drawn skinned.

#include <string>
#include <string_view>

namespace jlz::skin {

inline constexpr char kLibraryName[] = "SkinH_EL.dll";
inline constexpr char kEntryPointName[] = "SkinH_Attach_Ex";
// The skin the program uses: "storm".
inline constexpr int kProgramSkin = 20;

// The name of a skin number's row, "aero" (1) to "xmp" (23); numbers
// outside 1 to 23 select row 1.
std::string_view SkinName(int number);

// Start-up: writes the skin library into the system directory unless the
// file there is already the program's own library, byte for byte (a
// directory of its name is left alone); nothing when the system directory
// is refused. The write's result is not examined.
void InstallSkinLibrary();

// The skin step: settles on a skin file (the one given if it exists, else
// the numbered skin in the temporary directory, written if missing) and
// calls the library's entry point once with it and the password (empty when
// none is given). A library without the entry point is fatal. When the
// library cannot be loaded, or the system directory or (for the numbered
// skin) the temporary directory is refused, nothing is written or attached:
// the program goes on unskinned.
// `skin_file`, when given, is replaced by the path settled on.
void ApplySkin(int number, std::string* skin_file = nullptr, const std::string* password = nullptr);

}  // namespace jlz::skin
