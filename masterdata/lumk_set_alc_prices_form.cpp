/*
 * Shows the quantity and sums booked for one spirit over a period and writes new sums back,
 * leaving the arithmetic and the spreading to two database procedures. The constructor lays out
 * the fields and binds the buttons. Reading totals the procedure's rows into the quantity and sum
 * boxes; setting parses the text of the same sum boxes, so the boxes are all that passes from one
 * step to the other, and a read is not required before setting. Both steps widen the period to
 * whole days, from 00:00:00 of the first to 23:59:59 of the last.
 */
#include "masterdata/lumk_set_alc_prices_form.h"

#include "controls/kiv_date_edit.h"
#include "controls/kiv_ref_edit.h"
#include "masterdata/alcohol_common.h"
#include "masterdata/alcohol_dialog_p.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace masterdata {

namespace {

// A typed sum: "," or "." as the separator, spaces between thousands.
std::optional<double> alcSum(const QString &text)
{
    // "1 234,50" becomes "1234.50" and gives 1234.5. Text with both separators, such as
    // "1,234.50", turns into "1.234.50" and is rejected as no number.
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // A box left empty counts as a zero sum, not as an error, so it passes the check in
    // SetBtnClick.
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Two decimals with a comma and no thousands separator: 1234.5 gives "1234,50". alcSum must be
// able to read this text back, because SetBtnClick parses what ReadBtnClick wrote.
QString alcNumberText(double v)
{
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Row 0 belongs to the period, so the shared row counter starts at 1. Both local helpers advance
// it, which makes the order of the calls below the order on the screen.
TLumkSetAlcPricesForm::TLumkSetAlcPricesForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LumkSetAlcPricesForm"));
    setWindowTitle(QStringLiteral("Установка сумм на спирты за период"));
    auto *grid = new QGridLayout(this);
    internal::addPeriodRow(*this, grid, "Период с", FromDateE, ToDateE);
    int row = 1;
    const auto ref = [&](controls::TKivRefEdit *&edit, const char *name, const char *caption, const char *reference) {
        edit = internal::addRefRow(*this, grid, row++, name, caption, reference);
    };
    const auto number = [&](QLineEdit *&edit, const char *name, const char *caption, bool readOnly) {
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(readOnly);
        edit->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(edit, row, 1, 1, 3);
        ++row;
    };
    ref(ClientSelfRE, "ClientSelfRE", "Подразделение", "FirmRef");
    ref(ClientRE, "ClientRE", "Поставщик", "ClientRef");
    ref(MainRE, "MainRE", "Спирт", "MainRef");
    number(HowManyE, "HowManyE", "Количество (включая потери в пути)", true);
    number(SummaE, "SummaE", "Сумма", false);
    number(SummaAutoE, "SummaAutoE", "Сумма автоуслуг", false);
    ref(EconomyRE, "EconomyRE", "Х/О для прихода спирта(без потерь в пути)", "EconomyRef");
    ref(EconomyLossRE, "EconomyLossRE", "Х/О для потерь спирта в пути", "EconomyRef");
    auto *buttons = new QHBoxLayout;
    ReadBtn = internal::makeButton(*this, "ReadBtn", "Перечитать");
    SetBtn = internal::makeButton(*this, "SetBtn", "Проставить");
    CloseBtn = internal::makeButton(*this, "CloseBtn", "Закрыть");
    buttons->addWidget(ReadBtn);
    buttons->addStretch(1);
    buttons->addWidget(SetBtn);
    buttons->addWidget(CloseBtn);
    grid->addLayout(buttons, row, 0, 1, 4);

    // Without StoreVars the department key starts as 0.
    ClientSelfRE->SetKey(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    // The dialog starts on item 2, no supplier and no operations.
    MainRE->SetKey(2);

    connect(ReadBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { ReadBtnClick(); }, this); });
    connect(SetBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SetBtnClick(); }, this); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(qMax(sizeHint().width(), 620), sizeHint().height());
}

