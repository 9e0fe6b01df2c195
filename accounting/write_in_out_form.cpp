/*
 * Shows one statement line read through a stored procedure and writes a few of its columns back to
 * DocumRef. The constructor sets both SQL texts and builds the controls in code; Init fills the
 * currency list, lets the base class start the card and then sets what depends on the row.
 * CardQAfterOpen locks the fields, hooks the rate handlers and brings menus and buttons in line
 * with the data. Edits go through CardQ and wait for the save button, while the transfer of money
 * runs at once in its own transaction. After a save the form announces itself under its parent
 * statement's key.
 */
#include "accounting/write_in_out_form.h"

#include "accounting/economy_docum.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "views/document.h"
#include "views/document_openers.h"
#include "views/view_form.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace accounting {

namespace {

constexpr int kIncome = 24;
constexpr int kExpense = 25;
// A mask inside OPTIONS, tested with a bitwise and so that the other bits don't matter: 515 & 512
// gives 512, while 3 & 512 gives 0.
constexpr int kAddExpensesBit = 512;

const QString kCardSelect = QStringLiteral(
    "select CDDOCUM, DOCNUMBER, DOCDATE, REALDATE, SUMMADOCUM, NDS, CDSIGNSTATE, COMMENT, CDCLIENT, CDCLIENTSELF,\n"
    "  CDACCOUNTCLIENT, CDACCOUNTCLIENTSELF, SUMMADOCUMVISIBLE, NDSVISIBLE, CDMONEY, MONEYRATE, CDSIGNDOCUM,\n"
    "  CLIENTSELF, CLIENT, P_DOCNUMBER, P_DOCDATE, SIGNDOCUM, CDECONOMY, ECONOMY, CDGOODSIN, GOODSIN, CDCLIENTWILL,\n"
    "  CLIENTWILL, CDSIGNCLIENTWILL, USERNAME, MONEYRATEOBR, CDDOCUMPARENT, FLTEMPDIFFNU, REASON,\n"
    "  CDCLIENTEMPLOYEE, CLIENTUSER, CDDOCUMDOG, DOGOVNAMED, OPTIONS\n"
    "from Report_WriteInOut(:cdDocum)");

// The only columns this card writes.
const QStringList kWritable = {
    QStringLiteral("CDGOODSIN"),    QStringLiteral("CDMONEY"),      QStringLiteral("MONEYRATE"),
    QStringLiteral("MONEYRATEOBR"), QStringLiteral("CDCLIENT"),     QStringLiteral("CLIENT"),
    QStringLiteral("GOODSIN"),      QStringLiteral("FLTEMPDIFFNU"), QStringLiteral("CDDOCUMDOG"),
    QStringLiteral("DOGOVNAMED"),   QStringLiteral("OPTIONS")};

// Dereferences the result unchecked, so it suits columns that kCardSelect returns; test with
// FindField where a column may be absent.
data::Field &F(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

TWriteInOutForm::TWriteInOutForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("WriteInOutForm"));
    setWindowTitle(QStringLiteral("Строчка выписки"));
    CardQ->setSQL(kCardSelect);
    // Saves seven columns. CLIENT, GOODSIN, DOGOVNAMED and MONEYRATEOBR can also change on the
    // card but are not stored here: the first three accompany keys that are saved, the last
    // accompanies MONEYRATE. A new editable column has to be added both here and to kWritable. The
    // row is found by OLD_CDDOCUM, the key as it was loaded.
    CardUpd->setModifySQL({QStringLiteral("update DocumRef set CDGOODSIN = :CDGOODSIN, cdMoney = :cdMoney, MoneyRate = "
                                          ":MoneyRate, cdClient = :cdClient, flTempDiffNU = :flTempDiffNU, cdDocumDog "
                                          "= :cdDocumDog, Options = :Options where CDDOCUM = :OLD_CDDOCUM")});
    // The where clause matches by key alone, so an update can hit no row if the line is gone; the
    // row count is what reveals that.
    CardUpd->CheckRowsAffected = true;
    buildForm();
    HelpMI->setText(QStringLiteral("Строчка выписки"));
    setWidthMin(700);
    // Measured from the finished central widget, so buildForm has to run before this.
    setHeightMin(centralWidget()->sizeHint().height() + 60);
    resize(760, HeightMin() + 20);
}

