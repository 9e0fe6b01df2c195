/*
 * Holds the values of one dialog control and mirrors them into a Qt widget while there is one.
 * Reading or writing a property first pulls the user's input from the widget into the members, and
 * writing one of the control's own properties then pushes the members back. Building the widget
 * starts from the same members and connects its signals to the event callback. A flag raised
 * during a push keeps that push from being reported as a change by the user.
 */
#include "platform/report/standard_control.h"

#include "platform/report/error.h"
#include "platform/report/format.h"
#include "platform/report/report_object.h"
#include "platform/report/value.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace report {

namespace {

// The words ok, cancel, yes and no give 1, 2, 6 and 7, and an empty text or "none" gives 0. Other
// values are read as a number that must lie in 0..1000: "12" gives 12, 1001 throws.
int parseModalResult(const QVariant &value)
{
    const QString t = toText(value).trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("none"))
        return 0;
    if (t == QLatin1String("ok"))
        return 1;
    if (t == QLatin1String("cancel"))
        return 2;
    if (t == QLatin1String("yes"))
        return 6;
    if (t == QLatin1String("no"))
        return 7;
    const qint64 n = toInteger(value);
    if (n < 0 || n > 1000)
        throw Error(QStringLiteral("Неверный результат кнопки \"%1\"").arg(toText(value)));
    return int(n);
}

// Keeps the day and drops a time of day. A text that does not parse throws, so the caller's
// assignment to m_date does not happen.
QDate parseDate(const QString &text)
{
    if (const auto days = rtl::tryStrToDate(text))
        return rtl::dateOf(*days);
    throw Error(QStringLiteral("\"%1\" не является датой").arg(text));
}

} // namespace

StandardControl::StandardControl(Kind kind)
    : DialogControl(kindName(kind))
    , m_kind(kind)
{
    // A date control starts at today. For the other kinds m_date stays null, and their Date
    // property is an invalid date-time.
    if (kind == Kind::Date)
        m_date = QDate::currentDate();
}

QString StandardControl::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Label:
        return QStringLiteral("label");
    case Kind::Edit:
        return QStringLiteral("edit");
    case Kind::Button:
        return QStringLiteral("button");
    case Kind::CheckBox:
        return QStringLiteral("checkbox");
    case Kind::ComboBox:
        return QStringLiteral("combobox");
    case Kind::ListBox:
        return QStringLiteral("listbox");
    case Kind::Radio:
        return QStringLiteral("radio");
    case Kind::Memo:
        return QStringLiteral("memo");
    default:
        return QStringLiteral("date");
    }
}

QString StandardControl::currentText() const
{
    switch (m_kind) {
    case Kind::ComboBox:
    case Kind::ListBox:
        // A selected item wins over m_text. With index -1 the text last assigned is returned, so a
        // text that is not among the items can still be read back. The upper bound is checked
        // because setContent replaces the items without touching the index.
        return m_itemIndex >= 0 && m_itemIndex < m_items.size() ? m_items[m_itemIndex] : m_text;
    case Kind::Date:
        return formatDateTime(shortDateFormat(), QDateTime(m_date, QTime(0, 0)));
    default:
        return m_text;
    }
}

QVariant StandardControl::property(const QString &name) const
{
    // The user may have typed or clicked since the last access, so the members are refreshed
    // before they are read.
    captureWidget();
    if (isProperty(name, "Text") || isProperty(name, "Caption"))
        return currentText();
    if (isProperty(name, "Checked"))
        return m_checked;
    // A memo keeps its lines in m_text as one string; the other kinds join m_items, which gives an
    // empty text when there are none.
    if (isProperty(name, "Items") || isProperty(name, "Lines"))
        return m_kind == Kind::Memo ? m_text : m_items.join(QLatin1Char('\n'));
    if (isProperty(name, "ItemIndex"))
        return m_itemIndex;
    if (isProperty(name, "ModalResult"))
        return m_modalResult;
    if (isProperty(name, "Date"))
        return QDateTime(m_date, QTime(0, 0));
    return DialogControl::property(name);
}

