/*
 * Turns a picked goods row into a line of a document, or adds its quantity to a line already
 * there. Pick settles quantity, unit and price from the settings, the price service and the
 * dialogs, then hands them to AddOrMerge, which either raises an existing line through mergeInto
 * or builds a new one through appendLine. The methods share the header and line data sets, and
 * they work on whichever line is current, so the cursor position and edit state matter between
 * calls. A line that came from one plain quantity is left in edit state, while lines made from
 * tanks are posted one by one.
 */
#include "masterdata/main_list_line_entry.h"

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_format.h"
#include "platform/rtl/number_parsing.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/quantity_dialogs.h"
#include "views/visible_calculator.h"

#include <QDate>

#include <optional>
#include <vector>

namespace masterdata {

namespace {

// Name written together with template code 0 when a line has no template.
const QString kNoTemplate = QStringLiteral("Нет");
// Stock is a floating-point sum, so a remainder at or below this counts as none: 0.000000005 is
// refused just like 0.
constexpr double kNoRest = 1e-8;

// An absent column and a null value both read as 0, so callers can't tell them from a stored 0.
int rowInt(const data::DataSet &row, const char *name)
{
    const data::Field *f = row.FindField(QLatin1String(name));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

double rowFloat(const data::DataSet &row, const char *name)
{
    const data::Field *f = row.FindField(QLatin1String(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Gives an invalid QVariant for an absent column, where a present but empty one may give a null
// value; itemVat tests for both.
QVariant rowValue(const data::DataSet &row, const char *name)
{
    const data::Field *f = row.FindField(QLatin1String(name));
    return f ? f->Value() : QVariant();
}

// A line field the Part names only where the lines have it.
void setIfPresent(data::DataSet &lines, const char *name, const QVariant &value)
{
    if (data::Field *f = lines.FindField(QLatin1String(name)))
        f->setValue(value);
}

// The first of the item's, its subgroup's and its group's VAT rates that is
// set; null when none is.
QVariant itemVat(const data::DataSet &row)
{
    // The order of the names is the priority. A rate of 0 counts as set: with NDS null, NDSSIGNSUB
    // 0 and NDSSIGN 20 the result is 0, not 20.
    for (const char *name : {"NDS", "NDSSIGNSUB", "NDSSIGN"}) {
        const QVariant value = rowValue(row, name);
        if (value.isValid() && !value.isNull())
            return value;
    }
    return {};
}

// A number typed into an input box; nullopt when cancelled. A text that is
// not a number says so and counts as cancelled, so that nothing is added.
std::optional<double> askNumber(const QString &caption, double value)
{
    QString text = rtl::floatToStr(value);
    if (!ui::DialogService::instance().InputQuery(caption, QString(), text))
        return std::nullopt;
    const std::optional<double> typed = rtl::tryStrToFloat(text.trimmed());
    if (!typed) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Некорректный ввод!"));
        return std::nullopt;
    }
    return typed;
}

// May be null, so callers test the pointer and fall back to built-in defaults.
shell::tDBIniFile *settings()
{
    return shell::DBIni;
}

} // namespace

TMainListLineEntry::TMainListLineEntry(data::DataSet &Header, data::DataSet &Lines,
                                       views::TVisibleCalculator *Calculator)
    : m_header(Header)
    , m_lines(Lines)
    , m_calculator(Calculator)
{}

// Unlike rowInt, this uses the field without a presence test, so the header must have it; only a
// null value is turned into 0. Optional header fields go through headerOptional in appendLine
// instead.
int TMainListLineEntry::headerInt(const char *name) const
{
    const data::Field *f = m_header.FieldByName(QLatin1String(name));
    return f->IsNull() ? 0 : f->AsInteger();
}

double TMainListLineEntry::headerFloat(const char *name) const
{
    const data::Field *f = m_header.FieldByName(QLatin1String(name));
    return f->IsNull() ? 0.0 : f->AsFloat();
}

QString TMainListLineEntry::HeaderDateText() const
{
    // A null date gives an empty string, and Pick passes that on unchanged to the settings and to
    // GetPrice.
    const data::Field *f = m_header.FieldByName(QStringLiteral("DOCDATE"));
    if (f->IsNull())
        return QString();
    return rtl::dateOf(f->AsDateTime()).toString(QStringLiteral("dd.MM.yyyy"));
}

// The quantity and price questions come before the first change to the lines, so cancelling one of
// them leaves the data set as it was. The question whether to merge comes later, inside
// AddOrMerge.
bool TMainListLineEntry::Pick(const data::DataSet &Row, const TMainList::StockChoice &Stock, const Options &Options)
{
    const int cdMain = rowInt(Row, "CDMAIN");
    const int cdSign = rowInt(Row, "CDSIGN");
    ui::DialogService &dialogs = ui::DialogService::instance();
    // Items with CDSIGN 1 are exempt from the stock check and can be added with no remainder.
    if (Options.NotInsertWithoutRest && rowFloat(Row, "HOWMANYREST") <= kNoRest && cdSign != 1) {
        dialogs.ShowMessage(QStringLiteral("Нельзя добавлять товар, которого нет на складе!"));
        return false;
    }

    const int firm = headerInt("CDCLIENTSELF");
    const QString dateText = HeaderDateText();
    shell::tDBIniFile *ini = settings();
    // The quantity is the remainder of the chosen stock card when LinkHowmanyNeed is on, otherwise
    // HowmanyDefault, and 1 when there are no settings or no such entry. The dialogs below may
    // still replace it.
    double howMany = 1;
    if (ini && ini->GetOptBool(firm, 0, dateText, QStringLiteral("GENERAL"), QStringLiteral("LinkHowmanyNeed"), false))
        howMany = Stock.RestInSel;
    else if (ini)
        howMany = ini->GetOptInteger(firm, 0, dateText, QStringLiteral("GENERAL"), QStringLiteral("HowmanyDefault"), 1);
    double temper = 0;
    double gradus = 0;
    int unit = 0;
    bool mergeAllowed = false;
    // Today stands in for a missing stock date. The text made from it matters only when the stock
    // choice has no extended attribute of its own.
    const QDate stockDate = Stock.DocDateSel.isValid() ? Stock.DocDateSel.date() : QDate::currentDate();
    const QString extendedAttr =
        Stock.ExtendedAttrSel.isEmpty() ? stockDate.toString(QStringLiteral("dd.MM.yyyy")) : Stock.ExtendedAttrSel;

    const int docType = headerInt("CDSIGNDOCUM");
    const int cdClient = headerInt("CDCLIENT");
    const int cdDocum = headerInt("CDDOCUM");
    const double moneyRate = headerFloat("MONEYRATE");
    // These are the starting values GetPrice fills in. Without the data module the price stays 0,
    // which mergeInto takes as "leave the line's price alone".
    double price = 0;
    bool isScf = false;
    QVariant category;
    if (shell::DrugDataModule)
        shell::DrugDataModule->GetPrice(cdDocum, cdMain, firm, cdClient, Stock.cdMoveInSel,
                                        rowInt(Row, "CDMANUFACTURER"), dateText, Options.PriceField, price, isScf,
                                        category);
    // Converts to the document's currency before the user sees the price: 10 at a rate of 2.5 is
    // offered as 25. The excise gets the same factor.
    price *= moneyRate;
    const double excise = rowFloat(Row, "AKC") * moneyRate;

    views::TTankList tanks;
    int spiritUnit = -1;
    const QString section = QStringLiteral("ADV_HOWMANY_INPUT_CDSIGNS");
    // Entry by size needs two settings, one for the item's CDSIGN and one for PENOPLAST. Merging
    // stays off on this path, because the line has its own unit and density.
    if (ini && ini->ReadBool(section, QString::number(cdSign), false)
        && ini->ReadBool(section, QStringLiteral("PENOPLAST"), false)) {
        const views::InputQuantityBySizeFn &bySize = views::QuantityDialogs().InputQuantityBySize;
        if (!bySize) {
            dialogs.InfoBox(views::QuantityDialogsMissingText());
            return false;
        }
        double kg = 0;
        double kgPerM3 = 0;
        int cdMsh = 0;
        if (!bySize(kg, kgPerM3, cdMsh, cdMain))
            return false;
        // The density travels in gradus and the fixed 20 in temper; appendLine hands both to
        // GetMshRatio when the chosen unit differs from the item's.
        howMany = kg;
        gradus = kgPerM3;
        unit = cdMsh;
        temper = 20.0;
    } else {
        // The SPIRTY section maps an item key to a unit. A missing entry gives -1, and a value
        // below 1 means an ordinary item, the one case where merging is allowed.
        spiritUnit = cdMain > 0 && ini ? ini->ReadInteger(QStringLiteral("SPIRTY"), QString::number(cdMain), -1) : -1;
        if (spiritUnit < 1) {
            mergeAllowed = true;
            if (Options.AskHowmany) {
                const std::optional<double> typed = askNumber(QStringLiteral("Введите кол-во"), howMany);
                if (!typed)
                    return false;
                howMany = *typed;
            }
        } else if (docType == 1 || docType == 2) {
            // Document types 1 and 2 have separate tank dialogs, each called with its own form
            // name as ident. Either function may be unset, which is reported and ends the pick.
            const views::InputSpiritByTanksFn &byTanks = docType == 1 ? views::QuantityDialogs().InputSpiritByTanks2
                                                                      : views::QuantityDialogs().InputSpiritByTanks;
            if (!byTanks) {
                dialogs.InfoBox(views::QuantityDialogsMissingText());
                return false;
            }
            const QString ident = docType == 1 ? QStringLiteral("TInCardForm") : QStringLiteral("TOutCardForm");
            // Confirming with no tanks counts as a cancel; otherwise the empty list would fall
            // through to the single-line path below.
            if (!byTanks(gradus, temper, tanks, ident, cdMain, rowValue(Row, "OBOZN").toString()) || tanks.empty())
                return false;
        }
    }

    // The typed price replaces the converted one and isn't multiplied by the rate again. With
    // several tanks it applies to each of their lines.
    if (Options.AskPrice) {
        const std::optional<double> typed = askNumber(QStringLiteral("Введите цену"), price);
        if (!typed)
            return false;
        price = *typed;
    }

    // What every added or merged line gets besides the goods.
    const auto finishLine = [&] {
        // AddOrMerge normally leaves the line in edit state; Edit is called just when it doesn't,
        // so the fields below can be written.
        if (!m_lines.isEditing())
            m_lines.Edit();
        setIfPresent(m_lines, "AKCVISIBLE", excise);
        setIfPresent(m_lines, "CD2", category);
        // A cdMoveInSel of 0 means no stock card was chosen, so there is nothing to copy from it.
        if (Stock.cdMoveInSel != 0) {
            setIfPresent(m_lines, "ADDPRM", Stock.AddPrmSel);
            if (ini && ini->ReadBool(QStringLiteral("OutCardForm"), QStringLiteral("Copy_Rec_Date_To_Ext_Attr"), false))
                setIfPresent(m_lines, "EXTENDED_ATTR", extendedAttr);
        }
        if (docType == 2 || docType == 3)
            setIfPresent(m_lines, "DISCOUNT", m_header.FieldByName(QStringLiteral("CUSTOM_PERCENT"))->Value());
    };

    if (!tanks.empty()) {
        // A spirit: one line a tank, in the spirit's unit, the corrected
        // volume as the quantity. The dialog's tanks are one receipt: a tank
        // that cannot be added takes the lines of the others back with it.
        std::vector<data::Bookmark> added;
        // Undoes the tanks entered so far. The unfinished line is cancelled first, as it has no
        // bookmark yet, then the posted ones are deleted from last to first, skipping bookmarks
        // that no longer hold.
        const auto takeBack = [&] {
            if (m_lines.isEditing())
                m_lines.Cancel();
            for (auto it = added.rbegin(); it != added.rend(); ++it)
                if (m_lines.BookmarkValid(*it)) {
                    m_lines.GotoBookmark(*it);
                    m_lines.Delete();
                }
        };
        try {
            for (const views::TTank &tank : tanks) {
                // With merging off, AddOrMerge asks nothing and reports trouble by throwing, so a
                // failed tank normally reaches takeBack through the catch block.
                if (!AddOrMerge(Row, temper, gradus, tank.Volume, spiritUnit, isScf, false, Stock.cdMoveInSel, price)) {
                    takeBack();
                    return false;
                }
                finishLine();
                // Must follow finishLine, which may have put the stock card's ADDPRM here; the
                // tank number has to win.
                setIfPresent(m_lines, "ADDPRM", tank.Number);
                // The document quantity is the volume less the expansion: a volume of 1000 with an
                // expansion of 12.5 gives 987.5, and the 12.5 is kept in COMMENT with two
                // decimals.
                setIfPresent(m_lines, "DOCHOWMANYVISIBLE", tank.Volume - tank.Expansion);
                setIfPresent(m_lines, "COMMENT", rtl::formatFloat(u"0.00", tank.Expansion));
                // Posting comes before the bookmark is taken, so that takeBack can find a stored
                // line and the next tank starts with nothing pending.
                m_lines.Post();
                added.push_back(m_lines.GetBookmark());
            }
        } catch (...) {
            takeBack();
            throw;
        }
        return true;
    }
    if (!AddOrMerge(Row, temper, gradus, howMany, unit, isScf, mergeAllowed, Stock.cdMoveInSel, price))
        return false;
    // The line isn't posted here. It stays open for the user to correct, and the next AddOrMerge
    // posts it if it is still being edited.
    finishLine();
    return true;
}

bool TMainListLineEntry::AddOrMerge(const data::DataSet &Row, double Temper, double Gradus, double HowMany, int cdMsh,
                                    bool IsSCF, bool MergeAllowed, int cdMoveParent, double Price)
{
    // Locate and Append move off the current line, so pending changes are stored first. This
    // happens even if the user then cancels the merge question.
    if (m_lines.isEditing())
        m_lines.Post();
    const int cdMain = rowInt(Row, "CDMAIN");
    shell::tDBIniFile *ini = settings();
    // The presence of the setting decides, not its value.
    const bool duplicatesAllowed = ini && ini->IsDefined(QStringLiteral("DUBL_IN_NACL"));
    bool merge = false;
    // The merged quantity is added without conversion, so a call that names a unit of its own gets
    // a new line. Locate also moves the cursor to the matching line, which mergeInto then edits.
    if (MergeAllowed && cdMain >= 1 && !duplicatesAllowed && cdMsh == 0
        && m_lines.Locate(QStringLiteral("CDMAIN"), cdMain)) {
        // Yes adds a new line, No merges into the one found, and Cancel gives up.
        const ui::Button answer = ui::DialogService::instance().MessageDlg(
            QStringLiteral("Новая запись?"), ui::MessageKind::Confirmation,
            {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
        if (answer == ui::Button::Cancel)
            return false;
        merge = answer == ui::Button::No;
    }
    try {
        if (merge)
            mergeInto(HowMany, IsSCF, cdMoveParent, Price);
        else
            appendLine(Row, Temper, Gradus, HowMany, cdMsh, IsSCF, cdMoveParent, Price);
    } catch (...) {
        // Drops the half-filled or half-changed line, for example after a bad unit ratio, before
        // the error goes on to the caller.
        if (m_lines.isEditing())
            m_lines.Cancel();
        throw;
    }
    return true;
}

void TMainListLineEntry::setPrice(const char *field, double value)
{
    try {
        m_lines.FieldByName(QLatin1String(field))->setAsFloat(value);
    } catch (const std::exception &) {
        // The price is the user's to type then; the line stays.
        ui::DialogService::instance().ErrorBox(QStringLiteral("Не выбрана цена"));
    }
}

void TMainListLineEntry::mergeInto(double HowMany, bool IsSCF, int cdMoveParent, double Price)
{
    m_lines.Edit();
    data::Field *howMany = m_lines.FieldByName(QStringLiteral("HOWMANYVISIBLE"));
    // Adds to what is there: a line with 3 and a pick of 2 becomes 5.
    howMany->setAsFloat(howMany->AsFloat() + HowMany);
    // A price of 0 means none was found and keeps the line's own. An equal price isn't written
    // again, and a different one replaces it for the whole merged quantity.
    if (Price != 0) {
        const char *name = IsSCF ? "PRICESCFVISIBLE" : "PRICEVISIBLE";
        const data::Field *current = m_lines.FindField(QLatin1String(name));
        if (!current || current->AsFloat() != Price)
            setPrice(name, Price);
    }
    setIfPresent(m_lines, "CDMOVEPARENTNEED", cdMoveParent);
}

void TMainListLineEntry::appendLine(const data::DataSet &Row, double Temper, double Gradus, double HowMany, int cdMsh,
                                    bool IsSCF, int cdMoveParent, double Price)
{
    const bool wasActive = m_calculator ? m_calculator->Active() : false;
    // Stands for "no earlier line" when the list is empty. Otherwise the VAT and the template come
    // from the line that is current now, so they must be read before Append moves to the new one.
    double previousVat = -1;
    QVariant keptTemplate = 0;
    QVariant keptTemplateName = kNoTemplate;
    if (!m_lines.IsEmpty()) {
        previousVat = m_lines.FieldByName(QStringLiteral("NDS_P"))->AsFloat();
        if (const data::Field *f = m_lines.FindField(QStringLiteral("CDECONOMY")))
            keptTemplate = f->Value();
        if (const data::Field *f = m_lines.FindField(QStringLiteral("ECONOMY")))
            keptTemplateName = f->Value();
    }
    m_lines.Append();
    // Kept off while the fields are filled one by one, so that it doesn't work from a half-built
    // line.
    if (m_calculator)
        m_calculator->setActive(false);
    // Gives the calculator back its earlier state on every way out, including the throw for a bad
    // ratio.
    struct Restore
    {
        views::TVisibleCalculator *calculator;
        bool active;
        ~Restore()
        {
            if (calculator)
                calculator->setActive(active);
        }
    } restore{m_calculator, wasActive};

    const int cdMain = rowInt(Row, "CDMAIN");
    const int itemUnit = rowInt(Row, "CDMSH");
    const int cdSign = rowInt(Row, "CDSIGN");
    m_lines.FieldByName(QStringLiteral("CDMAIN"))->setAsInteger(cdMain);
    if (m_lines.FindField(QStringLiteral("CDMANUFACTURER"))) {
        setIfPresent(m_lines, "CDMANUFACTURER", rowInt(Row, "CDMANUFACTURER"));
        setIfPresent(m_lines, "MANUFACTURER", rowValue(Row, "MANUFACTURER"));
    }
    // A cdMsh of 0 means the item's own unit: with item unit 3, cdMsh 0 gives 3 and ratio 1, while
    // cdMsh 5 gives 5 and a ratio from GetMshRatio.
    const int unit = cdMsh == 0 ? itemUnit : cdMsh;
    m_lines.FieldByName(QStringLiteral("CDMSH"))->setAsInteger(unit);
    setIfPresent(m_lines, "CDMSHMAIN", itemUnit);
    setIfPresent(m_lines, "CDSIGN", cdSign);
    setIfPresent(m_lines, "CDSIGNMOVE", cdSign == 1 ? 2 : 0);
    for (const char *name : {"OBOZN", "ARTICUL", "BARCODE", "COLLECTION", "SELFSIZE"})
        setIfPresent(m_lines, name, rowValue(Row, name));
    if (m_lines.FindField(QStringLiteral("MSH"))) {
        QVariant unitName = rowValue(Row, "MSH");
        // The row's unit name belongs to the item's unit, so another unit needs a look-up. If that
        // finds nothing the name is left null rather than wrong.
        if (unit != itemUnit) {
            QVariant found;
            unitName = shell::SelectValue(QStringLiteral("select Msh from MshRef where cdMsh = :K"), found,
                                          {{QStringLiteral("K"), unit}})
                           ? found
                           : QVariant();
        }
        setIfPresent(m_lines, "MSH", unitName);
    }
    for (const char *name : {"GAMMA", "DESIGNER"})
        setIfPresent(m_lines, name, rowValue(Row, name));
    for (const char *name : {"CDMONEY", "MONEYRATE"})
        if (const data::Field *f = m_header.FindField(QLatin1String(name)))
            setIfPresent(m_lines, name, f->Value());

    const auto headerOptional = [this](const char *name) {
        const data::Field *f = m_header.FindField(QLatin1String(name));
        return f && !f->IsNull() ? f->AsInteger() : 0;
    };
    const data::Field *date = m_header.FieldByName(QStringLiteral("DOCDATE"));
    // The rate is worked out from both parties, their parents (0 when the header has none), the
    // item's own rate, the earlier line's rate and the document date, with 0.0 for a null date.
    const double vat = shell::GetNDSRate(headerInt("CDCLIENT"), headerInt("CDCLIENTSELF"),
                                         headerOptional("CDCLIENTPARENT"), headerOptional("CDCLIENTSELFPARENT"),
                                         itemVat(Row), previousVat, date->IsNull() ? 0.0 : date->AsDateTime(), true);
    m_lines.FieldByName(QStringLiteral("NDS_P"))->setAsFloat(vat);
    setIfPresent(m_lines, "CDMOVEPARENTNEED", cdMoveParent);

    // The ratio turns a price per item unit into a price per line unit: 100 at a ratio of 0.8
    // becomes 80. HowMany is already in the line's unit and isn't scaled.
    const double ratio = unit != itemUnit ? views::GetMshRatio(itemUnit, unit, cdMain, Gradus, Temper) : 1.0;
    // A zero or negative ratio would spoil the prices; AddOrMerge cancels the new line when this
    // is thrown.
    if (ratio <= 0)
        throw rtl::Error(QStringLiteral("Неверный коэффициент пересчета: ") + rtl::floatToStr(ratio));
    setIfPresent(m_lines, "MSHRATE", ratio);
    setIfPresent(m_lines, "GRADUS", Gradus);
    setIfPresent(m_lines, "TEMPER", Temper);
    setIfPresent(m_lines, "HOWMANYVISIBLE", HowMany);

    // Names the price that was entered, so that Recalc starts from that one.
    int recalcField = views::TVisibleCalculator::PriceVisible;
    if (IsSCF) {
        setPrice("PRICESCFVISIBLE", Price * ratio);
        recalcField = views::TVisibleCalculator::PriceSCFVisible;
    } else {
        setPrice("PRICEBASEVISIBLE", Price * ratio);
        setPrice("PRICEVISIBLE", Price * ratio);
    }
    // Code and name are kept as a pair. If either is missing, both fall back to 0 and "Нет", so a
    // line can't carry a code without its name.
    const bool noTemplate = keptTemplate.isNull() || keptTemplate.toInt() == 0 || keptTemplateName.isNull()
                            || keptTemplateName.toString().isEmpty();
    setIfPresent(m_lines, "CDECONOMY", noTemplate ? QVariant(0) : keptTemplate);
    setIfPresent(m_lines, "ECONOMY", noTemplate ? QVariant(kNoTemplate) : keptTemplateName);
    if (m_calculator) {
        // The earlier state must be back before Recalc, which needs the finished line; the guard
        // sets the same value once more on return.
        m_calculator->setActive(wasActive);
        m_calculator->Recalc(recalcField);
    }
}

} // namespace masterdata
