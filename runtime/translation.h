#pragma once

namespace runtime {

// Qt's own texts (a text box's context menu, standard shortcuts) in Arabic, from Qt's Arabic
// translation where it is installed; without it they stay in English and nothing is said.
// Idempotent. Returns whether the translation is in place.
bool InstallQtTranslation();

}  // namespace runtime
