/*
 * Shows and saves two cards of a person kept in the client table: an employee and a private
 * person. Each form constructor loads one joined row through CardQ, gives CardUPD a script that
 * writes the row back to its separate tables, and lays out controls bound to the same column
 * names. A column thus has to agree in the select, the write list and the control.
 * RegisterEmployeeCards makes both views available by name; a view creates its form through
 * FormClass.
 */
#include "masterdata/employee_card.h"

#include "controls/db_edit.h"
#include "controls/kiv_query.h"
#include "masterdata/list_form_helpers_p.h"
#include "shell/services/script_update_sql.h"
#include "views/entry_points.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// The names join outer: a client whose employee row, post, region or city is
// missing still opens as itself.
const char *const kEmployeeSelect =
    "select C.cdClient, C.Client Name, C.ClientShort, C.PSPSerial, C.PSPSerialChar, C.PSPNum, C.PSPDate,\n"
    "  C.PSPWhere, C.DateBorn, CD.INN, CD.cdDolg, S.Name Staff, E.WRTINDEX, E.CDWRTREGION, R.Region,\n"
    "  E.WRTDISTRICT, E.CDWRTCITY, CR.City, E.WRTEXURB, E.WRTSTREET, E.WRTBLOCK, E.WRTHOUSE, E.WRTBULDING,\n"
    "  E.WRTFLAT, E.WRTSITY, E.WRTORIGIN, E.PHONE, E.BRNSITY, E.BRNORIGIN, E.BRNDISTRICT, E.BRNCOUNTRY,\n"
    "  E.LIVINDEX, E.LIV, E.ACCOUNT\n"
    "from ClientRef C\n"
    "  left join EmployeeRef E on E.cdClient = C.cdClient\n"
    "  left join ClientDetailRef CD on CD.cdClient = C.cdClient\n"
    "  left join RegionRef R on R.cdRegion = E.cdWrtRegion\n"
    "  left join CityRef CR on CR.cdCity = E.cdWrtCity\n"
    "  left join StaffPostRef S on S.cdStaffPost = CD.cdDolg\n"
    "where C.cdClient = :cdClient";

// The EmployeeRef columns the card writes back. Each is also in the select above, where its
// parameter takes its value. WRTSITY, WRTORIGIN and ACCOUNT have no control on the card and go
// back as they were read. REGION and CITY are absent because they are names joined in from other
// tables.
const char *const kEmployeeFields = "WRTSITY, WRTORIGIN, WRTSTREET, WRTBLOCK, WRTHOUSE, WRTBULDING, WRTFLAT, LIV, "
                                    "PHONE, ACCOUNT, BRNSITY, BRNDISTRICT, BRNORIGIN, BRNCOUNTRY, WRTINDEX, "
                                    "WRTDISTRICT, WRTEXURB, LIVINDEX, CDWRTREGION, CDWRTCITY";

// Address, phone, region and city come from ClientDetailRef here, while the employee card reads
// its own from EmployeeRef. The outer joins let a person with no detail row or place still open.
const char *const kPersonSelect =
    "select C.cdClient, C.Client Name, C.ClientShort, C.PSPSerial, C.PSPSerialChar, C.PSPNum, C.PSPDate,\n"
    "  C.PSPWhere, C.DateBorn, CD.INN, CD.AdressJur, CD.AdressFact, CD.Phone, CD.cdRegion, CD.cdCity,\n"
    "  CD.cdCountry, R.Region, CR.City, CN.Country, CD.DiscountCardID\n"
    "from ClientRef C\n"
    "  left join ClientDetailRef CD on CD.cdClient = C.cdClient\n"
    "  left join RegionRef R on R.cdRegion = CD.cdRegion\n"
    "  left join CityRef CR on CR.cdCity = CD.cdCity\n"
    "  left join CountryRef CN on CN.cdCountry = CD.cdCountry\n"
    "where C.cdClient = :cdClient";

// The ClientDetailRef columns this card writes, all present in the select above. The joined
// REGION, CITY and COUNTRY names are for display, so only their keys are listed.
const char *const kPersonDetailFields =
    "INN, ADRESSJUR, ADRESSFACT, PHONE, CDCITY, CDREGION, CDCOUNTRY, DISCOUNTCARDID";

// Writes the row the client's trigger may have made already, or makes it.
QString upsert(const char *table, const QStringList &fields)
{
    // With INN and CDDOLG for ClientDetailRef the columns become CDCLIENT, INN, CDDOLG, and the
    // row is matched on CDCLIENT. An existing row keeps the columns not listed, so a card changes
    // only the fields it names. CDCLIENT is added here and must not be in the list as well.
    return QStringLiteral("update or insert into %1 (CDCLIENT, %2)\nvalues (:CDCLIENT, %3)\nmatching (CDCLIENT)")
        .arg(QLatin1String(table), fields.join(QStringLiteral(", ")), internal::paramList(fields));
}

