/*
 * Shows the postings of one depreciation document as a read-only card: a header query for the date
 * and department, and a grid of debit postings with a summed footer. Both queries take the
 * document key from the view. Init and RefreshData each run OpenCard and then OpenList, so a
 * missing document raises an error before its list is read, and end with UpdateActions, which sets
 * the inventory-card button from the list's state. The register functions at the end tie the card
 * to type 117 and publish one asset check as a named call.
 */
#include "assets/os_amortization.h"

#include "assets/asset_common.h"
#include "assets/reference_module.h"
#include "controls/db_edit.h"
#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "views/document_factory.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace assets {

QString TOSAmortizationCard::ViewName() const
{
    return QStringLiteral("Карточка: Амортизация");
}

std::unique_ptr<views::TViewForm> TOSAmortizationCard::FormClass()
{
    return std::make_unique<TOSAmortizationForm>();
}

TOSAmortizationForm::TOSAmortizationForm(QWidget *parent)
    : TDocumentForm(parent)
{
    setObjectName(QStringLiteral("OSAmortizationForm"));
    setWindowTitle(QStringLiteral("Начисление амортизации"));
    resize(820, 520);

    CardQ = detail::newQuery(this, "CardQ");
    CardQ->setSQL(QStringLiteral("select D.cdDocum, D.cdClientSelf, D.DocDate, C.Client from DocumRef D, ClientRef C "
                                 "where D.cdDocum = :cdDocum and C.cdClient = D.cdClientSelf"));
    CardDS = new data::DataSource(CardQ, this);
    // The debit half of each asset posting of the document; the credit
    // account is its pair's. The halves carry no document type of their
    // own, so the document's is the one asked.
    ListQ = detail::newQuery(this, "ListQ");
    ListQ->setKeyField(QStringLiteral("CDMAIN"));
    // The left join keeps a posting whose pair is not found, with CREDIT null. The inner joins to
    // DocumRef and MainRef drop a posting without its document or asset, and a key of another
    // document type gives an empty list.
    ListQ->setSQL(QStringLiteral(
        "select M.cdMain, M.Obozn, M.Named, E.Summa, E.DocDate, E.BlnAcc as DEBET, P.BlnAcc as CREDIT\n"
        "from EconomyPost E\n  join DocumRef D on D.cdDocum = E.cdDocum\n"
        "  join MainRef M on M.cdMain = E.cdMain\n"
        "  left join EconomyPost P on P.cdEconomyPost = E.cdEconomyPostPair\n"
        "where E.cdDocum = :cdDocum and D.cdSignDocum = 117 and E.cdEquipCost is not null and E.cdEquipCost <> 0 "
        "and E.cdPostSign = 1\norder by M.Named, E.cdEconomyPost"));
    // Total reads this aggregate by index 0, so it has to stay the first one added.
    ListQ->Aggregates().Add(QStringLiteral("SUMMA"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    setCentralWidget(central);
    auto *head = new QFormLayout;
    layout->addLayout(head);
    auto *code = new controls::TDBEdit(central);
    code->setObjectName(QStringLiteral("CdDocumE"));
    code->setDataSource(CardDS);
    code->setDataField(QStringLiteral("CDDOCUM"));
    code->setReadOnly(true);
    head->addRow(QStringLiteral("Код"), code);
    auto *date = new controls::TKivDBDateEdit(central);
    date->setObjectName(QStringLiteral("DocDateE"));
    date->SetDataSource(CardDS);
    date->SetFieldName(QStringLiteral("DOCDATE"));
    date->setEnabled(false);
    head->addRow(QStringLiteral("Дата"), date);
    ClientRE = new controls::TKivDBRefEdit(central);
    ClientRE->setObjectName(QStringLiteral("ClientRE"));
    ClientRE->SetReferenceName(QStringLiteral("ClientRef"));
    ClientRE->SetDataSource(CardDS);
    ClientRE->SetKeyField(QStringLiteral("CDCLIENTSELF"));
    ClientRE->SetValueField(QStringLiteral("CLIENT"));
    ClientRE->setMinimumHeight(controls::TKivCustomRefEdit::kMinHeight);
    ClientRE->setEnabled(false);
    head->addRow(QStringLiteral("Подразделение  "), ClientRE);

    auto *tools = new QHBoxLayout;
    layout->addLayout(tools);
    InvCardBtn = new QPushButton(QStringLiteral("Инвентарная карточка"), central);
    InvCardBtn->setObjectName(QStringLiteral("InvCardBtn"));
    tools->addWidget(InvCardBtn);
    tools->addStretch();
    // An exception must not leave a slot through Qt's signal dispatch, so the handler runs inside
    // ui::guarded.
    connect(InvCardBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { InvCardBtnClick(); }, this); });

    ListGr = new controls::TKivDBGrid(central);
    ListGr->setObjectName(QStringLiteral("ListGr"));
    ListGr->setQuery(ListQ);
    controls::TKivColumnDesc sum = detail::column("SUMMA", "Сумма", 100, true);
    sum.DisplayFormat = QStringLiteral("0.00");
    sum.Alignment = controls::ColumnAlignment::Right;
    ListGr->SetColumns(
        {detail::column("CDMAIN", "Код инв.карточки", 90, true), detail::column("OBOZN", "Наименование", 240, true),
         detail::column("NAMED", "Инв.номер", 90, true), sum, detail::column("DOCDATE", "Дата", 80, true),
         detail::column("DEBET", "Дебет", 70, true), detail::column("CREDIT", "Кредит", 70, true)});
    ListGr->SetFooterVisible(true);
    // With in-place editors off, a double click on a cell is free to open the inventory card.
    ListGr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(ListGr, 1);
    connect(ListGr, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { InvCardBtnClick(); }, this); });
}

