/*
 * Lets the user edit one balance account with its analytic accounts, and keeps the account number
 * in step with the pieces it is typed in. Opening the card query splits the stored number into up
 * to three edits by walking up its main accounts; typing in an edit joins the pieces again and
 * writes the result to the card. Edits to the card and the analytic rows stay cached until Save,
 * which sends the card through one stored procedure and applies the analytic rows after it in the
 * same transaction. The view holds the loaded and the composed number, and their difference is
 * what Save treats as a rename. Init has to run before the form is used, as it loads the card, the
 * delimiter and the analytic rows.
 */
#include "accounting/bln_acc.h"

#include "accounting/accounting_common.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace accounting {

using detail::fieldInt;
using detail::fieldText;

namespace {

// Event number sent to the other view forms after a successful save, along with the account's key.
constexpr int kNotifyAccountSaved = 7;
// Equals the number of edits on the form: MainE, Sub1E and Sub2E.
constexpr int kMostPieces = 3;

// One text for each failure in SplitAccount: too many levels, a key with no row, or a main account
// that is not found.
QString splitError()
{
    return QStringLiteral("Ошибка при разбивке на субсчёты!!!");
}

} // namespace

// Joins the typed pieces into the full number and the number of its main account. With "/" as
// delimiter, "10", "01", "2" gives Account "10/01/2" and Main "10/01". A lone "10" gives Main
// equal to Account, which is how SplitAccount recognises a top-level account. No pieces give two
// empty strings.
TComposedAccount ComposeAccount(const QStringList &pieces, const QString &delimiter)
{
    QStringList parts;
    for (const QString &raw : pieces) {
        QString piece = raw.trimmed();
        // The first gap ends the number: "10", "", "2" gives just "10", because a second-level
        // sub-account cannot hang on a missing first level. A piece holding only the delimiter
        // counts as a gap too.
        if (piece.isEmpty() || piece == delimiter)
            break;
        // Pieces that come from SplitAccount already start with the delimiter, so it is added only
        // when absent: "01" and "/01" both become "/01". The first piece is left as typed.
        if (!parts.isEmpty() && !piece.startsWith(delimiter))
            piece.prepend(delimiter);
        parts << piece;
    }
    TComposedAccount result;
    result.Account = parts.join(QString());
    result.Main = parts.size() > 1 ? QStringList(parts.mid(0, parts.size() - 1)).join(QString()) : result.Account;
    return result;
}

// Reverse of ComposeAccount, done from the last piece to the first: each pass reads one account,
// cuts its main account's number off the front and goes on with that main account. The delimiter
// is not needed, since the lengths of the stored numbers show where to cut. Throws rtl::Error when
// the chain is broken or too long.
QStringList SplitAccount(data::Connection &db, int cdBlnAcc, int firm, const QVariant &from, const QVariant &to)
{
    QStringList pieces;
    int key = cdBlnAcc;
    while (true) {
        if (pieces.size() >= kMostPieces)
            throw rtl::Error(splitError()); // deeper than an account goes: a cycle
        data::Query account(db);
        account.setSQL(QStringLiteral("Select BlnAcc, BlnAcc_Main from BlnAccRef where cdBlnAcc = :K"));
        account.ParamByName(QStringLiteral("K")).setAsInteger(key);
        account.Open();
        // A key without a row stops the split here; on later passes the key comes from the lookup
        // of the main account below.
        if (account.IsEmpty())
            throw rtl::Error(splitError());
        const QString text = fieldText(account, "BLNACC");
        const QString main = fieldText(account, "BLNACC_MAIN");
        account.Close();
        // Top of the chain: the account is its own main account or has none, so its whole number
        // becomes the first piece.
        if (text == main || main.isEmpty()) {
            pieces.prepend(text);
            return pieces;
        }
        // The piece keeps its leading delimiter: "10/01" under "10" leaves "/01". Prepending puts
        // the pieces in reading order although the walk goes upwards.
        pieces.prepend(text.mid(main.length()));
        data::Query parent(db);
        // The row stores its main account as a number, not a key, so the key is looked up by
        // number in the list for the given firm and dates.
        parent.setSQL(QStringLiteral("Select cdBlnAcc from SELECT_BLNACC_LIST (:F, :FD, :TD) where BlnAcc = :A"));
        parent.ParamByName(QStringLiteral("F")).setAsInteger(firm);
        parent.ParamByName(QStringLiteral("FD")).setValue(detail::toDate(from));
        parent.ParamByName(QStringLiteral("TD")).setValue(detail::toDate(to));
        parent.ParamByName(QStringLiteral("A")).setAsString(main);
        parent.Open();
        if (parent.IsEmpty())
            throw rtl::Error(splitError());
        key = parent.Fields(0)->AsInteger();
        parent.Close();
    }
}

