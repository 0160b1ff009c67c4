#pragma once

namespace runtime {

// Qt's own texts (a text box's context menu, standard shortcuts) in Arabic, from Qt's Arabic
// translation where it is installed; without it they stay in English and nothing is said.
// Idempotent. Returns whether the translation is in place.
bool InstallQtTranslation();

// The same, once Qt's texts are first wanted: when a context menu is asked for, or a screen
// reader starts reading (it may read the actions' names). No window's first frame has Qt's texts,
// and loading the translation before it would cost its start-up time and memory.
void InstallQtTranslationWhenWanted();

// Qt's own menus (a text box's context menu and its submenus) read in the program's direction,
// right to left in these programs, whatever the direction of the control they open from: Qt
// would lay each one out as its control reads. Idempotent.
void LayOutQtMenusInProgramDirection();

}  // namespace runtime
