/*
 * Shows the documents behind a client's balance on one account, as a grid filled by a stored
 * procedure. The view only carries the parameters; the form's Init copies them into the query, and
 * OpenRows runs it, titles the window and sets the actions. Because the parameters stay in the
 * query, refreshing and recalculating just call OpenRows again and then look up the document they
 * started from. StoreSelection hands the current row's identifiers back through the view's values.
 */
#include "accounting/decode_saldo_client.h"

#include "accounting/accounting_common.h"
#include "accounting/economy_docum.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/document_openers.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace accounting {

using detail::fieldInt;
using detail::fieldText;

// FChildClient, FChild and AllDoc are neighbouring integers, and the client's flag comes before
// the other one. A call with two of them swapped still compiles and only shows up as different
// rows, so check the order at each call.
TDecodeSaldoClient::TDecodeSaldoClient(Token token, const QString &params, int cdClient, int DecodeAcc,
                                       int FChildClient, int FChild, int AllDoc, const QString &BlnAcc,
                                       const QString &ClientSelf, int cdClientSelf)
    : TView(token, params)
    , m_cdClient(cdClient)
    , m_cdClientSelf(cdClientSelf)
    , m_clientSelf(ClientSelf)
    , m_blnAcc(BlnAcc)
    , m_allDoc(AllDoc)
    , m_fChild(FChild)
    , m_fChildClient(FChildClient)
    , m_decodeAcc(DecodeAcc)
{}

std::unique_ptr<views::TViewForm> TDecodeSaldoClient::FormClass()
{
    return std::make_unique<TDecodeSaldoClientForm>();
}

// Reads whichever row is current at the time of the call. Without a form of this class both values
// are still written, as 0.
void TDecodeSaldoClient::StoreSelection()
{
    auto *form = qobject_cast<TDecodeSaldoClientForm *>(Form());
    Values().SetValue(QStringLiteral("cdDocumSelect"), form ? fieldInt(*form->DecodeQ, "CDDOCUM") : 0);
    Values().SetValue(QStringLiteral("cdDocumDog"), form ? fieldInt(*form->DecodeQ, "CDDOCUMDOG") : 0);
}

