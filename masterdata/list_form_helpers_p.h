#pragma once

// Small pieces the list windows of this library share: their queries on the
// main database, read-only grid columns, and null-safe reads of the current
// row. Private to masterdata.

#include "controls/grid_layout_desc.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "views/view_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

namespace masterdata::internal {

// A grid query on the main database, owned by `owner`.
inline controls::TKivQuery *newListQuery(QObject *owner, const char *name)
{
    auto *q = shell::DrugDataModule ? new controls::TKivQuery(shell::DrugDataModule->MainBase(), owner)
                                    : new controls::TKivQuery(owner);
    q->setObjectName(QLatin1String(name));
    return q;
}

// The navigator of a card's editable list: add, delete, edit, post, cancel
// and refresh.
inline controls::TobDBNavigator *cardNavigator(QWidget *parent, data::DataSource *source, const char *name)
{
    using B = controls::TobNavigateBtn;
    auto *n = new controls::TobDBNavigator(parent);
    n->setObjectName(QLatin1String(name));
    n->SetDataSource(source);
    n->SetButtons({B::btAppend, B::btDelete, B::btEdit, B::btPost, B::btCancel, B::btRefresh});
    return n;
}

// A read-only column of a list grid.
inline controls::TKivColumnDesc listColumn(const char *field, const char *title, int width, bool visible = true,
                                           bool printable = true)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.ReadOnly = true;
    c.Visible = visible;
    c.Printable = printable;
    return c;
}

// A column the user types into.
inline controls::TKivColumnDesc editColumn(const char *field, const char *title, int width, bool visible = true)
{
    controls::TKivColumnDesc c = listColumn(field, title, width, visible);
    c.ReadOnly = false;
    return c;
}

// A column chosen through a reference, which writes its key into `key`.
inline controls::TKivColumnDesc referenceColumn(const char *field, const char *title, int width,
                                                const QString &reference, const char *key)
{
    controls::TKivColumnDesc c = editColumn(field, title, width);
    c.Kind = controls::ColumnKind::Reference;
    c.Reference = reference;
    c.KeyFieldName = QLatin1String(key);
    return c;
}

// A read-only money column as the other lists show money: two decimals
// whatever the stored value ("12,50" beside "100,00"), thousands apart, to
// the right.
inline controls::TKivColumnDesc moneyColumn(const char *field, const char *title, int width, bool visible = true,
                                            bool printable = true)
{
    controls::TKivColumnDesc c = listColumn(field, title, width, visible, printable);
    c.DisplayFormat = QStringLiteral(",0.00");
    c.Alignment = controls::ColumnAlignment::Right;
    return c;
}

// An item of the window's menus, named for layouts and tests; its key
// works while the window is active, not only while its menu is open.
inline QAction *menuItem(QWidget *window, const char *name, const char *caption, const QKeySequence &key = {})
{
    auto *action = new QAction(QString::fromUtf8(caption), window);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// The button and the menu item of one command run the window's handler,
// each through the guard; either may be null.
template <class Form>
void onCommand(Form *form, QAbstractButton *button, QAction *item, void (Form::*handler)())
{
    const auto run = [form, handler] { ui::guarded([&] { (form->*handler)(); }, form); };
    if (button)
        QObject::connect(button, &QAbstractButton::clicked, form, run);
    if (item)
        QObject::connect(item, &QAction::triggered, form, run);
}

// The window's own buttons, in order, before the inherited ones on its
// button panel.
inline void putButtonsFirst(views::TViewForm &form, const QList<QAbstractButton *> &buttons)
{
    if (auto *box = qobject_cast<QBoxLayout *>(form.SpeedBtnPanel->layout())) {
        int at = 0;
        for (QAbstractButton *button : buttons)
            box->insertWidget(at++, button);
    } else {
        for (QAbstractButton *button : buttons)
            form.addSpeedButton(button);
    }
}

// The current row's field; null when the set is closed or empty or has no
// such field.
inline const data::Field *currentField(const data::DataSet &set, const char *name)
{
    return set.Active() && !set.IsEmpty() ? set.FindField(QLatin1String(name)) : nullptr;
}

// The field's value; 0 or empty for a null, a missing field and no row.
inline int fieldInt(const data::DataSet &set, const char *name)
{
    const data::Field *f = currentField(set, name);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

inline double fieldFloat(const data::DataSet &set, const char *name)
{
    const data::Field *f = currentField(set, name);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

inline QString fieldText(const data::DataSet &set, const char *name)
{
    const data::Field *f = currentField(set, name);
    return f && !f->IsNull() ? f->AsString() : QString();
}

// "A, B" as {"A", "B"}, and the statement parameters ":A, :B" of a list.
inline QStringList fieldList(const char *fields)
{
    QStringList list = QString::fromLatin1(fields).split(QLatin1Char(','));
    for (QString &f : list)
        f = f.trimmed();
    return list;
}

inline QString paramList(const QStringList &fields)
{
    QStringList p;
    for (const QString &f : fields)
        p << QLatin1Char(':') + f;
    return p.join(QStringLiteral(", "));
}

} // namespace masterdata::internal
