/*
 * Edits one business-operation template as three linked sets: a header, its posting lines and the
 * document types it may be used for. Init opens the header by key, or appends one, and the other
 * two sets follow its current row through CardDS. The sum controls have no fields of their own:
 * they are a view of the integer N of the current line, decoded when the line changes and encoded
 * after a click, with FCoding keeping the two directions apart. Lines and document rows are
 * written as soon as they are posted or deleted, so the header is saved ahead of any insert or
 * delete among them. Save writes what is still pending and tells other open forms.
 */
#include "accounting/economy_card.h"

#include "accounting/accounting_common.h"
#include "accounting/economy_card_analytical.h"
#include "accounting/economy_list.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace accounting {

using detail::fieldInt;
using detail::fieldText;

namespace {

// Clears ReadOnly on a column made by detail::column. The N column of the lines grid is built
// without this helper, because its value is set from the sum controls rather than typed.
controls::TKivColumnDesc editable(const char *field, const char *title, int width)
{
    controls::TKivColumnDesc c = detail::column(field, title, width);
    c.ReadOnly = false;
    return c;
}

// The column shows the text in field, while key names the field of the same row that takes the
// code of the chosen entry. For example, NAME shows the document type and CDSIGNDOCUM holds its
// code. Only the two account columns ask for direct input.
controls::TKivColumnDesc reference(const char *field, const char *title, int width, const char *ref, const char *key,
                                   bool direct = false)
{
    controls::TKivColumnDesc c = editable(field, title, width);
    c.Kind = controls::ColumnKind::Reference;
    c.Reference = QLatin1String(ref);
    c.KeyFieldName = QLatin1String(key);
    c.RefDirectInput = direct;
    return c;
}

// A radio group as a box of buttons numbered by their ids; -1 is no choice.
QButtonGroup *radioGroup(QWidget *parent, QGridLayout *grid, int row, const char *caption,
                         const std::vector<std::pair<int, const char *>> &items, int columns = 1)
{
    auto *box = new QGroupBox(QString::fromUtf8(caption), parent);
    auto *layout = new QGridLayout(box);
    auto *group = new QButtonGroup(box);
    int i = 0;
    for (const auto &[id, text] : items) {
        auto *b = new QRadioButton(QString::fromUtf8(text), box);
        group->addButton(b, id);
        // Position comes from the order in the list, not from the id. With four columns the sixth
        // item has i = 5 and lands in row 5 / 4 = 1, column 5 % 4 = 1, whatever its id is.
        layout->addWidget(b, i / columns, i % columns);
        ++i;
    }
    grid->addWidget(box, row, 0, 1, 2);
    return group;
}

int checkedId(const QButtonGroup *group)
{
    return group->checkedId();
}

void setChecked(QButtonGroup *group, int id)
{
    // An exclusive group refuses to release its checked button, so an id of -1 could not clear the
    // choice. Exclusivity is lifted for the loop and restored after it. setChecked does not raise
    // the clicked signals, so showing a code never looks like a user's click.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(group->id(b) == id);
    group->setExclusive(true);
}

} // namespace

// Gives the view its form. The form finds the template key through View()->ID() once Init runs.
std::unique_ptr<views::TViewForm> TEconomyCard::FormClass()
{
    return std::make_unique<TEconomyCardNewForm>();
}