// Builds the queries, buttons, menus and grid and connects them, but opens no data: the parameters
// are known only in Init. The queries come first because the data source and the grid are given
// DecodeQ.
TDecodeSaldoClientForm::TDecodeSaldoClientForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("DecodeSaldoClientForm"));
    setWindowTitle(QStringLiteral("Расшифровка сальдо по клиенту"));
    resize(900, 460);

    ClientQ = detail::newClientNameQuery(this);
    DecodeQ = detail::newQuery(this, "DecodeQ");
    DecodeQ->setReadOnly(true);
    // The procedure gives its rows by document date already; sorting them
    // again here would sort whole rows, names and comments included. Its
    // columns are named, so that opening a window asks the catalogue for
    // nothing.
    DecodeQ->SetSQL(
        QStringLiteral("Select CDDOCUM, DOCNUMBER, CDSIGNDOCUM, DOCDATE, COMMENT, SUMMA, SIGNDOCUM, DEBET, CREDIT, "
                       "DEBETSALDO, CREDITSALDO, CDCLIENTSELFOUT, CDCLIENTOUT, CLIENTSELFOUT, CLIENTOUT, BILLS, "
                       "DOGOVNAMED, CDDOCUMDOG From Select_Decode_Saldo_Post (:cdClient, :cdClientSelf, :BlnAcc, "
                       ":AllDoc, :FChild, :DecodeAcc, :FChildClient, 0, 1)"));
    // DOCINFO is not in the select; OnCalcFields below composes it, and the grid shows it as its
    // first column.
    DecodeQ->AddField(QStringLiteral("DOCINFO"), data::FieldType::String, data::FieldKind::Calculated, 255);
    // Runs for every row the breakdown reads: the date is taken as the date
    // it is stored as rather than through day counts and back.
    DecodeQ->OnCalcFields = [](data::DataSet &set) {
        const data::Field *date = set.FieldByName(QStringLiteral("DOCDATE"));
        QString dateText;
        if (!date->IsNull()) {
            const QVariant value = date->Value();
            // A value already held as a date is used directly; one of another type goes through
            // its day count.
            const QDate day =
                value.typeId() == QMetaType::QDate ? value.toDate() : detail::fromDays(date->AsDateTime()).toDate();
            dateText = day.toString(QStringLiteral("dd.MM.yyyy"));
        }
        // The number is trimmed, so 15 with blanks around it gives "№ 15 от " followed by the date
        // and SIGNDOCUM. A null date leaves its place empty and keeps the rest of the text.
        set.FieldByName(QStringLiteral("DOCINFO"))
            ->setValue(QStringLiteral("№ ") + fieldText(set, "DOCNUMBER").trimmed() + QStringLiteral(" от ") + dateText
                       + QLatin1Char(' ') + fieldText(set, "SIGNDOCUM"));
    };
    // These are the same four fields that the loop over the columns below formats as money.
    DecodeQ->Aggregates().setItems({QStringLiteral("DEBET"), QStringLiteral("CREDIT"), QStringLiteral("DEBETSALDO"),
                                    QStringLiteral("CREDITSALDO")});
    DecodeDS = new data::DataSource(DecodeQ, this);
    DecodeDS->setObjectName(QStringLiteral("DecodeDS"));

    ViewBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("ViewBtn"), QStringLiteral("Просмотр <F4>"),
                              QStringLiteral("View"));
    SelectBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SelectBtn"), QStringLiteral("Выбрать клиента"),
                                QStringLiteral("Confirm"));
    RecalcBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("RecalcBtn"), QStringLiteral("Пересчитать сальдо"),
                                QStringLiteral("Refresh"));
    EconomyBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EconomyBtn"), QStringLiteral("Операции"),
                                 QStringLiteral("Reports"));
    PrintBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("PrintBtn"), QStringLiteral("Печать списка"),
                               QStringLiteral("Print"));
    detail::putSpeedButtonsFirst(*this, {ViewBtn, SelectBtn, RecalcBtn, EconomyBtn, PrintBtn});

    MainMI->setTitle(QStringLiteral("Список"));
    detail::addViewSelectItems(*this, ViewMI, SelectMI);
    ServiceMI = new QMenu(QStringLiteral("Сервис"), this);
    ServiceMI->setObjectName(QStringLiteral("ServiceMI"));
    RecalcMI = ServiceMI->addAction(QStringLiteral("Пересчитать сальдо"));
    RecalcMI->setObjectName(QStringLiteral("RecalcMI"));
    EconomyMI = ServiceMI->addAction(QStringLiteral("Операции"));
    EconomyMI->setObjectName(QStringLiteral("EconomyMI"));
    PrintMenuMI = new QMenu(QStringLiteral("Печать"), this);
    PrintMenuMI->setObjectName(QStringLiteral("PrintMenuMI"));
    PrintMI = PrintMenuMI->addAction(QStringLiteral("Список"));
    PrintMI->setObjectName(QStringLiteral("PrintMI"));
    // Each position is looked up at the moment of its call, so the order matters. With a bar of A
    // and B, the first call gives A, Сервис, B and the second A, Сервис, Печать, B; reversed,
    // Печать would end up after B. If the bar is shorter, value() gives null and Qt appends the
    // menu.
    menuBar()->insertMenu(menuBar()->actions().value(1), ServiceMI);
    menuBar()->insertMenu(menuBar()->actions().value(2), PrintMenuMI);

    detail::clientAndGrid(*this, ClientL, DecodeG, "DecodeG", DecodeQ);
    std::vector<controls::TKivColumnDesc> columns = {detail::column("DOCINFO", "Документ", 240),
                                                     detail::column("DEBET", "Дебет", 90),
                                                     detail::column("CREDIT", "Кредит", 90),
                                                     detail::column("DEBETSALDO", "Сальдо дебет", 90),
                                                     detail::column("CREDITSALDO", "Сальдо кредит", 90),
                                                     detail::column("COMMENT", "Комментарий", 160),
                                                     detail::column("BILLS", "Счета", 90),
                                                     detail::column("DOGOVNAMED", "Договор", 120)};
    // Indexes 1 to 4 are DEBET, CREDIT, DEBETSALDO and CREDITSALDO. A column inserted before or
    // among them shifts the money format onto the wrong ones, so adjust the bounds with the list.
    for (std::size_t i = 1; i <= 4; ++i) {
        columns[i].DisplayFormat = QStringLiteral("#,##0.00");
        columns[i].Alignment = controls::ColumnAlignment::Right;
    }
    DecodeG->SetColumns(columns);
    DecodeG->SetFooterVisible(true);

    // A button and its menu item share one slot, so both ways to an action behave alike.
    const auto on = [this](auto *sender, auto signal, void (TDecodeSaldoClientForm::*slot)()) {
        detail::onGuarded(this, sender, signal, slot);
    };
    on(ViewBtn, &QAbstractButton::clicked, &TDecodeSaldoClientForm::ViewMIClick);
    on(ViewMI, &QAction::triggered, &TDecodeSaldoClientForm::ViewMIClick);
    on(SelectBtn, &QAbstractButton::clicked, &TDecodeSaldoClientForm::SelectMIClick);
    on(SelectMI, &QAction::triggered, &TDecodeSaldoClientForm::SelectMIClick);
    on(RecalcBtn, &QAbstractButton::clicked, &TDecodeSaldoClientForm::RecalcMIClick);
    on(RecalcMI, &QAction::triggered, &TDecodeSaldoClientForm::RecalcMIClick);
    on(EconomyBtn, &QAbstractButton::clicked, &TDecodeSaldoClientForm::EconomyMIClick);
    on(EconomyMI, &QAction::triggered, &TDecodeSaldoClientForm::EconomyMIClick);
    on(PrintBtn, &QAbstractButton::clicked, &TDecodeSaldoClientForm::PrintMIClick);
    on(PrintMI, &QAction::triggered, &TDecodeSaldoClientForm::PrintMIClick);
    // onDblClick is a plain callback and not a signal, so it cannot go through the helper above
    // and gets its guard here.
    DecodeG->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { ViewMIClick(); }, this); };
}

