/*
 * Lists and edits the cost prices of one firm, month, goods subgroup and unit. The constructor
 * builds the controls and sets starting choices without opening the list; RereadBtnClick turns the
 * choices into query parameters, opens the list and shows the grid. After each open labelColumns
 * leaves only the price open to typing, and an inserted row goes to newRow, which fills its item
 * from GoodsLookup or cancels it. Writes take period, firm and unit from the parameters of the
 * last reread, not from the boxes as they stand now.
 */
#include "masterdata/edit_cost_price_form.h"

#include "controls/kiv_ref_edit.h"
#include "controls/my_db_navigator.h"
#include "controls/ref_grid.h"
#include "masterdata/main_ref_simple_form.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"
#include "shell/services/reopen_query.h"
#include "shell/services/store_vars.h"
#include "views/kiv_sql_list.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace masterdata {

namespace {

// Keys the subgroup and unit boxes start with; the user can choose others before rereading.
constexpr int kDefaultSignSub = 400;
constexpr int kDefaultMsh = 28;

// The parent owns the returned edit. The reference name selects the list the edit chooses from,
// and the caption sits above the field.
controls::TKivRefEdit *refEdit(const char *name, const char *caption, const char *reference, QWidget *parent)
{
    auto *edit = new controls::TKivRefEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetCaption(QString::fromUtf8(caption));
    edit->SetCaptionLayOut(controls::TCaptionLayOut::cloTop);
    edit->SetReferenceName(QLatin1String(reference));
    // The edit places its parts itself and hints no size.
    edit->setMinimumSize(240, 42);
    return edit;
}

// The stop date of the stored working period, or today when StoreVars is absent or its text does
// not parse as a date. The caller therefore gets a usable date either way.
QDate workingPeriodEnd()
{
    if (shell::StoreVars)
        if (const std::optional<double> d = rtl::tryStrToDate(shell::StoreVars->StopDate()))
            return rtl::fromDateTime(*d).date();
    return QDate::currentDate();
}

} // namespace

// Worked out from the clock on each call, so it cannot be a constant like kFirstYear: in 2030 it
// gives 2031.
int TEditCostPriceForm::LastYear()
{
    return QDate::currentDate().year() + 1;
}

