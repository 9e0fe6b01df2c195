#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <memory>

namespace data {
class DataSet;
class Field;
} // namespace data
namespace views {
class TKivSQLList;
class TRefModule;
} // namespace views

namespace assets {

// The asset references module ("dmReferenceModule"): the eight asset lists
// of asset_references.xml (seven registered with the reference collector),
// and the look-ups the asset cards need: wear and residual cost on a date,
// the pledge check, unwritten precious materials and deleting a card.
class TdmReferenceModule : public QObject
{
    Q_OBJECT

public:
    // Reads the compiled-in definition and registers its lists.
    // throws views::TCatalogueError, the collector's duplicate error
    explicit TdmReferenceModule(QObject *parent = nullptr);
    // From another definition text (tests).
    TdmReferenceModule(const QString &definition, const QString &source, QObject *parent = nullptr);
    ~TdmReferenceModule() override;

    // By component or reference name, any letter case; null when none.
    [[nodiscard]] views::TKivSQLList *FindList(const QString &name) const;
    [[nodiscard]] views::TRefModule &Catalogue() const { return *m_catalogue; }

    // OS_GET_WEAR into the two float fields (WEAR, COSTREST); both cleared
    // when the call fails, which is logged and never passed on.
    void SetWearFields(int cdMain, data::Field &WearField, data::Field &CostRestField, const QDate &OnDate) const;
    // The same into numbers; 0 and 0 when the call fails.
    void GetWear(int cdMain, double &Wear, double &CostRest, const QDate &OnDate) const;
    // True when a pledge of the asset runs on the date ("dd.mm.yyyy"): it
    // started on or before it and has no end or ends after it.
    // throws data::Error
    [[nodiscard]] bool IsPledged(int cdMain, const QString &DateText) const;
    // True when precious materials of the asset are not written off.
    // throws data::Error
    [[nodiscard]] bool HasUnwrittenTreasures(int cdMain) const;
    // Asks first when Ask is set (anything but Yes: false), deletes the card
    // through InvCardDelete and, given the list, reopens it on the row after
    // the deleted one. throws data::Error when the database refuses.
    bool DeleteInvCard(int cdMain, bool Ask, data::DataSet *List) const;

private:
    std::unique_ptr<views::TRefModule> m_catalogue;
};

// The module made by RegisterAssets; null before and after.
extern TdmReferenceModule *dmReferenceModule;

} // namespace assets
