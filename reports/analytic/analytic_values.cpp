/*
 * Turns a prepared analytic function into named arrays of chart points, in two steps.
 * PlanFunctionBuild settles which procedure may run and checks its statements; BuildValueArrays
 * then runs the procedure's select once for each combination of split rows and appends the arrays
 * that hold a value other than zero. The plan carries the SQL from the first step to the second,
 * while the stored parameters supply the bound values, the captions and the mark that turns a
 * split on.
 */
#include "reports/analytic/analytic_values.h"

#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/quoting.h"
#include "platform/data/transaction.h"
#include "platform/rtl/errors.h"
#include "shell/services/store_vars.h"

#include <memory>

namespace reports::analytic {

namespace {

// A text of blanks alone counts as empty; other texts are bound untrimmed.
void bindText(data::Query &query, const QString &name, const QString &text)
{
    data::Param &param = query.ParamByName(name);
    if (text.trimmed().isEmpty())
        param.setValue(QVariant()); // null, not a text an integer input cannot take
    else
        param.setAsString(text);
}

// One value of a split parameter: the key is bound to the procedure's input, the text only shows
// in the captions.
struct SplitRow
{
    QString key;
    QString text;
};

// The rows of a split statement, its own parameters taken from the stored
// values; read-only, so that a statement that slipped past the check still
// writes nothing.
std::vector<SplitRow> splitRows(const QString &sql, const controls::XmlNode *params)
{
    data::Connection &db = MainBase();
    std::vector<SplitRow> rows;
    // A transaction that is already running is joined and left for its owner to end; only one
    // opened here is committed here.
    const bool own = !db.InTransaction();
    std::unique_ptr<data::Transaction> tr;
    if (own)
        tr = std::make_unique<data::Transaction>(db, data::Isolation::ReadOnly);
    data::Query query(db);
    query.setSQL(sql);
    for (int i = 0; i < query.ParamCount(); ++i) {
        const QString name = query.params()[i].Name();
        // Parameter nodes are looked up by upper-case name; a parameter without a node is bound as
        // null.
        const controls::XmlNode *child = params ? params->find(name.toUpper()) : nullptr;
        bindText(query, name, child ? child->text() : QString());
    }
    query.Open();
    // The second column is optional: a one-column select gives rows with an empty text.
    for (; !query.Eof(); query.Next())
        rows.push_back({query.Fields(0)->AsString(), query.FieldCount() > 1 ? query.Fields(1)->AsString() : QString()});
    query.Close();
    if (tr)
        tr->commit();
    return rows;
}

} // namespace

// Searches from the front, so a repeated key keeps its place and takes the newer value: A=1, B=2
// and then A=5 leaves A=5, B=2.
void TValueArray::set(const QString &key, double value)
{
    for (auto &point : points)
        if (point.first == key) {
            point.second = value;
            return;
        }
    points.emplace_back(key, value);
}

TFunctionPlan PlanFunctionBuild(const controls::XmlNode &params, const QString &functionName,
                                const QString &descriptorXML)
{
    QString procedure = NodeText(params, QStringLiteral("FUNCTION")).trimmed();
    if (procedure.isEmpty())
        procedure = functionName.trimmed();
    // The name from the stored parameters is accepted only if it equals, in any letter case, the
    // function's own name or one of the names under the descriptor's modes 0 to 4. Blank modes are
    // left out of the list.
    QStringList allowed = {functionName.trimmed()};
    const std::unique_ptr<controls::XmlNode> descriptor = LoadParamsDocument(descriptorXML);
    for (int mode = 0; mode <= 4; ++mode) {
        const QString name = NodeText(*descriptor, ModeNodeName(mode)).trimmed();
        if (!name.isEmpty())
            allowed << name;
    }
    if (!allowed.contains(procedure, Qt::CaseInsensitive))
        throw rtl::Error(QStringLiteral("Процедура ") + InQuotes(procedure)
                         + QStringLiteral(" не описана в функции аналитики ") + InQuotes(functionName));
    data::checkedIdentifier(procedure);
    if (!ProcedureExists(procedure))
        throw rtl::Error(QStringLiteral("Не найдена процедура ") + InQuotes(procedure));
    TFunctionPlan plan;
    plan.procedure = procedure;
    plan.select = BuildFunctionSQL(procedure);
    // An index below zero marks a column the select lacks. BuildValueArrays hands these indexes to
    // Fields without a test, so the plan must not get past this point with one missing.
    if (plan.select.xIndex < 0 || plan.select.labelIndex < 0 || plan.select.yIndex < 0)
        throw rtl::Error(QStringLiteral("Не определены значения для осей графика"));
    plan.inputs = FunctionInputs(procedure);
    for (const InputParam &input : plan.inputs) {
        if (input.splitLine.isEmpty())
            continue;
        QString line = input.splitLine;
        const QString statement = ExtractBraced(line, true).trimmed();
        // An input with no braced statement gets no entry in splitSQL; that matters only when its
        // stored parameter is marked as divided, and BuildValueArrays throws then.
        if (statement.isEmpty())
            continue;
        // This query only takes the text to classify it and is never opened; the statement itself
        // runs later, in splitRows.
        data::Query check(MainBase());
        check.setSQL(statement);
        if (!check.IsPlainSelect())
            throw rtl::Error(QStringLiteral("Выражение разделения параметра ") + InQuotes(input.name)
                             + QStringLiteral(" должно быть запросом на выборку"));
        plan.splitSQL[input.name] = statement;
    }
    return plan;
}

void BuildValueArrays(const controls::XmlNode &params, const QString &F, const TFunctionPlan &plan,
                      TAnalyticValues &values)
{
    const controls::XmlNode *stored = params.find(QStringLiteral("PARAMS"));
    struct Split
    {
        QString name;
        QString caption;
        std::vector<SplitRow> rows;
    };
    QStringList lines;
    std::vector<Split> splits;
    std::map<QString, QString> texts;
    for (const InputParam &input : plan.inputs) {
        const controls::XmlNode *child = stored ? stored->find(input.name) : nullptr;
        // Each input of the procedure needs a stored node, even one with an empty text, which is
        // bound as null.
        if (!child)
            throw rtl::Error(QStringLiteral("Ошибка! Не определен параметр ") + InQuotes(input.name));
        texts[input.name] = child->text();
        lines << child->attribute(QStringLiteral("ParamStr")) + QStringLiteral(": ")
                     + child->attribute(QStringLiteral("ParamValueStr"));
        if (child->attribute(QStringLiteral("Divided")) != QLatin1String("1"))
            continue;
        const auto statement = plan.splitSQL.find(input.name);
        if (statement == plan.splitSQL.end())
            throw rtl::Error(QStringLiteral("Отсутствует SQL-выражение для разделения параметра ")
                             + InQuotes(input.name));
        Split split{input.name, child->attribute(QStringLiteral("ParamStr")), splitRows(statement->second, stored)};
        if (!split.rows.empty()) // a split without rows splits nothing
            splits.push_back(std::move(split));
    }

    // One row index for each split parameter. Splits of 2 and 3 rows give (0,0), (0,1), (0,2),
    // (1,0), (1,1), (1,2): six runs, numbered 0 to 5. With no splits the body runs once, as there
    // is no index to advance.
    std::vector<size_t> odometer(splits.size(), 0);
    int number = 0;
    data::Query select(MainBase());
    select.setSQL(plan.select.sql);
    for (bool more = true; more; ++number) {
        for (int i = 0; i < select.ParamCount(); ++i) {
            const QString name = select.params()[i].Name().toUpper();
            // A select parameter that is not among the inputs finds an empty text here and is
            // bound as null.
            QString text = texts[name];
            for (size_t s = 0; s < splits.size(); ++s)
                if (splits[s].name == name)
                    text = splits[s].rows[odometer[s]].key;
            bindText(select, select.params()[i].Name(), text);
        }
        TValueArray array;
        array.name = F.toUpper() + QLatin1Char('_') + QString::number(number);
        select.Open();
        bool nonZero = false;
        for (; !select.Eof(); select.Next()) {
            // An x of 1 with the label Jan makes the key 1_JAN. Rows that agree in both share one
            // point, which keeps the last Y.
            const QString key = (select.Fields(plan.select.xIndex)->AsString() + QLatin1Char('_')
                                 + select.Fields(plan.select.labelIndex)->AsString())
                                    .toUpper();
            const double value = select.Fields(plan.select.yIndex)->AsFloat();
            array.set(key, value);
        }
        select.Close();
        // Tested on the finished points, so a value that a later row overwrote does not count; a
        // select without rows is dropped as well.
        for (const auto &point : array.points)
            nonZero = nonZero || point.second != 0;
        if (nonZero) {
            if (!splits.empty()) {
                array.captions = lines;
                array.captions << QString() << QStringLiteral("Разделяемые параметры") << QString();
                for (size_t s = 0; s < splits.size(); ++s)
                    array.captions << splits[s].caption + QStringLiteral(": ") + splits[s].rows[odometer[s]].text;
            }
            values.push_back(std::move(array));
        }
        // The next combination, the last split parameter fastest.
        more = false;
        // Works like a carry: with 2 and 3 rows, (0,2) resets the last index to 0 and moves the
        // first to 1. At (1,2) both reset, more stays false and the loop ends. It also runs after
        // a dropped array, which is why the numbers can have gaps.
        for (size_t s = splits.size(); s-- > 0;) {
            if (++odometer[s] < splits[s].rows.size()) {
                more = true;
                break;
            }
            odometer[s] = 0;
        }
    }
}

} // namespace reports::analytic
