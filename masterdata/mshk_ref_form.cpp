/*
 * Offers the units allowed for one goods item as a read-only list to pick from. The constructor
 * strips the base form down to the grid and the select button, and FormShow builds the query text
 * for the item and opens it. The opener sets cdMain before showing the form and reads the choice
 * after it is accepted.
 */
#include "masterdata/mshk_ref_form.h"

#include "controls/hot_button.h"
#include "controls/my_db_navigator.h"
#include "controls/ref_grid.h"
#include "shell/services/reopen_query.h"

#include <QLabel>
#include <QLayout>

namespace masterdata {

TMSHKRefForm::TMSHKRefForm(QWidget *parent)
    : TLForm(parent)
{
    setObjectName(QStringLiteral("MSHKRefForm"));
    setWindowTitle(QStringLiteral("Допустимые единицы измерения"));
    m_label = new QLabel(QStringLiteral("Единицы измерения"), Panel1);
    m_label->setObjectName(QStringLiteral("Label1"));
    Panel1->layout()->addWidget(m_label);
    // Taking the grid out and adding it again puts it after the label in the layout.
    Panel1->layout()->removeWidget(ListGR);
    Panel1->layout()->addWidget(ListGR);
    ListQ->sqlColums = {QStringLiteral("select *")};
    // The argument here only completes the text; FormShow replaces it with cdMain before the query
    // is reopened.
    ListQ->sqlFromTables = {QStringLiteral("MshMayRef(1)")};
    ListQ->sqlOrderBy = {QStringLiteral("cdMSH")};
    ListQ->setCachedUpdates(false);
    ListQ->setReadOnly(true);
    // The captions are set after opening, when the result's fields are there to be found by name.
    ListQ->AfterOpen = [](data::DataSet &ds) {
        ds.FieldByName(QStringLiteral("CDMSH"))->setDisplayLabel(QStringLiteral("Код"));
        ds.FieldByName(QStringLiteral("MSH"))->setDisplayLabel(QStringLiteral("Единица измерения"));
        ds.FieldByName(QStringLiteral("OKEI"))->setDisplayLabel(QStringLiteral("Код ОКЕИ"));
        ds.FieldByName(QStringLiteral("RATIO"))->setDisplayLabel(QStringLiteral("Кол-во осн. ед."));
    };
    FilterBtn->hide();
    NewBtn->hide();
    EditBtn->hide();
    ListNV->hide();
    SelectBtn->show();
    ListGR->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListGR->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListGR->SetStopModalEnter(true);
    connect(ListGR, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
}

void TMSHKRefForm::FormShow()
{
    // The item key is an integer, so the source text carries nothing else.
    ListQ->sqlFromTables = {QStringLiteral("MshMayRef(%1)").arg(cdMain)};
    ListQ->Reopen();
    ListGR->setFocus();
}

} // namespace masterdata
