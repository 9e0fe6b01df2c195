/*
 * Runs a small window that changes one category's price for a list of goods in an order.
 * ShowOrderService passes the order key, firm and date to the view; the form's Init uses firm and
 * date to pick the goods subgroup and opens the excise names before the goods, because the goods'
 * calculated column looks names up there. LoadBtnClick checks both inputs, gathers the listed
 * keys, runs the stored procedure for each key in one transaction, and then notifies the other
 * forms and closes the window.
 */
#include "documents/order_service.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "core/round_to_digits.h"
#include "documents/grid_columns.h"
#include "documents/order_card_new_form.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/transaction.h"
#include "platform/rtl/number_format.h"
#include "platform/rtl/number_parsing.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <vector>

namespace documents {

namespace {

// Init binds the same subgroup number to both parameters. With 0 the test 0 = :cdSignSubAll holds
// for every row, so the subgroup does not limit the list; with 5 only rows whose cdSignSub is 5
// pass. Rows with a zero or negative cdMain are left out in both cases.
const QString kServiceGoodsSelect = QStringLiteral("SELECT M.cdMain, M.Obozn, M.cdAKC FROM MainRef M\n"
                                                   "WHERE (M.cdSignSub = :cdSignSub OR 0 = :cdSignSubAll)\n"
                                                   "  AND M.cdMain > 0\n"
                                                   "ORDER BY M.Obozn");

// The third row's text is the setting's value, bound, never pasted.
const QString kServiceExciseSelect =
    QStringLiteral("SELECT 0 cdAKC, CAST('Не облагается' AS VARCHAR(40)) AKC FROM JOBS_EMPTY\n"
                   "UNION ALL SELECT 1, CAST('100%' AS VARCHAR(40)) FROM JOBS_EMPTY\n"
                   "UNION ALL SELECT 2, CAST(:AKC2 AS VARCHAR(40)) FROM JOBS_EMPTY");

} // namespace

TOrderService::TOrderService(Token token, const QString &params, int cdClientSelf_, const QString &DocDate_)
    : TView(token, params)
    , cdClientSelf(cdClientSelf_)
    , DocDate(DocDate_)
{}

QString TOrderService::ViewName() const
{
    return QStringLiteral("Окно: Загрузить изменения цен в приказах");
}

int TOrderService::HelpContext() const
{
    return 1080;
}

std::unique_ptr<views::TViewForm> TOrderService::FormClass()
{
    return std::make_unique<TOrderServiceForm>();
}

TOrderServiceForm::TOrderServiceForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("OrderServiceForm"));
    setWindowTitle(QStringLiteral("Изменить цены в приказах"));
    resize(600, 500);
    // Without the data module the queries are created with no connection, so the form itself can
    // still be built.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    ListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setSQL(kServiceGoodsSelect);
    // AKC does not come from the SELECT, which returns only the code cdAKC. ListQCalcFields fills
    // it row by row, so the handler is attached here, before Init opens the query.
    ListQ->AddField(QStringLiteral("AKC"), data::FieldType::String, data::FieldKind::Calculated, 40);
    ListQ->OnCalcFields = [this](data::DataSet &) { ListQCalcFields(); };
    AkcQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    AkcQ->setObjectName(QStringLiteral("AkcQ"));
    AkcQ->setSQL(kServiceExciseSelect);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *edits = new QGridLayout;
    DeltaE = new QLineEdit(central);
    DeltaE->setObjectName(QStringLiteral("DeltaE"));
    DeltaE->setText(QStringLiteral("0"));
    CategoryE = new QLineEdit(central);
    CategoryE->setObjectName(QStringLiteral("CategoryE"));
    CategoryE->setText(QStringLiteral("1"));
    edits->addWidget(new QLabel(QStringLiteral("Изменение цены"), central), 0, 0);
    edits->addWidget(DeltaE, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("Тип цены"), central), 0, 2);
    edits->addWidget(CategoryE, 0, 3);
    LoadBtn = new QPushButton(QStringLiteral("Загрузить..."), central);
    LoadBtn->setObjectName(QStringLiteral("LoadBtn"));
    connect(LoadBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { LoadBtnClick(); }, this); });
    edits->addWidget(LoadBtn, 0, 4);
    layout->addLayout(edits);
    ListGR = new controls::TKivDBGrid(central);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setQuery(ListQ);
    ListGR->SetColumns(gridColumns({
        {"CDMAIN", "Код", "", true, true},
        {"OBOZN", "Обозначение", "", true, true, 280},
        {"AKC", "Акциз", "", true, true, 110},
        {"CDAKC", "Код акц.", "", true, false},
    }));
    layout->addWidget(ListGR, 1);
    setCentralWidget(central);
}

TOrderServiceForm::~TOrderServiceForm()
{
    // The handler captures this form, while ListQ is its child and is deleted only later, by the
    // QObject base destructor. Clearing the handler keeps a late recalculation from calling into a
    // half-destroyed form.
    ListQ->OnCalcFields = nullptr;
}

