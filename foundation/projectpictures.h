#pragma once

#include <QImage>

// The three project pictures, each loaded on first use and then shared for the rest of
// the process. Callers do not change them.
namespace ProjectPictures {

// The wait sheet's 32 by 32 picture, its white pixels transparent.
QImage hist32();
// The application icon.
QImage Harrowinicon();
// The icon's mask: black where the icon is drawn, white where it is transparent.
QImage Harrowinmask();

} // namespace ProjectPictures