void TWriteInOutForm::buildForm()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *grid = new QGridLayout();
    layout->addLayout(grid);
    int row = 0;
    // Adds a read-only field at the current row. A caption and its edit take two grid columns,
    // hence the positions 0, 2 and 4. The row counter is captured by reference and not moved here:
    // the code below raises it after each full row.
    const auto shown = [&](const QString &caption, const char *name, const char *field, int column,
                           const char *format = nullptr) {
        controls::TDBEdit *e = HeaderEdit(central, name, field, true);
        if (format)
            e->setDisplayFormat(QLatin1String(format));
        AddLabelled(grid, caption, e, row, column);
        return e;
    };
    shown(QStringLiteral("Код документа"), "CodeE", "CDDOCUM", 0);
    shown(QStringLiteral("№ Документа"), "NumberE", "DOCNUMBER", 2);
    shown(QStringLiteral("Дата заполн."), "DateE", "DOCDATE", 4);
    ++row;
    SummaE = shown(QStringLiteral("Сумма"), "SummaE", "SUMMADOCUMVISIBLE", 0, "#0.00");
    shown(QStringLiteral("НДС"), "NDSE", "NDSVISIBLE", 2, "#0.00");
    ++row;
    shown(QStringLiteral("Сумма р"), "SummaRE", "SUMMADOCUM", 0, "#0.00");
    shown(QStringLiteral("НДС р"), "NDSRE", "NDS", 2, "#0.00");
    ++row;
    // The list of currencies is not loaded here but in Init, which has the connection at hand.
    MoneyCB = new controls::TDBLookupCombo(central);
    MoneyCB->setObjectName(QStringLiteral("MoneyCB"));
    MoneyCB->setDataSource(CardDS);
    MoneyCB->setDataField(QStringLiteral("CDMONEY"));
    AddLabelled(grid, QStringLiteral("Валюта"), MoneyCB, row, 0);
    // The user edits the inverse rate; MONEYRATE, the one that is saved, has no edit of its own.
    // The change handler set in CardQAfterOpen links the two through ApplyInverseRate.
    AddLabelled(grid, QStringLiteral("Курс"), HeaderEdit(central, "MoneyRateObrE", "MONEYRATEOBR"), row, 2);
    ++row;
    AddLabelled(grid, QStringLiteral("Реквизиты"), HeaderEdit(central, "ClientSelfE", "CLIENTSELF", true), row, 0, 5);
    ++row;
    // Unlike the helper above, this one spans all six columns and moves the row counter itself, so
    // no increment may follow its calls.
    const auto reference = [&](const char *name, const QString &caption, const char *refName, const char *key,
                               const char *value, controls::TobContext *ctx) {
        controls::TKivDBRefEdit *e = HeaderRefEdit(central, name, caption, refName, key, value, ctx);
        grid->addWidget(e, row++, 0, 1, 6);
        return e;
    };
    ClientE = reference("ClientE", QStringLiteral("Партнер "), "ClientRef", "CDCLIENT", "CLIENT", nullptr);
    GoodsInE = reference("GoodsInE", QStringLiteral("Грузополуч. "), "ClientRef", "CDGOODSIN", "GOODSIN", nullptr);
    AddLabelled(grid, QStringLiteral("Инициатор"), HeaderEdit(central, "ClientWillE", "CLIENTWILL", true), row, 0, 5);
    ++row;
    AddLabelled(grid, QStringLiteral("Хоз. опер."), HeaderEdit(central, "EconomyE", "ECONOMY", true), row, 0, 5);
    ++row;
    // Hands the contract picker four values of the current line: its type, date, partner and own
    // firm. Each item uses the field name both as its name and as its expression over CardQ. The
    // context must exist before the edit below, which receives it.
    DogovorC = new controls::TobContext(this);
    DogovorC->setObjectName(QStringLiteral("DogovorC"));
    for (const char *field : {"CDSIGNDOCUM", "DOCDATE", "CDCLIENT", "CDCLIENTSELF"}) {
        controls::TobContextItem &item = DogovorC->Items().Add(QLatin1String(field));
        item.SetDataSet(CardQ);
        item.SetExpression(QLatin1String(field));
    }
    DogovorE = reference("DogovorE", QStringLiteral("Договор "), "DogovorRef", "CDDOCUMDOG", "DOGOVNAMED", DogovorC);
    CommentM = new controls::TDBMemo(central);
    CommentM->setObjectName(QStringLiteral("CommentM"));
    CommentM->setDataSource(CardDS);
    CommentM->setDataField(QStringLiteral("COMMENT"));
    CommentM->setReadOnly(true);
    CommentM->setFixedHeight(64);
    AddLabelled(grid, QStringLiteral("Комментарий"), CommentM, row, 0, 5);
    ++row;

    auto *buttons = new QHBoxLayout();
    // An exception must not escape from a slot into Qt's event loop, so the member function runs
    // inside ui::guarded.
    const auto button = [&](const char *name, const QString &caption, void (TWriteInOutForm::*slot)()) {
        auto *b = new QPushButton(caption, central);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, slot] { ui::guarded([this, slot] { (this->*slot)(); }, this); });
        buttons->addWidget(b);
        return b;
    };
    StatementBtn = button("StatementBtn", QStringLiteral("Выписка..."), &TWriteInOutForm::StatementBtnClick);
    TransferBtn = button("TransferBtn", QStringLiteral("Передать средства"), &TWriteInOutForm::TransferMIClick);
    ReasonBtn = button("ReasonBtn", QStringLiteral("Показывать назначение платежа полностью"),
                       &TWriteInOutForm::ReasonBtnClick);
    // Qt flips a checkable button before it emits clicked, so ReasonBtnClick already reads the new
    // state.
    ReasonBtn->setCheckable(true);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto *author = new QHBoxLayout();
    author->addWidget(new QLabel(QStringLiteral("Создал"), central));
    author->addWidget(HeaderEdit(central, "ClientUserE", "CLIENTUSER", true), 1);
    layout->addLayout(author);
    layout->addStretch();
    setCentralWidget(central);

    EconomyBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EconomyBtn"), QStringLiteral("Хозяйственные операции"),
                                 QStringLiteral("reports"));
    addSpeedButton(EconomyBtn);
    // The operations open at once: the line is saved with its own button.
    connect(EconomyBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { ShowEconomyDocum(DocumentKey()); }, this); });

    // Drops every connection of these two signals to this form, whoever made it, before the form's
    // own are added. An earlier handler left in place would run beside SaveBtnClick on the same
    // click.
    disconnect(SaveBtn, &QAbstractButton::clicked, this, nullptr);
    disconnect(SaveMI, &QAction::triggered, this, nullptr);
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    connect(SaveMI, &QAction::triggered, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    // Only takes the action off the menu, without deleting it; the operations are opened by
    // EconomyBtn instead.
    MainMI->removeAction(EconomyMI);

    SetRateMI = new QAction(QStringLiteral("Проставить курс"), this);
    SetRateMI->setObjectName(QStringLiteral("SetRateMI"));
    connect(SetRateMI, &QAction::triggered, this, [this] { ui::guarded([this] { SetRateMIClick(); }, this); });
    MainMI->addAction(SetRateMI);
    TempDiffMI = MainMI->addMenu(QStringLiteral("Вид расходов по НУ"));
    TempDiffMI->setObjectName(QStringLiteral("TempDiffMI"));
    // The position is the stored value: item 0 writes 0 to FLTEMPDIFFNU, item 2 writes 2.
    // checkTempDiff relies on the same order in TempDiffItems, so reordering the captions changes
    // what gets saved.
    const char *const kinds[] = {"Прямые", "Косвенные", "Не учитывать в НУ"};
    for (int value = 0; value < 3; ++value) {
        QAction *item = TempDiffMI->addAction(QString::fromUtf8(kinds[value]));
        item->setObjectName(QStringLiteral("TempDiff%1MI").arg(value));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this,
                [this, value] { ui::guarded([this, value] { SetTempDiffNU(value); }, this); });
        TempDiffItems << item;
    }
    auto *state = menuBar()->addMenu(QStringLiteral("Состояние"));
    state->setObjectName(QStringLiteral("StateMI"));
    AddExpensesMI = state->addAction(QStringLiteral("Дополнительные расходы"));
    AddExpensesMI->setObjectName(QStringLiteral("AddExpensesMI"));
    AddExpensesMI->setCheckable(true);
    connect(AddExpensesMI, &QAction::triggered, this, [this] { ui::guarded([this] { AddExpensesMIClick(); }, this); });
}