// Supplies the card form that belongs to this view.
std::unique_ptr<views::TViewForm> TBlnAcc::FormClass()
{
    return std::make_unique<TBlnAccCardForm>();
}

// Builds the widgets, both queries and their handlers, but opens no data; that waits for Init,
// when the view's ID can be read.
TBlnAccCardForm::TBlnAccCardForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("BlnAccCardForm"));
    setWindowTitle(QStringLiteral("Балансовый счёт"));
    resize(620, 520);
    SaveBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить счёт <F2>"),
                              QStringLiteral("Save"));
    addSpeedButton(SaveBtn);
    // F2 belongs to the menu item alone: a second owner of the key would make it ambiguous and do nothing.
    MainMI->setTitle(QStringLiteral("С&чет"));
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    SaveMI->setShortcutContext(Qt::WindowShortcut);
    // Puts the item first in the menu. If the menu is empty, value(0) is null and insertAction
    // appends instead.
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);
    // Position 1 is now the item that used to be first, so the separator lands right below the
    // save item.
    MainMI->insertSeparator(MainMI->actions().value(1));

    CardQ = detail::newQuery(this, "CardQ");
    // Cached updates keep the edits in memory, and with them the old values that Save passes to
    // the procedure.
    CardQ->setCachedUpdates(true);
    // The joins are inner ones, there to supply display names, so the account is returned only if
    // its firm and all three analytic types have matching rows.
    CardQ->setSQL(QStringLiteral(
        "select B.cdBlnAcc, B.BlnAcc, B.BlnAccNamed, B.cdInfo, B.cdClientSelf, C.Client as ClientSelf, B.FromDate, "
        "B.ToDate, B.BlnAccType, B.BlnAcc_Main, B.Options, B.cdBlnAnlType1, B.cdBlnAnlType2, B.cdBlnAnlType3, "
        "T1.Name BlnAnlType1, T2.Name BlnAnlType2, T3.Name BlnAnlType3 from BlnAccRef B, ClientRef C, BlnAnlTypeRef "
        "T1, BlnAnlTypeRef T2, BlnAnlTypeRef T3 where (B.cdBlnAcc = :cdBlnAcc) and (B.cdClientSelf = C.cdClient) and "
        "(T1.cdBlnAnlType = B.cdBlnAnlType1) and (T2.cdBlnAnlType = B.cdBlnAnlType2) and (T3.cdBlnAnlType = "
        "B.cdBlnAnlType3)"));
    // The account is written only through CREATE_BLNACC, in Save.
    CardQ->OnUpdateRecord = [](data::DataSet &, data::UpdateKind, data::DataAction &action) {
        // Reports the row as handled without sending any SQL, so the account cannot be written a
        // second time past the procedure.
        action = data::DataAction::Applied;
    };
    // Defaults of a new account. Key 0 is the mark of an unsaved account that Init, Split and Save
    // test for.
    CardQ->OnNewRecord = [](data::DataSet &set) {
        set.FieldByName(QStringLiteral("CDBLNACC"))->setValue(0);
        set.FieldByName(QStringLiteral("CDCLIENTSELF"))->setValue(detail::sessionFirm());
        set.FieldByName(QStringLiteral("CLIENTSELF"))->setValue(detail::firmName(detail::sessionFirm()));
        // 2 is the entry "Активно-пассивный" in the list Init gives to TypeCB.
        set.FieldByName(QStringLiteral("BLNACCTYPE"))->setValue(2);
        set.FieldByName(QStringLiteral("CDINFO"))->setValue(1);
        // Bit 0 set: a new account is shown in reports.
        set.FieldByName(QStringLiteral("OPTIONS"))->setValue(1);
        for (int i = 1; i <= 3; ++i)
            set.FieldByName(QStringLiteral("CDBLNANLTYPE%1").arg(i))->setValue(0);
    };
    // Every opening of the card refills the three edits, including the reopening inside Save.
    CardQ->AfterOpen = [this](data::DataSet &) { Split(); };
    CardDS = new data::DataSource(CardQ, this);

    AnlQ = detail::newQuery(this, "AnlQ");
    AnlQ->setCachedUpdates(true);
    AnlQ->setSQL(QStringLiteral("select Acc, Anl, AnlAccNamed, cdClientSelf, ClientSelf, FromDate, ToDate from "
                                "Select_AnlAcc_List(:cdClientSelf, :FromDate, :ToDate) where Acc = :blnAcc"));
    auto *anlUpd = new data::UpdateSql(this);
    anlUpd->setInsertSQL(QStringLiteral("insert into AnlAccRef (Acc, Anl, AnlAccNamed, cdClientSelf, FromDate, ToDate) "
                                        "values (:ACC, :ANL, :ANLACCNAMED, :CDCLIENTSELF, :FROMDATE, :TODATE)"));
    // The old values go along with the new ones because the rows have no separate key: account,
    // analytic code, firm and dates together identify one.
    anlUpd->setModifySQL(QStringLiteral(
        "execute procedure ANLACC_UPDATE (:ACC, :ANL, :ANLACCNAMED, :CDCLIENTSELF, :FROMDATE, :TODATE, :OLD_ACC, "
        ":OLD_ANL, :OLD_CDCLIENTSELF, :OLD_FROMDATE, :OLD_TODATE)"));
    anlUpd->setDeleteSQL(QStringLiteral(
        "execute procedure ANLACC_DELETE (:OLD_ACC, :OLD_ANL, :OLD_CDCLIENTSELF, :OLD_FROMDATE, :OLD_TODATE)"));
    AnlQ->setUpdateObject(anlUpd);
    // A new analytic row takes account, firm and period from the card as it stands at that moment,
    // so only the code and the name are left to type.
    AnlQ->OnNewRecord = [this](data::DataSet &set) {
        set.FieldByName(QStringLiteral("ACC"))->setValue(fieldText(*CardQ, "BLNACC"));
        set.FieldByName(QStringLiteral("CDCLIENTSELF"))->setValue(fieldInt(*CardQ, "CDCLIENTSELF"));
        set.FieldByName(QStringLiteral("CLIENTSELF"))->setValue(fieldText(*CardQ, "CLIENTSELF"));
        set.FieldByName(QStringLiteral("FROMDATE"))->setValue(CardQ->FieldByName(QStringLiteral("FROMDATE"))->Value());
        set.FieldByName(QStringLiteral("TODATE"))->setValue(CardQ->FieldByName(QStringLiteral("TODATE"))->Value());
        set.FieldByName(QStringLiteral("ANLACCNAMED"))->setValue(QString());
    };
    AnlDS = new data::DataSource(AnlQ, this);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *grid = new QGridLayout;
    const auto lineEdit = [&](const char *name) {
        auto *e = new QLineEdit(central);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(90);
        // textEdited fires for typing only, not for setText, so filling the edits in Split does
        // not lead back into Compose.
        connect(e, &QLineEdit::textEdited, this, [this] { ui::guarded([this] { Compose(); }, this); });
        return e;
    };
    MainE = lineEdit("MainE");
    MainE->setToolTip(QStringLiteral("Основной счет: \r\n2 знака - обычный счет\r\n3 знака - забалансовый счет\r\n"
                                     "до 5 знаков - НУ"));
    Sub1E = lineEdit("Sub1E");
    Sub2E = lineEdit("Sub2E");
    grid->addWidget(new QLabel(QStringLiteral("Счёт"), central), 0, 0);
    grid->addWidget(MainE, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Субсчет I уровня"), central), 0, 2);
    grid->addWidget(Sub1E, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Субсчет II уровня"), central), 0, 4);
    grid->addWidget(Sub2E, 0, 5);
    DelimiterL = new QLabel(central);
    DelimiterL->setObjectName(QStringLiteral("DelimiterL"));
    grid->addWidget(new QLabel(QStringLiteral("Разделитель"), central), 1, 0);
    grid->addWidget(DelimiterL, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Образец: Счет 10/01 = 10 /01"), central), 1, 2, 1, 4);
    auto *name = new controls::TDBEdit(central);
    name->setObjectName(QStringLiteral("NameE"));
    name->setDataSource(CardDS);
    name->setDataField(QStringLiteral("BLNACCNAMED"));
    grid->addWidget(new QLabel(QStringLiteral("Наименование счёта"), central), 2, 0);
    grid->addWidget(name, 2, 1, 1, 5);
    auto *info = new controls::TDBCheckBox(central);
    info->setText(QStringLiteral("Используется в расчётах с клиентами"));
    info->setDataSource(CardDS);
    info->setDataField(QStringLiteral("CDINFO"));
    grid->addWidget(info, 3, 0, 1, 3);
    ShowInReportsCB = new QCheckBox(QStringLiteral("Показывать в отчетах"), central);
    ShowInReportsCB->setObjectName(QStringLiteral("ShowInReportsCB"));
    // clicked reacts to the user only, so setChecked in RefreshData does not put the card into
    // edit mode.
    connect(ShowInReportsCB, &QCheckBox::clicked, this, [this](bool on) {
        ui::guarded(
            [&] {
                CardQ->EnsureEditing();
                data::Field *options = CardQ->FieldByName(QStringLiteral("OPTIONS"));
                // Changes bit 0 alone and keeps the other options: 5 becomes 4 when switched off,
                // and 4 becomes 5 when switched on.
                options->setValue(on ? (options->AsInteger() | 1) : (options->AsInteger() & ~1));
            },
            this);
    });
    grid->addWidget(ShowInReportsCB, 3, 3, 1, 3);
    FirmRE = new controls::TKivDBRefEdit(central);
    FirmRE->setObjectName(QStringLiteral("FirmRE"));
    FirmRE->SetReferenceName(QStringLiteral("FirmRef"));
    FirmRE->SetDataSource(CardDS);
    FirmRE->SetKeyField(QStringLiteral("CDCLIENTSELF"));
    FirmRE->SetValueField(QStringLiteral("CLIENTSELF"));
    grid->addWidget(new QLabel(QStringLiteral("Фирма "), central), 7, 0);
    grid->addWidget(FirmRE, 7, 1, 1, 5);
    const auto dateEdit = [&](const char *name, const char *field) {
        auto *e = new controls::TKivDBDateEdit(central);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(CardDS);
        e->SetFieldName(QLatin1String(field));
        e->SetShowClearBtn(true);
        return e;
    };
    FromDateE = dateEdit("FromDateE", "FROMDATE");
    ToDateE = dateEdit("ToDateE", "TODATE");
    grid->addWidget(new QLabel(QStringLiteral("Счёт действует с"), central), 8, 0);
    grid->addWidget(FromDateE, 8, 1);
    grid->addWidget(new QLabel(QStringLiteral("по"), central), 8, 2, Qt::AlignRight);
    grid->addWidget(ToDateE, 8, 3);
    TypeCB = new controls::TDBLookupCombo(central);
    TypeCB->setObjectName(QStringLiteral("TypeCB"));
    TypeCB->setDataSource(CardDS);
    TypeCB->setDataField(QStringLiteral("BLNACCTYPE"));
    grid->addWidget(new QLabel(QStringLiteral("Тип счёта"), central), 9, 0);
    grid->addWidget(TypeCB, 9, 1, 1, 3);
    for (int i = 1; i <= 3; ++i) {
        auto *type = new controls::TKivDBRefEdit(central);
        type->setObjectName(QStringLiteral("BlnAnlType%1RE").arg(i));
        type->SetReferenceName(QStringLiteral("BlnAnlTypeRef"));
        type->SetDataSource(CardDS);
        type->SetKeyField(QStringLiteral("CDBLNANLTYPE%1").arg(i));
        type->SetValueField(QStringLiteral("BLNANLTYPE%1").arg(i));
        // Rows 4 to 6, between the check boxes in row 3 and the firm in row 7.
        grid->addWidget(new QLabel(QStringLiteral("Тип аналитики %1").arg(i), central), 3 + i, 0);
        grid->addWidget(type, 3 + i, 1, 1, 5);
    }
    layout->addLayout(grid);
    auto *nav = new controls::TobDBNavigator(central);
    using B = controls::TobNavigateBtn;
    nav->SetButtons({B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    nav->SetDataSource(AnlDS);
    layout->addWidget(nav, 0, Qt::AlignLeft);
    AnlG = new controls::TKivDBGrid(central);
    AnlG->setObjectName(QStringLiteral("AnlG"));
    AnlG->setQuery(AnlQ);
    AnlG->SetEditByDefault(true);
    controls::TKivColumnDesc anl = detail::column("ANL", "Аналитика", 100);
    anl.ReadOnly = false;
    controls::TKivColumnDesc named = detail::column("ANLACCNAMED", "Наименование", 240);
    named.ReadOnly = false;
    AnlG->SetColumns({anl, named, detail::column("CLIENTSELF", "Фирма", 120)});
    layout->addWidget(AnlG, 1);
    setCentralWidget(central);

    // Shared by the button and the menu item. The reload follows only a successful save; after a
    // refusal the user's edits must stay as they are.
    const auto save = [this] {
        ui::guarded(
            [this] {
                if (SaveBtn->isEnabled() && Save())
                    RefreshData();
            },
            this);
    };
    connect(SaveBtn, &QAbstractButton::clicked, this, save);
    connect(SaveMI, &QAction::triggered, this, save);
    // A change of firm in the card can bring another delimiter. The flags keep this from running
    // during destruction or while Split is filling the edits.
    connect(CardDS, &data::DataSource::recordChanged, this, [this] {
        if (!m_going && !m_splitting && CardQ->Active())
            readDelimiter();
    });
    for (data::DataSource *ds : {CardDS, AnlDS}) {
        connect(ds, &data::DataSource::stateChanged, this, [this] { followChanges(); });
        connect(ds, &data::DataSource::dataSetChanged, this, [this] { followChanges(); });
    }
}

TBlnAccCardForm::~TBlnAccCardForm()
{
    // The data sources and the handlers below call back into this form, so they are cut off before
    // its members go away; otherwise closing a query during teardown could reach a half-destroyed
    // object.
    m_going = true;
    CardDS->disconnect(this);
    AnlDS->disconnect(this);
    CardQ->AfterOpen = nullptr;
    AnlQ->OnNewRecord = nullptr;
}

// Null when the form has no view or a view of another class; Split and Compose then do nothing.
TBlnAcc *TBlnAccCardForm::AccView() const
{
    return dynamic_cast<TBlnAcc *>(View());
}

// Loads the account named by the view's ID, or starts a new one when the query finds no row. A
// cancel from the base class leaves the queries closed.
void TBlnAccCardForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    DataSets() << AnlQ;
    // Without a view the key is -1.
    controls::SetParamValue(*CardQ, QStringLiteral("cdBlnAcc"), View() ? View()->ID() : -1);
    CardQ->Open();
    if (CardQ->IsEmpty())
        CardQ->Append();
    // RDB$DATABASE is Firebird's one-row system table, so each select adds exactly one fixed entry
    // to the list.
    TypeCB->setList(*CardQ->connection(),
                    QStringLiteral("select 0 as K, 'Активный' as N from RDB$DATABASE union all "
                                   "select 1, 'Пассивный' from RDB$DATABASE union all "
                                   "select 2, 'Активно-пассивный' from RDB$DATABASE"),
                    QStringLiteral("K"), QStringLiteral("N"));
    readDelimiter();
    RefreshData();
    (fieldInt(*CardQ, "CDBLNACC") == 0 ? MainE : static_cast<QWidget *>(SaveBtn))->setFocus();
}

// Shows the delimiter set for the card's firm, "." by default. The setting is read again only when
// the firm differs from the one last read, as this runs on every record change.
void TBlnAccCardForm::readDelimiter()
{
    const int firm = fieldInt(*CardQ, "CDCLIENTSELF");
    if (shell::DBIni && firm != m_delimiterFirm) {
        m_delimiter = shell::DBIni->GetOptString(firm, 0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                                                 QStringLiteral("General"), QStringLiteral("BlnAccDelimiter"),
                                                 QStringLiteral("."));
        m_delimiterFirm = firm;
    }
    DelimiterL->setText(m_delimiter);
}

// Reloads the card, the edits and the analytic rows in that order, since the analytic query takes
// its parameters from the card.
void TBlnAccCardForm::RefreshData()
{
    // A record still being inserted has no stored row to return to, and reopening would lose it.
    if (CardQ->State() != data::DataSetState::Insert)
        shell::ReopenAndLocate(*CardQ, QStringLiteral("CDBLNACC"));
    Split();
    ShowInReportsCB->setChecked((fieldInt(*CardQ, "OPTIONS") & 1) != 0);
    AnlQ->Close();
    controls::SetParamValue(*AnlQ, QStringLiteral("cdClientSelf"), fieldInt(*CardQ, "CDCLIENTSELF"));
    controls::SetParamValue(*AnlQ, QStringLiteral("FromDate"), CardQ->FieldByName(QStringLiteral("FROMDATE"))->Value());
    controls::SetParamValue(*AnlQ, QStringLiteral("ToDate"), CardQ->FieldByName(QStringLiteral("TODATE"))->Value());
    controls::SetParamValue(*AnlQ, QStringLiteral("blnAcc"), fieldText(*CardQ, "BLNACC"));
    AnlQ->Open();
    followChanges();
}

// Fills the three edits from the stored number. A new account has key 0, so no lookup is made and
// the edits are cleared.
void TBlnAccCardForm::Split()
{
    TBlnAcc *view = AccView();
    if (!view || m_splitting)
        return;
    m_splitting = true;
    const int key = fieldInt(*CardQ, "CDBLNACC");
    QStringList pieces;
    try {
        if (key != 0)
            pieces = SplitAccount(*CardQ->connection(), key, fieldInt(*CardQ, "CDCLIENTSELF"),
                                  CardQ->FieldByName(QStringLiteral("FROMDATE"))->Value(),
                                  CardQ->FieldByName(QStringLiteral("TODATE"))->Value());
    } catch (...) {
        // The flag has to be cleared on failure as well, or later calls of Split and Compose would
        // return at once and typing would no longer reach the card.
        m_splitting = false;
        throw;
    }
    MainE->setText(pieces.value(0));
    Sub1E->setText(pieces.value(1));
    Sub2E->setText(pieces.value(2));
    // Both numbers start out equal, so Save sees a rename only after Compose has changed the
    // second one.
    view->LoadedAccount = view->ComposedAccount = fieldText(*CardQ, "BLNACC");
    m_splitting = false;
}

// Carries typing into the card: "10" and "01" with delimiter "." set BLNACC to "10.01" and
// BLNACC_MAIN to "10".
void TBlnAccCardForm::Compose()
{
    TBlnAcc *view = AccView();
    if (!view || m_splitting)
        return;
    const TComposedAccount composed = ComposeAccount({MainE->text(), Sub1E->text(), Sub2E->text()}, m_delimiter);
    view->ComposedAccount = composed.Account;
    // Writes only on a real difference, so typing that yields the same number does not put the
    // card into edit mode.
    if (composed.Account != fieldText(*CardQ, "BLNACC") || composed.Main != fieldText(*CardQ, "BLNACC_MAIN")) {
        CardQ->EnsureEditing();
        CardQ->FieldByName(QStringLiteral("BLNACC"))->setValue(composed.Account);
        CardQ->FieldByName(QStringLiteral("BLNACC_MAIN"))->setValue(composed.Main);
    }
}

// Keeps the button and the menu item enabled only while there is something to save; the save
// handler relies on the button's state.
void TBlnAccCardForm::followChanges()
{
    if (!m_going && SaveBtn) {
        SaveBtn->setEnabled(IsModified());
        SaveMI->setEnabled(SaveBtn->isEnabled());
    }
}

bool TBlnAccCardForm::IsModified()
{
    return CardQ->HasChanges() || AnlQ->HasChanges();
}

// Checks, asks, writes and then finds the account again. Returns false when the number is empty or
// the user declines a rename, with nothing written; database errors are not caught here.
bool TBlnAccCardForm::Save()
{
    TBlnAcc *view = AccView();
    // Posting first moves values still being edited into the records, so the checks and parameters
    // below see them.
    CardQ->PostIfEditing();
    AnlQ->PostIfEditing();
    // A sub-account without its main account is the database's refusal (Create_BlnAcc), for every caller.
    const QString account = fieldText(*CardQ, "BLNACC").trimmed();
    const auto refuse = [](const QString &text) {
        ui::DialogService::instance().MessageDlg(text, ui::MessageKind::Error, {ui::Button::Ok}, ui::Button::Ok);
        return false;
    };
    if (account.isEmpty())
        return refuse(QStringLiteral("Не заполнено поле \"Счёт\""));
    // A new account has an empty loaded number and so never counts as renamed. Loaded "10.01" and
    // composed "10.02" does, and needs a Yes because the postings change with it.
    const bool renamed = !view->LoadedAccount.isEmpty() && view->ComposedAccount != view->LoadedAccount;
    if (renamed
        && ui::DialogService::instance().MessageDlg(
               QStringLiteral("Балансовый счёт был изменён!!! Сохранение повлечёт за собой изменения во всех "
                              "проводках!!! Продолжить?"),
               ui::MessageKind::Warning, {ui::Button::Yes, ui::Button::No}, ui::Button::No)
               != ui::Button::Yes)
        return false;
    data::Connection &db = *CardQ->connection();
    const bool isNew = fieldInt(*CardQ, "CDBLNACC") == 0;
    // Old values are those from before the edits; a new account has none, and the loop below picks
    // substitutes by the kind of field.
    const auto old = [&](const char *name) -> QVariant {
        return isNew ? QVariant() : CardQ->FieldByName(QLatin1String(name))->OldValue();
    };
    data::Query create(db);
    create.setSQL(QStringLiteral(
        "execute procedure Create_BlnAcc (:BLNACC, :BLNACC_MAIN, :BLNACCNAMED, :CDCLIENTSELF, :FROMDATE, :TODATE, "
        ":BLNACCTYPE, :CDINFO, :OPTIONS, :O_BLNACC, :O_BLNACC_MAIN, :O_BLNACCNAMED, :O_CDCLIENTSELF, :O_FROMDATE, "
        ":O_TODATE, :O_BLNACCTYPE, :O_CDINFO, :O_OPTIONS, :O_CDBLNACC, :CDBLNANLTYPE1, :CDBLNANLTYPE2, "
        ":CDBLNANLTYPE3, :O_CDBLNANLTYPE1, :O_CDBLNANLTYPE2, :O_CDBLNANLTYPE3)"));
    for (const char *name : {"BLNACC", "BLNACC_MAIN", "BLNACCNAMED", "CDCLIENTSELF", "FROMDATE", "TODATE", "BLNACCTYPE",
                             "CDINFO", "OPTIONS", "CDBLNANLTYPE1", "CDBLNANLTYPE2", "CDBLNANLTYPE3"}) {
        create.ParamByName(QLatin1String(name)).setValue(CardQ->FieldByName(QLatin1String(name))->Value());
        const QVariant oldValue = old(name);
        const bool text =
            QByteArray(name) == "BLNACC" || QByteArray(name) == "BLNACC_MAIN" || QByteArray(name) == "BLNACCNAMED";
        const bool date = QByteArray(name) == "FROMDATE" || QByteArray(name) == "TODATE";
        const bool type = QByteArray(name).startsWith("CDBLNANLTYPE");
        // A new account's old values: '' for texts, null for dates and types, 0 otherwise.
        create.ParamByName(QStringLiteral("O_") + QLatin1String(name))
            .setValue(isNew ? (text ? QVariant(QString()) : (date || type ? QVariant() : QVariant(0))) : oldValue);
    }
    create.ParamByName(QStringLiteral("O_CDBLNACC")).setValue(isNew ? 0 : fieldInt(*CardQ, "CDBLNACC"));
    // The procedure runs first, so the account is in place under its new number before the
    // analytic rows that carry that number are applied.
    detail::inTransaction(db, [&] {
        create.ExecSQL();
        AnlQ->ApplyUpdates();
    });
    // The caches are settled only after the transaction has gone through; if it throws, the edits
    // are still there for another try.
    AnlQ->CommitUpdates();
    // The procedure has already written the card, so its cached edits are dropped rather than
    // applied.
    CardQ->CancelUpdates();
    view->SetSaved(true);
    // The procedure call returns no key here, so a new or renamed account is looked up by number.
    // Firm and dates come from the procedure's parameters, since the card's own edits were just
    // cancelled.
    if (isNew || renamed) {
        QVariant key;
        if (shell::SelectValue(
                QStringLiteral("Select cdBlnAcc from SELECT_BLNACC_LIST (:F, :FD, :TD) where BlnAcc = :A"), key,
                {{QStringLiteral("F"), create.ParamByName(QStringLiteral("CDCLIENTSELF")).Value()},
                 {QStringLiteral("FD"), create.ParamByName(QStringLiteral("FROMDATE")).Value()},
                 {QStringLiteral("TD"), create.ParamByName(QStringLiteral("TODATE")).Value()},
                 {QStringLiteral("A"), view->ComposedAccount}})) {
            // The view gets the key before the card reopens and before the broadcast, so both use
            // the account just saved. If the lookup finds nothing, the view keeps its former ID.
            view->SetAccountID(key.toInt());
            CardQ->Close();
            controls::SetParamValue(*CardQ, QStringLiteral("cdBlnAcc"), key.toInt());
            CardQ->Open();
        }
    }
    // The saved number becomes the base for the next rename check.
    view->LoadedAccount = view->ComposedAccount;
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyAccountSaved, view->ID());
    return true;
}

// No closes and gives up the edits, Cancel keeps the form open, and Yes closes only if Save
// succeeds, so a refused save does not lose the input.
bool TBlnAccCardForm::CanClose()
{
    if (!IsModified())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Балансовый счёт был изменен"), QStringLiteral("Сохранить изменения"),
        ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    if (answer == ui::Button::No)
        return true;
    return answer == ui::Button::Yes && Save();
}

// Registers the view under its class name. The first argument is the account key; when it is
// absent the ID is -1, the value Init also uses without a view.
void RegisterBlnAcc()
{
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TBlnAcc"), [](const QVariantList &args) {
        views::ViewPtr<views::TView> view =
            views::TView::make<TBlnAcc>(QStringLiteral("ID=%1").arg(args.value(0, -1).toInt()));
        return view;
    });
}

} // namespace accounting