TOSAmortizationForm::~TOSAmortizationForm() = default;

// The key decides three cases. Key 0, or no document at all, is an error. Key 250 without a row
// means the document is gone and is an error too. A negative key without a row gets an appended
// blank record, so the bound edits have a current row.
void TOSAmortizationForm::OpenCard()
{
    views::TDocument *document = Document();
    const int key = document ? document->ID() : 0;
    if (key == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(key);
    CardQ->Open();
    // A document another user deleted since its journal read it.
    if (CardQ->IsEmpty() && key > 0)
        throw rtl::Error(QStringLiteral("Нет документа с кодом %1").arg(key));
    if (CardQ->IsEmpty())
        CardQ->Append();
}

// Reopens the postings for the current document. An `at` of 0 means there is no row to return to
// and leaves the cursor where opening put it.
void TOSAmortizationForm::OpenList(int at)
{
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(Document() ? Document()->ID() : 0);
    ListQ->Open();
    // The row is found again by its asset, because the select returns no key of the posting
    // itself.
    if (at != 0)
        ListQ->Locate(QStringLiteral("CDMAIN"), at);
}

void TOSAmortizationForm::Init(bool SelectMode, bool &Cancel)
{
    // The report menu of the document cards first, then the key's check:
    // the inherited opening must not pass a missing key.
    if (!Document() || Document()->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    // A cancel from the inherited opening leaves both queries closed, so nothing below may run
    // after it.
    TDocumentForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    OpenCard();
    OpenList(0);
    GlbRec().SetcdDocum(detail::fieldInt(*CardQ, "CDDOCUM"));
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    // Both menu entries are looked up first, so the form also opens in an application that
    // registered no menu generator.
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                       {QVariant::fromValue<QObject *>(menuBar()), QStringLiteral("OSAmortizationMain")});
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportPanel")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportPanel"),
                       {QVariant::fromValue<QObject *>(SpeedBtnPanel), QStringLiteral("OSAmortizationMain"),
                        QVariant::fromValue<QObject *>(menuBar())});
    UpdateActions();
}

// The current asset has to be read before OpenList closes the query; afterwards it is used to
// return to the same asset.
void TOSAmortizationForm::RefreshData()
{
    const int at = detail::fieldInt(*ListQ, "CDMAIN");
    OpenCard();
    OpenList(at);
    UpdateActions();
}

void TOSAmortizationForm::UpdateActions()
{
    TDocumentForm::UpdateActions();
    // The member is null until the constructor has created the button, so the check covers a call
    // made before that point.
    if (InvCardBtn)
        InvCardBtn->setEnabled(ListQ->Active() && !ListQ->IsEmpty());
}

// Gives 0.0 while the list is closed, so a caller needs no check of its own.
double TOSAmortizationForm::Total() const
{
    return ListQ->Active() && ListQ->Aggregates().Count() > 0 ? ListQ->GetAggregateValue(0) : 0.0;
}

void TOSAmortizationForm::InvCardBtnClick()
{
    // A double click on the grid arrives here without passing the button, so its enabled state
    // does not protect this method and the list is checked again.
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    const int asset = detail::fieldInt(*ListQ, "CDMAIN");
    views::TEntryPoints &points = views::TEntryPoints::instance();
    views::TView::Show(points.MakeView(QStringLiteral("TInvCard.CreateByMain"), {asset}));
}

// The grid's current layout is copied, changed by the loader and applied back. The node is looked
// up by the grid's object name, which SaveSettings also uses, so renaming the grid in one place
// breaks the link to stored layouts.
void TOSAmortizationForm::LoadSettings(const controls::XmlNode &Node)
{
    TDocumentForm::LoadSettings(Node);
    controls::GridLayoutDesc layout = ListGr->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ListQ, ListGr->objectName());
    ListGr->applyLayoutDesc(layout);
}

void TOSAmortizationForm::SaveSettings(controls::XmlNode &Node)
{
    TDocumentForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ListGr->layoutDesc(), ListQ, ListGr->objectName());
}

// The factory is asked first, so a second call leaves an existing registration of 117 alone. The
// published call looks at dmReferenceModule when it is invoked, not when registered: without the
// module it answers false, and a missing argument is read as asset 0.
void RegisterOSAmortization()
{
    views::TDocumentFactory &factory = views::DocumentFactory();
    if (!factory.IsRegistered(117))
        factory.Register(117, views::documentClass<TOSAmortizationCard>());
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("HasUnwrittenTreasures"), [](const QVariantList &args) {
        return QVariant(dmReferenceModule && dmReferenceModule->HasUnwrittenTreasures(args.value(0).toInt()));
    });
}

void UnregisterOSAmortization()
{
    views::TEntryPoints::instance().Unregister(QStringLiteral("HasUnwrittenTreasures"));
    views::TDocumentFactory &factory = views::DocumentFactory();
    if (factory.IsRegistered(117))
        factory.Unregister(117);
}

} // namespace assets
