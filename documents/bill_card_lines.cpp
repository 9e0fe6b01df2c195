// The lines half of the bill card: the lines' query and grid, the three
// ways of adding or changing goods, the code edit's search and the lines'
// defaults.
#include "documents/bill_card_new_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/quoting.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/visible_calculator.h"

#include <QLabel>
#include <QLineEdit>

namespace documents {

namespace {

// Both the insert and the update statement are built from this list, so a name added here is
// written for new and changed lines alike. A column meant for new lines alone is appended to a
// copy in BuildLines.
const QStringList kBillLineColumns{"CDMOVE",
                                   "CDDOCUM",
                                   "CDMAIN",
                                   "CDMSH",
                                   "CDMSHMAIN",
                                   "CDSIGNCOMPLETED",
                                   "CDSIGNMOVE",
                                   "COMPLETEDDATE",
                                   "HOWMANYVISIBLE",
                                   "PRICEBASEVISIBLE",
                                   "DISCOUNT",
                                   "PRICEVISIBLE",
                                   "REST",
                                   "DEBET",
                                   "CREDIT",
                                   "ANALYTICAL",
                                   "CONSIGNMENT",
                                   "FITDATE",
                                   "COMMENT",
                                   "CDDOCUMREPRICE",
                                   "NDS_P",
                                   "SUMMAVISIBLE",
                                   "PRICESCFVISIBLE",
                                   "NDSVISIBLE",
                                   "SUMMNDSVISIBLE",
                                   "SUMMPRODVISIBLE",
                                   "PRODVISIBLE",
                                   "CDPROD",
                                   "PRICERETAILVISIBLE",
                                   "MONEYRATE",
                                   "PROD_P",
                                   "CDMONEY",
                                   "SUMMASCFVISIBLE",
                                   "CDCALC",
                                   "LINEPOS",
                                   "COUNTRY",
                                   "CUSTOMDECL",
                                   "EXTENDED_ATTR",
                                   "CDECONOMY",
                                   "ADDPRM",
                                   "cdEconomyType",
                                   "Gradus",
                                   "Temper",
                                   "AKC_P",
                                   "AKCVisible",
                                   "SummaAKCVisible",
                                   "Cd1",
                                   "Cd2",
                                   "cdCreateVersion",
                                   "MshRate",
                                   "cdManufacturer",
                                   "OPTIONS"};

// One grid column as plain literals, which BuildLines turns into a TKivColumnDesc. The caption is
// read as UTF-8, the field name and format as Latin-1, so Cyrillic text belongs in the caption
// alone.
struct BillColumn
{
    const char *field;
    const char *caption;
    const char *format;
};

// The array order is the order in which the columns are handed to the grid. An empty format leaves
// the column's DisplayFormat empty.
const BillColumn kBillColumns[] = {
    {"LINEPOS", "№ п/п", ""},
    {"OBOZN", "Наименование", ""},
    {"MSH", "Ед. изм.", ""},
    {"HOWMANYVISIBLE", "Колич", "#0.000"},
    {"DOCHOWMANYVISIBLE", "Выполнено", "#0.000"},
    {"PRICEBASEVISIBLE", "Цена б", "#0.00"},
    {"DISCOUNT", "Скидка %", "#0.0"},
    {"PRICEVISIBLE", "Цена", "#0.00"},
    {"SUMMAVISIBLE", "Сумма", "#0.00"},
    {"NDS_P", "НДС %", ""},
    {"SUMMNDSVISIBLE", "Сумм.ндс", "#0.00"},
    {"PRICESCFVISIBLE", "ц.б.ндс", "#0.00"},
};

// The result is dereferenced at once, so this is for columns the lines are sure to have. A column
// that may be absent goes through FindField and a null test, as in LineDefaults.
data::Field &LF(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

// Called by the constructor before the menus and panels are built. It sets up how the lines are
// read, written, ordered and shown.
void TBillCardNewForm::BuildLines()
{
    // The lines come from a stored procedure, which can't be written back through, so each kind of
    // change gets its own statement against the table.
    ListQ->setSQL(QStringLiteral("Select *\nfrom GET_OUTCARD_MOVELIST (:cdDocum, '')"));
    QStringList insertColumns = kBillLineColumns;
    insertColumns << QStringLiteral("cdMoveParentNeed");
    ListUpd->setInsertSQL(LineInsertSql(insertColumns));
    ListUpd->setModifySQL(LineUpdateSql(kBillLineColumns));
    // The key is taken as it was before any edit, so the row that was read is the row that goes.
    ListUpd->setDeleteSQL(QStringLiteral("delete from MoveList where CDMOVE = :OLD_CDMOVE"));
    ListQ->Ordering().BeginUpdate();
    ListQ->Ordering().Clear();
    ListQ->Ordering().Add(QStringLiteral("LinePos"));
    ListQ->Ordering().EndUpdate();
    ListQ->Aggregates().Add(QStringLiteral("SUMMNDSVISIBLE"));
    ListQ->Aggregates().Add(QStringLiteral("SUMMAVISIBLE"));
    AddDiscountFields();
    // The lines' defaults before the card base gives a line its keys.
    const auto keys = ListQ->BeforePost;
    // The assignment replaces the handler, so the earlier one is captured by copy and called from
    // here, after the defaults. It may be empty, hence the test; dropping the call would lose what
    // the card base does before a post.
    ListQ->BeforePost = [this, keys](data::DataSet &set) {
        LineDefaults();
        if (keys)
            keys(set);
    };

    AddLineNavigator();
    std::vector<controls::TKivColumnDesc> columns;
    for (const BillColumn &c : kBillColumns) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.DisplayFormat = QLatin1String(c.format);
        // The goods' name is written together with CDMAIN when goods are chosen. Typing over it in
        // the grid would leave name and key pointing at different goods.
        d.ReadOnly = QLatin1String(c.field) == QLatin1String("DOCHOWMANYVISIBLE")
                     || QLatin1String(c.field) == QLatin1String("OBOZN");
        columns.push_back(d);
    }
    ListKivGrid->SetColumns(columns);
}

// Settings decide whether the code search and the info field appear. Init calls this after the
// base class's Init and after BuildHeader has made the widgets; the info field is looked up among
// the lines' own fields.
void TBillCardNewForm::BuildCodeEdits()
{
    const auto read = [](const char *key, const QString &fallback) {
        return shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("BillCardForm"), QLatin1String(key), fallback)
                            : fallback;
    };
    // Starts from no column, so a missing or rejected setting leaves the search hidden and
    // CodeEditEnter idle.
    CodeFindField.clear();
    const QString code = read("BillCardForm_CodeFind", QString()).trimmed();
    if (!code.isEmpty()) {
        // The column goes into the search's text: only a column of the
        // goods themselves is taken.
        QVariant found;
        // The tests run left to right and stop at the first failure, so text that isn't a plain
        // identifier never reaches the query. The system table keeps ordinary names in upper case:
        // "obozn" is looked up as OBOZN, counted once and stored in that form. A query that fails
        // counts as no such column.
        if (data::isPlainIdentifier(code)
            && shell::SelectValue(QStringLiteral("select count(*) from RDB$RELATION_FIELDS"
                                                 " where RDB$RELATION_NAME = 'MAINREF' and RDB$FIELD_NAME = :F"),
                                  found, {{QStringLiteral("F"), code.toUpper()}})
            && found.toInt() > 0)
            CodeFindField = code.toUpper();
        else
            qWarning("TBillCardNewForm: BillCardForm_CodeFind \"%s\" is no column of the goods; the code edit is "
                     "hidden",
                     qPrintable(code));
    }
    CodeFindE->setVisible(!CodeFindField.isEmpty());
    // isVisibleTo leaves the form's own state out of the answer; isVisible would be false while
    // the form is not yet on screen, and the label would be hidden with it.
    CodeFindL->setVisible(CodeFindE->isVisibleTo(this));
    CodeFindL->setText(read("BillCardForm_CodeL", QStringLiteral("Код")));

