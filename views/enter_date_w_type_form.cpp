/*
 * Adds the accounting type, two price limits and two check boxes to the date dialog. The base
 * constructor has already built the frame, so the controls here go into its extra layout and
 * appear between heading and date in the order they are added. Nothing is checked or copied on OK:
 * callers read the public controls and TypeIndex after the inherited Execute.
 */
#include "views/enter_date_w_type_form.h"

#include "views/currency_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace views {

QPointer<QWidget> EnterDateWTypeForm;

TEnterDateWTypeForm::TEnterDateWTypeForm(QWidget *parent)
    : TEnterDateForm(parent)
{
    setObjectName(QStringLiteral("EnterDateWTypeForm"));
    setWindowTitle(QStringLiteral("Ввод параметров"));
    Head->setFixedHeight(37);

    TypeRG = new QGroupBox(QStringLiteral("Тип учета"), Bevel1);
    TypeRG->setObjectName(QStringLiteral("TypeRG"));
    TypeItems = new QButtonGroup(TypeRG);
    auto *typeLayout = new QHBoxLayout(TypeRG);
    const QString items[] = {QStringLiteral("Налоговый"), QStringLiteral("Бухгалтерский")};
    for (int i = 0; i < 2; ++i) {
        auto *radio = new QRadioButton(items[i], TypeRG);
        radio->setObjectName(QStringLiteral("TypeRG%1").arg(i));
        // The button's id is its position in items, which is what lets checkedId serve directly as
        // the type index.
        TypeItems->addButton(radio, i);
        typeLayout->addWidget(radio);
    }
    extraLayout()->addWidget(TypeRG);

    m_limits = new QGridLayout;
    m_limits->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral("Минимальная цена"), Bevel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    MinValueEdt = new TCurrencyEdit(Bevel1);
    MinValueEdt->setObjectName(QStringLiteral("MinValueEdt"));
    Label3 = new QLabel(QStringLiteral("Максимальная цена"), Bevel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    MaxValueEdt = new TCurrencyEdit(Bevel1);
    MaxValueEdt->setObjectName(QStringLiteral("MaxValueEdt"));
    Label2->setBuddy(MinValueEdt);
    Label3->setBuddy(MaxValueEdt);
    m_limits->addWidget(Label2, 0, 0);
    m_limits->addWidget(MinValueEdt, 0, 1);
    m_limits->addWidget(Label3, 1, 0);
    m_limits->addWidget(MaxValueEdt, 1, 1);
    extraLayout()->addLayout(m_limits);

    chkGroupMAF = new QCheckBox(QStringLiteral("Группировать по МОЛ"), Bevel1);
    chkGroupMAF->setObjectName(QStringLiteral("chkGroupMAF"));
    LiqCB = new QCheckBox(QStringLiteral("Показывать ликвидированные"), Bevel1);
    LiqCB->setObjectName(QStringLiteral("LiqCB"));
    extraLayout()->addWidget(chkGroupMAF);
    extraLayout()->addWidget(LiqCB);

    // Must follow the loop that adds the buttons: before it no button has id 1, the call would do
    // nothing, and TypeIndex would answer -1.
    SetTypeIndex(1);
    // Replaces the 278 by 142 set by the base constructor; a descendant's own call replaces this
    // one in turn.
    setClientSize(273, 285);
}

int TEnterDateWTypeForm::TypeIndex() const
{
    return TypeItems->checkedId();
}

void TEnterDateWTypeForm::SetTypeIndex(int index)
{
    // The group is exclusive, so checking one button clears the other.
    if (QAbstractButton *button = TypeItems->button(index))
        button->setChecked(true);
}

} // namespace views