// Builds the queries, controls and connections but opens no data; that waits for Init, when the
// view and its key can be asked for.
TEconomyCardNewForm::TEconomyCardNewForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("EconomyCardNewForm"));
    setWindowTitle(QStringLiteral("Шаблон хозяйственной операции"));
    resize(900, 640);
    setHeightMin(500);

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("Save"));
    RecalcBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("RecalcBtn"),
                                QStringLiteral("Обновить операцию на документах"), QStringLiteral("Refresh"));
    addSpeedButton(SaveBtn);
    addSpeedButton(RecalcBtn);
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    SaveMI->setShortcutContext(Qt::WindowShortcut);
    // value(0) is null when the menu has no actions yet, and insertAction then appends; otherwise
    // the item goes to the top.
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);

    CardQ = detail::newQuery(this, "CardQ");
    // Posted edits stay in the set until SaveDataSets applies them with the statements below.
    // HasChanges relies on this to tell whether the card has unsaved work.
    CardQ->setCachedUpdates(true);
    // These are inner joins: a header comes back only if both its type code and its firm code have
    // a matching row. Init reads an empty result as a new card, so this matters when the codes
    // written for new records are changed.
    CardQ->setSQL(QStringLiteral(
        "Select E.*, T.EconomyType, C.Client ClientSelf From EconomyRef E, EconomyTypeRef T, ClientRef C Where "
        "(E.cdEconomy=:cdEconomy) and (T.cdEconomyType = E.cdEconomyType) and (C.cdClient = E.cdClientSelf)"));
    auto *cardUpd = new data::UpdateSql(this);
    // EconomyType and ClientSelf are absent here because they belong to the joined tables. The
    // OLD_ parameter carries the key as it was read, so the row is found even if the key field was
    // changed.
    cardUpd->setModifySQL(QStringLiteral(
        "update EconomyRef set CDECONOMY = :CDECONOMY, ECONOMY = :ECONOMY, COMMENT = :COMMENT, CDECONOMYTYPE = "
        ":CDECONOMYTYPE, BLNACCPAY = :BLNACCPAY, BLNACCLIST = :BLNACCLIST, CDBLNACCPAY = :CDBLNACCPAY, "
        "CDVISIBLELEVEL = :CDVISIBLELEVEL, cdClientSelf = :cdClientSelf, FromDate = :FromDate, ToDate = :ToDate "
        "where CDECONOMY = :OLD_CDECONOMY"));
    cardUpd->setInsertSQL(QStringLiteral(
        "insert into EconomyRef (CDECONOMY, ECONOMY, COMMENT, CDECONOMYTYPE, BLNACCPAY, BLNACCLIST, CDBLNACCPAY, "
        "CDVISIBLELEVEL, cdClientSelf, FromDate, ToDate) values (:CDECONOMY, :ECONOMY, :COMMENT, :CDECONOMYTYPE, "
        ":BLNACCPAY, :BLNACCLIST, :CDBLNACCPAY, :CDVISIBLELEVEL, :cdClientSelf, :FromDate, :ToDate)"));
    CardQ->setUpdateObject(cardUpd);
    // Runs inside Append, before Init puts the key in, so CDECONOMY is not set here. CLIENTSELF is
    // filled just for display, to match the firm code next to it.
    CardQ->OnNewRecord = [](data::DataSet &set) {
        set.FieldByName(QStringLiteral("CDCLIENTSELF"))->setValue(detail::sessionFirm());
        set.FieldByName(QStringLiteral("CLIENTSELF"))->setValue(shell::ClientSelfGlb);
        for (const char *name : {"CDECONOMYTYPE", "CDBLNACCPAY", "CDVISIBLELEVEL"})
            set.FieldByName(QLatin1String(name))->setValue(0);
        set.FieldByName(QStringLiteral("ECONOMY"))->setValue(QStringLiteral("Новая операция"));
    };
    // Covers a firm that was cleared on the card: a null code is replaced with the session's firm,
    // so the firm join still has something to match.
    CardQ->BeforePost = [](data::DataSet &set) {
        data::Field *firm = set.FieldByName(QStringLiteral("CDCLIENTSELF"));
        if (firm->IsNull())
            firm->setValue(detail::sessionFirm());
    };
    CardDS = new data::DataSource(CardQ, this);

    ListQ = detail::newQuery(this, "ListQ");
    ListQ->setCachedUpdates(true);
    // The lines come from a selectable procedure, not from a table, so writing them back depends
    // entirely on the statements set below.
    ListQ->setSQL(QStringLiteral("select * from Select_Economy_Card (:cdEconomy)"));
    ListQ->setKeyField(QStringLiteral("CDECONOMYSINGLELIST"));
    auto *listUpd = new data::UpdateSql(this);
    listUpd->setModifySQL(QStringLiteral(
        "update economysinglelist set cdeconomysinglelist = :cdeconomysinglelist, cdeconomy = :cdeconomy, debet = "
        ":debet, credit = :credit, ratio = :ratio, debetANALYTICAL = :debetANALYTICAL, creditANALYTICAL = "
        ":creditANALYTICAL, cdmaingroup = :cdmaingroup, comment = :comment, N = :N, Debetcdblnanl1 = "
        ":Debetcdblnanl1, Debetcdblnanl2 = :Debetcdblnanl2, Debetcdblnanl3 = :Debetcdblnanl3, Creditcdblnanl1 = "
        ":Creditcdblnanl1, Creditcdblnanl2 = :Creditcdblnanl2, Creditcdblnanl3 = :Creditcdblnanl3 where "
        "cdeconomysinglelist = :OLD_cdeconomysinglelist"));
    listUpd->setInsertSQL(QStringLiteral(
        "insert into economysinglelist (cdeconomysinglelist, cdeconomy, debet, credit, ratio, debetANALYTICAL, "
        "creditANALYTICAL, cdmaingroup, comment, N, Debetcdblnanl1, Debetcdblnanl2, Debetcdblnanl3, "
        "Creditcdblnanl1, Creditcdblnanl2, Creditcdblnanl3) values (:cdeconomysinglelist, :cdeconomy, :debet, "
        ":credit, :ratio, :debetANALYTICAL, :creditANALYTICAL, :cdmaingroup, :comment, :N, :Debetcdblnanl1, "
        ":Debetcdblnanl2, :Debetcdblnanl3, :Creditcdblnanl1, :Creditcdblnanl2, :Creditcdblnanl3)"));
    listUpd->setDeleteSQL(
        QStringLiteral("delete from economysinglelist where cdeconomysinglelist = :OLD_cdeconomysinglelist"));
    ListQ->setUpdateObject(listUpd);
    // Init sets cdEconomy on CardQ alone; the lines take theirs from the header's current row
    // through this link, and so does DocsDefQ.
    ListQ->setDataSource(CardDS);
    // The key is drawn when the line is created, not by the database on insert, so that writeLines
    // can find the same line again after reopening the set.
    ListQ->OnNewRecord = [this](data::DataSet &set) {
        set.FieldByName(QStringLiteral("CDECONOMYSINGLELIST"))
            ->setValue(shell::NextKey(QStringLiteral("Economysinglelist")));
        set.FieldByName(QStringLiteral("CDECONOMY"))->setValue(TemplateKey());
        set.FieldByName(QStringLiteral("CDMAINGROUP"))->setValue(0);
        set.FieldByName(QStringLiteral("N"))->setValue(0);
        set.FieldByName(QStringLiteral("RATIO"))->setValue(1);
        for (const char *side : {"DEBETCDBLNANL", "CREDITCDBLNANL"})
            for (int i = 1; i <= 3; ++i)
                set.FieldByName(QLatin1String(side) + QString::number(i))->setValue(0);
        // A new line shows no choice until its first click writes the code.
        const bool coding = FCoding;
        // Holds off encoding and decoding while the controls are cleared. The earlier value is put
        // back instead of false, because an outer step may already hold the flag.
        FCoding = true;
        ShowCode(TPostingCode());
        FCoding = coding;
    };
    // The grid edits DEBETANL and CREDITANL, which the update statements do not mention. What gets
    // stored is the text rebuilt here from the account and that entry, so it is refreshed on every
    // post, also when just the account changed.
    ListQ->BeforePost = [](data::DataSet &set) {
        set.FieldByName(QStringLiteral("DEBETANALYTICAL"))
            ->setValue(AnalyticalText(fieldText(set, "DEBET"), fieldText(set, "DEBETANL")));
        set.FieldByName(QStringLiteral("CREDITANALYTICAL"))
            ->setValue(AnalyticalText(fieldText(set, "CREDIT"), fieldText(set, "CREDITANL")));
    };
    // Writes a posted or deleted line at once instead of leaving it for Save. The key is read
    // first because reopening loses the position; after a delete it is the key of the row that has
    // become current.
    const auto writeLines = [this](data::DataSet &) {
        const int key = fieldInt(*ListQ, "CDECONOMYSINGLELIST");
        controls::SaveDataSets({ListQ});
        shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDECONOMYSINGLELIST"), key);
    };
    ListQ->AfterPost = writeLines;
    ListQ->AfterDelete = writeLines;
    // A line on a new card would otherwise refer to a header that is not in the table yet. Editing
    // an existing line needs no such step, as its header was written before the line was.
    ListQ->BeforeInsert = [this](data::DataSet &) { postHeaderFirst(); };
    ListQ->BeforeDelete = [this](data::DataSet &) { postHeaderFirst(); };
    ListDS = new data::DataSource(ListQ, this);

    DocsDefQ = detail::newQuery(this, "DocsDefQ");
    DocsDefQ->setCachedUpdates(true);
    DocsDefQ->setSQL(QStringLiteral(
        "select E.cdEnabledEconomy, E.cdEconomy, E.cdsigndocum, S.name, E.cdClientSelf, Client from SignDocumRef S, "
        "EnabledEconomyList E, ClientRef C where S.cdsigndocum = E.cdsigndocum and E.cdClientSelf = C.cdClient and "
        "E.cdeconomy = :cdEconomy"));
    DocsDefQ->setKeyField(QStringLiteral("CDENABLEDECONOMY"));
    auto *docsUpd = new data::UpdateSql(this);
    docsUpd->setModifySQL(QStringLiteral(
        "update EnabledEconomyList set CDCLIENTSELF = :CDCLIENTSELF, CDSIGNDOCUM = :CDSIGNDOCUM, CDECONOMY = "
        ":CDECONOMY where cdEnabledEconomy = :OLD_cdEnabledEconomy"));
    // The key is left out, so the database has to supply it. That is why the set is reopened after
    // a post: the new row has no key of its own until then.
    docsUpd->setInsertSQL(QStringLiteral("insert into EnabledEconomyList (CDCLIENTSELF, CDSIGNDOCUM, CDECONOMY) "
                                         "values (:CDCLIENTSELF, :CDSIGNDOCUM, :CDECONOMY)"));
    docsUpd->setDeleteSQL(
        QStringLiteral("delete from EnabledEconomyList where cdEnabledEconomy = :OLD_cdEnabledEconomy"));
    DocsDefQ->setUpdateObject(docsUpd);
    DocsDefQ->setDataSource(CardDS);
    // A new row starts with the card's firm, not the session's, and the user may pick another one.
    // CLIENT is the name shown for that code and is not stored.
    DocsDefQ->OnNewRecord = [this](data::DataSet &set) {
        set.FieldByName(QStringLiteral("CDCLIENTSELF"))->setValue(fieldInt(*CardQ, "CDCLIENTSELF"));
        set.FieldByName(QStringLiteral("CLIENT"))->setValue(fieldText(*CardQ, "CLIENTSELF"));
        set.FieldByName(QStringLiteral("CDSIGNDOCUM"))->setValue(0);
    };
    // The template key is set on post rather than on creation, so edited rows are bound to this
    // card as well as new ones.
    DocsDefQ->BeforePost = [this](data::DataSet &set) {
        set.FieldByName(QStringLiteral("CDECONOMY"))->setValue(TemplateKey());
    };
    // Unlike a change to the lines, a change to the allowed documents is announced to other forms
    // right away, without waiting for Save.
    const auto writeDocs = [this](data::DataSet &) {
        controls::SaveDataSets({DocsDefQ});
        shell::ReopenAndLocate(*DocsDefQ, QStringLiteral("CDENABLEDECONOMY"));
        broadcast();
    };
    DocsDefQ->AfterPost = writeDocs;
    DocsDefQ->AfterDelete = writeDocs;
    DocsDefQ->BeforeInsert = [this](data::DataSet &) { postHeaderFirst(); };
    DocsDefQ->BeforeDelete = [this](data::DataSet &) { postHeaderFirst(); };
    DocsDefDS = new data::DataSource(DocsDefQ, this);

    // The header.
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *header = new QGridLayout;
    // Puts the caption in column col and the field in col + 1. A call with row 0 and col 2
    // therefore fills columns 2 and 3, and fields on one row must be two columns apart.
    const auto edit = [&](const char *name, const char *caption, const char *field, int row, int col) {
        auto *e = new controls::TDBEdit(central);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        header->addWidget(new QLabel(QString::fromUtf8(caption), central), row, col);
        header->addWidget(e, row, col + 1);
        return e;
    };
    // The code is the key that the lines and document rows refer to. Init assigns it, so it can be
    // seen but not typed.
    edit("CodeE", "Код", "CDECONOMY", 0, 0)->setReadOnly(true);
    edit("EconomyE", "Наименование", "ECONOMY", 0, 2);
    edit("CommentE", "Примечание", "COMMENT", 1, 2);
    edit("BlnAccPayE", "Счет гашения", "BLNACCPAY", 1, 0);
    // The card keeps CDECONOMYTYPE, while ECONOMYTYPE is the name shown for it. The firm field
    // below is paired in the same way.
    auto *type = new controls::TKivDBRefEdit(central);
    type->setObjectName(QStringLiteral("EconomyTypeRE"));
    type->SetReferenceName(QStringLiteral("EconomyTypeRef"));
    type->SetDataSource(CardDS);
    type->SetKeyField(QStringLiteral("CDECONOMYTYPE"));
    type->SetValueField(QStringLiteral("ECONOMYTYPE"));
    header->addWidget(new QLabel(QStringLiteral("Тип "), central), 2, 0);
    header->addWidget(type, 2, 1);
    auto *firm = new controls::TKivDBRefEdit(central);
    firm->setObjectName(QStringLiteral("FirmRE"));
    firm->SetReferenceName(QStringLiteral("FirmRef"));
    firm->SetDataSource(CardDS);
    firm->SetKeyField(QStringLiteral("CDCLIENTSELF"));
    firm->SetValueField(QStringLiteral("CLIENTSELF"));
    header->addWidget(new QLabel(QStringLiteral("Фирма "), central), 2, 2);
    header->addWidget(firm, 2, 3);
    auto *from = new controls::TKivDBDateEdit(central);
    from->setObjectName(QStringLiteral("FromDateE"));
    from->SetDataSource(CardDS);
    from->SetFieldName(QStringLiteral("FROMDATE"));
    from->SetShowClearBtn(true);
    auto *to = new controls::TKivDBDateEdit(central);
    to->setObjectName(QStringLiteral("ToDateE"));
    to->SetDataSource(CardDS);
    to->SetFieldName(QStringLiteral("TODATE"));
    to->SetShowClearBtn(true);
    header->addWidget(new QLabel(QStringLiteral("Пер. дейст. с"), central), 3, 0);
    header->addWidget(from, 3, 1);
    header->addWidget(new QLabel(QStringLiteral("по"), central), 3, 2);
    header->addWidget(to, 3, 3);
    auto *obsolete = new controls::TDBCheckBox(central);
    obsolete->setObjectName(QStringLiteral("ObsoleteCB"));
    obsolete->setText(QStringLiteral("Устарело"));
    obsolete->setDataSource(CardDS);
    obsolete->setDataField(QStringLiteral("CDVISIBLELEVEL"));
    header->addWidget(obsolete, 4, 0, 1, 2);
    layout->addLayout(header);

    // The lines.
    using B = controls::TobNavigateBtn;
    const controls::TobNavigateButtonSet buttons{B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btFirst,
                                                 B::btPrior,  B::btNext, B::btLast, B::btCancel, B::btRefresh};
    ListDBN = new controls::TobDBNavigator(central);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    ListDBN->SetButtons(buttons);
    ListDBN->SetDataSource(ListDS);
    // A delete reaches the database through AfterDelete at once and closing without saving does
    // not bring the row back, so this question is the last chance to stop it.
    ListDBN->SetConfirmDelete(true);
    layout->addWidget(ListDBN, 0, Qt::AlignLeft);
    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    ListG->SetEditByDefault(true);
    // Just the first of the three analytics slots on each side can be picked here. Slots 2 and 3
    // are still part of the update statements, so they keep the zero of a new line or the value
    // that was read.
    ListG->SetColumns(
        {reference("DEBET", "Дебет", 60, "blnAccRef", "", true), editable("DEBETANL", "Аналитика по дебету", 80),
         reference("CREDIT", "Кредит", 60, "blnAccRef", "", true), editable("CREDITANL", "Аналитика по кредиту", 80),
         editable("RATIO", "Множитель", 60), detail::column("N", "N", 70),
         reference("MAINGROUP", "Группировка номенклатуры", 120, "MainGroupRef", "CDMAINGROUP"),
         editable("COMMENT", "Примечание", 120),
         reference("DNAME1", "Дебет аналитика 1", 100, "BlnAnlRef", "DEBETCDBLNANL1"),
         reference("CNAME1", "Кредит аналитика 1", 100, "BlnAnlRef", "CREDITCDBLNANL1")});
    layout->addWidget(ListG, 1);

    // The sum tabs and the allowed documents.
    PageControl = new QTabWidget(central);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *sums = new QWidget(PageControl);
    auto *sumsGrid = new QGridLayout(sums);
    // The ids are the SumKind values that go into the code unchanged, so the gaps are deliberate
    // and the buttons must not be renumbered. They share no number with the ids of AssetKindRG.
    SumKindRG = radioGroup(sums, sumsGrid, 0, "Сумма проводки",
                           {{0, "Вся сумма"},
                            {1, "Сумма НДС"},
                            {2, "Сумма без НДС"},
                            {5, "Сумма прихода без НДС"},
                            {12, "Учетная сумма"},
                            {13, "Сум. без НДС минус учетная"},
                            {14, "Сумма акциза"}},
                           4);
    // There is no button for None; it is shown as a group with nothing checked. The same holds for
    // the next two groups.
    InvoiceRG = radioGroup(sums, sumsGrid, 1, "Проводка по сч.-фактуре и накл.",
                           {{int(TPostingCode::Invoice::Debit), "Дебет по накладной"},
                            {int(TPostingCode::Invoice::Credit), "Кредит по накладной"},
                            {int(TPostingCode::Invoice::PayStatement), "Дебет по плат. ведомости"}},
                           3);
    OffsetRG = radioGroup(sums, sumsGrid, 2, "",
                          {{int(TPostingCode::Offset::Debit), "Д по кл. зачета/доп. док."},
                           {int(TPostingCode::Offset::Credit), "К по кл. зачета/доп. док."}},
                          2);
    ManufactRG = radioGroup(sums, sumsGrid, 3, "Изготовление/разукомплектация",
                            {{int(TPostingCode::Manufacturing::Debit), "Дебет по изгот./разук."},
                             {int(TPostingCode::Manufacturing::Credit), "Кредит по изгот./разук."}},
                            2);
    InsideFirmRG =
        radioGroup(sums, sumsGrid, 4, "Одност/двуст. внутри фирмы",
                   {{1, "Только дебет"}, {2, "Только кредит"}, {3, "Автоматическая"}, {4, "Авто (для накладных)"}}, 4);
    // Hides the whole box, not just the buttons. The group still takes part in ShowCode and
    // ControlsCode, so a value found in N is carried through when another control is clicked.
    InsideFirmRG->buttons().first()->parentWidget()->hide();
    const auto check = [&](const char *name, const char *text, int row, int col) {
        auto *cb = new QCheckBox(QString::fromUtf8(text), sums);
        cb->setObjectName(QLatin1String(name));
        sumsGrid->addWidget(cb, row, col);
        return cb;
    };
    PayCB = check("PayCB", "Проводка только при \"гашении\"", 5, 0);
    WriteOffBookCB = check("WriteOffBookCB", "Сумма при списании (м/л)=Учетная", 5, 1);
    AutoInvoicesCB = check("AutoInvoicesCB", "Авто для накладных", 6, 0);
    AccountFromGoodsCB = check("AccountFromGoodsCB", "Счет из номенклатуры", 6, 1);
    InvoiceSCFCB = check("InvoiceSCFCB", "Проводка сч-фактуры прих. ср.", 7, 0);
    PageControl->addTab(sums, QStringLiteral("Настройка сумм проводок"));
    auto *assets = new QWidget(PageControl);
    auto *assetsGrid = new QGridLayout(assets);
    AssetKindRG = radioGroup(assets, assetsGrid, 0, "Сумма проводки для ОС",
                             {{6, "Первоначальная стоимость"},
                              {10, "Балансовая стоимость"},
                              {7, "Сумма амортизации БУХГ. (мес.)"},
                              {8, "Остаточная стоимость"},
                              {9, "Сумма износа"},
                              {11, "Первоначальная амортизация"},
                              {15, "Сумма амортизации НАЛ. (мес.)"},
                              {16, "Расходы по продаже"},
                              {17, "Прибыль при продаже"},
                              {18, "Убытки при продаже"}},
                             2);
    // Both the check and the enabled state of this box are part of the posting code, so enabling
    // it elsewhere would change what gets encoded.
    AssetInvoiceCB = new QCheckBox(QStringLiteral("Дебет и Кредит по накладной для ОС"), assets);
    AssetInvoiceCB->setObjectName(QStringLiteral("AssetInvoiceCB"));
    assetsGrid->addWidget(AssetInvoiceCB, 1, 0);
    PageControl->addTab(assets, QStringLiteral("Настройка сумм проводок ОС"));
    auto *docs = new QWidget(PageControl);
    auto *docsLayout = new QVBoxLayout(docs);
    DocsDefDBN = new controls::TobDBNavigator(docs);
    DocsDefDBN->setObjectName(QStringLiteral("DocsDefDBN"));
    DocsDefDBN->SetButtons(buttons);
    DocsDefDBN->SetDataSource(DocsDefDS);
    DocsDefDBN->SetConfirmDelete(true);
    docsLayout->addWidget(DocsDefDBN, 0, Qt::AlignLeft);
    DocsDefG = new controls::TKivDBGrid(docs);
    DocsDefG->setObjectName(QStringLiteral("DocsDefG"));
    DocsDefG->setQuery(DocsDefQ);
    DocsDefG->SetEditByDefault(true);
    DocsDefG->SetColumns({reference("NAME", "Тип документа", 200, "SignDocumRef", "CDSIGNDOCUM"),
                          reference("CLIENT", "Фирма/подразделение", 200, "FirmRef", "CDCLIENTSELF")});
    docsLayout->addWidget(DocsDefG, 1);
    PageControl->addTab(docs, QStringLiteral("Допустимые документы для простановки х. о."));
    layout->addWidget(PageControl);
    setCentralWidget(central);

    // Qt does not support exceptions leaving a slot, and EncodePostingCode rethrows, so handlers
    // run inside ui::guarded. The form is the context object, which ends the connection when the
    // form goes.
    const auto guardedClick = [this](auto *sender, auto signal, void (TEconomyCardNewForm::*handler)()) {
        connect(sender, signal, this, [this, handler] { ui::guarded([&] { (this->*handler)(); }, this); });
    };
    // Three rules share the sum controls: one for the common ones, one for the asset pair and one
    // for the write-off box. A new control must be connected to one of them, or clicking it will
    // not reach N.
    for (QButtonGroup *g : {SumKindRG, InvoiceRG, OffsetRG, ManufactRG, InsideFirmRG})
        guardedClick(g, &QButtonGroup::idClicked, &TEconomyCardNewForm::onCommonClick);
    for (QCheckBox *cb : {PayCB, AutoInvoicesCB, AccountFromGoodsCB, InvoiceSCFCB})
        guardedClick(cb, &QAbstractButton::clicked, &TEconomyCardNewForm::onCommonClick);
    guardedClick(AssetKindRG, &QButtonGroup::idClicked, &TEconomyCardNewForm::onAssetClick);
    guardedClick(AssetInvoiceCB, &QAbstractButton::clicked, &TEconomyCardNewForm::onAssetClick);
    guardedClick(WriteOffBookCB, &QAbstractButton::clicked, &TEconomyCardNewForm::onWriteOffClick);
    guardedClick(SaveBtn, &QAbstractButton::clicked, &TEconomyCardNewForm::SaveMIClick);
    guardedClick(SaveMI, &QAction::triggered, &TEconomyCardNewForm::SaveMIClick);
    guardedClick(RecalcBtn, &QAbstractButton::clicked, &TEconomyCardNewForm::RecalcClick);
    // Set after the controls are created, since decoding writes to all of them.
    ListQ->AfterScroll = [this](data::DataSet &) { DecodePostingCode(); };
    ListQ->AfterOpen = [this](data::DataSet &) { DecodePostingCode(); };
    // Edits, posts and reopens show up as one signal or the other, so both refresh the Save
    // button.
    for (data::DataSource *ds : {CardDS, ListDS, DocsDefDS}) {
        connect(ds, &data::DataSource::stateChanged, this, [this] { followChanges(); });
        connect(ds, &data::DataSource::dataSetChanged, this, [this] { followChanges(); });
    }
}

