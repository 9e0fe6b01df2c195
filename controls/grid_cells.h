/*
 * Small helpers for showing a cell: the message of an exception, tests on field types and null
 * values, and a column's horizontal alignment.
 */
#pragma once

#include "controls/kiv_db_grid.h"
#include "platform/data/error.h"
#include "platform/data/field.h"

#include <QString>
#include <QVariant>

#include <exception>

// What the grid and the parts that draw it (delegate, header) agree on about
// a cell.
namespace controls {

inline QString errorText(const std::exception &error)
{
    // data::Error carries its message as a QString; the text of other exceptions is read as UTF-8.
    if (const auto *e = dynamic_cast<const data::Error *>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

inline bool isIntegerType(data::FieldType type)
{
    using data::FieldType;
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::BigInt
           || type == FieldType::Boolean;
}

inline bool isNull(const QVariant &value)
{
    // An invalid variant and a typed null both count as null.
    return !value.isValid() || value.isNull();
}

// Gives the horizontal part only; the caller adds the vertical one. Without a column description
// the text goes left.
inline Qt::Alignment alignmentOf(const TKivColumnDesc *column)
{
    if (!column)
        return Qt::AlignLeft;
    switch (column->Alignment) {
    case ColumnAlignment::Right:
        return Qt::AlignRight;
    case ColumnAlignment::Center:
        return Qt::AlignHCenter;
    case ColumnAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace controls
