#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>

class QAction;
class QMainWindow;
class QMenu;
class QVariant;
class QWidget;

namespace controls {
class XmlNode;
}

// What the main windows of both programs do alike: the list of open view
// windows under "Окна", the close question, the caption with today's date,
// the strip height and the window's size in its layout.
namespace shell {

// Shows the window in front, restored when minimised.
void focusWindow(QWidget *window);

// The open view windows, kept from their notifications (codes 1 shown,
// 2 closed, 3 renamed) as items after the separator of the menu; "Закрыть
// все" is enabled exactly while an item is listed.
class WindowList : public QObject
{
    Q_OBJECT

public:
    // The menu owns both actions; the window items go after the separator.
    WindowList(QMenu *menu, QAction *closeAll, QAction *separator);

    // One view notification; false for a code this list does not serve.
    bool notify(int code, const QVariant &payload);
    // Closes the listed windows from the last; false at the first one that
    // refuses (it and those before it stay listed).
    bool CloseAllWindows();
    [[nodiscard]] QAction *windowItem(quintptr id) const;
    void updateSeparator();

private:
    void windowShown(const QVariant &payload);
    void windowClosed(const QVariant &payload);
    void windowRenamed(const QVariant &payload);

    QMenu *m_menu;
    QAction *m_closeAll;
    QAction *m_separator;
};

// With view windows open, "Завершить работу?" (caption "Выход"): true when
// the program may go on closing.
[[nodiscard]] bool ConfirmProgramClose();

// "<prefix><firm> (<weekday>, <day> <month> <year> года)[ [<path>]]", the
// month in the genitive, as Russian writes it after a day number.
[[nodiscard]] QString mainCaption(const QString &prefix, const QDate &today, const QString &firm,
                                  const QString &databasePath);

// The strip window keeps the height of its visible bars (menu bar and status
// bar included), maximised or not; only a full-screen window is left alone.
void FitStripHeight(QMainWindow *window, std::initializer_list<QWidget *> bars);
// Runs refit whenever the bar changes its height: shown, hidden to a line by
// the panels menu, or wrapped to another row of buttons.
void RefitOnHeightChange(QWidget *bar, std::function<void()> refit);

// The window's size and "Maximized" (default 1) from a layout, and back.
void RestoreWindowSize(QMainWindow *window, const controls::XmlNode &root);
void SaveWindowSize(const QMainWindow *window, controls::XmlNode &root);

} // namespace shell