// Cuts the ties from the data to the form before the child objects are destroyed, since closing a
// set could otherwise call back into a form that is half gone. The flag comes first and stops
// decoding and button updates during the rest.
TEconomyCardNewForm::~TEconomyCardNewForm()
{
    m_going = true;
    for (data::DataSource *ds : {CardDS, ListDS, DocsDefDS})
        ds->disconnect(this);
    // CardQ is not in this list because its hooks capture nothing of the form.
    for (controls::TKivQuery *q : {ListQ, DocsDefQ}) {
        q->OnNewRecord = nullptr;
        q->BeforeInsert = nullptr;
        q->BeforeDelete = nullptr;
        q->BeforePost = nullptr;
        q->AfterPost = nullptr;
        q->AfterDelete = nullptr;
    }
    ListQ->AfterScroll = nullptr;
    ListQ->AfterOpen = nullptr;
}

// The key is read from the header row, so it is meaningful only after Init has opened or appended
// that row.
int TEconomyCardNewForm::TemplateKey() const
{
    return fieldInt(*CardQ, "CDECONOMY");
}

// The header must be open, and hold its key, before the lines and documents are opened, because
// they take their parameter from it.
void TEconomyCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    DataSets() << CardQ << ListQ << DocsDefQ;
    // Without a view, or with ID -1, a fresh key is drawn, so the query below finds nothing and
    // the card starts as new.
    int key = View() ? View()->ID() : -1;
    if (key == -1)
        key = shell::NextKey(QStringLiteral("EconomyRef"));
    controls::SetParamValue(*CardQ, QStringLiteral("cdEconomy"), key);
    CardQ->Open();
    // A key that was passed in but has no row also ends up here and becomes a new header under
    // that same key. The key is set after Append so that the new-record hook cannot run over it.
    if (CardQ->IsEmpty()) {
        CardQ->Append();
        CardQ->FieldByName(QStringLiteral("CDECONOMY"))->setValue(key);
    }
    ListQ->Open();
    DocsDefQ->Open();
    DecodePostingCode();
    followChanges();
}

