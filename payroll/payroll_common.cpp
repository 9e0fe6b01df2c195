#include "payroll/payroll_common.h"

#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "shell/services/drug_data_module.h"

namespace payroll::detail {

controls::TKivQuery *newQuery(QObject *owner, const char *name)
{
    auto *q = shell::DrugDataModule ? new controls::TKivQuery(shell::DrugDataModule->MainBase(), owner)
                                    : new controls::TKivQuery(owner);
    q->setObjectName(QLatin1String(name));
    return q;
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

int fieldInt(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() && !set.IsEmpty() ? set.FindField(QLatin1String(name)) : nullptr;
    return f ? f->AsInteger() : 0;
}

QString fieldText(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() && !set.IsEmpty() ? set.FindField(QLatin1String(name)) : nullptr;
    return f ? f->AsString() : QString();
}

} // namespace payroll::detail
