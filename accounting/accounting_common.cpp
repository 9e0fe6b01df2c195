/*
 * Gives the accounting windows their common building blocks. Part of it reads values defensively:
 * a closed set, a missing field, a null or an unreadable date becomes 0, an empty text or an
 * invalid variant, so callers need no checks of their own. Another part creates widgets, queries
 * and menus, parents them to the window or owner passed in, and hands the pointers back through
 * reference parameters or the return value. The rest joins the two: a tax-cost menu that follows a
 * header field and writes to it, and a wrapper that runs a function inside a database transaction.
 */
#include "accounting/accounting_common.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "views/reference_collector.h"
#include "views/view_form.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace accounting::detail {

controls::TKivQuery *newQuery(QObject *owner, const char *name)
{
    auto *q = shell::DrugDataModule ? new controls::TKivQuery(shell::DrugDataModule->MainBase(), owner)
                                    : new controls::TKivQuery(owner);
    q->setObjectName(QLatin1String(name));
    return q;
}

int fieldInt(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() ? set.FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

QString fieldText(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() ? set.FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

QVariant contextValue(const controls::TobContext *context, const char *name)
{
    // A null context, an empty variant and a null variant all come out as an invalid QVariant, so
    // callers have a single case to test.
    if (!context)
        return {};
    const rtl::Variant value = context->GetValue(QLatin1String(name));
    if (value.isEmpty() || value.isNull())
        return {};
    return value.toQVariant();
}

int sessionFirm()
{
    return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
}

QVariant sessionDate(const QString &text)
{
    // The pattern is strict: "05.02.2024" is read, while "2024-02-05" or an empty text gives an
    // invalid variant.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? QVariant(d) : QVariant();
}

// The order of the type tests matters. Text goes through sessionDate because QVariant's own text
// conversion expects ISO dates and would refuse "05.02.2024". A date with time loses its time, so
// two moments of one day compare equal in periodText.
QVariant toDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDate)
        return value;
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.metaType().id() == QMetaType::QString)
        return sessionDate(value.toString());
    const QDate d = value.toDate();
    return d.isValid() ? QVariant(d) : QVariant();
}

QString periodText(const QString &prefix, bool useStart, const QVariant &start, bool useStop, const QVariant &stop,
                   bool unlimitedWord)
{
    // Both ends pass through toDate first, so a date, a date with time and a session text print
    // alike.
    const auto text = [](const QVariant &d) { return toDate(d).toDate().toString(QStringLiteral("dd.MM.yyyy")); };
    if (useStart && useStop && toDate(start) == toDate(stop))
        return QStringLiteral("На ") + text(start);
    // With an empty prefix, 01.02.2024 and 05.02.2024 give "C 01.02.2024 по 05.02.2024". The space
    // belongs to the second part, so an end without a start begins with a space.
    QString s = prefix;
    if (useStart)
        s += QStringLiteral("C ") + text(start);
    if (useStop)
        s += QStringLiteral(" по ") + text(stop);
    if (!useStart && !useStop && unlimitedWord)
        s += QStringLiteral("Неограничено");
    return s;
}

controls::TKivColumnDesc column(const char *field, const char *title, int width, bool visible)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.ReadOnly = true;
    c.Visible = visible;
    return c;
}

QString firmName(int firm)
{
    QString name;
    bool accepted = false;
    // The name counts only when the reference sets accepted; otherwise whatever it left in name is
    // dropped.
    views::ReferenceCollector().GetValue(QStringLiteral("FirmRef"), firm, name, accepted, nullptr);
    return accepted ? name : QString();
}

// Counting from 30.12.1899 makes 31.12.1899 day 1 and 01.01.1900 day 2. An invalid date gives 0,
// because daysTo returns 0 for it, and so reads the same as the base day itself.
double toDays(const QVariant &date)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(toDate(date).toDate()));
}

QVariant fromDays(double days)
{
    // The cast cuts off the time of day: 2.75 becomes 2, that is 01.01.1900.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
}

