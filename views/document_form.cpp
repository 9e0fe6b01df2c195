/*
 * Common behaviour of document cards: caption and identity, notices between windows, the card
 * reader and the filling of goods lines. Init copies the document's key and type into the form's
 * identity, by which other cards recognise it. The reader is held only while the window is active,
 * and its bytes go to ReceiveData. AddGoodsLine either raises the quantity of an existing line or
 * has fillNewLine append one, with the line calculator switched off until the values are in.
 * Neither way posts the line.
 */
#include "views/document_form.h"

#include "platform/data/connection.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/discount_card_dm.h"
#include "views/docum_visible_calculator.h"
#include "views/document.h"
#include "views/entry_points.h"
#include "views/visible_calculator.h"

#include <QDate>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

namespace views {

namespace {

const QString kReportGroup = QStringLiteral("DocCardMain");
constexpr int kAllFirms = 1004;

data::Field &field(data::DataSet &set, const char *name)
{
    return *set.FieldByName(QLatin1String(name));
}

QVariant value(shell::TVariantMap &values, const char *name)
{
    return values.GetValue(QLatin1String(name)).toQVariant();
}

// The part of a price assignment that may fail without losing the line.
template <class F>
void priceGuarded(F &&body)
{
    // A failed price is logged and shown, and the caller goes on with the next field, so the line
    // keeps its goods and quantity without that price.
    try {
        body();
    } catch (const std::exception &e) {
        qWarning("TDocumentForm: price not written: %s", e.what());
        shell::ErrorBox(QStringLiteral("Не выбрана цена"));
    }
}

} // namespace

TDocumentForm::TDocumentForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("DocumentForm"));
    setWindowTitle(QStringLiteral("DocumentForm"));
    resize(574, 262);
    MainMI->setTitle(QStringLiteral("Документ"));
}

TDocumentForm::~TDocumentForm()
{
    // A card destroyed while active must not leave the reader pointing at it.
    if (m_readerAttached) {
        if (TDiscountCardDM *reader = DiscountCardDM())
            reader->SetOnReceiveData({});
        FreeDiscountCardDM();
    }
    LineCalculator.reset();
    HeaderCalculator.reset();
}

TDocument *TDocumentForm::Document() const
{
    return dynamic_cast<TDocument *>(View());
}

void TDocumentForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (TDocument *document = Document()) {
        Identity() = TViewIdentity{document->ID(), document->DocType(), document->ID() == -1};
        UpdateCaption();
    }
    const TEntryPoints &entries = TEntryPoints::instance();
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    // Both report builders are optional: where no entry point of that name is registered, the card
    // opens without them.
    if (entries.HasCall(menuEntry))
        entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(menuBar()), kReportGroup});
    if (entries.HasCall(panelEntry))
        entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(SpeedBtnPanel), kReportGroup,
                                    QVariant::fromValue<QObject *>(menuBar())});
}

void TDocumentForm::UpdateCaption()
{
    const TDocument *document = Document();
    if (!document)
        return;
    QString name;
    GetDocTypeName(document->DocType(), name);
    setWindowTitle(name);
}

bool TDocumentForm::Save()
{
    TViewForm::Save();
    // Sent only after the base Save has returned, so a save that throws announces nothing. A child
    // with ParentID 57 makes the open card of document 57 refresh through WMViewNotify.
    if (const TDocument *document = Document(); document && document->ParentID() > 0)
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyParentSaved, document->ParentID());
    return false;
}

void TDocumentForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.code() == kNotifyParentSaved && View() && Message.payload().toInt() == View()->ID())
        Refresh(false);
    TViewForm::WMViewNotify(Message);
}

void TDocumentForm::ViewChanged(TViewForm *Sender)
{
    // A new document (-1) is no other window's document, however many new
    // cards are open.
    if (Sender && View() && View()->ID() != -1 && Sender->Identity().ID == View()->ID())
        Refresh(false);
}

void TDocumentForm::ReceiveData(QObject *, const QByteArray &) {}

void TDocumentForm::SetDateFieldFormat(data::Field &Field)
{
    int withTime = 0;
    // Without the settings store withTime stays 0, which gives the plain date format.
    if (shell::DBIni)
        withTime = shell::DBIni->GetOptInteger(kAllFirms, 0, rtl::dateToStr(rtl::toDate(QDate::currentDate())),
                                               QStringLiteral("General"), QStringLiteral("RealDateWithTime"), 0);
    if (withTime != 0) {
        Field.setEditMask(QStringLiteral("00.00.0000 00:00"));
        Field.setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    } else {
        Field.setEditMask(QStringLiteral("00.00.0000"));
        Field.setDisplayFormat(QStringLiteral("dd.mm.yyyy"));
    }
}