TDecodeSaldoClientForm::~TDecodeSaldoClientForm() = default;

// Null when the form's view is of another class or not set; callers test the result before using
// it.
TDecodeSaldoClient *TDecodeSaldoClientForm::DecodeView() const
{
    return dynamic_cast<TDecodeSaldoClient *>(View());
}

// The base class runs first. Without a view of the expected class nothing is opened, and the
// actions are not updated from here.
void TDecodeSaldoClientForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    TDecodeSaldoClient *view = DecodeView();
    if (!view)
        return;
    ClientQ->Close();
    ClientQ->ParamByName(QStringLiteral("cdClient")).setValue(view->cdClient());
    ClientQ->Open();
    ClientL->setText(fieldText(*ClientQ, "NAME")
                     + (view->FChildClient() == 1 ? QStringLiteral(" (с подразделениями)") : QString()));
    // Set once here and kept by the query: OpenRows closes and reopens it without setting them
    // again.
    DecodeQ->ParamByName(QStringLiteral("cdClient")).setValue(view->cdClient());
    DecodeQ->ParamByName(QStringLiteral("cdClientSelf")).setValue(view->cdClientSelf());
    DecodeQ->ParamByName(QStringLiteral("BlnAcc")).setValue(view->BlnAcc());
    DecodeQ->ParamByName(QStringLiteral("AllDoc")).setValue(view->AllDoc());
    DecodeQ->ParamByName(QStringLiteral("FChild")).setValue(view->FChild());
    DecodeQ->ParamByName(QStringLiteral("DecodeAcc")).setValue(view->DecodeAcc());
    DecodeQ->ParamByName(QStringLiteral("FChildClient")).setValue(view->FChildClient());
    OpenRows();
}

// Closing and reopening makes the procedure run afresh. The cursor ends on the last row, so a
// caller that wants to keep its place must read the document's identifier beforehand and locate it
// afterwards.
void TDecodeSaldoClientForm::OpenRows()
{
    DecodeQ->Close();
    DecodeQ->Open();
    if (TDecodeSaldoClient *view = DecodeView()) {
        const int side = view->DecodeAcc();
        // Account 62 with side 1 gives the title: счет "62" (К), фирма and the firm's name. Any
        // side other than 0 and 1 is shown as both, (Д,К). PrintMIClick reuses this title as the
        // heading on paper.
        setWindowTitle(QStringLiteral("Расшифровка сальдо по клиенту: счет ") + QLatin1Char('"') + view->BlnAcc()
                       + QLatin1Char('"')
                       + (side == 0   ? QStringLiteral(" (Д)")
                          : side == 1 ? QStringLiteral(" (К)")
                                      : QStringLiteral(" (Д,К)"))
                       + QStringLiteral(", фирма ") + view->ClientSelf()
                       + (view->FChild() == 1 ? QStringLiteral(" (с подразделениями)") : QString()));
    }
    // The latest document is the one the user came for.
    DecodeQ->DisableControls();
    DecodeQ->Last();
    DecodeQ->EnableControls();
    UpdateActions();
}