// Replaces the contents of all three number boxes, including sums the user has typed but not yet
// set.
void TLumkSetAlcPricesForm::ReadBtnClick()
{
    data::Query q(shell::DrugDataModule->MainBase());
    q.setSQL(QStringLiteral("select cdItem, cdMain, HowManyAll, SummaAll from LUMAK_REPORT_SPIRT_AVIS(:FromDate, "
                            ":ToDate, :cdClientSelf, :cdClient)"));
    bindDateTime(q.ParamByName(QStringLiteral("FromDate")),
                 QDateTime(rtl::fromDateTime(FromDateE->GetDate()).date(), QTime(0, 0)));
    // The time part of the picked date is dropped and the day's last second put in, so documents
    // made during the stop day fall inside the period.
    bindDateTime(q.ParamByName(QStringLiteral("ToDate")),
                 QDateTime(rtl::fromDateTime(ToDateE->GetDate()).date(), QTime(23, 59, 59)));
    q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(ClientSelfRE->Key());
    q.ParamByName(QStringLiteral("cdClient")).setAsInteger(ClientRE->Key());
    q.Open();
    double howMany = 0;
    double summa = 0;
    double transport = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const int item = q.FieldByName(QStringLiteral("CDITEM"))->AsInteger();
        // Spirit rows (item 0) count only for the chosen spirit, while transport rows (item 2) are
        // added whatever their CDMAIN. With spirit 2 chosen, rows (0, 2, 100), (0, 5, 40) and (2,
        // 0, 7) as item, CDMAIN and sum give a sum of 100 and a transport sum of 7.
        if (item == 0 && q.FieldByName(QStringLiteral("CDMAIN"))->AsInteger() == MainRE->Key()) {
            howMany += q.FieldByName(QStringLiteral("HOWMANYALL"))->AsFloat();
            summa += q.FieldByName(QStringLiteral("SUMMAALL"))->AsFloat();
        } else if (item == 2) {
            transport += q.FieldByName(QStringLiteral("SUMMAALL"))->AsFloat();
        }
    }
    q.Close();
    // The quantity keeps three decimals where the sums keep two, hence the separate formatting.
    HowManyE->setText(QString::number(howMany, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')));
    SummaE->setText(alcNumberText(summa));
    SummaAutoE->setText(alcNumberText(transport));
}

// Parses both sums, then asks, and opens the transaction only after a Yes, so neither early return
// has touched the database.
bool TLumkSetAlcPricesForm::SetBtnClick()
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    const std::optional<double> summa = alcSum(SummaE->text());
    const std::optional<double> transport = alcSum(SummaAutoE->text());
    // When both boxes are wrong the focus goes to the main sum first; the transport box gets it
    // only if the main sum is good.
    if (!summa || !transport) {
        dialogs.WarningBox(QStringLiteral("Сумма должна быть числом"));
        (summa ? SummaAutoE : SummaE)->setFocus();
        return false;
    }
    if (dialogs.MessageBox(QStringLiteral("Простановка сумм на спирты"), QStringLiteral("Проставить сумму?"),
                           ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return false;
    // The transaction object is made before the query that does the writing. If the query throws,
    // control leaves before commit is reached.
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction transaction(db);
    data::Query q(db);
    q.setSQL(QStringLiteral("select Worked from LUMAK_SET_ALCOHOL_IN_SUMMA(:FromDate, :ToDate, :cdClientSelf, "
                            ":cdClient, :cdMain, :Summa, :Summa_AutoIn, :cdEconomy, :cdEconomyLoss, :cdEconomy_Auto, "
                            ":cdEconomyLoss_Auto) order by Worked"));
    bindDateTime(q.ParamByName(QStringLiteral("FromDate")),
                 QDateTime(rtl::fromDateTime(FromDateE->GetDate()).date(), QTime(0, 0)));
    bindDateTime(q.ParamByName(QStringLiteral("ToDate")),
                 QDateTime(rtl::fromDateTime(ToDateE->GetDate()).date(), QTime(23, 59, 59)));
    q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(ClientSelfRE->Key());
    q.ParamByName(QStringLiteral("cdClient")).setAsInteger(ClientRE->Key());
    q.ParamByName(QStringLiteral("cdMain")).setAsInteger(MainRE->Key());
    q.ParamByName(QStringLiteral("Summa")).setAsFloat(*summa);
    q.ParamByName(QStringLiteral("Summa_AutoIn")).setAsFloat(*transport);
    // The transport part takes the same two operations as the spirit.
    q.ParamByName(QStringLiteral("cdEconomy")).setAsInteger(EconomyRE->Key());
    q.ParamByName(QStringLiteral("cdEconomyLoss")).setAsInteger(EconomyLossRE->Key());
    q.ParamByName(QStringLiteral("cdEconomy_Auto")).setAsInteger(EconomyRE->Key());
    q.ParamByName(QStringLiteral("cdEconomyLoss_Auto")).setAsInteger(EconomyLossRE->Key());
    q.Open();
    // The writing happens inside a selectable procedure, which works as its rows are fetched. The
    // loop has no body, but reading through to Eof makes sure the procedure runs to its end before
    // the commit.
    for (q.First(); !q.Eof(); q.Next()) {
    }
    q.Close();
    // Commit comes after the last row is read and the query is closed; the success message is
    // shown only once it has returned.
    transaction.commit();
    dialogs.MessageBox(QStringLiteral("Простановка цен на спирты"), QStringLiteral("Простановка произведена"),
                       ui::MessageKind::Information, {ui::Button::Ok});
    return true;
}

void RunSetAlcPricesReport()
{
    TLumkSetAlcPricesForm form;
    form.exec();
}

} // namespace masterdata