void TDocumentForm::FormActivate()
{
    TDiscountCardDM *reader = CreateDiscountCardDM();
    if (!reader)
        return;
    // The reader keeps the callback, so the callback holds a guarded pointer and drops the bytes
    // once the card is gone.
    const QPointer<TDocumentForm> self(this);
    reader->SetOnReceiveData([self](const QByteArray &bytes) {
        if (self)
            ui::guarded([&] { self->ReceiveData(self.data(), bytes); }, self.data());
    });
    m_readerAttached = true;
}

void TDocumentForm::FormDeactivate()
{
    // The callback is cleared before the reader is released, so it can't call a card that is no
    // longer active. The cleared flag keeps the destructor from releasing the reader a second
    // time.
    if (TDiscountCardDM *reader = DiscountCardDM())
        reader->SetOnReceiveData({});
    m_readerAttached = false;
    FreeDiscountCardDM();
}

bool TDocumentForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        ui::guarded([this] { FormActivate(); }, this);
    else if (event->type() == QEvent::WindowDeactivate)
        ui::guarded([this] { FormDeactivate(); }, this);
    return TViewForm::event(event);
}

void TDocumentForm::FocusLineField(const QString &) {}

void TDocumentForm::AddGoodsLine(data::DataSet &Lines, data::DataSet &Header, shell::TVariantMap &Values, double Price,
                                 int cdMoveParentNeed, bool CheckDuplicates, bool UseInvoicePrice, int cdMSH,
                                 double HowMany, double Gradus, double Temper)
{
    // A line still being edited is posted first, since Locate and Append below leave the current
    // row.
    if (Lines.isEditing())
        Lines.Post();

    const QVariant cdMain = value(Values, "cdMain");
    bool addToExisting = false;
    // The question comes up only for real goods, with no unit named by the caller and DUBL_IN_NACL
    // undefined. Locate stands last because it moves the cursor: it runs only when the other
    // conditions hold, and then leaves the existing line current for Edit.
    if (CheckDuplicates && cdMain.toInt() > 0
        && !(shell::DBIni && shell::DBIni->IsDefined(QStringLiteral("DUBL_IN_NACL"))) && cdMSH == 0
        && Lines.Locate(QStringLiteral("cdMain"), cdMain)) {
        switch (shell::AskYesNoCancel(QStringLiteral("Новая запись?"))) {
        case ui::Button::Yes:
            break;
        case ui::Button::No:
            addToExisting = true;
            break;
        default:
            return;
        }
    }

    try {
        if (addToExisting) {
            Lines.Edit();
            // The quantity is added to the line's own: 3 on the line and HowMany 2 give 5.
            data::Field &visible = field(Lines, "HowManyVisible");
            visible.setAsFloat(visible.AsFloat() + HowMany);
            priceGuarded([&] {
                const char *priceField = UseInvoicePrice ? "PriceSCFVisible" : "PriceVisible";
                data::Field &price = field(Lines, priceField);
                // Price 0 means no price was given, so the line keeps the one it has.
                if (Price != 0 && price.AsFloat() != Price)
                    price.setAsFloat(Price);
            });
            field(Lines, "cdMoveParentNeed").setAsInteger(cdMoveParentNeed);
        } else {
            fillNewLine(Lines, Header, Values, Price, cdMoveParentNeed, UseInvoicePrice, cdMSH, HowMany, Gradus,
                        Temper);
        }
    } catch (...) {
        // Drops the half-filled line or the started change, so a failure leaves no partial row in
        // edit. The error still reaches the caller.
        if (Lines.isEditing())
            Lines.Cancel();
        throw;
    }
}

