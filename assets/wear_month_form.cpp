/*
 * Shows one month's depreciation per asset in a list window, and builds the texts and the printed
 * report that go with it. One parameter set drives it all: the entry call copies it from the form,
 * lets the user change it in a dialog and stores it back, then the list query, the window title
 * and the report each read it. Storing parameters does not reload anything, so OpenList must
 * follow, either directly or through the form's show hook.
 */
#include "assets/wear_month_form.h"

#include "assets/asset_common.h"
#include "assets/asset_operations.h"
#include "controls/hot_button.h"
#include "controls/ref_grid.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/ui/guarded.h"
#include "shell/services/register_form.h"
#include "shell/services/reopen_query.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace assets {

namespace {

// Turns null by itself when the window is destroyed elsewhere, so UnregisterWearMonthForm cannot
// delete it twice.
QPointer<QWidget> g_wearMonthForm;
// True only after this module has registered "ShowWearMonth" itself; a call registered by another
// module is then left in place on unregistering.
bool g_wearMonthCallOwned = false;

const QString kWearMonthName = QStringLiteral("WearMonthForm");

} // namespace

QString WearMonthTitle(int cdSignInv, const QDate &OnDate)
{
    QString kind;
    switch (cdSignInv) {
    case 1:
        kind = QStringLiteral("Нематериальных активов");
        break;
    case 2:
        kind = QStringLiteral("ОС до 10000 руб.");
        break;
    // Any kind other than 1 and 2, the default 0 included, is titled as fixed assets.
    default:
        kind = QStringLiteral("основных средств");
        break;
    }
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // The standalone month name is the nominative form that a bare "month year" needs. Kind 2 with
    // 5 March 2024 ends in "ОС до 10000 руб. за март 2024"; the day is not shown.
    return QStringLiteral("Отчет по износу ") + kind + QStringLiteral(" за ")
           + ru.standaloneMonthName(OnDate.month(), QLocale::LongFormat) + QLatin1Char(' ')
           + QString::number(OnDate.year());
}

QString WearMonthLowPriceNote(double LowPrice)
{
    // The negated comparison turns away NaN as well as zero and negative prices.
    if (!(LowPrice > 0))
        return QString();
    // The C locale with 15 significant digits prints 10000 as "10000" and 1234.5 as "1234.5", with
    // no digit grouping or padded zeros.
    return QStringLiteral("(балансовая стоимость больше ") + QLocale::c().toString(LowPrice, 'g', 15)
           + QStringLiteral(" руб.)");
}

double WearMonthCoefficient(double Coefficient)
{
    if (Coefficient == 0)
        return 0;
    // Scaling by 10000 before rounding and dividing by 100 after it leaves a percentage with two
    // decimals: 60 gives 166.67, rounded to 167, so 1.67.
    return std::round(1.0 / Coefficient * 10000.0) / 100.0;
}

