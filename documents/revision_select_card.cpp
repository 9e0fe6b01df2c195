/*
 * Builds the window that lists goods with their rest for one inventory count and sends the rows to
 * that count. ShowFor creates the view with the count's key, date and firm; the form reaches them
 * through Card() and feeds them to ListQ. FormListBtnClick rebuilds the select from the filters
 * and reopens it, and UploadListBtnClick copies the open rows, broadcasts them and closes the
 * window. The select text, the parameters set by name and the column names in the grid depend on
 * each other and have to be changed together.
 */
#include "documents/revision_select_card.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/layout_store.h"
#include "controls/xml_node.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"
#include "views/sql_list_reference.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace documents {

namespace {

// The document type written into Identity(), next to the count's key, when the rows are sent.
constexpr int kInventoryType = 9;

// The list's select; %1 is the line kept for the bar-code condition. The
// procedure gives one row an item, so its rest is shown as it comes.
const QString kListSelect =
    QStringLiteral("SELECT S.cdMain, M.Obozn, M.BarCode, M.cdMsh, Ms.Msh, S.HowMany Rest\n"
                   "From report_rest_new_p (:ToDate, :cdClientSelf, :cdMain, :cdSign, :cdSignSub, 0) S,\n"
                   "MainRef M, MshRef Ms\n"
                   "Where S.cdMain = M.cdMain and M.cdMsh = Ms.cdMsh and\n"
                   "(:cdAKC = -1 or M.cdAKC = :cdAKC)\n"
                   "%1\n"
                   "Order By M.BarCode, M.Obozn");

// A reference may be registered as a class or as an SQL list; the second lookup runs only when the
// first finds nothing. The found objects are dropped, as only the answer matters here.
bool referenceRegistered(const QString &name)
{
    const views::TReferClass *found = nullptr;
    views::TSQLListReference *list = nullptr;
    return views::ReferenceCollector().FindClass(found, name) || views::ReferenceCollector().FindSQLList(list, name);
}

} // namespace

TRevisionSelectCard::TRevisionSelectCard(Token token, const QString &params, int cdDocum, double DocDate,
                                         int cdClientSelf)
    : TView(token, params)
    , m_cdDocum(cdDocum)
    , m_docDate(DocDate)
    , m_cdClientSelf(cdClientSelf)
{}

QString TRevisionSelectCard::ViewName() const
{
    return QStringLiteral("Список: Список для инвентаризации");
}

int TRevisionSelectCard::HelpContext() const
{
    return 1041;
}

// Count 57 gives the key text "ID=57"; its date and firm travel beside the key and are not part of
// it.
void TRevisionSelectCard::ShowFor(int cdDocum, double DocDate, int cdClientSelf)
{
    // The count's key is the view's: a second request for the same count
    // focuses its open list.
    views::TView::Show(make<TRevisionSelectCard>(QStringLiteral("ID=%1").arg(cdDocum), cdDocum, DocDate, cdClientSelf));
}

std::unique_ptr<views::TViewForm> TRevisionSelectCard::FormClass()
{
    return std::make_unique<TRevisionSelectCardForm>();
}