void TDocumentForm::fillNewLine(data::DataSet &Lines, data::DataSet &Header, shell::TVariantMap &Values, double Price,
                                int cdMoveParentNeed, bool UseInvoicePrice, int cdMSH, double HowMany, double Gradus,
                                double Temper)
{
    // No recalculation while the line is filled; one at the end. The flag
    // comes back however the filling ends.
    struct ActiveGuard
    {
        TVisibleCalculator *calculator;
        bool active;
        ~ActiveGuard()
        {
            if (calculator)
                calculator->setActive(active);
        }
    } guard{LineCalculator.get(), LineCalculator ? LineCalculator->Active() : false};
    if (LineCalculator)
        LineCalculator->setActive(false);

    Lines.Append();
    field(Lines, "cdMain").setValue(value(Values, "cdMain"));
    // Lines without a cdManufacturer field skip the manufacturer's name as well.
    if (data::Field *manufacturer = Lines.FindField(QStringLiteral("cdManufacturer"))) {
        manufacturer->setAsInteger(value(Values, "cdManufacturer").toInt());
        field(Lines, "Manufacturer").setValue(value(Values, "Manufacturer"));
    }

    // A pick that names no unit (a price list row without one) is in the
    // goods' own unit.
    int baseMsh = value(Values, "cdMSH").toInt();
    if (baseMsh == 0) {
        baseMsh = GoodsOwnUnit(value(Values, "cdMain").toInt());
        // Values belongs to the caller, who sees this change too. The null MSH makes the code
        // below look the unit's name up by its key.
        Values.SetValue(QStringLiteral("cdMSH"), rtl::Variant(baseMsh));
        Values.SetValue(QStringLiteral("MSH"), rtl::Variant::null());
    }
    // Unit 0 asks for the base unit, which makes the ratio below 1.
    if (cdMSH == 0)
        cdMSH = baseMsh;
    field(Lines, "cdMSH").setAsInteger(cdMSH);
    field(Lines, "cdMSHMAIN").setAsInteger(baseMsh);

    field(Lines, "cdSign").setValue(value(Values, "cdSign"));
    field(Lines, "cdSignMove").setAsInteger(value(Values, "cdSign").toInt() == 1 ? 2 : 0);
    for (const char *name : {"Obozn", "Articul", "BarCode", "Collection", "SelfSize"})
        field(Lines, name).setValue(value(Values, name));

    // The name in Values is that of the base unit, so a line in another unit needs its own from
    // MshRef.
    if (cdMSH == baseMsh && !value(Values, "MSH").isNull()) {
        field(Lines, "MSH").setValue(value(Values, "MSH"));
    } else {
        data::Query msh;
        // a temporary query on the lines' database
        if (data::Connection *connection = Lines.connection())
            msh.setConnection(connection);
        else
            msh.setDatabaseName(shell::kMainDatabase);
        msh.setSQL(QStringLiteral("select Msh from MshRef where cdMsh = :CDMSH"));
        msh.ParamByName(QStringLiteral("CDMSH")).setAsInteger(cdMSH);
        msh.Open();
        field(Lines, "MSH").setValue(msh.IsEmpty() ? QVariant() : msh.Fields(0)->Value());
    }

    field(Lines, "Gamma").setValue(value(Values, "Gamma"));
    field(Lines, "Designer").setValue(value(Values, "Designer"));
    field(Lines, "cdMoney").setValue(field(Header, "cdMoney").Value());
    field(Lines, "MoneyRate").setValue(field(Header, "MoneyRate").Value());
    // A list that names no rate of its own (the price list) leaves the rate
    // to the document's rule; reading the missing name would give 0 %.
    rtl::Variant listedVat;
    const QVariant vat = Values.Find(QStringLiteral("NDS"), listedVat) ? listedVat.toQVariant() : QVariant();
    // The rate depends on the header's four client keys and its date, so these have to be filled
    // in before a line is added.
    field(Lines, "NDS_P")
        .setAsFloat(shell::GetNDSRate(
            field(Header, "cdClient").AsInteger(), field(Header, "cdClientSelf").AsInteger(),
            field(Header, "cdClientParent").AsInteger(), field(Header, "cdClientSelfParent").AsInteger(), vat,
            value(Values, "NDS_Prev").toDouble(), field(Header, "DocDate").AsDateTime(), true));
    field(Lines, "cdMoveParentNeed").setAsInteger(cdMoveParentNeed);

    const double ratio =
        cdMSH == baseMsh ? 1.0 : GetMshRatio(value(Values, "cdMsh"), cdMSH, value(Values, "cdMain"), Gradus, Temper);
    // Written as a negation so that NaN is refused along with zero and negative ratios. The
    // exception makes AddGoodsLine cancel the appended line.
    if (!(ratio > 0))
        throw rtl::Error(QStringLiteral("Неверный коэффициент пересчета: ") + QString::number(ratio, 'g', 15));
    field(Lines, "MshRate").setAsFloat(ratio);
    field(Lines, "Gradus").setAsFloat(Gradus);
    field(Lines, "Temper").setAsFloat(Temper);
    field(Lines, "HowManyVisible").setAsFloat(HowMany);

    // Tells Recalc which price to start from. It moves to the invoice price only after that
    // assignment has succeeded.
    int changed = TVisibleCalculator::PriceVisible;
    priceGuarded([&] {
        if (UseInvoicePrice) {
            // Price is per base unit: at 5 with a ratio of 12, the line's price becomes 60.
            field(Lines, "PriceSCFVisible").setAsFloat(Price * ratio);
            changed = TVisibleCalculator::PriceSCFVisible;
        } else {
            field(Lines, "PriceBaseVisible").setAsFloat(Price * ratio);
            field(Lines, "PriceVisible").setAsFloat(Price * ratio);
            changed = TVisibleCalculator::PriceVisible;
        }
    });

    if (cdEconomy != 0) {
        field(Lines, "cdEconomy").setAsInteger(cdEconomy);
        field(Lines, "Economy").setAsString(Economy);
    } else {
        field(Lines, "cdEconomy").setAsInteger(0);
        field(Lines, "Economy").setAsString(QStringLiteral("Нет"));
    }

    // The single recalculation, made once quantity, rate and price are all in place. The guard
    // restores the calculator's flag only on leaving the function, after the focus call.
    if (LineCalculator)
        LineCalculator->Recalc(changed);
    FocusLineField(QStringLiteral("HowManyVisible"));
}

} // namespace views