// NAME is the alias both selects give to ClientRef.Client, so the parameter follows the alias and
// not the column. The client's sign is not touched, so saving a card cannot turn one kind of
// client into another.
const QString kClientModify = QStringLiteral(
    "update ClientRef set Client = :NAME, ClientShort = :CLIENTSHORT, DATEBORN = :DATEBORN, PSPSERIAL = :PSPSERIAL,\n"
    "  PSPSERIALCHAR = :PSPSERIALCHAR, PSPNUM = :PSPNUM, PSPDATE = :PSPDATE, PSPWHERE = :PSPWHERE\n"
    "where cdClient = :OLD_CDCLIENT");

// The sign fixes the kind of client when the row is made: 1 from the employee card, 12 from the
// private-person card.
QString clientInsert(int sign)
{
    return QStringLiteral("insert into ClientRef (cdClient, Client, cdSignClient, ClientShort, PSPSERIAL, "
                          "PSPSERIALCHAR, PSPNUM, PSPDATE, PSPWHERE, DATEBORN)\n"
                          "values (:CDCLIENT, :NAME, %1, :CLIENTSHORT, :PSPSERIAL, :PSPSERIALCHAR, :PSPNUM, "
                          ":PSPDATE, :PSPWHERE, :DATEBORN)")
        .arg(sign);
}

// The passport panel both cards show under their header.
QFormLayout *passportPanel(QWidget *parent, const char *title, QBoxLayout *into)
{
    // Despite its name this makes any titled group: the employee card calls it four times, for
    // passport, registration, birthplace and residence. All those boxes share the object name
    // PassportP, so a search by that name does not single one out.
    auto *box = new QGroupBox(QString::fromUtf8(title), parent);
    box->setObjectName(QStringLiteral("PassportP"));
    into->addWidget(box);
    return new QFormLayout(box);
}

} // namespace

// --- the employee card ----------------------------------------------------------

TEmployee::TEmployee(Token token, const QString &params, int key)
    : TClientKeyView(token, params)
    , cdClient(key)
{}

std::unique_ptr<views::TViewForm> TEmployee::FormClass()
{
    return std::make_unique<TEmployeeCardForm>();
}

// Builds the layout from the top down: the header with the post, then passport beside registration
// address, then birthplace beside residence.
TEmployeeCardForm::TEmployeeCardForm(QWidget *parent)
    : TPersonCardForm("EmployeeCardForm", "Карточка сотрудника", parent)
{
    // The registration address's eleven rows want the height.
    resize(760, 800);
    CardQ->setSQL(QString::fromUtf8(kEmployeeSelect));
    const QStringList employee = internal::fieldList(kEmployeeFields);
    // Only the tax number and post are written to ClientDetailRef, so an address or phone already
    // stored there stays as it is.
    const QString detail = upsert("ClientDetailRef", {QStringLiteral("INN"), QStringLiteral("CDDOLG")});
    // One save writes three tables, with a "^" line between the statements. ClientRef comes first,
    // as the other two rows hang on its cdClient.
    CardUPD->setModifySQL(
        {kClientModify, QStringLiteral("^"), detail, QStringLiteral("^"), upsert("EmployeeRef", employee)});
    // The detail and employee parts are the same as for a change, since update or insert works
    // whether or not those rows exist yet.
    CardUPD->setInsertSQL(
        {clientInsert(1), QStringLiteral("^"), detail, QStringLiteral("^"), upsert("EmployeeRef", employee)});

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("CardP"));
    auto *layout = new QVBoxLayout(central);
    auto *header = new QWidget(central);
    QFormLayout *form = buildHeader(header, true);
    // The user picks a post by name: CDDOLG holds the key that is saved, STAFF the joined name
    // that is shown.
    addReference(form, "StaffPostRef", "CDDOLG", "STAFF", "Должность ");
    layout->addWidget(header);

    auto *columns = new QHBoxLayout;
    layout->addLayout(columns);
    QFormLayout *passport = passportPanel(central, "Паспорт", columns);
    addEdit(passport, "PSPSERIAL", "Серия ");
    addEdit(passport, "PSPSERIALCHAR", "");
    addEdit(passport, "PSPNUM", "Номер");
    addSessionDate(passport, "PSPDATE", "Дата выд");
    addEdit(passport, "PSPWHERE", "Выдан");
    QFormLayout *address = passportPanel(central, "Прописка", columns);
    addEdit(address, "WRTINDEX", "Индекс");
    // Bound to the registration region key of EmployeeRef, the one the select joins RegionRef on,
    // so key and shown name belong together.
    addReference(address, "RegionRef", "CDWRTREGION", "REGION", "Область");
    addEdit(address, "WRTDISTRICT", "Район");
    addReference(address, "CityRef", "CDWRTCITY", "CITY", "Город");
    addEdit(address, "WRTEXURB", "Поселок");
    addEdit(address, "WRTSTREET", "Улица");
    addEdit(address, "WRTBLOCK", "Квартал");
    addEdit(address, "WRTHOUSE", "Дом");
    addEdit(address, "WRTBULDING", "Корпус");
    addEdit(address, "WRTFLAT", "Квартира");
    addEdit(address, "PHONE", "Телефон");
    auto *lower = new QHBoxLayout;
    layout->addLayout(lower);
    QFormLayout *birth = passportPanel(central, "Место рождения", lower);
    addEdit(birth, "BRNSITY", "Город/село и др.");
    addEdit(birth, "BRNORIGIN", "Область");
    addEdit(birth, "BRNDISTRICT", "Район");
    addEdit(birth, "BRNCOUNTRY", "Страна");
    QFormLayout *lives = passportPanel(central, "Проживает", lower);
    addEdit(lives, "LIVINDEX", "Индекс");
    addEdit(lives, "LIV", "");
    setCentralWidget(central);
}

