#pragma once

#include <QIcon>
#include <QString>

namespace runtime {

// A window's icon from its images "<base>-16.png" and "<base>-32.png"; a missing image is left out.
QIcon WindowIcon(const QString& base);

}  // namespace runtime