bool StandardControl::setProperty(const QString &name, const QVariant &value)
{
    // Without this, the push at the end would overwrite the user's input in the other values with
    // stale members: setting Caption on a check box would undo a click on it.
    captureWidget();
    if (isProperty(name, "Text") || isProperty(name, "Caption")) {
        const QString text = toText(value);
        if (m_kind == Kind::Date) {
            // A date-time value is taken directly, without its time of day; other values go
            // through their text.
            m_date = isDateTime(value) ? value.toDateTime().date() : parseDate(text);
        } else if (m_kind == Kind::ComboBox || m_kind == Kind::ListBox) {
            // The first equal item is selected, with case respected: in a, b, a the text "a"
            // selects 0. A text not in the list gives -1, and currentText then falls back to
            // m_text.
            m_itemIndex = int(m_items.indexOf(text));
            m_text = text;
        } else {
            m_text = text;
        }
    } else if (isProperty(name, "Checked")) {
        m_checked = toBool(value);
    } else if (isProperty(name, "Items") || isProperty(name, "Lines")) {
        const QString text = toText(value);
        if (m_kind == Kind::Memo)
            m_text = text;
        else
            m_items = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        // A shorter list can leave the index past its end: with index 2 and two new items the
        // selection becomes -1. An index still in range is kept, whatever item now stands there.
        if (m_itemIndex >= m_items.size())
            m_itemIndex = -1;
    } else if (isProperty(name, "ItemIndex")) {
        const qint64 i = toInteger(value);
        // An index out of range clears the selection instead of throwing.
        m_itemIndex = i >= 0 && i < m_items.size() ? int(i) : -1;
    } else if (isProperty(name, "ModalResult")) {
        m_modalResult = parseModalResult(value);
    } else if (isProperty(name, "Date")) {
        m_date = isDateTime(value) ? value.toDateTime().date() : parseDate(toText(value));
    } else {
        return DialogControl::setProperty(name, value);
    }
    // Reached only for the properties handled above, as the other names have already returned
    // through the base class. If a parser throws, the widget is not touched.
    pushToWidget();
    return true;
}

QStringList StandardControl::propertyNames() const
{
    QStringList names = DialogControl::propertyNames();
    switch (m_kind) {
    case Kind::Label:
    case Kind::Edit:
    case Kind::Memo:
        names << QStringLiteral("Text");
        break;
    case Kind::Button:
        names << QStringLiteral("Caption") << QStringLiteral("ModalResult");
        break;
    case Kind::CheckBox:
    case Kind::Radio:
        names << QStringLiteral("Caption") << QStringLiteral("Checked");
        break;
    case Kind::ComboBox:
    case Kind::ListBox:
        names << QStringLiteral("Items") << QStringLiteral("ItemIndex") << QStringLiteral("Text");
        break;
    case Kind::Date:
        names << QStringLiteral("Date") << QStringLiteral("Text");
        break;
    }
    return names;
}

// Fills the members from the body's text without updating a widget; makeWidget shows them later.
// List items are one per line, trimmed, with blank lines dropped: "a\n\n b" gives a and b.
void StandardControl::setContent(const QString &content)
{
    if (m_kind == Kind::ComboBox || m_kind == Kind::ListBox) {
        m_items.clear();
        for (const QString &line : content.split(QLatin1Char('\n'))) {
            const QString item = line.trimmed();
            if (!item.isEmpty())
                m_items << item;
        }
    } else if (m_kind == Kind::Memo || m_kind == Kind::Label || m_kind == Kind::Edit) {
        // Blank content leaves a text set earlier, for example through a property, in place.
        if (!content.trimmed().isEmpty())
            m_text = content.trimmed();
    } else {
        DialogControl::setContent(content);
    }
}

// Only the list kinds return their items here. The text of the others is reached through their
// properties.
QString StandardControl::content() const
{
    if (m_kind == Kind::ComboBox || m_kind == Kind::ListBox)
        return m_items.join(QLatin1Char('\n'));
    return {};
}

