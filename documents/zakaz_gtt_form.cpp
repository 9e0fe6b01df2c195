/*
 * Fills an editable grid from a proposal query and writes the edited rows to the database on
 * request. FillRows runs DelTempQ, reopens ListQ and appends one row for each positive quantity in
 * InitSetQ, which it walks without opening, so the derived dialog opens it first. SaveRows then
 * writes the cached rows. The m_filling flag, set during FillRows, is what lets rows be inserted.
 */
#include "documents/zakaz_gtt_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "documents/card_support.h"
#include "documents/grid_columns.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace documents {

TZakazGttForm::TZakazGttForm(QWidget *parent)
    : TViewForm(parent)
{
    resize(560, 380);
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    for (controls::TKivQuery **q : {&ListQ, &InitSetQ}) {
        *q = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
        (*q)->setCachedUpdates(true);
    }
    ListQ->setObjectName(QStringLiteral("ListQ"));
    InitSetQ->setObjectName(QStringLiteral("InitSetQ"));
    ListUpd = new data::UpdateSql(this);
    ListUpd->setObjectName(QStringLiteral("ListUpd"));
    ListUpd->setDataSet(ListQ);
    DelTempQ = new data::Query(this);
    DelTempQ->setObjectName(QStringLiteral("DelTempQ"));
    if (db)
        DelTempQ->setConnection(db);
    DataSets() << ListQ;
    // One guard serves insert and delete: outside FillRows both end in a silent abort, while
    // editing a quantity is not touched by it.
    const auto guard = [this](data::DataSet &) {
        if (!m_filling)
            data::abortSilently();
    };
    ListQ->BeforeInsert = guard;
    ListQ->BeforeDelete = guard;

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    ListDS = new data::DataSource(ListQ, this);
    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    ListG->SetOptions(ListG->Options() & ~controls::dgConfirmDelete);
    std::vector<controls::TKivColumnDesc> columns = gridColumns({
        {"OBOZN", "Изделие", "", true, true},
        {"HM", "Кол-во", "#0.####", false, true},
        {"CDMAIN", "Код", "", true, false},
    });
    columns[0].Width = 320;
    ListG->SetColumns(columns);
    layout->addWidget(ListG, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    SetBtn = new QPushButton(QStringLiteral("Установить"), central);
    SetBtn->setObjectName(QStringLiteral("SetBtn"));
    connect(SetBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SetBtnClick(); }, this); });
    buttons->addWidget(SetBtn);
    layout->addLayout(buttons);
    setCentralWidget(central);
}

TZakazGttForm::~TZakazGttForm()
{
    // ListQ is a child of the form and is destroyed after the form's own members, while the
    // handlers read m_filling. Cleared here, they cannot run on a form already half gone.
    ListQ->BeforeInsert = ListQ->BeforeDelete = nullptr;
}

void TZakazGttForm::FillRows(const QStringList &Copied, const std::function<void()> &Fill)
{
    // What an earlier window of this connection left is no part of this one.
    DelTempQ->ExecSQL();
    ListQ->Close();
    ListQ->Open();
    m_filling = true;
    // Both scope guards also run when Fill or Post throws, in reverse order: the controls are
    // enabled again first, then inserting is closed.
    const auto filled = qScopeGuard([this] { m_filling = false; });
    ListQ->DisableControls();
    const auto enable = qScopeGuard([this] { ListQ->EnableControls(); });
    for (InitSetQ->First(); !InitSetQ->Eof(); InitSetQ->Next()) {
        const double hm = InitSetQ->FieldByName(QStringLiteral("HM"))->AsFloat();
        // Written as a negation so that a NaN is skipped along with zero and negative quantities.
        // Proposals of 5, 0 and -2 give one row, the one of 5.
        if (!(hm > 0))
            continue;
        ListQ->Append();
        for (const QString &name : Copied)
            ListQ->FieldByName(name)->setValue(InitSetQ->FieldByName(name)->Value());
        ListQ->FieldByName(QStringLiteral("HM"))->setAsFloat(hm);
        // Fill runs before Post, so what it sets goes into the same new row as the copied fields.
        Fill();
        ListQ->Post();
    }
    ListQ->First();
}

void TZakazGttForm::SaveRows()
{
    controls::SaveDataSets({ListQ});
}

int TZakazGttForm::RowCount()
{
    return ListQ->Active() ? ListQ->RecordCount() : 0;
}

void TZakazGttForm::LoadSettings(const controls::XmlNode &Node)
{
    LoadFormAndGrids(*this, Node, {ListG});
}

void TZakazGttForm::SaveSettings(controls::XmlNode &Node)
{
    SaveFormAndGrids(*this, Node, {ListG});
}

} // namespace documents