TEditCostPriceForm::TEditCostPriceForm(QWidget *parent)
    : QDialog(parent)
    , GoodsLookup(InputGoodsByCode)
{
    setObjectName(QStringLiteral("EditCostPriceForm"));
    setWindowTitle(QStringLiteral("Себестоимость"));

    auto *topP = new QWidget(this);
    topP->setObjectName(QStringLiteral("TopP"));
    topP->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *top = new QHBoxLayout(topP);
    top->setContentsMargins(0, 0, 0, 0);
    FirmE = refEdit("FirmE", "Подразделение", "FirmRef", topP);
    top->addWidget(FirmE, 2);
    // Puts a caption above a control that has none of its own, in line with the captions the
    // reference edits draw themselves.
    const auto labelled = [topP, top](const char *caption, QWidget *w) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(QString::fromUtf8(caption), topP));
        box->addWidget(w);
        top->addLayout(box);
    };
    MonthCB = new QComboBox(topP);
    MonthCB->setObjectName(QStringLiteral("MonthCB"));
    MonthCB->addItems({QStringLiteral("январь"), QStringLiteral("февраль"), QStringLiteral("март"),
                       QStringLiteral("апрель"), QStringLiteral("май"), QStringLiteral("июнь"), QStringLiteral("июль"),
                       QStringLiteral("август"), QStringLiteral("сентябрь"), QStringLiteral("октябрь"),
                       QStringLiteral("ноябрь"), QStringLiteral("декабрь")});
    labelled("Месяц", MonthCB);
    YearSE = new QSpinBox(topP);
    YearSE->setObjectName(QStringLiteral("YearSE"));
    // Up to the next year, so that a working period of any year reads its own
    // cost prices rather than those of the box's last year.
    YearSE->setRange(kFirstYear, LastYear());
    labelled("Год", YearSE);
    SignSubE = refEdit("SignSubE", "Подгруппа", "SignSubRef", topP);
    top->addWidget(SignSubE, 2);
    MshE = refEdit("MshE", "Ед. изм.", "MshRef", topP);
    top->addWidget(MshE, 1);
    RereadBtn = new QPushButton(QStringLiteral("Перечитать"), topP);
    RereadBtn->setObjectName(QStringLiteral("RereadBtn"));
    top->addWidget(RereadBtn, 0, Qt::AlignBottom);

    ListQ = new shell::TReopenQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setDatabaseName(shell::kMainDatabase);
    ListQ->setSQL(
        QStringLiteral("select * From get_costprices (:cdPeriod, :cdClientSelf, :cdSignSub, :cdMsh) Order By Obozn"));
    // Changes are held in the cache and sent through the statements of m_update; with AutoAppUpd
    // set this happens at each post or delete, so no separate save step exists.
    ListQ->setCachedUpdates(true);
    ListQ->AutoAppUpd = true;
    ListQ->AutoReopen = true;
    ListQ->ReopenKey = QStringLiteral("CDMAIN");
    m_update = new data::UpdateSql(this);
    // CDPERIOD, CDCLIENTSELF and CDMSH are no fields of the row: they come
    // from the list's own parameters.
    m_update->setModifySQL(
        QStringLiteral("execute procedure set_costprice (:CDPERIOD, :CDCLIENTSELF, :CDMAIN, :CDMSH, :COSTPRICE)"));
    // A new row is written by the same procedure call as a changed one, so a change to the
    // parameters of set_costprice is made in one place.
    m_update->setInsertSQL(m_update->ModifySQL());
    // Finds the row by the item it was read with, within the period and firm of the last reread.
    m_update->setDeleteSQL(QStringLiteral(
        "delete from PeriodList where cdPeriod = :cdPeriod and cdClientSelf = :cdClientSelf and cdMain = :OLD_cdMain"));
    ListQ->setUpdateObject(m_update);
    // Both callbacks hold a bare pointer to the dialog, which is why the destructor clears them.
    ListQ->AfterInsert = [this](data::DataSet &) { newRow(); };
    ListQ->AfterOpen = [this](data::DataSet &) { labelColumns(); };
    m_source = new data::DataSource(ListQ, this);

    ListNV = new controls::TMyDBNavigator(topP);
    ListNV->setObjectName(QStringLiteral("ListNV"));
    ListNV->SetVisibleButtons(
        {controls::TNavigateBtn::nbFirst, controls::TNavigateBtn::nbPrior, controls::TNavigateBtn::nbNext,
         controls::TNavigateBtn::nbLast, controls::TNavigateBtn::nbInsert, controls::TNavigateBtn::nbDelete,
         controls::TNavigateBtn::nbEdit, controls::TNavigateBtn::nbPost, controls::TNavigateBtn::nbCancel});
    ListNV->SetDataSource(m_source);
    top->addWidget(ListNV, 0, Qt::AlignBottom);

    ListGR = new controls::TRefGrid(this);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setDataSource(m_source);
    // The grid stays hidden until the first reread, as there is no list to show before it.
    ListGR->hide();
    // The grid makes its columns anew whenever the list reopens.
    connect(ListGR->model(), &QAbstractItemModel::modelReset, this, [this] {
        // Widths set once would be lost with the old columns, so they are set after every model
        // reset: the code narrow, the name wide.
        ListGR->setColumnWidth(0, 80);
        ListGR->setColumnWidth(1, 480);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topP);
    layout->addWidget(ListGR, 1);
    // Holds the controls at the top while the grid is hidden.
    layout->addStretch(0);
    resize(1280, 720);

    connect(RereadBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { RereadBtnClick(); }, this); });

    // These are only starting choices and no query runs here. A stop date of 31 March 2025 gives
    // the year 2025 and month index 2, since the box counts from 0.
    FirmE->SetKey(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    const QDate end = workingPeriodEnd();
    // A year outside the box is moved to its nearest end: 1998 becomes 2000.
    YearSE->setValue(std::clamp(end.year(), kFirstYear, LastYear()));
    MonthCB->setCurrentIndex(end.month() - 1);
    SignSubE->SetKey(kDefaultSignSub);
    MshE->SetKey(kDefaultMsh);
}

