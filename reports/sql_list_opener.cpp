/*
 * Turns a list component described in a report into a working TKivSQLList. ApplySqlListProperties
 * looks up each property in the writers() table, whose entries convert the report's value to what
 * the list takes; text that is no valid flag, number, column or view kind throws.
 * OpenReportSqlList then lays the request's own caption, SQL, id and parameters over those
 * properties and shows the list, modally or not.
 */
#include "reports/sql_list_opener.h"

#include "controls/grid_layout_desc.h"
#include "platform/report/component.h"
#include "platform/report/value.h"
#include "platform/rtl/errors.h"
#include "reports/drill_down_targets.h"
#include "views/kiv_sql_list.h"

#include <QCoreApplication>

#include <functional>
#include <map>

namespace reports {

namespace {

using Writer = std::function<void(views::TKivSQLList &, const QVariant &)>;

QStringList linesOf(const QVariant &value)
{
    // Splitting an empty text would give one empty line, so it is answered with an empty list.
    // Blank lines inside a text are kept.
    const QString text = report::toText(value);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Case and outer blanks do not matter for the words: " TRUE " is true. Empty text means false, and
// anything else, such as "yes" or "2", throws.
bool flagOf(const QVariant &value)
{
    const QString text = report::toText(value).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0") || text.isEmpty())
        return false;
    throw rtl::ConvertError(QStringLiteral("'%1' - недопустимое логическое значение").arg(text));
}

int numberOf(const QVariant &value)
{
    bool ok = false;
    // Empty text, fractions such as "12.5" and numbers beyond the range of int all fail the
    // conversion and throw.
    const int n = report::toText(value).trimmed().toInt(&ok);
    if (!ok)
        throw rtl::ConvertError(QStringLiteral("'%1' - недопустимое целое число").arg(report::toText(value)));
    return n;
}

// The grid's columns, one line each: "FIELD=Заголовок;width;format;align",
// the last three optional (align "r" right, "l" left; a number is right by
// default); a field of the select the lines leave out is not shown.
std::vector<controls::TKivColumnDesc> columnsOf(const QVariant &value)
{
    std::vector<controls::TKivColumnDesc> columns;
    for (const QString &line : linesOf(value)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.trimmed().isEmpty())
            continue;
        // Refuses a line without "=" and one that starts with it, as neither names a field. Only
        // the first "=" divides, so a caption may contain more of them.
        if (eq <= 0)
            throw rtl::ConvertError(QStringLiteral("'%1' - недопустимое описание колонки").arg(line));
        controls::TKivColumnDesc c;
        c.FieldName = line.left(eq).trimmed();
        // Every ";" separates, so a display format cannot contain one: the rest would be read as
        // the alignment.
        const QStringList parts = line.mid(eq + 1).split(QLatin1Char(';'));
        // value() gives an empty string for a part the line leaves out, so short lines need no
        // size check here.
        c.TitleCaption = parts.value(0).trimmed();
        // A missing or blank width keeps the default of TKivColumnDesc.
        if (parts.size() > 1 && !parts[1].trimmed().isEmpty())
            c.Width = numberOf(parts[1]);
        c.DisplayFormat = parts.value(2).trimmed();
        const QString align = parts.value(3).trimmed().toLower();
        // A column with a format counts as a number: "SUMMA=Сумма;90;0.00" has no alignment but a
        // format, so it goes right, while "NAME=Имя" goes left. Any alignment other than "r" means
        // left.
        c.Alignment = align == QLatin1String("r") || (align.isEmpty() && !c.DisplayFormat.isEmpty())
                          ? controls::ColumnAlignment::Right
                          : controls::ColumnAlignment::Left;
        c.ReadOnly = true;
        columns.push_back(c);
    }
    return columns;
}

// Matches the kind's name without regard to case. Empty text matches no entry and throws, and a
// new kind can be used in a report only once it is added to this table.
views::TViewKind viewKindOf(const QVariant &value)
{
    static const std::pair<const char *, views::TViewKind> kinds[] = {
        {"vkNone", views::TViewKind::vkNone},       {"vkDocument", views::TViewKind::vkDocument},
        {"vkSQLList", views::TViewKind::vkSQLList}, {"vkInvCard", views::TViewKind::vkInvCard},
        {"vkClient", views::TViewKind::vkClient},   {"vkDocument117", views::TViewKind::vkDocument117}};
    const QString text = report::toText(value).trimmed();
    for (const auto &[name, kind] : kinds)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return kind;
    throw rtl::ConvertError(QStringLiteral("'%1' - недопустимый вид списка").arg(text));
}

// The list's writers by the property names a body gives them (upper-cased).
const std::map<QString, Writer> &writers()
{
    using L = views::TKivSQLList;
    // Built once, at the first call. The three helpers hold w by reference and end with this
    // initializer; the writers they store copy only the setter pointer, so they stay valid
    // afterwards.
    static const std::map<QString, Writer> table = [] {
        std::map<QString, Writer> w;
        auto text = [&w](const char *name, void (L::*set)(const QString &)) {
            w[QString::fromLatin1(name).toUpper()] = [set](L &l, const QVariant &v) { (l.*set)(report::toText(v)); };
        };
        auto lines = [&w](const char *name, void (L::*set)(const QStringList &)) {
            w[QString::fromLatin1(name).toUpper()] = [set](L &l, const QVariant &v) { (l.*set)(linesOf(v)); };
        };
        auto flag = [&w](const char *name, void (L::*set)(bool)) {
            w[QString::fromLatin1(name).toUpper()] = [set](L &l, const QVariant &v) { (l.*set)(flagOf(v)); };
        };
        text("DatabaseName", &L::SetDatabaseName);
        text("MementoID", &L::SetMementoID);
        text("FormCaption", &L::SetFormCaption);
        text("KeyField", &L::SetKeyField);
        text("ViewField", &L::SetViewField);
        text("EditBtnCaption", &L::SetEditBtnCaption);
        text("AddFieldsTable", &L::SetAddFieldsTable);
        lines("SQL", &L::SetSQL);
        lines("InsertSQL", &L::SetInsertSQL);
        lines("ModifySQL", &L::SetModifySQL);
        lines("DeleteSQL", &L::SetDeleteSQL);
        lines("DefaultOrderingList", &L::SetDefaultOrderingList);
        lines("FieldListCtx", &L::SetFieldListCtx);
        lines("DefaultValues", &L::SetDefaultValues);
        lines("Aggregates", &L::SetAggregates);
        flag("ReadOnly", &L::SetReadOnly);
        flag("AutoCalcFields", &L::SetAutoCalcFields);
        flag("NewBtnEnabled", &L::SetNewBtnEnabled);
        flag("EditBtnEnabled", &L::SetEditBtnEnabled);
        flag("DelBtnEnabled", &L::SetDelBtnEnabled);
        flag("SaveBtnEnabled", &L::SetSaveBtnEnabled);
        flag("SaveAfterPost", &L::SetSaveAfterPost);
        // These need their own converter or write a public member directly, so the helpers above
        // do not fit. The keys must be upper case, because the lookup upper-cases the property
        // name.
        w[QStringLiteral("COLUMNS")] = [](L &l, const QVariant &v) { l.SetColumns(columnsOf(v)); };
        w[QStringLiteral("VIEWKIND")] = [](L &l, const QVariant &v) { l.SetViewKind(viewKindOf(v)); };
        w[QStringLiteral("UNIQUEID")] = [](L &l, const QVariant &v) { l.SetUniqueID(numberOf(v)); };
        w[QStringLiteral("HELPID")] = [](L &l, const QVariant &v) { l.HelpID = numberOf(v); };
        w[QStringLiteral("SELECTBTNENABLED")] = [](L &l, const QVariant &v) { l.SelectBtnEnabled = flagOf(v); };
        w[QStringLiteral("REPORTGROUP")] = [](L &l, const QVariant &v) { l.ReportGroup = report::toText(v); };
        w[QStringLiteral("REFERENCENAME")] = [](L &l, const QVariant &v) { l.ReferenceNameValue = report::toText(v); };
        w[QStringLiteral("REFERENCEKIND")] = [](L &l, const QVariant &v) { l.ReferenceKindValue = report::toText(v); };
        return w;
    }();
    return table;
}

} // namespace

// Applies the properties in the order the component holds them. An unknown name or a bad value
// throws at once, with the earlier properties already written to the list.
void ApplySqlListProperties(views::TKivSQLList &List, const report::Component &Component)
{
    const report::Variables &properties = Component.properties();
    for (int i = 0; i < properties.count(); ++i) {
        const auto writer = writers().find(properties.nameAt(i).toUpper());
        if (writer == writers().end())
            throw rtl::Error(QStringLiteral("У списка %1 нет свойства %2").arg(Component.name(), properties.nameAt(i)));
        writer->second(List, properties.valueAt(i));
    }
}

// Returns whether something was chosen for a modal list, and an empty QVariant for a missing
// component or a list left open.
QVariant OpenReportSqlList(const SqlListRequest &request)
{
    if (!request.list)
        return {};
    // The list outlives the window it opens: the window asks it while it is shown.
    auto *list = new views::TKivSQLList(QCoreApplication::instance());
    list->setObjectName(request.list->name());
    try {
        // The component's properties come first so that the request's values override them; an
        // empty caption or SQL in the request leaves the component's own.
        ApplySqlListProperties(*list, *request.list);
        if (!request.caption.isEmpty())
            list->SetFormCaption(request.caption);
        if (!request.sql.isEmpty())
            list->SetSQL(request.sql.split(QLatin1Char('\n')));
        // A separate flag tells whether an id was given, so 0 can be passed as an id too.
        if (request.hasUniqueId)
            list->SetUniqueID(request.uniqueId);
        for (const auto &[name, value] : request.params)
            list->SetParam(name, value);
        if (request.modal) {
            const bool chosen = list->Execute();
            // Execute has returned and the list is no longer needed; deleteLater frees it once
            // control is back in the event loop.
            list->deleteLater();
            return chosen;
        }
        list->Show();
    } catch (...) {
        // Nobody else holds the list if setting it up or showing it fails, so it is released here
        // before the error goes on to the caller.
        list->deleteLater();
        throw;
    }
    return {};
}

} // namespace reports