TRevisionSelectCardForm::TRevisionSelectCardForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("RevisionSelectCardForm"));
    setWindowTitle(QStringLiteral("Список для инвентаризации (его создание может занять некоторое время)"));
    resize(760, 520);
    // Without the data module the query is created with no connection, so the window can still be
    // built.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    ListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    // The statement is set already here, with no bar-code line, because Init sets parameters by
    // name before the first list is formed.
    ListQ->setSQL(kListSelect.arg(QString()));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    CommonP = new QWidget(central);
    CommonP->setObjectName(QStringLiteral("CommonP"));
    auto *grid = new QGridLayout(CommonP);
    grid->setContentsMargins(4, 2, 4, 2);
    BarCodeE = new QLineEdit(CommonP);
    BarCodeE->setObjectName(QStringLiteral("BarCodeE"));
    grid->addWidget(new QLabel(QStringLiteral("Ном. №"), CommonP), 0, 0);
    grid->addWidget(BarCodeE, 0, 1);
    AKCCB = new QComboBox(CommonP);
    AKCCB->setObjectName(QStringLiteral("AKCCB"));
    // The order of these items is significant: ExciseCode derives the value for cdAKC from the
    // position, so a new rate must not shift the others.
    AKCCB->addItems({QStringLiteral("Все"), QStringLiteral("0%"), QStringLiteral("100%"), QStringLiteral("50%")});
    grid->addWidget(new QLabel(QStringLiteral("Акцизная ставка"), CommonP), 0, 2);
    grid->addWidget(AKCCB, 0, 3);
    const auto reference = [&](const char *name, const QString &caption, const QString &refName, int row) {
        auto *e = new controls::TKivRefEdit(CommonP);
        e->setObjectName(QLatin1String(name));
        e->SetCaption(caption);
        e->SetReferenceName(refName);
        grid->addWidget(e, row, 0, 1, 4);
        return e;
    };
    cdMainE = reference("cdMainE", QStringLiteral("Номенклатура "), QStringLiteral("MainRef"), 1);
    cdSignE = reference("cdSignE", QStringLiteral("Группа "), QStringLiteral("SignRef"), 2);
    cdSignSubE = reference("cdSignSubE", QStringLiteral("Подгруппа "), QStringLiteral("SignSubRef"), 3);
    layout->addWidget(CommonP);

    auto *buttons = new QHBoxLayout;
    // The method pointer is captured by value, since the click comes long after the constructor's
    // locals are gone.
    const auto button = [&](const char *name, const QString &caption, void (TRevisionSelectCardForm::*click)()) {
        auto *b = new QPushButton(caption, central);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        buttons->addWidget(b);
        return b;
    };
    FormListBtn =
        button("FormListBtn", QStringLiteral("Сформировать список"), &TRevisionSelectCardForm::FormListBtnClick);
    UploadListBtn =
        button("UploadListBtn", QStringLiteral("Загрузить список"), &TRevisionSelectCardForm::UploadListBtnClick);
    buttons->addStretch();
    layout->addLayout(buttons);

    ListGR = new controls::TKivDBGrid(central);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setQuery(ListQ);
    ListGR->SetIncSearch(true);
    std::vector<controls::TKivColumnDesc> columns;
    // The field names are the result columns of kListSelect; REST is its alias for S.HowMany. The
    // captions are narrow literals with Cyrillic text and so need fromUtf8, while the plain ASCII
    // field names do not.
    for (const auto &[field, caption, width] :
         {std::tuple{"CDMAIN", "Код", 50}, std::tuple{"OBOZN", "Обозначение", 200},
          std::tuple{"BARCODE", "Штрих-код", 100}, std::tuple{"REST", "Остаток", 70},
          std::tuple{"CDMSH", "Код ед. изм.", 50}, std::tuple{"MSH", "Ед. изм.", 60}}) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(field);
        d.TitleCaption = QString::fromUtf8(caption);
        d.Width = width;
        d.ReadOnly = true;
        columns.push_back(d);
    }
    ListGR->SetColumns(columns);
    layout->addWidget(ListGR, 1);
    setCentralWidget(central);

    auto *menu = new QMenu(QStringLiteral("Документ"), this);
    menu->setObjectName(QStringLiteral("DocumentMI"));
    // With no MainMI the null position makes Qt append the menu at the end of the bar.
    menuBar()->insertMenu(MainMI ? MainMI->menuAction() : nullptr, menu);
    FormListMI = menu->addAction(QStringLiteral("Сформировать список"));
    FormListMI->setObjectName(QStringLiteral("FormListMI"));
    connect(FormListMI, &QAction::triggered, this, [this] { ui::guarded([this] { FormListBtnClick(); }, this); });
    UploadListMI = menu->addAction(QStringLiteral("Загрузить список"));
    UploadListMI->setObjectName(QStringLiteral("UploadListMI"));
    connect(UploadListMI, &QAction::triggered, this, [this] { ui::guarded([this] { UploadListBtnClick(); }, this); });
    if (HelpMI)
        HelpMI->setText(QStringLiteral("Список для инвентаризации"));
}

TRevisionSelectCardForm::~TRevisionSelectCardForm() = default;

// Gives null when the form's view is absent or of another class, so callers test the result before
// using it.
TRevisionSelectCard *TRevisionSelectCardForm::Card() const
{
    return dynamic_cast<TRevisionSelectCard *>(View());
}

// Leaves the list closed: the count's firm and date are set, but rows are fetched only when the
// user forms the list.
void TRevisionSelectCardForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    ListQ->Close();
    SetCountParams();
    AKCCB->setCurrentIndex(0);
    // Groups and subgroups are chosen through their references once those
    // exist in this program.
    for (controls::TKivRefEdit *e : {cdSignE, cdSignSubE}) {
        // A field disabled here also counts as 0 in FormListBtnClick, whatever key it holds.
        const bool available = referenceRegistered(e->ReferenceName());
        e->setEnabled(available);
        e->setToolTip(available ? QString() : views::notAvailableText());
    }
}

