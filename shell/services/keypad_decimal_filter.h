#pragma once

#include <QObject>

namespace shell {

// Makes the keypad's decimal key type the decimal separator in force, in
// every edit of the program. Installed on the application by InitializeGlobals.
class KeypadDecimalFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace shell
