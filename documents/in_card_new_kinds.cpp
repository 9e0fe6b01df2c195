// What the manufacturing (kind 1) and dismantling (kind 2) documents change
// in the incoming invoice card: their report groups, captions and panels,
// the fixed client, the split of a manufacturing line by versions and the
// dismantling line built by the server from an earlier incoming line.
#include "documents/in_card_new_form.h"

#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "documents/divide_create.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/stored_proc.h"
#include "platform/rtl/number_parsing.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>

#include <optional>

namespace documents {

namespace {

// Both kinds are compared with Kind() in InitKind. Another value leaves there early, with the
// usual card and the split button hidden.
constexpr int kKindManufacturing = 1;
constexpr int kKindDismantling = 2;
// A rest within this of the asked quantity is all of it.
constexpr double kKindsRestEpsilon = 0.000000001;

data::Field &kindsField(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// A panel of the "Панели" menu no more: hidden, its tag cleared.
void dropToolPanel(QWidget *panel)
{
    if (!panel)
        return;
    // The cleared tag takes effect when the panels menu is next built, so the caller runs
    // BuildPanelsMenu afterwards.
    panel->setVisible(false);
    panel->setProperty("Tag", 0);
}

// Either separator a user types: the program's one, else the other.
std::optional<double> typedQuantity(const QString &typed)
{
    // If a comma is the program's separator, "2.5" fails the first parse, is swapped to "2,5" and
    // parsed again. The text as typed goes first, so a number already in the program's form is
    // never altered. An empty result means neither reading was a number.
    const QString text = typed.trimmed();
    if (const std::optional<double> value = rtl::tryStrToFloat(text))
        return value;
    QString swapped = text;
    for (QChar &c : swapped)
        c = c == QLatin1Char('.') ? QLatin1Char(',') : c == QLatin1Char(',') ? QLatin1Char('.') : c;
    return rtl::tryStrToFloat(swapped);
}

// Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 shows as 0.3. The last
// digit may round upwards, so 2.0 / 3 reads 0.666666666666667, slightly above the rest itself;
// kKindsRestEpsilon lets that text through. QString::number writes a dot whatever the locale, and
// typedQuantity swaps it when the program's separator is a comma.
QString restText(double rest)
{
    return QString::number(rest, 'g', 15);
}

// The incoming lines of the item that still have a rest in the firm, other
// documents than this one.
void setupRestsList(views::TKivSQLList &RestsBL)
{
    // The three parameters stay open here, and the caller sets them before Execute. The limit on
    // Rest is the same 0.000000001 as kKindsRestEpsilon, so a remainder left by rounding is not
    // offered as stock.
    RestsBL.SetSQL({QStringLiteral("select L.cdDocum, D.DocNumber, L.DocDate, L.cdMove, L.Rest"),
                    QStringLiteral("from MoveList L, DocumRef D"),
                    QStringLiteral("where L.cdMain = :cdMain and L.cdClientSelf = :cdClientSelf and"),
                    QStringLiteral("      L.cdSignDocum = 1 and L.cdSignState = 60 and"),
                    QStringLiteral("      L.cdDocum <> :cdDocum and L.cdDocum = D.cdDocum and"),
                    QStringLiteral("      L.Rest > 0.000000001")});
    RestsBL.SetDefaultOrderingList({QStringLiteral("DocDate"), QStringLiteral("DocNumber"), QStringLiteral("Rest")});
    std::vector<controls::TKivColumnDesc> columns;
    // The format of Rest shows at least four decimals and at most nine, enough to display a rest
    // just above the query's limit.
    for (const auto &[field, caption, format] :
         {std::tuple{"cdDocum", "Код док", ""}, std::tuple{"DocNumber", "Номер док", ""},
          std::tuple{"DocDate", "Дата", "dd.mm.yyyy"}, std::tuple{"cdMove", "Код списка", ""},
          std::tuple{"Rest", "Остаток", "#0.0000#####"}}) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(field);
        d.TitleCaption = QString::fromUtf8(caption);
        d.DisplayFormat = QLatin1String(format);
        d.Width = 80;
        columns.push_back(d);
    }
    RestsBL.SetColumns(columns);
    // A row is identified by cdMove because one document may hold several lines of the same item.
    // The caller reads this field back as the source line.
    RestsBL.SetKeyField(QStringLiteral("cdMove"));
    RestsBL.SetViewField(QStringLiteral("cdDocum"));
    RestsBL.SetViewKind(views::TViewKind::vkDocument);
    RestsBL.SetEditBtnCaption(QStringLiteral("Просмотр"));
    // The list serves to pick a row: adding, deleting and saving are off, and selecting is on.
    RestsBL.SetNewBtnEnabled(false);
    RestsBL.SetDelBtnEnabled(false);
    RestsBL.SetSaveBtnEnabled(false);
    RestsBL.SelectBtnEnabled = true;
    RestsBL.SetReadOnly(true);
    RestsBL.SetMementoID(QStringLiteral("Справочник: "));
}

} // namespace

// Main goes to the menu and to the panel at SpeedBtnPanel, List to the panel among the line
// buttons, which gets no menu. Both generators are looked up by name at run time; where one is not
// registered its reports are left out and the card still opens.
void TInCardNewForm::BuildKindReports(const QString &Main, const QString &List)
{
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    if (entries.HasCall(menuEntry))
        entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(menuBar()), Main});
    if (entries.HasCall(panelEntry)) {
        entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(SpeedBtnPanel), Main,
                                    QVariant::fromValue<QObject *>(menuBar())});
        entries.Invoke(panelEntry,
                       {QVariant::fromValue<QObject *>(ControlsSB), List, QVariant::fromValue<QObject *>(nullptr)});
    }
}

