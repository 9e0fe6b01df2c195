#include "platform/data/engine_fault.h"

#include "platform/data/data_set.h"
#include "platform/data/field.h"

#include <QRegularExpression>

#include <algorithm>

namespace data {

namespace {

// `"CDMONEY" = 2, "DATEMONEYRATE" = '2026-12-01'`: the names in quotes
// before each "=".
QStringList keyColumns(const QString &message)
{
    static const QRegularExpression key(QStringLiteral("Problematic key value is \\((.*)\\)"));
    const QRegularExpressionMatch match = key.match(message);
    if (!match.hasMatch())
        return {};
    static const QRegularExpression column(QStringLiteral("\"([^\"]+)\"\\s*="));
    QStringList columns;
    for (auto it = column.globalMatch(match.captured(1)); it.hasNext();)
        columns << it.next().captured(1);
    return columns;
}

} // namespace

EngineFault engineFaultOf(const QString &message)
{
    EngineFault fault;
    // validation error for column "MONEYRATE"."CDMONEY", value "*** null ***"
    // (older servers: column CDMONEY, without the table).
    static const QRegularExpression notNull(QStringLiteral(
        "validation error for column (?:\"([^\"]*)\"\\.)?\"?([^\",\\s]+)\"?, value \"\\*\\*\\* null \\*\\*\\*\""));
    if (const QRegularExpressionMatch m = notNull.match(message); m.hasMatch()) {
        fault.kind = EngineFault::Kind::NotNull;
        fault.table = m.captured(1);
        fault.columns << m.captured(2);
        return fault;
    }
    // This layer's own refusal of a text too long for its parameter, made
    // before the engine would cut or refuse it; it names the parameter,
    // which is the field's name when a data set writes its record.
    static const QRegularExpression clientTooLong(QStringLiteral(
        "Слишком длинный текст \\(\\d+ (симв|байт)\\., допустимо не более (\\d+)\\): параметр «([^»]+)»"));
    if (const QRegularExpressionMatch m = clientTooLong.match(message); m.hasMatch()) {
        fault.kind = EngineFault::Kind::TooLong;
        if (m.captured(1) == QLatin1String("симв"))
            fault.expectedLength = m.captured(2).toInt();
        fault.columns << m.captured(3);
        return fault;
    }
    if (message.contains(QLatin1String("string right truncation"))) {
        fault.kind = EngineFault::Kind::TooLong;
        static const QRegularExpression expected(QStringLiteral("expected length (\\d+)"));
        if (const QRegularExpressionMatch m = expected.match(message); m.hasMatch())
            fault.expectedLength = m.captured(1).toInt();
        return fault;
    }
    static const QRegularExpression foreign(
        QStringLiteral("violation of FOREIGN KEY constraint \"[^\"]*\" on table \"([^\"]*)\""));
    if (const QRegularExpressionMatch m = foreign.match(message); m.hasMatch()) {
        fault.kind = message.contains(QLatin1String("references are present")) ? EngineFault::Kind::Referenced
                                                                               : EngineFault::Kind::MissingReference;
        fault.table = m.captured(1);
        fault.columns = keyColumns(message);
        return fault;
    }
    // Operation violates CHECK constraint CK_MONEYRATE_RATE on view or table MONEYRATE (quoted on newer
    // servers). The schema names a check of one column CK_<table>_<column>: that column is the one refused.
    static const QRegularExpression check(
        QStringLiteral("violates CHECK constraint \"?([^\"\\s]+)\"? on view or table \"?([^\"\\s]+)\"?"));
    if (const QRegularExpressionMatch m = check.match(message); m.hasMatch()) {
        fault.kind = EngineFault::Kind::Check;
        fault.table = m.captured(2);
        const QString prefix = QStringLiteral("CK_") + fault.table + QLatin1Char('_');
        const QString name = m.captured(1);
        if (name.startsWith(prefix, Qt::CaseInsensitive) && name.size() > prefix.size())
            fault.columns << name.mid(prefix.size());
        return fault;
    }
    static const QRegularExpression unique(
        QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"[^\"]*\" on table \"([^\"]*)\""));
    if (const QRegularExpressionMatch m = unique.match(message); m.hasMatch()) {
        fault.kind = EngineFault::Kind::Duplicate;
        fault.table = m.captured(1);
        fault.columns = keyColumns(message);
    }
    return fault;
}

QStringList faultFieldCaptions(const DataSet &dataSet, const Error &error)
{
    const EngineFault fault = engineFaultOf(error.message());
    if (fault.kind == EngineFault::Kind::None || (!error.isEngineError() && fault.kind != EngineFault::Kind::TooLong))
        return {};
    // A label equal to the name is none: the user never saw it.
    const auto captionOf = [](const Field *field) {
        return field && field->DisplayLabel() != field->FieldName() ? field->DisplayLabel().trimmed() : QString();
    };
    QStringList captions;
    if (fault.kind == EngineFault::Kind::TooLong) {
        // This layer's refusal names the parameter, that is the field; the
        // engine names no column: the text that does not fit is the
        // record's, one of the length the engine expected first.
        const Field *named = fault.columns.isEmpty() ? nullptr : dataSet.FindField(fault.columns.front());
        const Field *longest = nullptr;
        for (int i = 0; !named && i < dataSet.FieldCount(); ++i) {
            const Field *f = dataSet.Fields(i);
            if (f->kind() != FieldKind::Data || (f->DataType() != FieldType::String && f->DataType() != FieldType::Memo)
                || f->IsNull())
                continue;
            const int limit = fault.expectedLength > 0 ? fault.expectedLength : f->Size();
            if (limit <= 0 || f->AsString().size() <= limit)
                continue;
            if (!longest || (f->Size() == fault.expectedLength && longest->Size() != fault.expectedLength))
                longest = f;
        }
        captions << captionOf(named ? named : longest);
    } else if (fault.kind != EngineFault::Kind::None) {
        for (const QString &column : fault.columns) {
            const Field *found = nullptr;
            for (int i = 0; i < dataSet.FieldCount() && !found; ++i) {
                const Field *f = dataSet.Fields(i);
                const bool sameTable = fault.table.isEmpty() || f->originTable().isEmpty()
                                       || f->originTable().compare(fault.table, Qt::CaseInsensitive) == 0;
                if (sameTable && f->originField().compare(column, Qt::CaseInsensitive) == 0)
                    found = f;
            }
            captions << captionOf(found ? found : dataSet.FindField(column));
        }
    }
    if (std::none_of(captions.begin(), captions.end(), [](const QString &c) { return !c.isEmpty(); }))
        return {};
    return captions;
}

} // namespace data
