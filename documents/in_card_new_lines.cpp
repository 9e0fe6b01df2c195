// The lines half of the incoming invoice card: the request line, the retail
// per cent and the price-list fill commands, the calculated fields of a line,
// its switch box and quantity by document, and the totals panel.

#include "documents/in_card_new_form.h"

#include "controls/aggregates.h"
#include "controls/db_edit.h"
#include "controls/grid_export.h"
#include "controls/kiv_ordering_list.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_format.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace documents {

namespace {

constexpr int kBookWithVat = 1;
constexpr int kRightPriceListFill = 97;
// A client's rest below this is none: the figures are sums of doubles.
constexpr double kNoRest = 1e-11;

data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

void TInCardNewForm::BuildLineControls()
{
    auto *bar = static_cast<QBoxLayout *>(ControlsSB->layout());
    const auto lineButton = [&](const char *name, const QString &caption, void (TInCardNewForm::*click)(),
                                QWidget *after) {
        auto *b = new QPushButton(caption, ControlsSB);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        bar->insertWidget(bar->indexOf(after) + 1, b);
        return b;
    };
    DemandBtn =
        lineButton("DemandBtn", QStringLiteral("Новый для заявки"), &TInCardNewForm::DemandBtnClick, NewMainBtn);
    RetailPriceRecalcBtn = lineButton("RetailPriceRecalcBtn", QStringLiteral("Пересчитать цену реализации"),
                                      &TInCardNewForm::RetailPriceRecalcBtnClick, EditBtn);

    AddLineNavigator();

    auto *service = menuBar()->addMenu(QStringLiteral("Сервис"));
    service->setObjectName(QStringLiteral("ServiceMI"));
    RecalcPricesMI = service->addAction(QStringLiteral("Пересчитать цены прайс-листа"));
    RecalcPricesMI->setObjectName(QStringLiteral("RecalcPricesMI"));
    connect(RecalcPricesMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { RecalcPricesMIClick(); }, this); });

    BuildDetailedPanel();
    DetailedP->setProperty("Tag", 4); // the fourth tool panel of the "Панели" menu

    // The lines in the order they were entered.
    ListQ->Ordering().BeginUpdate();
    ListQ->Ordering().Clear();
    ListQ->Ordering().Add(QStringLiteral("cdMove"));
    ListQ->Ordering().EndUpdate();
    // The grid's footer: the lines' sum and VAT.
    ListQ->Aggregates().Add(QStringLiteral("SUMMAVISIBLE"));
    ListQ->Aggregates().Add(QStringLiteral("SUMMNDSVISIBLE"));
    ListQ->AddField(QStringLiteral("DELTAHM"), data::FieldType::Float);
    ListQ->AddField(QStringLiteral("DELTASUMMA"), data::FieldType::Float);
    ListQ->OnCalcFields = [this](data::DataSet &) { ListQCalcFields(); };
}

void TInCardNewForm::LineReportVariables()
{
    // What the card's reports read of the current line.
    shell::TVariantMap &vars = GlbRec().Vars;
    const auto put = [&](const char *name, const char *field) {
        vars.SetValue(QLatin1String(name), rtl::Variant::fromQVariant(F(ListQ, field).Value()));
    };
    put("cdVersion", "CDCREATEVERSION");
    put("OldRest", "REST");
    put("HowmanyVis", "HOWMANYVISIBLE");
    put("cdMovePost", "CDMOVEPOST");
    put("cdMove", "CDMOVE");
}

void TInCardNewForm::ListQCalcFields()
{
    // Breakage: what the document names and did not arrive; more arriving is none.
    const double shortfall = F(ListQ, "DOCHOWMANYVISIBLE").AsFloat() - F(ListQ, "HOWMANYVISIBLE").AsFloat();
    F(ListQ, "DELTAHM").setAsFloat(shortfall > 0 ? shortfall : 0);
    F(ListQ, "DELTASUMMA").setAsFloat(F(ListQ, "SUMMASCF").AsFloat() - F(ListQ, "SUMMABOOK").AsFloat());
}

void TInCardNewForm::LinesOpened()
{
    if (m_lineHandlers.empty()) {
        // The fields live as long as the query; the handlers go with the form.
        const auto hook = [this](const char *name, std::function<void()> body) {
            data::Field *field = ListQ->FindField(QLatin1String(name));
            if (!field)
                return;
            m_lineHandlers.emplace_back(
                field, field->addChangeHandler([this, body](data::Field &) { ui::guarded(body, this); }));
        };
        hook("OPTIONS", [this] {
            // The box follows the switch, whoever wrote it (the header's
            // toggle, a new line, the calculator).
            data::Field *box = ListQ->FindField(QStringLiteral("FLSUMMBOOKNDS"));
            if (!box || !ListQ->isEditing())
                return;
            const int shown = (F(ListQ, "OPTIONS").AsInteger() & kBookWithVat) ? 1 : 0;
            if (box->IsNull() || box->AsInteger() != shown) {
                const QScopedValueRollback<bool> syncing(SyncingLineFlag, true);
                box->setAsInteger(shown);
            }
            ShowBookSum();
        });
        hook("SUMMAVISIBLE", [this] { ShowBookSum(); });
        hook("SUMMASCFVISIBLE", [this] { ShowBookSum(); });
        hook("FLSUMMBOOKNDS", [this] {
            if (!SyncingLineFlag)
                ListQflSummBookNDSChange();
        });
        hook("DOCHOWMANYVISIBLE", [this] {
            // Typed by the user (or by a picker that knows it): it stays.
            if (!m_settingDocQuantity && !(LineCalculator && LineCalculator->Busy()))
                m_docQuantityTyped = true;
        });
        hook("HOWMANYVISIBLE", [this] {
            // A new line is taken by its document as it arrives, until the
            // document's own quantity is typed: breakage is then 0.
            // The calculator writing its figures back is no new arrival.
            if (ListQ->State() != data::DataSetState::Insert || m_docQuantityTyped
                || (LineCalculator && LineCalculator->Busy()))
                return;
            const double received = F(ListQ, "HOWMANYVISIBLE").AsFloat();
            data::Field &byDocument = F(ListQ, "DOCHOWMANYVISIBLE");
            if (!byDocument.IsNull() && byDocument.AsFloat() == received)
                return;
            const QScopedValueRollback<bool> setting(m_settingDocQuantity, true);
            const bool active = LineCalculator && LineCalculator->Active();
            if (LineCalculator)
                LineCalculator->setActive(false); // the sums do not depend on it
            const auto restore = qScopeGuard([&] {
                if (LineCalculator)
                    LineCalculator->setActive(active);
            });
            byDocument.setAsFloat(received);
        });
    }
    RecountTotals();
}

