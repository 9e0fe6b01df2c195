#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QWidget;

// The notification windows send each other about openings, closings and saved
// data. It is always posted, never sent: the sender goes on at once and the
// receiver handles it from its own event loop. The payload travels by value,
// so nobody has to free it, whether or not a receiver takes it.
namespace ui {

// The message's number as the windows have always known it.
inline constexpr int WM_VIEWNOTIFY = 0x5FF;

// A document's line to show: code 10 carries it.
struct MoveAndDocum
{
    int cdMove = 0;
    int cdDocum = 0;
};

// A window named in a notification (codes 1 to 4). The pointer clears itself
// when the window is gone before the notification arrives; the id still tells
// which window it was, to be compared, never to be used.
struct WindowRef
{
    QPointer<QWidget> window;
    quintptr id = 0;
};

[[nodiscard]] QVariant windowPayload(QWidget *window);
// An empty reference when the payload names no window.
[[nodiscard]] WindowRef windowFromPayload(const QVariant &payload);

class ViewNotifyEvent : public QEvent
{
public:
    ViewNotifyEvent(int message, int code, QVariant payload);

    [[nodiscard]] static QEvent::Type eventType();
    [[nodiscard]] int message() const { return m_message; }
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] const QVariant &payload() const { return m_payload; }

private:
    int m_message;
    int m_code;
    QVariant m_payload;
};

// Posts one notification to a receiver; false when there is none.
bool postViewNotify(QObject *receiver, int message, int code, const QVariant &payload = QVariant());

// The program's main window, which keeps the window list: views post it
// codes 1 to 3. None in programs without one (the report worker) and in
// tests that do not set one; posting to none does nothing.
void setMainWindow(QWidget *window);
[[nodiscard]] QWidget *mainWindow();

// The open view windows, in the order they opened. Each one adds itself when
// it is made and leaves when it is destroyed (a destroyed window also drops
// out by itself).
class ViewFormList
{
public:
    [[nodiscard]] static ViewFormList &instance();

    void add(QObject *form);
    void remove(QObject *form);
    [[nodiscard]] QList<QObject *> forms() const;
    [[nodiscard]] int count() const { return static_cast<int>(forms().size()); }

    // Posts the notification, unchanged, to every open view window in order.
    void broadcast(int message, int code, const QVariant &payload = QVariant()) const;

private:
    QList<QPointer<QObject>> m_forms;
};

} // namespace ui

Q_DECLARE_METATYPE(ui::MoveAndDocum)
Q_DECLARE_METATYPE(ui::WindowRef)