// Posting alone just moves the header edit into the cache; SaveDataSets is what writes it. When
// the header has no changes, nothing is written or announced, so calling this before each insert
// or delete costs little.
void TEconomyCardNewForm::postHeaderFirst()
{
    // Lines and allowed documents point at the header: it is written first.
    CardQ->PostIfEditing();
    if (CardQ->HasChanges()) {
        controls::SaveDataSets({CardQ});
        broadcast();
    }
}

// Reads the controls into a posting code; ShowCode is the reverse. A field added to the code must
// be handled in both, or a click on another control will lose it.
TPostingCode TEconomyCardNewForm::ControlsCode() const
{
    TPostingCode code;
    code.InvoiceSCF = InvoiceSCFCB->isChecked();
    // With no button checked the id is -1, and max turns it into 0. The other enum groups and
    // InsideFirm are read the same way.
    code.Manufact = static_cast<TPostingCode::Manufacturing>(std::max(0, checkedId(ManufactRG)));
    code.AccountFromGoods = AccountFromGoodsCB->isChecked();
    code.AutoInvoices = AutoInvoicesCB->isChecked();
    code.InvoiceKind = static_cast<TPostingCode::Invoice>(std::max(0, checkedId(InvoiceRG)));
    code.AssetInvoice = AssetInvoiceCB->isChecked();
    code.AssetInvoiceEnabled = AssetInvoiceCB->isEnabled();
    code.InsideFirm = std::max(0, checkedId(InsideFirmRG));
    code.OffsetKind = static_cast<TPostingCode::Offset>(std::max(0, checkedId(OffsetRG)));
    code.PayOnly = PayCB->isChecked();
    // Id 0 is a real choice here, the whole sum, so "nothing chosen" has to stay an empty optional
    // and cannot be folded into 0 as above. AssetKind is treated alike.
    if (checkedId(SumKindRG) >= 0)
        code.SumKind = checkedId(SumKindRG);
    if (checkedId(AssetKindRG) >= 0)
        code.AssetKind = checkedId(AssetKindRG);
    code.WriteOffBook = WriteOffBookCB->isChecked();
    return code;
}