// Depends on whether the query is open and has rows, so OpenRows calls it after each reopening.
void TDecodeSaldoClientForm::UpdateActions()
{
    if (!DecodeQ || !ViewBtn)
        return;
    const bool rows = DecodeQ->Active() && !DecodeQ->IsEmpty();
    // Choosing needs both selection mode and a row. The menu item copies the button's state, and
    // SelectMIClick tests the button again.
    SelectBtn->setEnabled(SelectMode() && rows);
    SelectMI->setEnabled(SelectBtn->isEnabled());
    ViewBtn->setEnabled(rows);
    ViewMI->setEnabled(rows);
    RecalcBtn->setEnabled(rows);
    RecalcMI->setEnabled(rows);
    EconomyBtn->setEnabled(rows);
    EconomyMI->setEnabled(rows);
    // Printing asks only for an open query, so an empty list can be printed while the actions that
    // need a document are off.
    PrintBtn->setEnabled(DecodeQ->Active());
    PrintMI->setEnabled(DecodeQ->Active());
}

bool TDecodeSaldoClientForm::HasData()
{
    return DecodeQ->Active() && !DecodeQ->IsEmpty();
}

void TDecodeSaldoClientForm::RefreshData()
{
    // Has to be read before OpenRows, which closes the query and moves to the last row. With 0
    // there was no document to return to, and the cursor stays on the last row.
    const int docum = fieldInt(*DecodeQ, "CDDOCUM");
    OpenRows();
    if (docum != 0)
        DecodeQ->Locate(QStringLiteral("CDDOCUM"), docum);
}

void TDecodeSaldoClientForm::ViewMIClick()
{
    // A double click on the grid arrives here without passing the button's enabled state, so the
    // check for rows is repeated.
    if (!HasData())
        return;
    views::OpenDocument(fieldInt(*DecodeQ, "CDDOCUM"), fieldInt(*DecodeQ, "CDSIGNDOCUM"), 0, false);
}

// Only sets the result; the identifiers of the chosen row are collected by StoreSelection.
void TDecodeSaldoClientForm::SelectMIClick()
{
    if (SelectBtn->isEnabled())
        setModalResult(1);
}

void TDecodeSaldoClientForm::EconomyMIClick()
{
    if (HasData())
        ShowEconomyDocum(fieldInt(*DecodeQ, "CDDOCUM"));
}

// Reruns the balance procedure for the current row's document, then reloads the list and returns
// to that document.
void TDecodeSaldoClientForm::RecalcMIClick()
{
    if (!HasData())
        return;
    const int docum = fieldInt(*DecodeQ, "CDDOCUM");
    int client = 0;
    // The question is put only when Shift is held. Yes passes this view's client to the procedure;
    // without Shift, or with another answer, the procedure still runs and gets 0.
    if (shell::ShiftPressed()
        && ui::DialogService::instance().Confirm(
               QStringLiteral("Пересчитать сальдо по документу только для выбранного клиента?"))
               == ui::Button::Yes)
        client = DecodeView() ? DecodeView()->cdClient() : 0;
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Query proc(db);
    proc.setSQL(QStringLiteral("Execute Procedure economydocumsaldo_recalc (:cdDocum, :cdClient)"));
    proc.ParamByName(QStringLiteral("cdDocum")).setValue(docum);
    proc.ParamByName(QStringLiteral("cdClient")).setValue(client);
    // Comes before OpenRows, so that the reloaded rows are read after the procedure has run.
    detail::inTransaction(db, [&proc] { proc.ExecSQL(); });
    OpenRows();
    // OpenRows leaves the cursor on the last row; this brings the user back to the recalculated
    // document.
    DecodeQ->Locate(QStringLiteral("CDDOCUM"), docum);
}

void TDecodeSaldoClientForm::PrintMIClick()
{
    if (!DecodeQ->Active())
        return;
    controls::TKivPrintDBGrid printer(this);
    printer.setDBGrid(DecodeG);
    // The window title already names the account, side and firm, so adding the client's label
    // makes the heading complete without the window.
    printer.Title = windowTitle() + QLatin1Char(' ') + ClientL->text();
    printer.Print();
}

void TDecodeSaldoClientForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    // The loader is given the grid's present layout to work on, and the result is applied in one
    // go. The name "DecodeG" must match the one in SaveSettings, or the saved layout is not found.
    controls::GridLayoutDesc layout = DecodeG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, DecodeQ, QStringLiteral("DecodeG"));
    DecodeG->applyLayoutDesc(layout);
}

void TDecodeSaldoClientForm::SaveSettings(controls::XmlNode &Node)
{
    TViewForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, DecodeG->layoutDesc(), DecodeQ, QStringLiteral("DecodeG"));
}

} // namespace accounting
