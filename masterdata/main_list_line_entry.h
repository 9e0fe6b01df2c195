#pragma once

#include "masterdata/main_list.h"

#include <QString>
#include <QVariant>

namespace data {
class DataSet;
}
namespace views {
class TVisibleCalculator;
}

namespace masterdata {

// Line entry of the goods list: turns the current row of a goods list
// (the columns of Select_Main_List) into a complete line of a document's
// line data set, reading the document's header, or adds the quantity to a
// line of the same item. The lines stay unsaved: saving is the caller's.
class TMainListLineEntry
{
public:
    struct Options
    {
        bool NotInsertWithoutRest = false;
        bool AskHowmany = false;
        bool AskPrice = false;
        QString PriceField;
    };

    TMainListLineEntry(data::DataSet &Header, data::DataSet &Lines, views::TVisibleCalculator *Calculator);

    // One pick of Row's current row with the last stock-card choice; false
    // when nothing was added (refused, cancelled). throws what the data
    // sets and the database throw; rtl::Error "Неверный коэффициент
    // пересчета: <K>" for a unit that does not convert.
    bool Pick(const data::DataSet &Row, const TMainList::StockChoice &Stock, const Options &Options);

    // Adds a line of Row's item, or with MergeAllowed adds HowMany to a line
    // of the same item when the user says so; false when the user cancelled.
    // cdMsh 0 is the item's own unit; IsSCF: Price is without VAT.
    bool AddOrMerge(const data::DataSet &Row, double Temper, double Gradus, double HowMany, int cdMsh, bool IsSCF,
                    bool MergeAllowed, int cdMoveParent, double Price);

    // The document date of the header as "dd.mm.yyyy", the form the
    // settings and the price procedure read.
    [[nodiscard]] QString HeaderDateText() const;

private:
    [[nodiscard]] int headerInt(const char *name) const;
    [[nodiscard]] double headerFloat(const char *name) const;
    void appendLine(const data::DataSet &Row, double Temper, double Gradus, double HowMany, int cdMsh, bool IsSCF,
                    int cdMoveParent, double Price);
    void mergeInto(double HowMany, bool IsSCF, int cdMoveParent, double Price);
    void setPrice(const char *field, double value);

    data::DataSet &m_header;
    data::DataSet &m_lines;
    views::TVisibleCalculator *m_calculator = nullptr;
};

} // namespace masterdata