// Sets every sum control, also those that have no value in the code, so nothing is left over from
// the previous line. It does not touch N.
void TEconomyCardNewForm::ShowCode(const TPostingCode &code)
{
    InvoiceSCFCB->setChecked(code.InvoiceSCF);
    setChecked(ManufactRG, code.Manufact == TPostingCode::Manufacturing::None ? -1 : int(code.Manufact));
    AccountFromGoodsCB->setChecked(code.AccountFromGoods);
    AutoInvoicesCB->setChecked(code.AutoInvoices);
    setChecked(InvoiceRG, code.InvoiceKind == TPostingCode::Invoice::None ? -1 : int(code.InvoiceKind));
    AssetInvoiceCB->setChecked(code.AssetInvoice);
    AssetInvoiceCB->setEnabled(code.AssetInvoiceEnabled);
    setChecked(InsideFirmRG, code.InsideFirm == 0 ? -1 : code.InsideFirm);
    setChecked(OffsetRG, code.OffsetKind == TPostingCode::Offset::None ? -1 : int(code.OffsetKind));
    PayCB->setChecked(code.PayOnly);
    setChecked(SumKindRG, code.SumKind ? *code.SumKind : -1);
    setChecked(AssetKindRG, code.AssetKind ? *code.AssetKind : -1);
    WriteOffBookCB->setChecked(code.WriteOffBook);
}