void addStatusPanels(QMainWindow &window, QLabel *&period, QLabel *&firm, QLabel *&count)
{
    const auto panel = [&window](const char *name) {
        auto *label = new QLabel(&window);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    period = panel("PeriodPanel");
    firm = panel("FirmPanel");
    count = panel("CountPanel");
    window.statusBar()->addWidget(period);
    // The stretch of 1 hands the spare width to the firm, whose name is the longest text of the
    // three.
    window.statusBar()->addWidget(firm, 1);
    window.statusBar()->addWidget(count);
}

void inTransaction(data::Connection &db, const std::function<void()> &body)
{
    // Starting stays outside the try: if it throws, there is no transaction to roll back. Commit
    // stands inside, so a failed commit is rolled back like a failed body.
    db.StartTransaction();
    try {
        body();
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

void putSpeedButtonsFirst(views::TViewForm &form, std::initializer_list<QWidget *> buttons)
{
    auto *box = qobject_cast<QBoxLayout *>(form.SpeedBtnPanel->layout());
    int at = 0;
    for (QWidget *w : buttons) {
        // Inserting at 0, 1, 2 keeps the buttons in the order given and ahead of those already
        // there. A panel without a box layout takes them through addSpeedButton instead.
        if (box)
            box->insertWidget(at++, w);
        else
            form.addSpeedButton(w);
    }
}

void addViewSelectItems(views::TViewForm &form, QAction *&view, QAction *&select)
{
    view = new QAction(QStringLiteral("Просмотр"), &form);
    view->setObjectName(QStringLiteral("ViewMI"));
    view->setShortcut(QKeySequence(Qt::Key_F4));
    select = new QAction(QStringLiteral("Выбрать"), &form);
    select->setObjectName(QStringLiteral("SelectMI"));
    // For an empty menu value(0) is null, and insertActions then appends, so no special case is
    // needed.
    form.MainMI->insertActions(form.MainMI->actions().value(0), {view, select});
    form.addActions({view, select});
}

QVBoxLayout *clientAndGrid(QMainWindow &window, QLabel *&clientLabel, controls::TKivDBGrid *&grid, const char *gridName,
                           controls::TKivQuery *query)
{
    auto *central = new QWidget(&window);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    clientLabel = new QLabel(central);
    clientLabel->setObjectName(QStringLiteral("ClientL"));
    layout->addWidget(clientLabel);
    grid = new controls::TKivDBGrid(central);
    grid->setObjectName(QLatin1String(gridName));
    grid->setQuery(query);
    grid->SetEditByDefault(false);
    layout->addWidget(grid, 1);
    window.setCentralWidget(central);
    return layout;
}

controls::TKivQuery *newClientNameQuery(QObject *owner)
{
    controls::TKivQuery *q = newQuery(owner, "ClientQ");
    q->setReadOnly(true);
    q->SetSQL(QStringLiteral("Select Client Name, cdClient From ClientRef Where (cdClient = :cdClient)"));
    return q;
}

controls::TobContext *fieldListContext(QObject *owner, const char *name, const char *fieldList)
{
    auto *c = new controls::TobContext(owner);
    c->setObjectName(QLatin1String(name));
    c->SetFieldList({QLatin1String(fieldList)});
    return c;
}

// The index i serves as object name suffix, array position and field value at once, so the order
// of kinds must match the stored values. onPick is captured by copy because the connection
// outlives this call.
QMenu *addTempDiffMenu(QMainWindow &window, QAction *(&items)[3], const std::function<void(int)> &onPick)
{
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("Вид затрат по НУ"));
    menu->setObjectName(QStringLiteral("TempDiffMI"));
    auto *group = new QActionGroup(menu);
    const char *const kinds[] = {"Прямые", "Косвенные", "Не учитывать в НУ"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = menu->addAction(QString::fromUtf8(kinds[i]));
        a->setObjectName(QStringLiteral("TempDiffMI%1").arg(i));
        a->setCheckable(true);
        group->addAction(a);
        items[i] = a;
        QObject::connect(a, &QAction::triggered, &window,
                         [&window, onPick, i] { ui::guarded([&] { onPick(i); }, &window); });
    }
    return menu;
}

// A closed header or one without the field hides the menu. An open but empty header keeps it
// visible and leaves the marks as they were. Setting a mark from here does not call onPick, since
// QAction emits triggered for a user's pick and not for setChecked.
void followTempDiff(QMenu *menu, QAction *const (&items)[3], const data::DataSet &header)
{
    const data::Field *field = header.Active() ? header.FindField(QStringLiteral("FLTEMPDIFFNU")) : nullptr;
    menu->menuAction()->setVisible(field != nullptr);
    if (!field || header.IsEmpty())
        return;
    const int value = field->AsInteger();
    for (int i = 0; i < 3; ++i)
        items[i]->setChecked(i == value);
}

void setTempDiff(data::DataSet &header, int value)
{
    if (!header.Active() || header.IsEmpty() || !header.FindField(QStringLiteral("FLTEMPDIFFNU")))
        return;
    if (!header.isEditing())
        header.Edit();
    header.FieldByName(QStringLiteral("FLTEMPDIFFNU"))->setAsInteger(value);
}

} // namespace accounting::detail
