// Every statement of the compiled-in reference catalogue against the demo
// database: what the lists select, write, look texts up with and give new
// rows must prepare, and each list a user opens shows rows.
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "tests/platform/data/connected_test.h"
#include "views/catalogue/catalogue_loader.h"
#include "views/kiv_sql_list.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using views::TCatalogueDefinition;
using views::TCatalogueLoader;
using views::TCatalogueTextKind;
using views::TKivSQLList;

// The definition is loaded on first use and then shared by the tests as a constant, so the XML is
// parsed once and no test can change it for the next.
const TCatalogueDefinition &catalogue()
{
    static const TCatalogueDefinition definition =
        TCatalogueLoader::Load(TCatalogueLoader::BuiltInText(), TCatalogueLoader::BuiltInSource());
    return definition;
}

// The select by which the list window gives a new row its defaults: a line
// whose value names a parameter of the list is bound as that parameter.
QString defaultsSelect(const TKivSQLList &list)
{
    // Matches a value that is one plain name from start to end. Anything with a bracket, quote,
    // space or digit in front is taken as an expression.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    QStringList expressions;
    for (const QString &line : list.DefaultValues()) {
        // Cuts at the first equals sign, so further ones in the value survive. For "cdCity=(select
        // Res from Next_Key('CityRef'))" the value is the bracketed select, used as it stands; for
        // a value that is a bare name, say X, the expression becomes cast(:X as varchar(1000)).
        // The cast is needed because the engine cannot work out the type of a parameter standing
        // alone in a select list.
        const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        expressions << (identifier.match(value).hasMatch() ? QStringLiteral("cast(:%1 as varchar(1000))").arg(value)
                                                           : value);
    }
    // RDB$Database holds a single row, so the select yields one row of defaults. A list without
    // defaults gives an empty text, which the caller skips.
    return expressions.isEmpty() ? QString()
                                 : QStringLiteral("select ") + expressions.join(QStringLiteral(", "))
                                       + QStringLiteral(" from RDB$Database");
}

class CatalogueStatementsTest : public datatest::ConnectedTest
{
protected:
    // The engine's complaint about the statement, empty when it prepares.
    QString prepareError(const QString &sql)
    {
        // The statement is prepared and not executed, so inserts and deletes can be checked
        // without touching the demo rows. Preparing still makes the engine resolve the tables,
        // columns and parameters named in it.
        data::Query q(db());
        q.setSQL(sql);
        try {
            q.Prepare();
        } catch (const data::Error &e) {
            // Engine messages span several lines; folding the white space keeps one failure to one
            // line of the report.
            return e.message().simplified();
        }
        return QString();
    }
};