// Does nothing without a current line, so clicks on an empty list leave no trace in the data.
void TEconomyCardNewForm::EncodePostingCode()
{
    if (FCoding || !ListQ->Active() || ListQ->IsEmpty())
        return;
    FCoding = true;
    try {
        // The number is worked out before the line enters edit state, so an encoding that throws
        // leaves the line as it was. The line then stays in edit until it is posted by the user or
        // by Save.
        const int n = accounting::EncodePostingCode(ControlsCode());
        ListQ->EnsureEditing();
        ListQ->FieldByName(QStringLiteral("N"))->setValue(n);
    } catch (...) {
        // If the flag stayed set, later clicks and line changes would be ignored for as long as
        // the form lives.
        FCoding = false;
        throw;
    }
    FCoding = false;
}

// A line being inserted is skipped: its N is already 0, and decoding that could show a choice
// nobody made. An empty list shows the default code, which also clears what the last deleted line
// had left.
void TEconomyCardNewForm::DecodePostingCode()
{
    if (FCoding || m_going || !ListQ->Active() || ListQ->State() == data::DataSetState::Insert)
        return;
    FCoding = true;
    ShowCode(ListQ->IsEmpty() ? TPostingCode() : accounting::DecodePostingCode(fieldInt(*ListQ, "N")));
    FCoding = false;
}

