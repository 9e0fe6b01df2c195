/*
 * Ties a combo box of document states to one state field of a header query. Reopen fills the box
 * with the states the database returns for the header's CDSIGNDOCUM, Show selects the field's
 * present state, and Chosen writes the user's pick back to the field. The header query belongs to
 * the caller and must outlive this object. A pick changes only the record being edited; posting it
 * is left to other code.
 */
#include "documents/sign_state_lookup.h"

#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace documents {

TSignStateLookup::TSignStateLookup(controls::TKivQuery &Header, QWidget *parent, const QString &StateField, int Payment)
    : QObject(parent)
    , m_header(Header)
    , m_stateField(StateField)
{
    Combo = new QComboBox(parent);
    Combo->setObjectName(Payment == 1 ? QStringLiteral("SignStateMoneyCB") : QStringLiteral("SignStateCB"));
    // A state's whole name shows ("Действует", not "Де").
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Combo->setMinimumContentsLength(12);
    SignStateQ = new data::Query(this);
    SignStateQ->setObjectName(Payment == 1 ? QStringLiteral("SignStateMoneyQ") : QStringLiteral("SignStateQ"));
    if (shell::DrugDataModule)
        SignStateQ->setConnection(&shell::DrugDataModule->MainBase());
    // Payment is fixed in the text for the object's life, while cdSignDocum is set at each Reopen.
    SignStateQ->setSQL(
        QStringLiteral("select cdSignState, SignState from Select_Allowed_SignStates (:cdSignDocum, 0, %1)")
            .arg(Payment));
    // Qt emits activated only for a user's choice, so selecting an item from code does not lead to
    // Chosen.
    connect(Combo, &QComboBox::activated, this, [this](int index) { ui::guarded([&] { Chosen(index); }, Combo); });
}

void TSignStateLookup::Close()
{
    SignStateQ->Close();
}

// Clears the box before looking at the header, so a closed or empty header leaves no old states
// behind.
void TSignStateLookup::Reopen()
{
    SignStateQ->Close();
    const QSignalBlocker quiet(Combo);
    Combo->clear();
    if (!m_header.Active() || m_header.IsEmpty())
        return;
    SignStateQ->ParamByName(QStringLiteral("cdSignDocum"))
        .setAsInteger(m_header.FieldByName(QStringLiteral("CDSIGNDOCUM"))->AsInteger());
    SignStateQ->Open();
    for (SignStateQ->First(); !SignStateQ->Eof(); SignStateQ->Next())
        Combo->addItem(SignStateQ->Fields(1)->AsString(), SignStateQ->Fields(0)->AsInteger());
    Show();
}

// A state missing from the list is added rather than hidden: 30 without a row appears as "30" and
// stays until the next Reopen.
void TSignStateLookup::Show()
{
    if (!m_header.Active() || m_header.IsEmpty())
        return;
    const int state = m_header.FieldByName(m_stateField)->AsInteger();
    int index = Combo->findData(state);
    if (index < 0) {
        // 0 is no state yet (a contract nothing has been paid under): an
        // empty choice, not the figure.
        Combo->addItem(state == 0 ? QString() : QString::number(state), state);
        index = Combo->count() - 1;
    }
    const QSignalBlocker quiet(Combo);
    Combo->setCurrentIndex(index);
}

void TSignStateLookup::Chosen(int index)
{
    const int state = Combo->itemData(index).toInt();
    data::Field *field = m_header.Active() && !m_header.IsEmpty() ? m_header.FieldByName(m_stateField) : nullptr;
    // Picking the present state again must not put the header into edit mode.
    if (!field || field->AsInteger() == state) {
        Show();
        return;
    }
    if (!m_header.isEditing())
        m_header.Edit();
    field->setAsInteger(state);
}

} // namespace documents
