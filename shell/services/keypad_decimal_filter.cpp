/*
 * Catches key events from the keypad's decimal key and, when their text is not the decimal
 * separator in force, sends the same object a copy that carries it and swallows the original.
 */
#include "shell/services/keypad_decimal_filter.h"

#include "platform/rtl/format_settings.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace shell {

bool KeypadDecimalFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Releases are replaced as well as presses, so that both report the same key code.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!(key->modifiers() & Qt::KeypadModifier))
        return false;
    // With NumLock off the key is Delete, which stays as it is.
    if (key->key() != Qt::Key_Period && key->key() != Qt::Key_Comma)
        return false;
    const QChar sep = rtl::formatSettings().decimalSeparator;
    const QString text(sep);
    // The copy sent below passes through this filter again; its text already equals the separator,
    // so it is let through here and the recursion ends.
    if (key->text() == text)
        return false;
    const int code = sep == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key_Period;
    QKeyEvent replaced(key->type(), code, key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), text, key->isAutoRepeat(), static_cast<quint16>(key->count()));
    QCoreApplication::sendEvent(watched, &replaced);
    return true;
}

} // namespace shell
