/*
 * Gives the asset cards their reference lists and their database look-ups. The lists come from an
 * XML definition compiled into the program, which a catalogue object owned by the module turns
 * into list objects. The look-ups are independent of the lists: each opens its own short query or
 * runs a procedure and keeps nothing between calls. Wear is read through one helper that swallows
 * and logs errors, while the pledge, treasure and delete calls let database errors reach the
 * caller.
 */
#include "assets/reference_module.h"

#include "assets/asset_common.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/log_file.h"
#include "shell/services/sql_utils.h"
#include "views/catalogue/catalogue_list.h"
#include "views/catalogue/ref_module.h"
#include "views/kiv_sql_list.h"

#include <QFile>

namespace assets {

TdmReferenceModule *dmReferenceModule = nullptr;

namespace {

// Serves both as the path to read and as the source name handed to the catalogue along with the
// text.
const QString kDefinition = QStringLiteral(":/assets/asset_references.xml");

// Runs while the delegating constructor's arguments are built, so when the resource can't be
// opened the exception leaves before a module exists.
QString builtInText()
{
    QFile file(kDefinition);
    if (!file.open(QIODevice::ReadOnly))
        throw rtl::Error(QStringLiteral("Нет описания справочников \"%1\"").arg(kDefinition));
    return QString::fromUtf8(file.readAll());
}

// The zero defaults matter: they are the answer for an asset the procedure returns no row for, and
// GetWear's answer on failure.
struct Wear
{
    double wear = 0;
    double costRest = 0;
};

// OS_GET_WEAR, or none when it fails (logged) or knows no such asset.
std::optional<Wear> readWear(int cdMain, const QDate &OnDate)
{
    try {
        std::unique_ptr<data::Query> q =
            detail::openQuery(QStringLiteral("select WEAR, COSTREST, CDECONOMY from OS_GET_WEAR (:CDMAIN, :ONDATE)"),
                              {{QStringLiteral("CDMAIN"), cdMain}, {QStringLiteral("ONDATE"), OnDate}});
        // No row counts as zero wear and zero residual cost, not as a failure; nullopt is kept for
        // the exception path below.
        if (q->IsEmpty())
            return Wear{};
        return Wear{q->FieldByName(QStringLiteral("WEAR"))->AsFloat(),
                    q->FieldByName(QStringLiteral("COSTREST"))->AsFloat()};
    } catch (const std::exception &e) {
        // The cards go on without the figures; the log keeps why they are empty.
        try {
            // Logging has its own try because an error thrown inside a catch block would otherwise
            // escape to the card that asked for the figures.
            shell::WriteLog(QStringLiteral("Не удалось прочитать износ инвентарной карточки %1: %2")
                                .arg(cdMain)
                                .arg(QString::fromUtf8(e.what())));
        } catch (...) {
        }
        return std::nullopt;
    }
}

} // namespace

TdmReferenceModule::TdmReferenceModule(QObject *parent)
    : TdmReferenceModule(builtInText(), kDefinition, parent)
{}

TdmReferenceModule::TdmReferenceModule(const QString &definition, const QString &source, QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmReferenceModule"));
    m_catalogue = std::make_unique<views::TRefModule>(
        views::TRefModule::Additional{QStringLiteral("dmReferenceModuleLists")}, definition, source);
}

// Defined here, where ref_module.h is included: the header merely forward-declares TRefModule, and
// unique_ptr needs the complete type to delete it.
TdmReferenceModule::~TdmReferenceModule() = default;

views::TKivSQLList *TdmReferenceModule::FindList(const QString &name) const
{
    // The catalogue's own look-up goes first, so a list found there wins over another entry whose
    // reference name is the same.
    if (views::TKivSQLList *list = m_catalogue->FindList(name))
        return list;
    for (views::TCatalogueList *entry : m_catalogue->Lists())
        if (entry->Def().Reference.compare(name, Qt::CaseInsensitive) == 0)
            return &entry->List();
    return nullptr;
}

void TdmReferenceModule::SetWearFields(int cdMain, data::Field &WearField, data::Field &CostRestField,
                                       const QDate &OnDate) const
{
    // Failure and zero stay distinct here: a failed call leaves both fields null, an asset without
    // a row gets 0 in both.
    const std::optional<Wear> wear = readWear(cdMain, OnDate);
    if (!wear) {
        WearField.Clear();
        CostRestField.Clear();
        return;
    }
    WearField.setAsFloat(wear->wear);
    CostRestField.setAsFloat(wear->costRest);
}

void TdmReferenceModule::GetWear(int cdMain, double &WearValue, double &CostRest, const QDate &OnDate) const
{
    // Plain numbers can't show a failure, so a caller that must tell it from zero wear needs
    // SetWearFields.
    const Wear wear = readWear(cdMain, OnDate).value_or(Wear{});
    WearValue = wear.wear;
    CostRest = wear.costRest;
}

bool TdmReferenceModule::IsPledged(int cdMain, const QString &DateText) const
{
    // The end date itself is outside the pledge. With DateStart 01.03 and DateStop 10.03 the asset
    // is pledged on 09.03 and free on 10.03.
    std::unique_ptr<data::Query> q = detail::openQuery(
        QStringLiteral("select first 1 1 from EquipZalog where cdMain = :cdMain and DateStart <= :OnDate "
                       "and (DateStop is null or DateStop > :OnDate)"),
        {{QStringLiteral("cdMain"), cdMain}, {QStringLiteral("OnDate"), DateText}});
    return !q->IsEmpty();
}

bool TdmReferenceModule::HasUnwrittenTreasures(int cdMain) const
{
    std::unique_ptr<data::Query> q = detail::openQuery(
        QStringLiteral("select first 1 1 from treasures2equipment where cdMain = :cdMain and writeoffdate is null"),
        {{QStringLiteral("cdMain"), cdMain}});
    return !q->IsEmpty();
}

bool TdmReferenceModule::DeleteInvCard(int cdMain, bool Ask, data::DataSet *List) const
{
    // No is the preselected button, so an accidental Enter doesn't delete the card.
    if (Ask
        && ui::DialogService::instance().MessageBox(
               QStringLiteral("Подтверждение операции"),
               QStringLiteral("Вы уверены, что хотите удалить Инвентарную карточку?"), ui::MessageKind::Confirmation,
               {ui::Button::Yes, ui::Button::No}, ui::Button::No)
               != ui::Button::Yes)
        return false;
    // Runs before the list is touched: if the database refuses, the exception leaves the list open
    // on its current row.
    detail::execSql(QStringLiteral("Execute Procedure InvCardDelete (:cdMain)"), {{QStringLiteral("cdMain"), cdMain}});
    // The list must stand on the deleted card, because the row after its current one is taken
    // without comparing it with cdMain.
    if (List && List->Active()) {
        // The row after the deleted one; after the last row the list stands
        // on its first, as the key is then gone.
        List->Next();
        const QVariant next = List->FieldByName(QStringLiteral("CDMAIN"))->Value();
        shell::ReopenAndLocateValue(*List, QStringLiteral("CDMAIN"), next);
    }
    return true;
}

} // namespace assets