    const QString info = read("BillCardForm_Info", QString()).trimmed();
    // A field name the lines don't have hides the edit, which then keeps the OBOZN binding from
    // BuildHeader.
    const bool infoShown = !info.isEmpty() && ListQ->FindField(info) != nullptr;
    if (infoShown)
        InfoE->setDataField(info);
    InfoE->setVisible(infoShown);
    InfoL->setVisible(infoShown);
    InfoL->setText(read("BillCardForm_InfoL", QStringLiteral("Код")));
}

// Looks the typed code up in the goods and puts the first match into the lines, either in the
// current blank line or in a new one.
void TBillCardNewForm::CodeEditEnter()
{
    if (CodeFindField.isEmpty() || CodeFindField == QLatin1String("CDMAIN"))
        return;
    data::Query q(shell::DrugDataModule->MainBase());
    // A column name can't be a query parameter, so it is set into the text, where arg fills both
    // places marked %1. The typed text goes in as :T with no wildcards added: "12" finds that
    // code, "12%" the codes beginning with 12. Key 0 is left out because a line with CDMAIN 0
    // counts as having no goods.
    q.setSQL(QStringLiteral("select cdMain, Obozn from MainRef where %1 like :T and cdMain <> 0 order by %1")
                 .arg(CodeFindField));
    q.ParamByName(QStringLiteral("T")).setAsString(CodeFindE->text());
    q.Open();
    // Without a match the lines and the typed text stay as they are.
    if (q.IsEmpty())
        return;
    // With several matches the first in code order wins; the others are not offered.
    const int cdMain = q.Fields(0)->AsInteger();
    const QString obozn = q.Fields(1)->AsString();
    // Lives to the end of the method, so it spans the append, the field writes and the post.
    const LineInsertScope scope(*this);
    // A line that has goods, say CDMAIN 57, is posted and a new one appended. A line with CDMAIN
    // null or 0 is filled in place, going into edit if it isn't there yet. An empty list gets its
    // first line.
    if (!ListQ->IsEmpty() && !LF(ListQ, "CDMAIN").IsNull() && LF(ListQ, "CDMAIN").AsInteger() != 0) {
        shell::PostIfNotEmpty(*ListQ);
        ListQ->Append();
    } else if (ListQ->IsEmpty()) {
        ListQ->Append();
    } else if (!ListQ->isEditing()) {
        ListQ->Edit();
    }
    LF(ListQ, "CDMAIN").setAsInteger(cdMain);
    LF(ListQ, "OBOZN").setAsString(obozn);
    ListQ->Post();
}

// Runs from BeforePost, so edited lines pass through it as well as new ones. It fills nulls alone:
// a zero entered by the user is a value and stays.
void TBillCardNewForm::LineDefaults()
{
    // A field the query lacks is skipped, so the defaults don't depend on the procedure returning
    // every column.
    const auto zeroIfEmpty = [this](const char *name, int value) {
        data::Field *f = ListQ->FindField(QLatin1String(name));
        if (f && f->IsNull())
            f->setAsInteger(value);
    };
    zeroIfEmpty("CDMOVEPARENT", 0);
    zeroIfEmpty("CDPROD", 0);
    zeroIfEmpty("CDCALC", 1);
    zeroIfEmpty("CDMONEY", 0);
    // CDSIGN 1 gives 2, any other value gives 0. CDSIGN is read before the null test inside the
    // helper, so the column must exist even when CDSIGNMOVE is already filled.
    zeroIfEmpty("CDSIGNMOVE", LF(ListQ, "CDSIGN").AsInteger() == 1 ? 2 : 0);
    zeroIfEmpty("CDSIGNCOMPLETED", 0);
    zeroIfEmpty("CDECONOMY", 0);
    if (LF(ListQ, "CDMSH").IsNull())
        LF(ListQ, "CDMSH").setValue(LF(ListQ, "CDMSHMAIN").Value());
    // The rate is looked up by the bill's firm and date, so two bills can get different defaults.
    // An entered 0 is not null and is kept as a real rate; without settings the default is 0.
    if (LF(ListQ, "NDS_P").IsNull())
        LF(ListQ, "NDS_P")
            .setAsFloat(shell::DBIni ? shell::DBIni->GetOptFloat(HeaderFirm(), 1, HeaderDateText(),
                                                                 QStringLiteral("constants"), QStringLiteral("nds"), 0)
                                     : 0);
}

void TBillCardNewForm::ListQAfterInsert()
{
    // Made when first needed and kept for the form's life; NewLine has the same test, so whichever
    // comes first creates the single calculator.
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    // A new line starts with the header's option bits; AllowOutMIClick later copies them again to
    // the existing lines.
    LF(ListQ, "OPTIONS").setAsInteger(LF(CardQ, "OPTIONS").AsInteger());
}

void TBillCardNewForm::ListQAfterPost()
{
    RecountTotals();
}

// Goods are added in one of two ways: the list's own line entry, which writes the rows itself, or
// a plain choice whose result is written here. The first needs both the setting and the registered
// entry; otherwise the second is used.
void TBillCardNewForm::NewLine()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    const bool advanced = shell::DBIni
                          && shell::DBIni->GetOptInteger(HeaderFirm(), 0, HeaderDateText(), QStringLiteral("GENERAL"),
                                                         QStringLiteral("AdvancedSelectMainList"), 0)
                                 == 1;
    const QString lineEntry = QStringLiteral("TMainList.LineEntry");
    if (advanced && entries.HasCall(lineEntry)) {
        // The bill is saved first, because the list adds rows that belong to it without going
        // through this form's pending header.
        SaveBeforeLines();
        // The list writes the chosen items into the lines itself.
        if (!RunGoodsLineEntry(GoodsListParams(PriceField()), 0))
            RefreshData();
        return;
    }
    if (!entries.HasView(QStringLiteral("TMainList"))) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // The first callback makes the choice, the second writes a chosen item and moves the focus to
    // the quantity, the next thing to be typed.
    AddChosen(
        [&] {
            // For firm 5 and a new bill the text ends in
            // cdClientSelf=5;cdSignDocum=3;cdSignState=10. The arguments fill %1 to %3 in order,
            // so a new parameter needs its own arg at the matching place.
            return ChooseFromGoodsList(
                QStringLiteral("PriceField=;flListActive=1;cdClientSelf=%1;cdSignDocum=%2;cdSignState=%3")
                    .arg(HeaderFirm())
                    .arg(LF(CardQ, "CDSIGNDOCUM").AsInteger())
                    .arg(LF(CardQ, "CDSIGNSTATE").AsInteger()));
        },
        [&](shell::TVariantMap &values) {
            AddChosenItem(values, values.GetValue(QStringLiteral("cdMoveInSel")).toQVariant().toInt());
            FocusLineField(QStringLiteral("HowManyVisible"));
        });
}