// Qt changes the control before it sends the click, so the code read here already includes it. The
// rule then adjusts the other fields.
void TEconomyCardNewForm::applyClick(void (*rule)(TPostingCode &))
{
    if (FCoding)
        return;
    TPostingCode code = ControlsCode();
    rule(code);
    FCoding = true;
    ShowCode(code);
    // The flag has to be down again before encoding, which returns at once while it is up.
    // Encoding reads the controls anew, so the adjusted code must already be shown.
    FCoding = false;
    EncodePostingCode();
}

void TEconomyCardNewForm::onCommonClick()
{
    applyClick(&CommonControlClicked);
}

void TEconomyCardNewForm::onAssetClick()
{
    applyClick(&AssetControlClicked);
}

void TEconomyCardNewForm::onWriteOffClick()
{
    applyClick(&WriteOffBookClicked);
}

// Sends the template key along, so a receiver can tell which template changed.
void TEconomyCardNewForm::broadcast()
{
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyEconomySaved, TemplateKey());
}

void TEconomyCardNewForm::followChanges()
{
    // Signals can arrive while the form is being torn down, when the queries and buttons must not
    // be touched.
    if (m_going || !SaveBtn)
        return;
    SaveBtn->setEnabled(CardQ->HasChanges() || ListQ->HasChanges() || DocsDefQ->HasChanges());
    SaveMI->setEnabled(SaveBtn->isEnabled());
}