// The split button is made once and then shown or hidden, so a repeated call adds no second one.
// The remaining changes apply to the two special kinds, and manufacturing returns before the
// dismantling part.
void TInCardNewForm::InitKind()
{
    const int kind = Kind();
    if (!DivideCreateBtn) {
        // The cast relies on ControlsSB having a box layout. If EditBtn were not in it, indexOf
        // would give -1 and the new button would land at position 0.
        auto *bar = static_cast<QBoxLayout *>(ControlsSB->layout());
        auto *b = new QPushButton(QStringLiteral("Разбить строку по версиям"), ControlsSB);
        b->setObjectName(QStringLiteral("DivideCreateBtn"));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this] { ui::guarded([this] { DivideCreateBtnClick(); }, this); });
        bar->insertWidget(bar->indexOf(EditBtn) + 1, b);
        DivideCreateBtn = b;
    }
    DivideCreateBtn->setVisible(kind == kKindManufacturing);
    if (kind != kKindManufacturing && kind != kKindDismantling)
        return;

    dropToolPanel(DeliveryP);
    dropToolPanel(AdditionalP);
    // Must follow both dropToolPanel calls, so that the menu is built from the cleared tags.
    BuildPanelsMenu();
    ComplDateL->setVisible(false);
    ComplDateDBE->setVisible(false);
    // The kind's fixed client (1005, 1006) is the document's kind.
    ClientRE->setEnabled(false);

    if (kind == kKindManufacturing) {
        BuildKindReports(QStringLiteral("CreateCardMain"), QStringLiteral("CreateCardList"));
        ClientSelfRE->SetCaption(QStringLiteral("Изготовитель "));
        ClientSelfRE->setMinimumWidth(377);
        ClientSelfRE->setContentsMargins(0, 0, 0, 0);
        GoodsOutE->SetCaption(QStringLiteral("Склад компл. "));
        MatOtvRE->SetCaption(QStringLiteral("Склад издел. "));
        // Both store fields of a manufacturing document choose from the same reference.
        for (controls::TKivDBRefEdit *e : {GoodsOutE, MatOtvRE}) {
            e->SetReferenceName(QStringLiteral("FirmRef"));
            e->SetReferenceKind(QStringLiteral("Firm"));
        }
        return;
    }

    BuildKindReports(QStringLiteral("DecompCardMain"), QStringLiteral("DecompCardList"));
    for (controls::TKivDBRefEdit *e : {ClientRE, ClientSelfRE})
        e->setMinimumWidth(767);
    GoodsOutE->setVisible(false);
    MatOtvRE->setVisible(false);
    NewMainBtn->setEnabled(false);
    DemandBtn->setEnabled(false);
    // The dismantling has one source, taken by the server: its lines are
    // neither replaced nor deleted here.
    disconnect(EditBtn, &QAbstractButton::clicked, this, nullptr);
    // The refusal sits on the data set, so a deletion started from the grid or from code stops
    // here too, not just one from the navigator. It ends without a message.
    ListQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    // Nor is the user asked about a deletion that will not happen.
    ListKivGrid->SetOptions(ListKivGrid->Options() & ~controls::dgConfirmDelete);
    if (ListDBN)
        ListDBN->SetButtons(ListDBN->Buttons().without(controls::TobNavigateBtn::btDelete));
    // A dismantling takes one line, so a new one is offered while the open list is empty. The
    // state is worked out at this moment and does not follow the list by itself.
    NewBtn->setEnabled(ListQ->Active() && ListQ->IsEmpty());
}

