// The lines half of the act of services card: the service lines, their
// grid, the two ways of adding a service and the calculators.
#include "documents/act_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/visible_calculator.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTabWidget>

namespace documents {

namespace {

// The line columns the act writes.
const QStringList kActLineColumns{"CDMOVE",
                                  "CDMOVEPARENT",
                                  "CDDOCUM",
                                  "CDMAIN",
                                  "CDMSH",
                                  "CDMSHMAIN",
                                  "CDSIGNCOMPLETED",
                                  "CDSIGNMOVE",
                                  "COMPLETEDDATE",
                                  "DOCHOWMANYVISIBLE",
                                  "HOWMANYVISIBLE",
                                  "DOCHOWMANY",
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
                                  "CDMOVEPARENTNEED",
                                  "LINEPOS",
                                  "COUNTRY",
                                  "CUSTOMDECL",
                                  "EXTENDED_ATTR",
                                  "CDECONOMY",
                                  "ADDPRM",
                                  "MSHRATE",
                                  "OPTIONS"};

// One grid column: the query field it shows, its title, and its display format. An empty format is
// passed on as it stands. The captions hold Cyrillic, so they are UTF-8 bytes, while field names
// and formats stay plain ASCII.
struct ActColumn
{
    const char *field;
    const char *caption;
    const char *format;
};

// The order here is the order of the columns in the grid. OBOZN, MSH and ECONOMY are not in
// kActLineColumns: they only come from the select, and what is written for a line is codes such as
// CDMSH and CDECONOMY.
const ActColumn kActColumns[] = {
    {"LINEPOS", "№ п/п", ""},
    {"OBOZN", "Наименование", ""},
    {"MSH", "Ед. изм.", ""},
    {"DOCHOWMANYVISIBLE", "Кол по док", "#0.0000"},
    {"HOWMANYVISIBLE", "Колич", "#0.0000"},
    {"PRICEBASEVISIBLE", "Цена б", "#0.00"},
    {"DISCOUNT", "Скидка %", "#0.0"},
    {"PRICEVISIBLE", "Цена", "#0.00"},
    {"SUMMAVISIBLE", "Сумма", "#0.00"},
    {"NDS_P", "НДС %", ""},
    {"NDSVISIBLE", "НДС", "#0.00"},
    {"SUMMNDSVISIBLE", "Сумм.ндс", "#0.00"},
    {"PRICESCFVISIBLE", "ц.б.ндс", "#0.00"},
    {"ECONOMY", "Хоз. операция", ""},
};

// Hands the field back as a reference, so that a read or a write can be chained to it. The result
// of the look-up is not tested, so the name must be a field the query really has.
data::Field &LF(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

void TActCardForm::BuildLinesSql()
{
    ListQ->setSQL(QStringLiteral("Select *\nfrom GET_OUTCARD_MOVELIST (:cdDocum, '', 0)"));
    ListUpd->setInsertSQL(LineInsertSql(kActLineColumns));
    ListUpd->setModifySQL(LineModifySql(QStringLiteral("0")));
    // The OLD_ parameters take the row's values from before its edits, so the line is deleted by
    // its stored key. cdMovePost is not a written column, so the select has to supply it.
    ListUpd->setDeleteSQL(QStringLiteral("execute procedure OutMovelistDelete(:OLD_CDMOVE, :OLD_cdMovePost)"));
    // The previous ordering is cleared first, which leaves cdMove as the only sort key. LINEPOS is
    // shown as the line number but does not sort the lines.
    ListQ->Ordering().BeginUpdate();
    ListQ->Ordering().Clear();
    ListQ->Ordering().Add(QStringLiteral("cdMove"));
    ListQ->Ordering().EndUpdate();
    // Unlike the ordering, the aggregates are not cleared beforehand, so this method is to run
    // once per form.
    ListQ->Aggregates().Add(QStringLiteral("SUMMAVISIBLE"));
    ListQ->Aggregates().Add(QStringLiteral("SUMMNDSVISIBLE"));
}

void TActCardForm::BuildLineControls()
{
    NewBtn->setText(QStringLiteral("Новый <F3>"));
    NewMainBtn->setText(QStringLiteral("Новый <F4>"));
    EditBtn->setVisible(false);
    AddLineNavigator();
    RebuildLinePosBtn->setVisible(false);
    RecalcPricesBtn->setVisible(false);
    // The cast is unchecked: ControlsSB must already have a box layout.
    auto *bar = static_cast<QBoxLayout *>(ControlsSB->layout());
    auto *label = new QLabel(QStringLiteral("Скидка, %"), ControlsSB);
    // The field sits among the line controls but is bound to the header, CUSTOM_PERCENT, which
    // TakeActDiscount reads for each new line.
    CustomPercentDBE = MakeEdit(ControlsSB, CardDS, "CustomPercentDBE", "CUSTOM_PERCENT");
    CustomPercentDBE->setMaximumWidth(80);
    label->setBuddy(CustomPercentDBE);
    // Both inserts go before the bar's last item, and count() is read anew each time. With 5 items
    // the label lands at index 4 and the edit at 5, and the old last item moves to 6.
    bar->insertWidget(bar->count() - 1, label);
    bar->insertWidget(bar->count() - 1, CustomPercentDBE);

    std::vector<controls::TKivColumnDesc> columns;
    for (const ActColumn &c : kActColumns) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        // Read as Latin-1, each byte of a Cyrillic caption would become a character of its own.
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.DisplayFormat = QLatin1String(c.format);
        columns.push_back(d);
    }
    ListKivGrid->SetColumns(columns);
}

void TActCardForm::ListQAfterOpen()
{
    // Made at the first opening and kept when the lines are reopened.
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    RefreshStateMenus();
    // With lines, the lines make the header's sums and VAT.
    const bool lines = !ListQ->IsEmpty();
    // Set both ways at every opening, so an act reopened without lines gets its sums back for
    // typing.
    for (controls::TDBEdit *e : {SummaDBE, NdsPDBE, NdsDBE})
        e->setReadOnly(lines);
    // Only the form's first opening of the lines may choose the page. The flag is set even when
    // there are none, so a later refresh never moves the user to another page.
    if (!m_linesOpenedOnce) {
        m_linesOpenedOnce = true;
        if (lines) {
            // A page switch saves the card, and this one is not the user's, so the signal is held
            // back.
            const QSignalBlocker quiet(PageControl);
            PageControl->setCurrentIndex(1);
        }
    }
    RecountTotals();
}

void TActCardForm::ListQAfterInsert()
{
    // A new line starts with the header's OPTIONS, and since the column is in kActLineColumns the
    // insert stores it.
    LF(ListQ, "OPTIONS").setAsInteger(LF(CardQ, "OPTIONS").AsInteger());
}

void TActCardForm::NewLine()
{
    const QString entry = QStringLiteral("TMainList");
    if (!views::TEntryPoints::instance().HasView(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    AddChosen(
        [&] {
            // For firm 5, type 41 and state 1 this gives
            // "PriceField=;flListActive=1;cdClientSelf=5;cdSignDocum=41;cdSignState=1".
            const QString params =
                QStringLiteral("PriceField=;flListActive=1;cdClientSelf=%1;cdSignDocum=%2;cdSignState=%3")
                    .arg(LF(CardQ, "CDCLIENTSELF").AsInteger())
                    .arg(LF(CardQ, "CDSIGNDOCUM").AsInteger())
                    .arg(LF(CardQ, "CDSIGNSTATE").AsInteger());
            return ChooseFromGoodsList(params, 1);
        },
        [&](shell::TVariantMap &values) {
            AddChosenItem(values, 0);
            // Without a line in edit there is nothing to take the price, so it is skipped. The
            // base price comes from the chosen item's PricePlanOutLay.
            if (ListQ->isEditing())
                LF(ListQ, "PRICEBASEVISIBLE").setValue(values.GetValue(QStringLiteral("PricePlanOutLay")).toQVariant());
            TakeActDiscount();
            FocusLineField(QStringLiteral("HowManyVisible"));
        });
}

void TActCardForm::NewLineFromPriceList()
{
    const QString entry = QStringLiteral("TPriceList.Select");
    if (!views::TEntryPoints::instance().HasCall(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // The price list of the act's firm, services only (goods group 1).
    AddChosen(
        [&] {
            // The entry name is captured by reference, so this function must be called before
            // NewLineFromPriceList returns.
            return views::TEntryPoints::instance().Invoke(entry, {1, LF(CardQ, "CDCLIENTSELF").AsInteger()}).toMap();
        },
        [&](shell::TVariantMap &values) {
            // Here the base price is left as AddChosenItem set it, with no PricePlanOutLay step as
            // in NewLine. The discount comes afterwards, so that it replaces whatever the item
            // brought in DISCOUNT.
            AddChosenItem(values, 0);
            TakeActDiscount();
            ListKivGrid->setFocus();
        });
}

// Called by both ways of adding a service, after the item is filled in. With CUSTOM_PERCENT 5, a
// new line of type 41 gets DISCOUNT 5, while one of type 40 keeps its own.
void TActCardForm::TakeActDiscount()
{
    // A service added to an outgoing act after the discount card was read
    // is sold at that discount too, as the card's earlier lines are.
    if (!ListQ->isEditing() || LF(CardQ, "CDSIGNDOCUM").AsInteger() != 41)
        return;
    const double discount = LF(CardQ, "CUSTOM_PERCENT").AsFloat();
    // Zero means the act has no discount, and the line's DISCOUNT is then left alone, not
    // overwritten with 0.
    if (discount != 0)
        LF(ListQ, "DISCOUNT").setAsFloat(discount);
}

} // namespace documents
