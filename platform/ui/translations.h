#pragma once

// The toolkit's own texts (standard buttons, context menus of edits, file
// dialogs) in Russian, as the rest of the interface: Qt's Russian
// translation, loaded once per application, and the Russian locale as the
// default one, so that calendars name months and weekdays in Russian whatever
// the machine's locale. False when the translation is not installed; the
// program then goes on with the toolkit's English texts.
namespace ui {

bool installRussianTranslations();

} // namespace ui
