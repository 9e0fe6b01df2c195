/*
 * Keeps two combo boxes in step with the parent key in the card record. Arrange must run first: it
 * derives the parent's sign from the card's own, sets which boxes show, and loads them through
 * FillParents, which ends by selecting the stored parent. User picks come back through
 * ParentChosen, which writes the key to the card, and FirmChosen, which only reloads the parent
 * list. The card query is held by reference, so it must outlive the object's use.
 */
#include "masterdata/client_parent_boxes.h"

#include "controls/kiv_query.h"
#include "masterdata/list_form_helpers_p.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/guarded.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace masterdata {

namespace {

constexpr int kFirmSign = 3;
constexpr int kSubdivisionSign = 4;
constexpr int kUnitSign = 14;

// Items of `box` from a query's key and name, with each row's parent kept
// beside the key.
void fill(QComboBox &box, data::Query &q)
{
    box.clear();
    // Columns are read by position, so a query passed here must select key, name and parent key in
    // that order. The key lands in Qt::UserRole, the role findData searches by default.
    for (q.Open(); !q.Eof(); q.Next()) {
        box.addItem(q.Fields(1)->AsString().trimmed(), q.Fields(0)->AsInteger());
        box.setItemData(box.count() - 1, q.Fields(2)->AsInteger(), Qt::UserRole + 1);
    }
}

} // namespace

TClientParentBoxes::TClientParentBoxes(QWidget *page, QGridLayout *layout, int row, controls::TKivQuery &card)
    : QObject(page)
    , m_card(card)
{
    FirmLabel = new QLabel(QStringLiteral("Фирма"), page);
    FirmCB = new QComboBox(page);
    FirmCB->setObjectName(QStringLiteral("FirmCB"));
    FirmLabel->setBuddy(FirmCB);
    layout->addWidget(FirmLabel, row, 0);
    layout->addWidget(FirmCB, row, 1, 1, 3);
    ParentLabel = new QLabel(QStringLiteral("Фирма"), page);
    ParentCB = new QComboBox(page);
    ParentCB->setObjectName(QStringLiteral("ParentCB"));
    ParentLabel->setBuddy(ParentCB);
    layout->addWidget(ParentLabel, row + 1, 0);
    layout->addWidget(ParentCB, row + 1, 1, 1, 3);
    // The activated signal comes only from a user's pick, so the clear and setCurrentIndex calls
    // made while filling never write back to the card.
    connect(ParentCB, &QComboBox::activated, this,
            [this](int index) { ui::guarded([&] { ParentChosen(index); }, ParentCB); });
    connect(FirmCB, &QComboBox::activated, this,
            [this](int index) { ui::guarded([&] { FirmChosen(index); }, FirmCB); });
}

void TClientParentBoxes::Arrange(int sign)
{
    // Sign 14 gives 4, sign 4 gives 3, and another sign such as 3 gives 0, which hides both boxes.
    m_parentSign = sign == kSubdivisionSign ? kFirmSign : sign == kUnitSign ? kSubdivisionSign : 0;
    const bool unit = sign == kUnitSign;
    ParentLabel->setText(unit ? QStringLiteral("Подразделение") : QStringLiteral("Фирма"));
    ParentLabel->setVisible(m_parentSign != 0);
    ParentCB->setVisible(m_parentSign != 0);
    FirmLabel->setVisible(unit);
    FirmCB->setVisible(unit);
    // Emptied before the early return, so no items of a previous card linger.
    ParentCB->clear();
    FirmCB->clear();
    if (m_parentSign == 0 || !m_card.Active() || m_card.IsEmpty())
        return;
    int firm = 0;
    if (unit) {
        data::Query firms(*m_card.connection());
        firms.setSQL(QStringLiteral("select cdClient, Client, cdClientParent from ClientRef where cdSignClient = %1 "
                                    "order by Client")
                         .arg(kFirmSign));
        fill(*FirmCB, firms);
        // The firm of the unit's subdivision.
        data::Query up(*m_card.connection());
        // C1 is the unit and C2 its subdivision, whose parent is the firm. With no row found, firm
        // stays 0 and the subdivisions of all firms are listed.
        up.setSQL(QStringLiteral("select C2.cdClientParent as cdClientParent from ClientRef C1, ClientRef C2 "
                                 "where C1.cdClient = :cdClient and C2.cdClient = C1.cdClientParent"));
        up.ParamByName(QStringLiteral("cdClient")).setAsInteger(internal::fieldInt(m_card, "CDCLIENT"));
        up.Open();
        firm = up.IsEmpty() ? 0 : up.Fields(0)->AsInteger();
        FirmCB->setCurrentIndex(FirmCB->findData(firm));
    }
    FillParents(m_parentSign, firm);
}

void TClientParentBoxes::FillParents(int parentSign, int parent)
{
    data::Query q(*m_card.connection());
    q.setSQL(QStringLiteral("SELECT C.cdClient, C.Client, C.cdClientParent From ClientRef C Where C.cdSignClient = "
                            ":cdSignClientParent and (C.cdClientParent = :cdClientParent or :cdClientParent = 0) "
                            "order by C.Client"));
    q.ParamByName(QStringLiteral("cdSignClientParent")).setAsInteger(parentSign);
    q.ParamByName(QStringLiteral("cdClientParent")).setAsInteger(parent);
    fill(*ParentCB, q);
    SelectParent();
}

void TClientParentBoxes::SelectParent()
{
    // When the stored parent is not in the list, findData gives -1 and the box shows no selection;
    // the record is left as it is.
    ParentCB->setCurrentIndex(ParentCB->findData(internal::fieldInt(m_card, "CDCLIENTPARENT")));
}

void TClientParentBoxes::ParentChosen(int index)
{
    if (index < 0 || !m_card.Active())
        return;
    const int key = ParentCB->itemData(index).toInt();
    // Picking the current parent again must not put the card into edit mode.
    if (key != internal::fieldInt(m_card, "CDCLIENTPARENT")) {
        if (!m_card.isEditing())
            m_card.Edit();
        m_card.FieldByName(QStringLiteral("CDCLIENTPARENT"))->setAsInteger(key);
        if (data::Field *name = m_card.FindField(QStringLiteral("PARENTNAME")))
            name->setAsString(ParentCB->itemText(index));
    }
    // isVisibleTo ignores whether the page itself is on screen, so this tests only whether Arrange
    // showed the firm box. The firm follows from the parent key kept with the subdivision's item.
    if (FirmCB->isVisibleTo(FirmCB->parentWidget()))
        FirmCB->setCurrentIndex(FirmCB->findData(ParentCB->itemData(index, Qt::UserRole + 1)));
}

void TClientParentBoxes::FirmChosen(int index)
{
    if (index < 0 || !m_card.Active())
        return;
    // Taking up the firm box is editing the card, as typing is.
    if (!m_card.isEditing())
        m_card.Edit();
    // For a unit, picking the firm with key 12 calls FillParents(4, 12), listing only subdivisions
    // whose parent is 12.
    FillParents(m_parentSign, FirmCB->itemData(index).toInt());
}

} // namespace masterdata