void TInCardNewForm::ShowBookSum()
{
    // The book amount as the database gives it for the saved line: the
    // amount with VAT under switch 1, else the amount without; shown as the
    // line is edited rather than after the save.
    if (!ListQ->isEditing())
        return;
    data::Field *book = ListQ->FindField(QStringLiteral("SUMMABOOK"));
    if (!book)
        return;
    const bool withVat = F(ListQ, "OPTIONS").AsInteger() & kBookWithVat;
    const double sum = F(ListQ, withVat ? "SUMMAVISIBLE" : "SUMMASCFVISIBLE").AsFloat();
    if (!book->IsNull() && book->AsFloat() == sum)
        return;
    book->setAsFloat(sum);
    if (data::Field *own = ListQ->FindField(QStringLiteral("SUMMABOOKSELF")))
        own->setAsFloat(sum);
    const double rate = F(ListQ, "MSHRATE").AsFloat();
    const double howMany = F(ListQ, "HOWMANYVISIBLE").AsFloat() * (rate > 0 ? rate : 1);
    if (data::Field *price = ListQ->FindField(QStringLiteral("PRICEBOOK")); price && howMany != 0)
        price->setAsFloat(sum / howMany);
}

void TInCardNewForm::ListQflSummBookNDSChange()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    if (!ListQ->isEditing())
        ListQ->Edit();
    const bool ticked = F(ListQ, "FLSUMMBOOKNDS").AsInteger() != 0;
    int options = F(ListQ, "OPTIONS").AsInteger();
    options = ticked ? (options | kBookWithVat) : (options & ~kBookWithVat);
    F(ListQ, "OPTIONS").setAsInteger(options);
    ListQ->Post();
}

void TInCardNewForm::ListQAfterPost()
{
    RecountTotals();
}

void TInCardNewForm::DemandBtnClick()
{
    const QString entry = QStringLiteral("TPriceList.Select");
    if (!views::TEntryPoints::instance().HasCall(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    AddChosen(
        [&]() -> QVariantMap {
            const int client = F(CardQ, "CDCLIENT").AsInteger();
            if (client == 0) {
                ui::DialogService::instance().ShowMessage(QStringLiteral("Клиент не задан"));
                return {};
            }
            // The price list of the client: the stock the client holds.
            return views::TEntryPoints::instance().Invoke(entry, {0, client}).toMap();
        },
        [&](shell::TVariantMap &values) {
            if (values.GetValue(QStringLiteral("HowmanyRest")).toQVariant().toDouble() < kNoRest) {
                ui::DialogService::instance().ShowMessage(QStringLiteral("Нет остатка на клиенте"));
                return;
            }
            const double price =
                values.GetValue(QStringLiteral("PriceIn")).toQVariant().toDouble() * F(CardQ, "MONEYRATE").AsFloat();
            AddGoodsLine(*ListQ, *CardQ, values, price, 0, true, false, 0, DefaultQuantity(), 0, 0);
        });
}

void TInCardNewForm::RetailPriceRecalcBtnClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    const QVariant percent = F(CardQ, "CUSTOM_PERCENT").Value();
    try {
        ForEachLine([&] {
            ListQ->Edit();
            F(ListQ, "RETAIL_PERCENT").setValue(percent);
            ListQ->Post();
        });
    } catch (...) {
        // The lines already given the per cent are kept, as the card shows them.
        try {
            SaveAndRefresh();
        } catch (const std::exception &e) {
            qWarning("TInCardNewForm: the card was not saved after a failed retail per cent: %s", e.what());
        }
        throw;
    }
    SaveAndRefresh();
}

void TInCardNewForm::RecalcPricesMIClick()
{
    if (!shell::CheckFirmRight(kRightPriceListFill, F(CardQ, "CDCLIENTSELF").AsInteger(), true))
        throw rtl::Error(QStringLiteral("Ошибка! Нет права на простановку цен в прайс-лист"));
    // The figures are counted from the saved lines.
    SaveAndRefresh();
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    controls::FillPriceList(*ListQ, QStringLiteral("CDMAIN"), QStringLiteral("CDCLIENTSELF"),
                            QStringLiteral("CDMANUFACTURER"));
}

} // namespace documents