QString TWriteInOutForm::ReportGroup() const
{
    return QStringLiteral("WrtInOutCMain");
}

QString TWriteInOutForm::AuthorNameField() const
{
    return QStringLiteral("CLIENTUSER");
}

void TWriteInOutForm::Init(bool SelectMode, bool &Cancel)
{
    // Without a connection the combo is left without its list and the rest of Init still runs.
    if (data::Connection *db = CardQ->connection())
        MoneyCB->setList(*db, QStringLiteral("select * From MoneyRef"), QStringLiteral("CDMONEY"),
                         QStringLiteral("MONEY"));
    TMoneyCardForm::Init(SelectMode, Cancel);
    // A line is made on its statement, never here.
    if (CardQ->State() == data::DataSetState::Insert)
        CardQ->Cancel();
    // Taken after the cancel above, so a dropped new row counts as no row. In that case the type
    // is 0, which hides the additional-expenses item, and no field of the row is read.
    const bool open = !CardQ->IsEmpty();
    const int type = open ? F(CardQ, "CDSIGNDOCUM").AsInteger() : 0;
    StatementBtn->setEnabled(open && shell::FirmAllowed(F(CardQ, "CDCLIENTSELF").AsInteger()));
    AddExpensesMI->setVisible(type == kExpense);
    // Setting the check from code does not emit triggered, so showing the bit never writes
    // OPTIONS.
    AddExpensesMI->setChecked(open && (F(CardQ, "OPTIONS").AsInteger() & kAddExpensesBit) != 0);
    GlbRec().SetcdDocum(DocumentKey());
}

