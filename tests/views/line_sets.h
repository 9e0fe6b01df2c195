/*
 * Gives tests an in-memory data set shaped like a document line, without a database. Three
 * constant lists sort the field names by type, and makeLines turns them into fields and opens the
 * set. After that num and put read and write single fields of the current record by name.
 * makeLines therefore comes first, and a test that asked for a few fields only can use just those.
 */
#pragma once

#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"

#include <QStringList>

namespace viewstest {

// The fields of a document line: the calculator's and those a goods line
// fills. Integer keys, texts and amounts as the cards have them.
inline const QStringList kLineIntegers{QStringLiteral("Options"),   QStringLiteral("cdMsh"),
                                       QStringLiteral("cdMshMain"), QStringLiteral("cdMain"),
                                       QStringLiteral("cdSign"),    QStringLiteral("cdSignMove"),
                                       QStringLiteral("cdMoney"),   QStringLiteral("cdMoveParentNeed"),
                                       QStringLiteral("cdEconomy"), QStringLiteral("cdManufacturer")};
// No name stands in two of the lists; one that did would be added to the set twice with different
// types.
inline const QStringList kLineTexts{
    QStringLiteral("Obozn"),    QStringLiteral("Articul"),     QStringLiteral("BarCode"), QStringLiteral("Collection"),
    QStringLiteral("SelfSize"), QStringLiteral("MSH"),         QStringLiteral("Gamma"),   QStringLiteral("Designer"),
    QStringLiteral("Economy"),  QStringLiteral("Manufacturer")};
inline const QStringList kLineAmounts{QStringLiteral("Discount"),         QStringLiteral("DocHowManyVisible"),
                                      QStringLiteral("HowManyVisible"),   QStringLiteral("PriceVisible"),
                                      QStringLiteral("PriceBaseVisible"), QStringLiteral("PriceSCFVisible"),
                                      QStringLiteral("NDSVisible"),       QStringLiteral("NDS_P"),
                                      QStringLiteral("SummNDSVisible"),   QStringLiteral("SummaSCFVisible"),
                                      QStringLiteral("SummaVisible"),     QStringLiteral("PriceRetailVisible"),
                                      QStringLiteral("AKCVisible"),       QStringLiteral("SummaAKCVisible"),
                                      QStringLiteral("Gradus"),           QStringLiteral("Temper"),
                                      QStringLiteral("MshRate"),          QStringLiteral("Howmany_Want"),
                                      QStringLiteral("Price_Want"),       QStringLiteral("Summa_Want"),
                                      QStringLiteral("Howmany"),          QStringLiteral("MoneyRate")};

// Adds the named fields (all of a line when none are named) and opens.
inline void makeLines(data::MemDataSet &set, const QStringList &only = {})
{
    // Letter case does not matter in the request: ndsvisible selects NDSVisible, and the field
    // gets the spelling of the list. A requested name found in none of the lists is passed over
    // without an error.
    auto wanted = [&](const QString &n) { return only.isEmpty() || only.contains(n, Qt::CaseInsensitive); };
    for (const QString &n : kLineIntegers)
        if (wanted(n))
            set.AddField(n, data::FieldType::Integer, data::FieldKind::Data);
    for (const QString &n : kLineTexts)
        if (wanted(n))
            set.AddField(n, data::FieldType::String, data::FieldKind::Data, 60);
    for (const QString &n : kLineAmounts)
        if (wanted(n))
            set.AddField(n, data::FieldType::Float, data::FieldKind::Data);
    // Opening comes last because the fields have to be defined by then. No record is added, so the
    // test appends its own lines.
    set.Open();
}

// Integer keys come back as double too, so one helper serves both keys and amounts.
inline double num(const data::DataSet &set, const char *name)
{
    return set.FieldByName(QLatin1String(name))->AsFloat();
}

// Only assigns the value: putting the set into an editing state before and posting after are left
// to the caller.
inline void put(data::DataSet &set, const char *name, const QVariant &value)
{
    set.FieldByName(QLatin1String(name))->setValue(value);
}

} // namespace viewstest
