#pragma once

// Small pieces the list windows of this library share: their queries on the
// main database, read-only grid columns, and null-safe reads of the current
// row. Private to masterdata.

#include "controls/grid_layout_desc.h"
#include "controls/kiv_query.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "shell/services/drug_data_module.h"

#include <QString>

namespace masterdata::internal {

// A grid query on the main database, owned by `owner`.
inline controls::TKivQuery *newListQuery(QObject *owner, const char *name)
{
    auto *q = shell::DrugDataModule ? new controls::TKivQuery(shell::DrugDataModule->MainBase(), owner)
                                    : new controls::TKivQuery(owner);
    q->setObjectName(QLatin1String(name));
    return q;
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

// A read-only money column: two decimals whatever the stored value, so that
// "12.50" stands beside "100.00" as in the other lists.
inline controls::TKivColumnDesc moneyColumn(const char *field, const char *title, int width, bool visible = true,
                                            bool printable = true)
{
    controls::TKivColumnDesc c = listColumn(field, title, width, visible, printable);
    c.DisplayFormat = QStringLiteral("0.00");
    return c;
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

} // namespace masterdata::internal