TWearMonthForm::TWearMonthForm(QWidget *parent)
    : TLForm(parent)
{
    setObjectName(kWearMonthName);
    setWindowTitle(QStringLiteral("Износ за месяц"));
    resize(900, 520);
    ListQ->setCachedUpdates(false);
    ListQ->SaveParamValue = true;
    ListQ->sqlColums = {QStringLiteral("SELECT *")};
    // The placeholder names must match those OpenList fills by name.
    ListQ->sqlFromTables = {
        QStringLiteral("Report_Wear_Month (:DateOn, :cdClientSelf, :LowPrice, :ShowZeroAm, :cdSignInv)")};
    ListQ->updateOptions = 0;
    ListQ->AfterOpen = [](data::DataSet &ds) {
        const auto label = [&ds](const char *field, const char *title) {
            // A field the result lacks is skipped, so a changed column set does not break opening.
            if (data::Field *f = ds.FindField(QLatin1String(field)))
                f->setDisplayLabel(QString::fromUtf8(title));
        };
        label("OBOZN", "Наименование");
        label("NAMED", "Инв. номер");
        label("SUMAM", "Сумма ам.");
        label("COSTREST", "Остат. стоим");
        label("COSTBALANS", "Бал. стоимость");
        label("CODEOKOF", "ОКОФ");
        label("DATEINTRO", "Дата ввода");
        label("COEFFICIENT", "Коэффициент");
        label("CLIENT", "Подразделение");
        for (const char *hidden : {"CDMAIN", "CDCLIENT"})
            if (data::Field *f = ds.FindField(QLatin1String(hidden)))
                f->setVisible(false);
        for (const char *money : {"SUMAM", "COSTREST", "COSTBALANS"})
            if (data::Field *f = ds.FindField(QLatin1String(money)))
                f->setDisplayFormat(QStringLiteral("0.00"));
    };
    NewBtn->hide();
    EditBtn->hide();
    PrintBtn = new QPushButton(QStringLiteral("Печать"), Panel2);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setAutoDefault(false);
    // Placed before the row's last item; in an empty row the index is -1, which Qt takes as
    // append.
    if (auto *row = qobject_cast<QHBoxLayout *>(Panel2->layout()))
        row->insertWidget(row->count() - 1, PrintBtn);
    connect(PrintBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { PrintBtnClick(); }, this); });
    // Starts on the previous month; addMonths shortens the day where needed, so 31 March becomes
    // the last day of February.
    m_params.DateOn = QDate::currentDate().addMonths(-1);
    m_params.cdClientSelf = detail::sessionFirm();
}

void TWearMonthForm::SetParams(const WearMonthParams &Params)
{
    // Only stores the values: an open list keeps its old rows and title until OpenList runs.
    m_params = Params;
}

void TWearMonthForm::OpenList()
{
    ListQ->Close();
    // The select is rebuilt before its parameters are looked up and filled, and the query is
    // reopened only once all five have values.
    ListQ->RebuildSQL(true);
    ListQ->ParamByName(QStringLiteral("DateOn")).setValue(m_params.DateOn);
    ListQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(m_params.cdClientSelf);
    ListQ->ParamByName(QStringLiteral("LowPrice")).setAsFloat(m_params.LowPrice);
    ListQ->ParamByName(QStringLiteral("ShowZeroAm")).setAsInteger(m_params.ShowZeroAm ? 1 : 0);
    ListQ->ParamByName(QStringLiteral("cdSignInv")).setAsInteger(m_params.cdSignInv);
    ListQ->Reopen();
    setWindowTitle(WearMonthTitle(m_params.cdSignInv, m_params.DateOn));
}

void TWearMonthForm::FormShow()
{
    OpenList();
}

void TWearMonthForm::Totals(double &CostBalans, double &SumAm, double &CostRest) const
{
    // Zeroed first, so a closed or empty list yields zero totals and not the caller's old values.
    CostBalans = SumAm = CostRest = 0;
    if (!ListQ->Active())
        return;
    // The loop below moves the list's own cursor, even though the method is const, so the current
    // row's key is kept to return to it. An empty list leaves the key invalid and the Locate is
    // skipped.
    const QVariant at = ListQ->IsEmpty() ? QVariant() : ListQ->FieldByName(QStringLiteral("CDMAIN"))->Value();
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
        CostBalans += ListQ->FieldByName(QStringLiteral("COSTBALANS"))->AsFloat();
        SumAm += ListQ->FieldByName(QStringLiteral("SUMAM"))->AsFloat();
        CostRest += ListQ->FieldByName(QStringLiteral("COSTREST"))->AsFloat();
    }
    if (at.isValid())
        ListQ->Locate(QStringLiteral("CDMAIN"), at);
}

