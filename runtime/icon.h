#pragma once

#include <QIcon>
#include <QString>

namespace runtime {

// A window's icon from its images "<base>-16.png" and "<base>-32.png", as the raw pixels built beside
// them ("<base>-16.argb", calc_add_window_icons); a missing image is left out.
QIcon WindowIcon(const QString& base);

}  // namespace runtime