// Gives null when the form has no view or its view is of another class; Init then works with firm
// 0 and an empty date.
TOrderService *TOrderServiceForm::Service() const
{
    return dynamic_cast<TOrderService *>(View());
}

void TOrderServiceForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    const TOrderService *service = Service();
    const int firm = service ? service->cdClientSelf : 0;
    const QString date = service ? service->DocDate : QString();
    // AkcQ has to be open before ListQ, since the calculated column gives an empty name while AkcQ
    // is inactive.
    AkcQ->Close();
    // The setting holds the bare number and the sign is added here: 20 becomes "20%", the text of
    // the row with code 2.
    AkcQ->ParamByName(QStringLiteral("AKC2"))
        .setAsString((shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("General"),
                                                              QStringLiteral("CDAKC2_PERCENT"), QStringLiteral("20"))
                                   : QStringLiteral("20"))
                     + QLatin1Char('%'));
    AkcQ->Open();
    const int subgroup = shell::DBIni ? shell::DBIni->GetOptInteger(firm, 0, date, QStringLiteral("Reports"),
                                                                    QStringLiteral("ORDERS_CDSIGNSUB"), 0)
                                      : 0;
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdSignSub")).setAsInteger(subgroup);
    ListQ->ParamByName(QStringLiteral("cdSignSubAll")).setAsInteger(subgroup);
    ListQ->Open();
}

// Translates the row's excise code into its name through AkcQ. A code without a match gives an
// empty string rather than null.
void TOrderServiceForm::ListQCalcFields()
{
    const QVariant name =
        AkcQ->Active() ? AkcQ->Lookup(QStringLiteral("cdAKC"), ListQ->FieldByName(QStringLiteral("CDAKC"))->Value(),
                                      QStringLiteral("AKC"))
                       : QVariant();
    ListQ->FieldByName(QStringLiteral("AKC"))->setValue(name.isNull() ? QVariant(QString()) : name);
}

// Both texts are checked before anything is changed, so a refused input leaves the order, the list
// and the window as they were.
int TOrderServiceForm::LoadBtnClick()
{
    const std::optional<double> delta = rtl::tryStrToFloat(DeltaE->text().trimmed());
    if (!delta) {
        shell::ErrorBox(QStringLiteral("'%1' не является числом").arg(DeltaE->text()));
        return -1;
    }
    const std::optional<int> category = rtl::tryStrToInt(CategoryE->text().trimmed());
    if (!category) {
        shell::ErrorBox(QStringLiteral("'%1' не является целым числом").arg(CategoryE->text()));
        return -1;
    }
    if (*category < 1 || *category > 7) {
        shell::ErrorBox(QStringLiteral("Тип цены должен быть от 1 до 7"));
        return -1;
    }
    // The rounded value is written back to the editor, so the user sees the figure that is really
    // sent: 1.234 is shown and applied as 1.23.
    const double change = core::RoundToDigits(*delta, 2);
    DeltaE->setText(rtl::floatToStr(change));
    const int order = View() ? View()->ID() : 0;
    std::vector<int> items;
    {
        // The keys are copied out before the updates start, so the grid's query is not walked
        // while prices change. The guard turns the grid's updates on again even if reading a row
        // throws.
        ListQ->DisableControls();
        const auto restore = qScopeGuard([this] { ListQ->EnableControls(); });
        for (ListQ->First(); !ListQ->Eof(); ListQ->Next())
            items.push_back(ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger());
    }
    {
        // All the prices or none: a failing item leaves the order as it was.
        data::Connection &db = shell::DrugDataModule->MainBase();
        data::Transaction tr(db);
        controls::TKivQuery load(db);
        load.setSQL(QStringLiteral("execute procedure add_order_price (:cdDocum, :cdMain, :cdCategory, :Delta)"));
        // The statement text is set once and only its parameters are bound anew for each item. An
        // exception here skips the commit below.
        for (const int item : items) {
            load.ParamByName(QStringLiteral("cdDocum")).setAsInteger(order);
            load.ParamByName(QStringLiteral("cdMain")).setAsInteger(item);
            load.ParamByName(QStringLiteral("cdCategory")).setAsInteger(*category);
            load.ParamByName(QStringLiteral("Delta")).setAsFloat(change);
            load.ExecSQL();
        }
        tr.commit();
    }
    const int count = static_cast<int>(items.size());
    ui::DialogService::instance().ShowMessage(QStringLiteral("Изменено ") + QString::number(count)
                                              + QStringLiteral(" цен."));
    // Sent after the commit, so a form that rereads prices on this notice finds the new ones. An
    // empty list also gets this far, with a reported count of 0.
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyOrderPrices);
    close();
    return count;
}

// The order key travels in the parameter text and is what LoadBtnClick later reads as
// View()->ID().
void ShowOrderService(int cdDocum, int cdClientSelf, const QString &DocDate)
{
    views::TView::Show(
        views::TView::make<TOrderService>(QStringLiteral("ID=") + QString::number(cdDocum), cdClientSelf, DocDate));
}

} // namespace documents