// The query, data source and grid are children of the dialog and are deleted by the base class,
// after this class's own part is gone. Cutting the callbacks and detaching the controls first
// keeps them from reaching a half-destroyed dialog or each other while that happens.
TEditCostPriceForm::~TEditCostPriceForm()
{
    ListQ->AfterInsert = nullptr;
    ListQ->AfterOpen = nullptr;
    ListGR->setDataSource(nullptr);
    ListNV->SetDataSource(nullptr);
}

void TEditCostPriceForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    move(0, 0);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Runs after each open, because the captions and read-only marks are set on the fields of the open
// list. A column the query does not return is skipped.
void TEditCostPriceForm::labelColumns()
{
    for (const auto &[name, label, readOnly] :
         {std::tuple{"CDMAIN", "Код", true}, std::tuple{"OBOZN", "Обозначение", true},
          std::tuple{"COSTPRICE", "Себестоимость", false}})
        if (data::Field *f = ListQ->FindField(QLatin1String(name))) {
            f->setDisplayLabel(QString::fromUtf8(label));
            // Code and name stay closed to typing; newRow lifts this for a moment to fill them.
            f->setReadOnly(readOnly);
        }
}

// Reads the list for the current choices and tries to keep the user's place. The current item is
// remembered before the close, since afterwards there is no row to read it from.
void TEditCostPriceForm::RereadBtnClick()
{
    // The period code is taken from the first day of the chosen month: index 2 with 2025 gives 1
    // March 2025.
    const QDate first(YearSE->value(), MonthCB->currentIndex() + 1, 1);
    const int period = views::DateToPeriodCode(rtl::toDateTime(first.startOfDay()));
    const bool wasOpen = ListQ->Active();
    // The key stays an invalid QVariant when the list was closed or empty, as there is no row to
    // return to.
    const QVariant key =
        wasOpen && !ListQ->IsEmpty() ? ListQ->FieldByName(QStringLiteral("CDMAIN"))->Value() : QVariant();
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdPeriod")).setAsInteger(period);
    ListQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(FirmE->Key());
    ListQ->ParamByName(QStringLiteral("cdSignSub")).setAsInteger(SignSubE->Key());
    ListQ->ParamByName(QStringLiteral("cdMsh")).setAsInteger(MshE->Key());
    // Passes the remembered item along, so that the reopened list can stand on it again if the new
    // choices still include it.
    ListQ->ReopenCore(QStringLiteral("CDMAIN"), key, false, false);
    // Reached only when the list has opened; if the first reread throws, the grid stays hidden.
    ListGR->show();
}

// Gives an inserted row its item. The row survives only when the look-up returns true with a
// non-zero code, and the price is then left for the user to type.
void TEditCostPriceForm::newRow()
{
    int cdMain = 0;
    QString obozn;
    // An empty GoodsLookup is tested first, because calling an empty std::function throws. Either
    // failure falls through to the Cancel below.
    if (GoodsLookup && GoodsLookup(cdMain, obozn) && cdMain != 0) {
        // The item is the look-up's to choose, never the grid's to type.
        for (const auto &[name, value] : {std::pair{"CDMAIN", QVariant(cdMain)}, std::pair{"OBOZN", QVariant(obozn)}}) {
            data::Field *f = ListQ->FieldByName(QLatin1String(name));
            // labelColumns made both fields read-only, so the mark is taken off for the write and
            // put back at once.
            f->setReadOnly(false);
            f->setValue(value);
            f->setReadOnly(true);
        }
        return;
    }
    // Without an item the row could not be written, so it is dropped instead of being left half
    // filled.
    ListQ->Cancel();
}

// The form lives on the stack, so it and its list are gone once exec returns.
void ShowEditCostPrice()
{
    TEditCostPriceForm form;
    form.exec();
}

} // namespace masterdata