// Called from Init and again after each change of the SQL, so that the new statement gets the firm
// and date too. Without a card the parameters are left as they are.
void TRevisionSelectCardForm::SetCountParams()
{
    if (const TRevisionSelectCard *card = Card()) {
        ListQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(card->cdClientSelf());
        // The procedure takes the day and counts all of it.
        ListQ->ParamByName(QStringLiteral("ToDate")).setAsDateTime(rtl::truncDate(card->DocDate()));
    }
}

// The first item, "Все", gives 0 - 1 = -1, which the select's ":cdAKC = -1" test turns into no
// filter; "50%" at index 3 gives 2, compared with M.cdAKC.
int TRevisionSelectCardForm::ExciseCode() const
{
    return AKCCB->currentIndex() - 1;
}

// The query is closed first, then gets its text, and only then its parameters, because the set of
// parameters depends on the text.
void TRevisionSelectCardForm::FormListBtnClick()
{
    ListQ->Close();
    const QString barCode = BarCodeE->text().trimmed();
    // The text goes in through a parameter, not into the SQL itself. As the operator is "like", a
    // typed "46%" finds codes beginning with 46, while text without wildcards has to match the
    // whole code.
    ListQ->setSQL(kListSelect.arg(barCode.isEmpty() ? QString() : QStringLiteral("and M.BarCode like :BarCode")));
    SetCountParams();
    ListQ->ParamByName(QStringLiteral("cdMain")).setAsInteger(cdMainE->Key());
    ListQ->ParamByName(QStringLiteral("cdSign")).setAsInteger(cdSignE->isEnabled() ? cdSignE->Key() : 0);
    ListQ->ParamByName(QStringLiteral("cdSignSub")).setAsInteger(cdSignSubE->isEnabled() ? cdSignSubE->Key() : 0);
    ListQ->ParamByName(QStringLiteral("cdAKC")).setAsInteger(ExciseCode());
    // Set under the same test that put the condition into the SQL; otherwise the statement has no
    // parameter of this name.
    if (!barCode.isEmpty())
        ListQ->ParamByName(QStringLiteral("BarCode")).setAsString(barCode);
    shell::ReopenAndLocate(*ListQ, QStringLiteral("cdMain"));
}

// Sends whatever the list holds now, not what changed filters would give. A list that is closed or
// empty still sends a message, with the count's key and no rows, and the window closes as well.
void TRevisionSelectCardForm::UploadListBtnClick()
{
    TRevisionSelectCard *card = Card();
    if (!card)
        return;
    RevisionRows rows;
    rows.cdDocum = card->cdDocum();
    if (ListQ->Active() && !ListQ->IsEmpty()) {
        // Keeps the grid from following the cursor while the loop walks through all the rows.
        ListQ->DisableControls();
        // The values are stored in the order of RevisionRow's members: cdMain, Obozn, cdMsh, Rest.
        // A new member in the middle of that struct would have to be added here at the same place.
        for (ListQ->First(); !ListQ->Eof(); ListQ->Next())
            rows.Rows.push_back({ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(),
                                 ListQ->FieldByName(QStringLiteral("OBOZN"))->AsString(),
                                 ListQ->FieldByName(QStringLiteral("CDMSH"))->AsInteger(),
                                 ListQ->FieldByName(QStringLiteral("REST"))->AsFloat()});
        ListQ->First();
        ListQ->EnableControls();
    }
    // Switched to the count's key and type before the broadcast, so that code reading this
    // window's identity while handling the message finds the count's.
    Identity() = views::TViewIdentity{card->cdDocum(), kInventoryType, false};
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifySaved, QVariant::fromValue(rows));
    close();
}

// The layout is a copy of the grid's own: saved values are loaded over it, and the grid changes
// only when it is applied at the end. The node name "ListGR" must be the one SaveSettings writes.
void TRevisionSelectCardForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    ListGR->StoreLayout();
    controls::GridLayoutDesc layout = ListGR->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ListQ, QStringLiteral("ListGR"));
    ListGR->applyLayoutDesc(layout);
}

void TRevisionSelectCardForm::SaveSettings(controls::XmlNode &Node)
{
    // Has to come before the base class saves, or it would wipe out what that has just written.
    Node.clearChildren();
    TViewForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ListGR->layoutDesc(), ListQ, QStringLiteral("ListGR"));
}

} // namespace documents
