#pragma once
// A variable set for the length of one call into a library that reads it
// there and then (GTK as it opens the display, the engine as it starts), so
// that the program's other children get the environment unchanged. A
// variable the user set is left as it is.

namespace jlz::gtk {

class DefaultDuring {
 public:
  DefaultDuring(const char* name, const char* value);
  ~DefaultDuring();
  DefaultDuring(const DefaultDuring&) = delete;
  DefaultDuring& operator=(const DefaultDuring&) = delete;

 private:
  const char* name_;
  bool set_ = false;
};

// GTK's OpenGL switched off while GDK reads its variables: as GTK's
// command-line options are parsed (GDK reads them there, once, when the
// program takes GTK's option group) and as the display opens. Every window
// here is drawn with cairo and the browsers without hardware acceleration;
// GDK's GL probe would load the OpenGL driver for nothing (on a machine
// without a GPU, the software renderer and its compiler: some 20 MB and a
// good part of the time before the first window).
class WithoutGtkGl : public DefaultDuring {
 public:
  WithoutGtkGl() : DefaultDuring("GDK_GL", "disable") {}
};

// Names the display GTK opened in the environment the program's children
// inherit. The user may have chosen it with --display, which only GTK
// reads; the engine's web processes and a program opening an address read
// DISPLAY (WAYLAND_DISPLAY), and without it would find no display or
// another one.
void ShareDisplayWithChildren();

// Whether the machine has a graphics device the kernel's DRM exposes (a
// /dev/dri/card* or renderD* node). Without one, OpenGL there is the
// software renderer and no device can be named.
bool HasGraphicsDevice();

}  // namespace jlz::gtk