// These are the key columns of the three addReference calls in the constructor; a reference added
// there or removed should be matched here.
QStringList TEmployeeCardForm::ZeroKeys() const
{
    return {QStringLiteral("CDDOLG"), QStringLiteral("CDWRTREGION"), QStringLiteral("CDWRTCITY")};
}

// --- the private-person card ------------------------------------------------------

std::unique_ptr<views::TViewForm> TClientOutMan::FormClass()
{
    return std::make_unique<TClientOutManCardForm>();
}

// Unlike the employee card this one writes two tables, ClientRef and ClientDetailRef, and stacks
// its panels in one column.
TClientOutManCardForm::TClientOutManCardForm(QWidget *parent)
    : TPersonCardForm("ClientOutManCardForm", "Карточка физического лица", parent)
{
    resize(620, 560);
    CardQ->setSQL(QString::fromUtf8(kPersonSelect));
    const QString detail = upsert("ClientDetailRef", internal::fieldList(kPersonDetailFields));
    CardUPD->setModifySQL({kClientModify, QStringLiteral("^"), detail});
    // ClientRef is inserted before the detail row that carries its key; the detail statement is
    // shared with the change script.
    CardUPD->setInsertSQL({clientInsert(12), QStringLiteral("^"), detail});

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("CardP"));
    auto *layout = new QVBoxLayout(central);
    auto *header = new QWidget(central);
    QFormLayout *form = buildHeader(header, false);
    addEdit(form, "DISCOUNTCARDID", "Карта ск");
    layout->addWidget(header);
    QFormLayout *passport = passportPanel(central, "Паспортные данные", layout);
    addEdit(passport, "PSPSERIAL", "Серия ");
    addEdit(passport, "PSPSERIALCHAR", "");
    addEdit(passport, "PSPNUM", "Номер");
    addDate(passport, "PSPDATE", "Дата выд");
    addEdit(passport, "PSPWHERE", "Выдан");
    addEdit(passport, "PHONE", "Телефоны");
    addEdit(passport, "ADRESSJUR", "Адрес прописки");
    addEdit(passport, "ADRESSFACT", "Адрес проживания");
    addReference(passport, "CityRef", "CDCITY", "CITY", "Город ");
    addReference(passport, "RegionRef", "CDREGION", "REGION", "Регион ");
    addReference(passport, "CountryRef", "CDCOUNTRY", "COUNTRY", "Страна ");
    setCentralWidget(central);
}

// Again one key for each reference on the card: city, region and country.
QStringList TClientOutManCardForm::ZeroKeys() const
{
    return {QStringLiteral("CDCITY"), QStringLiteral("CDREGION"), QStringLiteral("CDCOUNTRY")};
}

// Has to run before either card is asked for by its name.
void RegisterEmployeeCards()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    entries.RegisterView(QStringLiteral("TEmployee.Create"),
                         [](const QVariantList &args) -> views::ViewPtr<views::TView> {
                             // value(0) gives an empty QVariant when no argument was passed, so
                             // the key is then 0 and not an error.
                             const int key = args.value(0).toInt();
                             // The key goes in twice, as text in the view's parameters and as the
                             // cdClient member: 57 gives "ID=57" and 57.
                             return views::TView::make<TEmployee>(QStringLiteral("ID=%1").arg(key), key);
                         });
    entries.RegisterView(QStringLiteral("TClientOutMan"), [](const QVariantList &args) -> views::ViewPtr<views::TView> {
        // This view has no key member of its own, so the parameter text alone carries the client:
        // -1 gives "ID=-1".
        return views::TView::make<TClientOutMan>(QStringLiteral("ID=%1").arg(args.value(0).toInt()));
    });
}

} // namespace masterdata