void TWearMonthForm::PrintBtnClick()
{
    // Names and values are paired by position, so both lists must change together. The values come
    // from the stored parameters, not from the rows on screen.
    PreviewAssetReport(QStringLiteral("wear_month.xml"), QStringLiteral("WearMonthFR"),
                       {QStringLiteral("DateOn"), QStringLiteral("cdClientSelf"), QStringLiteral("LowPrice"),
                        QStringLiteral("ShowZeroAm"), QStringLiteral("cdSignInv"), QStringLiteral("Title"),
                        QStringLiteral("Note"), QStringLiteral("FirmName")},
                       {m_params.DateOn, m_params.cdClientSelf, m_params.LowPrice, m_params.ShowZeroAm ? 1 : 0,
                        m_params.cdSignInv, WearMonthTitle(m_params.cdSignInv, m_params.DateOn),
                        WearMonthLowPriceNote(m_params.LowPrice), detail::firmName(m_params.cdClientSelf)});
}

namespace {

// The parameters asked before the list shows; false when cancelled.
bool askWearMonthParams(WearMonthParams &params)
{
    TAssetOperationDlg dialog(QStringLiteral("Износ за месяц"));
    dialog.setObjectName(QStringLiteral("WearMonthDlg"));
    dialog.SetHeading(QStringLiteral("Параметры отчета по износу"));
    dialog.AddDate("DateOnE", QStringLiteral("Месяц"), params.DateOn);
    auto *price = new QDoubleSpinBox(&dialog);
    price->setObjectName(QStringLiteral("LowPriceE"));
    // Range and decimals go before the value: a spin box starts with a maximum of 99.99, so a
    // price of 10000 set earlier would be cut to that.
    price->setRange(0, 1e12);
    price->setDecimals(2);
    price->setValue(params.LowPrice);
    dialog.AddRow(QStringLiteral("Балансовая стоимость больше"), price);
    QCheckBox *zero = dialog.AddCheck("ShowZeroAmCB", QStringLiteral("Показывать ОС без амортизации за месяц"));
    zero->setChecked(params.ShowZeroAm);
    if (!RunOperationDialog(dialog))
        return false;
    // The caller's parameters are written only after the dialog is accepted; cancelling leaves
    // them untouched.
    params.DateOn = dialog.DateOf("DateOnE");
    params.LowPrice = price->value();
    params.ShowZeroAm = zero->isChecked();
    return true;
}

} // namespace

void RegisterWearMonthForm()
{
    shell::RegisterFormClass<TWearMonthForm>(kWearMonthName, &g_wearMonthForm);
    views::TEntryPoints &points = views::TEntryPoints::instance();
    // The form class is registered above in either case; only the call yields to an existing one.
    // A repeated registration also stops here and keeps the ownership flag.
    if (points.HasCall(QStringLiteral("ShowWearMonth")))
        return;
    g_wearMonthCallOwned = true;
    points.RegisterCall(QStringLiteral("ShowWearMonth"), [](const QVariantList &args) {
        auto *form = qobject_cast<TWearMonthForm *>(shell::GetRegisteredForm(kWearMonthName));
        if (!form)
            return QVariant(false);
        // Works on a copy that starts from the last accepted answers, so a cancelled dialog
        // changes nothing in the form.
        WearMonthParams params = form->Params();
        // A missing or non-numeric argument becomes 0, the fixed assets kind.
        params.cdSignInv = args.value(0, 0).toInt();
        if (!askWearMonthParams(params))
            return QVariant(false);
        form->SetParams(params);
        // A window already on screen gets no new show event, so it is reloaded here; a hidden one
        // loads through FormShow.
        if (form->isVisible())
            form->OpenList();
        form->show();
        form->raise();
        return QVariant(true);
    });
}

void UnregisterWearMonthForm()
{
    // The call is withdrawn before the window it serves is deleted.
    if (g_wearMonthCallOwned)
        views::TEntryPoints::instance().Unregister(QStringLiteral("ShowWearMonth"));
    g_wearMonthCallOwned = false;
    if (g_wearMonthForm)
        delete g_wearMonthForm.data();
}

} // namespace assets