void TWriteInOutForm::CardQAfterOpen()
{
    if (CardQ->FindField(QStringLiteral("CDSIGNDOCUM")) && !CardQ->IsEmpty()) {
        setWindowTitle(F(CardQ, "CDSIGNDOCUM").AsInteger() == kIncome ? QStringLiteral("Строчка выписки (Приход)")
                                                                      : QStringLiteral("Строчка выписки (Расход)"));
    }
    // Locks fields one by one, so the card can be in edit state while most of the line stays
    // fixed. Names are compared without regard to case, since the database may return them in
    // another case than the list has.
    for (int i = 0; i < CardQ->FieldCount(); ++i)
        CardQ->Fields(i)->setReadOnly(!kWritable.contains(CardQ->Fields(i)->FieldName(), Qt::CaseInsensitive));
    static const char *const handled = "handlers";
    // This method runs at every opening, and a second set of handlers would apply the rate twice
    // for one change. The mark is kept on the query, the object whose fields carry the handlers.
    if (!CardQ->property(handled).toBool()) {
        CardQ->setProperty(handled, true);
        F(CardQ, "CDMONEY").addChangeHandler([this](data::Field &) { ApplyMoneyRate(MoneyCB->currentText()); });
        F(CardQ, "MONEYRATEOBR").addChangeHandler([this](data::Field &) { ApplyInverseRate(); });
    }
    TempDiffMI->menuAction()->setVisible(CardQ->FindField(QStringLiteral("FLTEMPDIFFNU")) != nullptr);
    checkTempDiff();
    // Called here not as a click but to bind the memo to the column that the button's present
    // state asks for.
    ReasonBtnClick();
    UpdateTransferState();
}

void TWriteInOutForm::checkTempDiff()
{
    // With no row the value is -1, which equals no index, so all items are cleared. A value of 1
    // checks the second item and clears the other two.
    const int value = CardQ->IsEmpty() ? -1 : F(CardQ, "FLTEMPDIFFNU").AsInteger();
    for (int i = 0; i < TempDiffItems.size(); ++i)
        TempDiffItems[i]->setChecked(i == value);
}

void TWriteInOutForm::UpdateTransferState()
{
    // Stays false when there is no row, which leaves the button disabled.
    bool free = false;
    if (CardQ->Active() && !CardQ->IsEmpty()) {
        data::Query q(*CardQ->connection());
        // Looks for an operation of this line whose client differs from the line's partner; one
        // hit is enough to forbid the transfer. With partner 7, operations for 7 and 7 allow it,
        // those for 7 and 9 do not. An operation with a null client does not count, as SQL's <> is
        // not true for null.
        q.setSQL(QStringLiteral(
            "Select cdEconomyDocum From EconomyDocum Where cdDocum = :cdDocum and cdClient <> :cdClient"));
        q.ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
        q.ParamByName(QStringLiteral("cdClient")).setAsInteger(F(CardQ, "CDCLIENT").AsInteger());
        q.Open();
        free = q.IsEmpty();
    }
    TransferBtn->setEnabled(free);
}