// The same test that enables the Save button. CanClose and RecalcClick use it to see whether
// anything is still unsaved.
bool TEconomyCardNewForm::IsModified()
{
    return CardQ->HasChanges() || ListQ->HasChanges() || DocsDefQ->HasChanges();
}

// Posting a line or document row also runs its AfterPost hook, which writes and reopens that set
// at once. The call to SaveDataSets then takes the header and whatever is left in the caches.
bool TEconomyCardNewForm::Save()
{
    DocsDefQ->PostIfEditing();
    CardQ->PostIfEditing();
    ListQ->PostIfEditing();
    bool success = true;
    controls::SaveDataSets({CardQ, ListQ, DocsDefQ}, success);
    // Reads the header back so that the names from the joined tables match the codes just stored.
    shell::ReopenAndLocate(*CardQ, QStringLiteral("CDECONOMY"));
    if (View())
        View()->SetSaved(true);
    broadcast();
    followChanges();
    return success;
}

void TEconomyCardNewForm::SaveMIClick()
{
    Save();
}

// The procedure works on what is in the database, so pending edits are saved first. If any remain,
// the recalculation is not offered.
void TEconomyCardNewForm::RecalcClick()
{
    Save();
    if (IsModified())
        return;
    // The right is checked for the firm on the card, which may differ from the session's firm.
    if (!shell::CheckFirmRight(99, fieldInt(*CardQ, "CDCLIENTSELF"), true))
        return;
    ui::DialogService &dialogs = ui::DialogService::instance();
    if (dialogs.MessageDlg(QStringLiteral("Выполнить пересчет операции по всем документам?\n"
                                          "Внимание! Данная операция не учитывает закрытие периода"),
                           ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No}, ui::Button::No)
        != ui::Button::Yes)
        return;
    // The two questions differ in effect: No to the first stops everything, while No to this one
    // still recalculates and passes F = 0, keeping the individual analytics. Both default to No.
    const bool dropAnalytics =
        dialogs.MessageBox(QStringLiteral("Пересчет операций"),
                           QStringLiteral("Удалить индивидуальную аналитику на проводках?"),
                           ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No}, ui::Button::No)
        == ui::Button::Yes;
    data::Connection &db = *CardQ->connection();
    data::Query recalc(db);
    recalc.setSQL(QStringLiteral("execute procedure Recalc_Economy (:K, :F)"));
    recalc.ParamByName(QStringLiteral("K")).setAsInteger(TemplateKey());
    recalc.ParamByName(QStringLiteral("F")).setAsInteger(dropAnalytics ? 1 : 0);
    detail::inTransaction(db, [&recalc] { recalc.ExecSQL(); });
}

bool TEconomyCardNewForm::CanClose()
{
    if (!IsModified())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Выход"), QStringLiteral("Сохранить изменения?"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    if (answer == ui::Button::Cancel)
        return false;
    // No closes without calling Save and drops the pending edits. Yes closes only if Save reports
    // success, so a failed save keeps the card open.
    return answer == ui::Button::No || Save();
}

void TEconomyCardNewForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    // The current layout is the starting point and the stored node is read over it before it is
    // applied. Only the lines grid is kept this way, not the documents grid.
    controls::GridLayoutDesc layout = ListG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ListQ, QStringLiteral("ListG"));
    ListG->applyLayoutDesc(layout);
}

void TEconomyCardNewForm::SaveSettings(controls::XmlNode &Node)
{
    // Clearing comes first so that repeated saves do not pile up nodes. It must stay ahead of the
    // base call, whose settings it would otherwise wipe out.
    Node.clearChildren();
    controls::SaveGridLayoutNode(Node, ListG->layoutDesc(), ListQ, QStringLiteral("ListG"));
    TViewForm::SaveSettings(Node);
}

void RegisterEconomyCard()
{
    // The first argument is the template key: 57 gives "ID=57", and no argument gives "ID=-1", a
    // new card. Text that is not a number turns into 0, which Init treats as a given key and not
    // as a new card.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TEconomyCard"), [](const QVariantList &args) {
        views::ViewPtr<views::TView> view =
            views::TView::make<TEconomyCard>(QStringLiteral("ID=%1").arg(args.value(0, -1).toInt()));
        return view;
    });
}

} // namespace accounting