TEST_F(CatalogueStatementsTest, EveryStatementOfEveryListPrepares)
{
    const TCatalogueDefinition &definition = catalogue();
    // Stops early on an unexpected number of lists; the loop below relies on Defs having an entry
    // for each of them.
    ASSERT_EQ(definition.Lists.size(), 63U);
    QStringList failures;
    int prepared = 0;
    for (std::size_t i = 0; i < definition.Lists.size(); ++i) {
        const TKivSQLList &list = *definition.Lists[i];
        const views::TCatalogueListDef &def = definition.Defs[i];
        // Each statement is paired with its kind, so a failure can name the list, the statement
        // and the engine's complaint. The stored lines are joined with line breaks, which keeps
        // the last word of one from running into the first of the next.
        std::vector<std::pair<const char *, QString>> statements = {
            {"select", list.SQL().join(QLatin1Char('\n'))},
            {"insert", list.InsertSQL().join(QLatin1Char('\n'))},
            {"modify", list.ModifySQL().join(QLatin1Char('\n'))},
            {"delete", list.DeleteSQL().join(QLatin1Char('\n'))},
            {"new-row defaults", defaultsSelect(list)}};
        // The look-up text is taken from Text.SQL for these two kinds alone; lists of other kinds
        // add no entry.
        if (def.Text.Kind == TCatalogueTextKind::Generic || def.Text.Kind == TCatalogueTextKind::Select)
            statements.emplace_back("text", def.Text.SQL);
        for (const auto &[kind, sql] : statements) {
            // A list may lack some statements, a read-only one its insert, modify and delete, and
            // these are neither prepared nor counted.
            if (sql.trimmed().isEmpty())
                continue;
            ++prepared;
            const QString error = prepareError(sql);
            // Failures are gathered instead of stopping at the first, so one run reports them all.
            if (!error.isEmpty())
                failures << QStringLiteral("%1 (%2): %3").arg(def.Name, QLatin1String(kind), error);
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    // Guards against an empty success: if the statements came back blank, the loop would skip them
    // and find no failures.
    EXPECT_GT(prepared, 200);
}

// The fact lists' text look-ups narrow the list's own select by one more
// condition, so the select has to end in its where clause.
TEST_F(CatalogueStatementsTest, FactListSelectsTakeTheTextLookUpsCondition)
{
    const TCatalogueDefinition &definition = catalogue();
    // Each condition starts with a space and "and" because it is appended directly to the select's
    // text. It uses the aliases ML and S, so renaming an alias in the select breaks the look-up
    // too.
    const std::map<QString, QString> conditions = {
        {QStringLiteral("FactPlanMovesL"), QStringLiteral(" and ML.cdMove = :cdMove")},
        {QStringLiteral("FactPlanMoneyL"), QStringLiteral(" and S.cd = :code")}};
    for (const auto &list : definition.Lists) {
        const auto found = conditions.find(list->objectName());
        if (found == conditions.end())
            continue;
        EXPECT_EQ(prepareError(list->SQL().join(QLatin1Char('\n')) + found->second), QString())
            << found->first.toStdString();
    }
}

// Parameters a list needs to show the demo rows a user would see: the
// firm, employee, document type, line or period a caller passes.
std::map<QString, QVariant> demoParams(const QString &list)
{
    // The dates are taken relative to the current day, as a whole-day range for today and a start
    // 31 days back.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const QDateTime todayEnd(QDate::currentDate(), QTime(23, 59, 59));
    const QDateTime monthAgo = today.addDays(-31);
    // The codes are those of demo rows, so a change to the demo data may call for a change here.
    // Zero is passed for many of the parameters, beside the ones that pick a particular firm, line
    // or document.
    const std::map<QString, std::map<QString, QVariant>> params = {
        {QStringLiteral("KindOfPay_CodePayRef"), {{QStringLiteral("cdSignDocum"), 65}}},
        {QStringLiteral("PlanMovesL"),
         {{QStringLiteral("cdMove"), 4}, {QStringLiteral("cdMovePost"), 0}, {QStringLiteral("cdDocum"), 3204}}},
        {QStringLiteral("FactPlanMoneyL"),
         {{QStringLiteral("startunload"), monthAgo},
          {QStringLiteral("stopunload"), today},
          {QStringLiteral("cdKind"), 1},
          {QStringLiteral("cdclientself"), 0},
          {QStringLiteral("cdgoodsout"), 0},
          {QStringLiteral("cdclientneed"), 0},
          {QStringLiteral("cdMoveTo"), 0}}},
        {QStringLiteral("FactPlanMovesL"),
         {{QStringLiteral("cdMain"), 0},
          {QStringLiteral("startunload"), monthAgo},
          {QStringLiteral("stopunload"), today},
          {QStringLiteral("cdKind"), 0},
          {QStringLiteral("cdclientself"), 1010},
          {QStringLiteral("cdgoodsout"), 0},
          {QStringLiteral("cdclientneed"), 0},
          {QStringLiteral("cdMove"), 0},
          {QStringLiteral("cdMoveTo"), 1}}},
        {QStringLiteral("SpecVersionL"), {{QStringLiteral("cdMain"), 3}}},
        {QStringLiteral("SignStateL"), {{QStringLiteral("cdSignDocum"), 1}}},
        {QStringLiteral("SpecL"), {{QStringLiteral("cdMove"), 6}}},
        {QStringLiteral("DogovorL"),
         {{QStringLiteral("cdClientSelf"), 1010},
          {QStringLiteral("cdClient"), 0},
          {QStringLiteral("DocDate"), today},
          {QStringLiteral("cdSignDocum"), 0}}},
        {QStringLiteral("EmployeeFamilyRef"), {{QStringLiteral("cdClient"), 1102}}},
        {QStringLiteral("StaffEmplListRef"),
         {{QStringLiteral("FromDate"), today},
          {QStringLiteral("ToDate"), todayEnd},
          {QStringLiteral("cdClientSelf"), 0},
          {QStringLiteral("cdEmployee"), 0}}},
        {QStringLiteral("AccountL"), {{QStringLiteral("cdClient"), 0}}},
        {QStringLiteral("StaffListL"), {{QStringLiteral("cdClientSelfIn"), 0}}},
        {QStringLiteral("UchastokL"), {{QStringLiteral("cdClientSelfIn"), 0}}},
        {QStringLiteral("ClientDocs"),
         {{QStringLiteral("cdDocumDog"), 3200},
          {QStringLiteral("cdClientSelf"), 1010},
          {QStringLiteral("cdClient"), 1031}}}};
    // A list not named above gets an empty map, and its select is then opened with no parameters
    // set.
    const auto found = params.find(list);
    return found == params.end() ? std::map<QString, QVariant>() : found->second;
}

// Goes further than preparing: the selects are run with the demo parameters, the unregistered
// lists included, and each has to return at least one row.
TEST_F(CatalogueStatementsTest, EveryListOpensWithDemoRows)
{
    const TCatalogueDefinition &definition = catalogue();
    QStringList empty;
    for (const auto &list : definition.Lists) {
        data::Query q(db());
        q.setSQL(list->SQL().join(QLatin1Char('\n')));
        // The statement is set before this loop because the parameters are looked up by the names
        // it contains.
        for (const auto &[name, value] : demoParams(list->objectName()))
            q.ParamByName(name).setValue(value);
        try {
            q.Open();
        } catch (const data::Error &e) {
            // A select that fails to open is reported together with the empty lists, with the
            // engine's message added; the loop then moves on, as there is no open result to ask
            // for rows.
            empty << QStringLiteral("%1: %2").arg(list->objectName(), e.message().simplified());
            continue;
        }
        if (q.IsEmpty())
            empty << list->objectName();
    }
    EXPECT_TRUE(empty.isEmpty()) << empty.join(QLatin1Char('\n')).toStdString();
}

} // namespace