void TInCardNewForm::DivideCreateBtnClick()
{
    // The procedure run below works on the server, so edits still held in the card are saved
    // first; a failed save stops the split.
    if (IsModified() && !SaveAndRefresh())
        return;
    // With no current line the dialog receives ID=0.
    const int line = ListQ->Active() && !ListQ->IsEmpty() ? kindsField(ListQ, "CDMOVE").AsInteger() : 0;
    auto view = views::TView::make<TDivideCreate>(QStringLiteral("ID=%1").arg(line));
    if (view->ShowModal() != 1)
        return;
    // Set after the dialog is accepted, so a cancelled split reloads nothing. From here on the
    // card is refreshed even if the procedure throws.
    const auto reopen = qScopeGuard([this] { Refresh(true); });
    data::StoredProc process(shell::DrugDataModule->MainBase());
    process.setStoredProcName(QStringLiteral("PROCESS_CREATEVERSIONS"));
    controls::ExecProcInTransaction(process);
}

// Picks the item, then one of its earlier incoming lines, then a quantity, and hands all three to
// the server. No row is added to ListQ here; the new line shows up with the closing refresh.
void TInCardNewForm::NewButtonDecompClick()
{
    // The procedure needs the document's key. A failed save therefore stops a document that has no
    // key yet, while one already stored goes on.
    if (!SaveAndRefresh() && DocumentKey() <= 0)
        return;
    FocusLineField(QStringLiteral("HOWMANYVISIBLE"));
    if (!views::TEntryPoints::instance().HasView(QStringLiteral("TMainList"))) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    const QVariantMap chosen = ChooseFromGoodsList(GoodsListParams(QString()));
    // A cancelled choice has no cdMain, which converts to 0 and ends the command.
    const int cdMain = ChosenValue(chosen, QStringLiteral("cdMain")).toInt();
    if (cdMain <= 0)
        return;
    // Declared before the insert scope and so destroyed after it: the scope closes first, then the
    // card reloads. This happens on every exit below, cancelling included.
    const auto refresh = qScopeGuard([this] { Refresh(true); });
    const LineInsertScope scope(*this);

    views::TKivSQLList RestsBL(this);
    setupRestsList(RestsBL);
    RestsBL.SetFormCaption(QStringLiteral("Остаток по номенклатуре: ")
                           + ChosenValue(chosen, QStringLiteral("Obozn")).toString() + QStringLiteral(" (")
                           + QString::number(cdMain) + QLatin1Char(')'));
    RestsBL.SetParam(QStringLiteral("cdMain"), cdMain);
    RestsBL.SetParam(QStringLiteral("cdClientSelf"), kindsField(CardQ, "CDCLIENTSELF").AsInteger());
    RestsBL.SetParam(QStringLiteral("cdDocum"), DocumentKey());
    if (!RestsBL.Execute())
        return;
    const int source = RestsBL.Values().GetValue(QStringLiteral("cdMove")).toQVariant().toInt();
    const double rest = RestsBL.Values().GetValue(QStringLiteral("Rest")).toQVariant().toDouble();
    if (source <= 0)
        return;

    // The whole rest is offered first. The text lives outside the loop, so a refused entry can be
    // corrected instead of typed anew.
    QString text = restText(rest);
    std::optional<double> howMany;
    ui::DialogService &dialogs = ui::DialogService::instance();
    while (!howMany) {
        if (!dialogs.InputQuery(QStringLiteral("Новый"), QStringLiteral("Количество"), text))
            return;
        // With a rest of 5, "5" is accepted, "5.1" is too much and "0" is refused. An accepted
        // value is passed on as typed, not cut down to the rest.
        const std::optional<double> value = typedQuantity(text);
        if (!value)
            dialogs.ErrorBox(QStringLiteral("Некорректный ввод!"));
        else if (*value > rest + kKindsRestEpsilon)
            dialogs.ErrorBox(QStringLiteral("Количество дожно быть не более ") + restText(rest));
        // Nothing or less than nothing dismantled would put stock back.
        else if (*value <= 0)
            dialogs.ErrorBox(QStringLiteral("Количество должно быть больше нуля"));
        else
            howMany = value;
    }

    // The source line and the quantity go together: the limit checked above is the rest of that
    // very line.
    data::StoredProc decomp(shell::DrugDataModule->MainBase());
    decomp.setStoredProcName(QStringLiteral("DECOMP_INSERT"));
    decomp.ParamByName(QStringLiteral("CDDOCUMTO")).setAsInteger(DocumentKey());
    decomp.ParamByName(QStringLiteral("CDMAIN")).setAsInteger(cdMain);
    decomp.ParamByName(QStringLiteral("CDMOVEFROM")).setAsInteger(source);
    decomp.ParamByName(QStringLiteral("HOWMANY")).setAsFloat(*howMany);
    controls::ExecProcInTransaction(decomp);
}

} // namespace documents