QWidget *StandardControl::makeWidget(QWidget *parent, const std::function<void(const QString &)> &fire)
{
    // The flag is read when the signal arrives, not when it is connected. The lambda uses this
    // control, so the control must live as long as the widget can emit.
    auto change = [this, fire] {
        if (!m_pushing)
            fire(QStringLiteral("OnChange"));
    };
    QWidget *w = nullptr;
    switch (m_kind) {
    case Kind::Label:
        w = new QLabel(m_text, parent);
        break;
    case Kind::Edit: {
        auto *e = new QLineEdit(m_text, parent);
        QObject::connect(e, &QLineEdit::textChanged, e, change);
        w = e;
        break;
    }
    case Kind::Button: {
        auto *b = new QPushButton(m_text, parent);
        // In a dialog, push buttons are auto-default and Enter may click one; turning that off
        // keeps Enter in a field from firing OnClick.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [fire] { fire(QStringLiteral("OnClick")); });
        w = b;
        break;
    }
    case Kind::CheckBox: {
        auto *c = new QCheckBox(m_text, parent);
        c->setChecked(m_checked);
        // Qt emits clicked for a click but not for setChecked, so a push from a script fires
        // nothing here and m_pushing need not be tested.
        QObject::connect(c, &QCheckBox::clicked, c, [fire] { fire(QStringLiteral("OnClick")); });
        w = c;
        break;
    }
    case Kind::Radio: {
        auto *r = new QRadioButton(m_text, parent);
        // Radio buttons with the same parent form one group. Checking one unchecks the others,
        // whose m_checked follows at their next captureWidget.
        r->setAutoExclusive(true);
        r->setChecked(m_checked);
        QObject::connect(r, &QRadioButton::clicked, r, [fire] { fire(QStringLiteral("OnClick")); });
        w = r;
        break;
    }
    case Kind::ComboBox: {
        auto *c = new QComboBox(parent);
        c->addItems(m_items);
        // The selection is set before the signal is connected, so opening the dialog fires no
        // OnChange. The list box below keeps the same order.
        c->setCurrentIndex(m_itemIndex);
        QObject::connect(c, &QComboBox::currentIndexChanged, c, change);
        w = c;
        break;
    }
    case Kind::ListBox: {
        auto *l = new QListWidget(parent);
        l->addItems(m_items);
        l->setCurrentRow(m_itemIndex);
        QObject::connect(l, &QListWidget::currentRowChanged, l, change);
        w = l;
        break;
    }
    case Kind::Memo: {
        auto *m = new QPlainTextEdit(m_text, parent);
        QObject::connect(m, &QPlainTextEdit::textChanged, m, change);
        w = m;
        break;
    }
    case Kind::Date: {
        auto *d = new QDateEdit(m_date, parent);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        QObject::connect(d, &QDateEdit::dateChanged, d, change);
        w = d;
        break;
    }
    }
    return w;
}

// Const because reading a property calls it; the members it writes are mutable. Without a widget
// the stored values stand. The casts rely on makeWidget having created the widget type that
// belongs to m_kind.
void StandardControl::captureWidget() const
{
    QWidget *w = widget();
    if (!w)
        return;
    switch (m_kind) {
    case Kind::Edit:
        m_text = static_cast<QLineEdit *>(w)->text();
        break;
    case Kind::CheckBox:
        m_checked = static_cast<QCheckBox *>(w)->isChecked();
        break;
    case Kind::Radio:
        m_checked = static_cast<QRadioButton *>(w)->isChecked();
        break;
    case Kind::ComboBox:
        m_itemIndex = static_cast<QComboBox *>(w)->currentIndex();
        break;
    case Kind::ListBox:
        m_itemIndex = static_cast<QListWidget *>(w)->currentRow();
        break;
    case Kind::Memo:
        m_text = static_cast<QPlainTextEdit *>(w)->toPlainText();
        break;
    case Kind::Date:
        m_date = static_cast<QDateEdit *>(w)->date();
        break;
    // A label or button holds nothing the user can edit, so its members are already current.
    default:
        break;
    }
}

void StandardControl::pushToWidget()
{
    QWidget *w = widget();
    if (!w)
        return;
    // Changes made by scripts do not fire the change event again.
    m_pushing = true;
    switch (m_kind) {
    case Kind::Label:
        static_cast<QLabel *>(w)->setText(m_text);
        break;
    case Kind::Edit:
        static_cast<QLineEdit *>(w)->setText(m_text);
        break;
    case Kind::Button:
        static_cast<QPushButton *>(w)->setText(m_text);
        break;
    case Kind::CheckBox:
        static_cast<QCheckBox *>(w)->setText(m_text);
        static_cast<QCheckBox *>(w)->setChecked(m_checked);
        break;
    case Kind::Radio:
        static_cast<QRadioButton *>(w)->setText(m_text);
        static_cast<QRadioButton *>(w)->setChecked(m_checked);
        break;
    case Kind::ComboBox: {
        auto *c = static_cast<QComboBox *>(w);
        if (c->count() != m_items.size()) {
            c->clear();
            c->addItems(m_items);
        }
        // Set after the refill, because clearing a combo box and adding items moves its current
        // index.
        c->setCurrentIndex(m_itemIndex);
        break;
    }
    case Kind::ListBox: {
        auto *l = static_cast<QListWidget *>(w);
        if (l->count() != m_items.size()) {
            l->clear();
            l->addItems(m_items);
        }
        l->setCurrentRow(m_itemIndex);
        break;
    }
    case Kind::Memo:
        // Setting a memo's text resets the cursor and the undo history, so an unchanged text is
        // left alone.
        if (static_cast<QPlainTextEdit *>(w)->toPlainText() != m_text)
            static_cast<QPlainTextEdit *>(w)->setPlainText(m_text);
        break;
    case Kind::Date:
        static_cast<QDateEdit *>(w)->setDate(m_date);
        break;
    }
    // The signals are delivered inside the setters above, so the flag has covered them all by now.
    m_pushing = false;
}

} // namespace report
