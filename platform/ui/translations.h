#pragma once

// The toolkit's own texts (standard buttons, context menus of edits, file
// dialogs) in Russian, as the rest of the interface: Qt's Russian
// translation, loaded once per application. False when the translation is not
// installed; the program then goes on with the toolkit's English texts.
namespace ui {

bool installRussianTranslations();

} // namespace ui
