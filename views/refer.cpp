/*
 * Supplies what a reference class falls back on: no text for a key, "Нет" as the empty value, and
 * a choice made by running the window and reading its Values. QueryValue and IsZeroValue are
 * building blocks for a descendant's GetValue.
 */
#include "views/refer.h"

#include "shell/services/drug_data_module.h"
#include "views/reference_collector.h"

namespace views {

void TRefer::GetValue(int, QString &, bool &Accept, controls::TobContext *)
{
    Accept = false;
}

void TRefer::ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    cdVal = 0;
    Val = QStringLiteral("Нет");
    Accept = true;
}

ViewPtr<TRefer> TRefer::CreateForInput(int, const QString &, bool, controls::TobContext *)
{
    return nullptr;
}

void TRefer::QueryValue(const QString &SQL, const std::vector<std::pair<QString, QVariant>> &Bindings, QString &Val,
                        bool &Accept)
{
    QVariant value;
    Accept = shell::DrugDataModule && shell::DrugDataModule->SelectSingleValue(SQL, value, Bindings);
    if (Accept)
        Val = value.toString();
}

bool TRefer::IsZeroValue(int cdVal, QString &Val, bool &Accept)
{
    if (cdVal != 0)
        return false;
    Val = QStringLiteral("Нет");
    Accept = true;
    return true;
}

void TRefer::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    Accept = Execute();
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("cdVal")).toInt();
    Val = Values().GetValue(QStringLiteral("Val")).toString();
}

QString TRefer::GetInstanceName() const
{
    const QString name = InstanceReferenceName() + QLatin1Char('_') + m_referenceKind;
    // Kind "Edit1" gives "ClientRef_Edit1" for the reference "ClientRef"; without a reference name
    // the text starts with the underscore and is dropped.
    return name.startsWith(QLatin1Char('_')) ? QString() : name;
}

TRefer::~TRefer()
{
    // Asks for an existing collector only, so a view destroyed late does not bring a new one into
    // being.
    if (TReferenceCollector *collector = existingReferenceCollector())
        collector->forget(this);
}

} // namespace views