void TBillCardNewForm::NewLineFromPriceList()
{
    const QString entry = QStringLiteral("TPriceList.Select");
    if (!views::TEntryPoints::instance().HasCall(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // The callbacks hold the entry name by reference, so they are valid for the length of this
    // call and must not be stored. An answer that isn't a map turns into an empty one.
    AddChosen(
        [&] {
            return views::TEntryPoints::instance().Invoke(entry, {0, HeaderFirm()}).toMap();
        },
        [&](shell::TVariantMap &values) {
            AddChosenItem(values, values.GetValue(QStringLiteral("cdMoveInSel")).toQVariant().toInt());
            FocusLineField(QStringLiteral("HowManyVisible"));
        });
}

// Swaps the goods of the current line without making a new line. Quantity and price are not
// written here.
void TBillCardNewForm::ReplaceLineGoods()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    if (!views::TEntryPoints::instance().HasView(QStringLiteral("TMainList"))) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // Same parameters as NewLine, plus the line's present goods as cdMainDef.
    const QVariantMap chosen = ChooseFromGoodsList(
        QStringLiteral("PriceField=;flListActive=1;cdClientSelf=%1;cdSignDocum=%2;cdSignState=%3;cdMainDef=%4")
            .arg(HeaderFirm())
            .arg(LF(CardQ, "CDSIGNDOCUM").AsInteger())
            .arg(LF(CardQ, "CDSIGNSTATE").AsInteger())
            .arg(LF(ListQ, "CDMAIN").AsInteger()));
    if (chosen.isEmpty())
        return;
    // Edits already pending are posted by themselves first, so the replacement is a separate
    // change. Each of the two posts runs the BeforePost defaults.
    if (ListQ->isEditing())
        ListQ->Post();
    ListQ->Edit();
    LF(ListQ, "CDMAIN").setValue(ChosenValue(chosen, QStringLiteral("cdMain")));
    LF(ListQ, "OBOZN").setValue(ChosenValue(chosen, QStringLiteral("Obozn")));
    LF(ListQ, "CDMOVEPARENTNEED").setAsInteger(0);
    ListQ->Post();
    RecountTotals();
}

} // namespace documents