void TWriteInOutForm::TransferMIClick()
{
    if (CardQ->IsEmpty())
        return;
    if (ReadOnly()) {
        // The refusal may end in data::Abort, which is dropped here because the method returns
        // either way before touching the database.
        try {
            RefuseReadOnlyEdit();
        } catch (const data::Abort &) {
        }
        return;
    }
    data::Connection &db = *CardQ->connection();
    {
        // The block ends the transaction before UpdateTransferState, whose query should see the
        // committed operations. An exception from ExecSQL skips the commit and the update of the
        // button.
        data::Transaction tr(db);
        data::Query q(db);
        q.setSQL(QStringLiteral("execute procedure EconomyDocum_ToClient (:CDDOCUM, :DEBET, :CREDIT, :CDECONOMY, "
                                ":CDCLIENTNEW, :SUMMA)"));
        q.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(DocumentKey());
        q.ParamByName(QStringLiteral("DEBET")).setAsString(QString());
        q.ParamByName(QStringLiteral("CREDIT")).setAsString(QString());
        q.ParamByName(QStringLiteral("CDECONOMY")).setAsInteger(F(CardQ, "CDECONOMY").AsInteger());
        // The receiver is the consignee in the card's current row, not the partner. The amount
        // below is SUMMADOCUM, not the SUMMADOCUMVISIBLE shown in the first sum field.
        q.ParamByName(QStringLiteral("CDCLIENTNEW")).setAsInteger(F(CardQ, "CDGOODSIN").AsInteger());
        q.ParamByName(QStringLiteral("SUMMA")).setAsFloat(F(CardQ, "SUMMADOCUM").AsFloat());
        q.ExecSQL();
        tr.commit();
    }
    UpdateTransferState();
}

void TWriteInOutForm::StatementBtnClick()
{
    // Zero stands both for no row and for a line without a statement; neither opens anything.
    const int statement = CardQ->IsEmpty() ? 0 : F(CardQ, "CDDOCUMPARENT").AsInteger();
    if (statement != 0)
        views::OpenDocument(statement, 0, 0, false);
}

void TWriteInOutForm::SetRateMIClick()
{
    // Fields can be changed only in edit state. The call below is the one a change of currency
    // makes, so the rate can be applied again while the currency stays the same.
    if (!CardQ->isEditing())
        CardQ->Edit();
    ApplyMoneyRate(MoneyCB->currentText());
}

void TWriteInOutForm::SetTempDiffNU(int Value)
{
    if (!CardQ->isEditing())
        CardQ->Edit();
    F(CardQ, "FLTEMPDIFFNU").setAsInteger(Value);
    // Qt toggles only the clicked item, so the group has to be put right by hand. Going from 0 to
    // 2 would leave both checked, and clicking the current kind again would uncheck it.
    checkTempDiff();
}

void TWriteInOutForm::AddExpensesMIClick()
{
    // The action's check has already flipped when triggered arrives, so the bit follows the new
    // state.
    SetOptionsBitByCheck(AddExpensesMI, kAddExpensesBit);
}

void TWriteInOutForm::ReasonBtnClick()
{
    // Switches the column the memo is bound to rather than its text, so the memo keeps following
    // the row. It is read only with either column.
    CommentM->setDataField(ReasonBtn->isChecked() ? QStringLiteral("REASON") : QStringLiteral("COMMENT"));
}

void TWriteInOutForm::AfterSaveCard()
{
    // The statement holding the line is what the other windows know: its
    // card refreshes and finds this line again.
    Identity().ID = F(CardQ, "CDDOCUMPARENT").AsInteger();
    Identity().DocType = F(CardQ, "CDSIGNDOCUM").AsInteger();
    // Comes last because receivers read the sender's Identity, as ViewChanged below does; sent
    // earlier, it would carry the values held before the save.
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifySaved, ui::windowPayload(this));
}

void TWriteInOutForm::SaveBtnClick()
{
    // When SaveCard returns false the row is not read again, so the user's edits are not replaced
    // by stored values.
    if (SaveCard())
        RefreshData();
}

void TWriteInOutForm::ViewChanged(views::TViewForm *Sender)
{
    // Reacts only to another window that reports this very line. The form's own broadcast is
    // skipped, since SaveBtnClick refreshes by itself. The transfer button is checked too, because
    // the other window may have changed the line's operations.
    if (Sender && Sender != this && Sender->Identity().ID == DocumentKey()) {
        RefreshData();
        UpdateTransferState();
    }
}

} // namespace accounting
