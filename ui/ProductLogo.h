#pragma once

#include <QPixmap>

namespace zr {

// The product's own logo, drawn in code so that it scales to any size without an image file.
QPixmap ProductLogo(int size);

} // namespace zr
