/*
 * Checks the extra, user-defined fields of a query from their definition through editing and
 * saving to a second reading. SetTableName chooses whose definitions apply, DefineFields turns
 * them into names and query columns, LoadValues or SetValue fills the values, and Save or
 * SaveDataSets writes them. Results are mostly checked through a separate query, so a value that
 * lives only in memory cannot pass. The screenshot test at the end runs only on request.
 */
#include "controls/additional_fields_edit_form.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_add_field_list.h"
#include "controls/ob_additional_fields.h"
#include "controls/save_data_sets.h"
#include "platform/data/connection.h"
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using controls::TKivQuery;
using controls::TobAdditionalFields;

namespace {

// A query over the demo firms whose additional fields are those the demo
// gives the banks reference ("Сайт", "Примечание"), for firm 1010.
class AdditionalFieldsTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The global StoreVars points at a member of the fixture, so it is set before any query
        // exists and cleared only after query and connection are gone.
        m_storeVars.SetcdClientSelf(1010);
        shell::StoreVars = &m_storeVars;
        db = std::make_unique<data::Connection>(QStringLiteral("ADDFIELDSTEST"));
        data::ConnectionParams p;
        p.database = databasePath();
        db->setParams(p);
        db->Open();
        query = std::make_unique<TKivQuery>(*db);
        query->SetSQL(QStringLiteral("select cdclient, client from clientref where cdclient in (1010, 1011)"));
        query->setKeyField(QStringLiteral("CDCLIENT"));
    }
    void TearDown() override
    {
        // The query was built on a reference to the connection, so it has to go first.
        query.reset();
        db.reset();
        shell::StoreVars = nullptr;
    }

    TobAdditionalFields &fields() { return *query->OwnAddFields(); }

    void defineBanks()
    {
        // ASSERT_TRUE returns only from this helper; a test that calls it goes on to its own
        // checks even when the table was refused.
        ASSERT_TRUE(fields().SetTableName(QStringLiteral("BankRef")));
        fields().DefineFields();
    }

    // The values a fresh reader gets.
    QStringList reread()
    {
        // A second query on the same connection starts without values, so what it returns was read
        // from storage. The table is spelled BANKREF here and BankRef in defineBanks, so the match
        // must not depend on case.
        TKivQuery other(*db);
        other.SetSQL(query->SQL());
        // EXPECT and not ASSERT, because gtest's fatal assertions only compile in functions
        // returning void.
        EXPECT_TRUE(other.OwnAddFields()->SetTableName(QStringLiteral("BANKREF")));
        other.OwnAddFields()->DefineFields();
        other.OwnAddFields()->LoadValues();
        return other.OwnAddFields()->Values();
    }

    std::unique_ptr<data::Connection> db;
    std::unique_ptr<TKivQuery> query;

private:
    shell::TStoreVars m_storeVars;
};

} // namespace

TEST_F(AdditionalFieldsTest, DefineFieldsGivesTheNamesAndALabelledColumnEach)
{
    defineBanks();
    EXPECT_EQ(fields().Count(), 2);
    EXPECT_EQ(fields().Names(), (QStringList{QStringLiteral("Сайт"), QStringLiteral("Примечание")}));
    // Character 24 separates the names in the joined text, so it must not occur inside a name.
    EXPECT_EQ(fields().NamesText(), QStringLiteral("Сайт") + QChar(24) + QStringLiteral("Примечание"));
    // The number in AddFieldDefN is the zero-based position of the field, and the same string is
    // the name of the query's column, as the next checks show.
    EXPECT_EQ(fields().Definitions(),
              (QStringList{QStringLiteral("AddFieldDef0=Сайт"), QStringLiteral("AddFieldDef1=Примечание")}));
    ASSERT_NE(query->FindField(QStringLiteral("AddFieldDef1")), nullptr);
    EXPECT_EQ(query->FindField(QStringLiteral("AddFieldDef1"))->DisplayLabel(), QStringLiteral("Примечание"));
    // the query's own key names the rows
    EXPECT_EQ(fields().KeyName(), QStringLiteral("CDCLIENT"));
    EXPECT_EQ(fields().Table(), QStringLiteral("BankRef"));
}

TEST_F(AdditionalFieldsTest, ATableTheKeyTableDoesNotKnowIsRefused)
{
    // A refused name must leave no trace: the table stays empty and a later DefineFields is
    // harmless, giving zero fields.
    EXPECT_FALSE(fields().SetTableName(QStringLiteral("NO_SUCH_TABLE")));
    EXPECT_TRUE(fields().TableName().isEmpty());
    EXPECT_FALSE(fields().HasTable());
    fields().DefineFields();
    EXPECT_EQ(fields().Count(), 0);
}

TEST_F(AdditionalFieldsTest, EmptyValuesKeepTheirPlacesInTheSavedText)
{
    // Adds a third definition after the two demo ones, so there are two places to leave empty in
    // front of the filled one.
    db->ExecSQL(QStringLiteral("insert into options_consts (application, section, keyident, valstr, cdclientself, "
                               "cdclientuser, datestart, optionscode) values ('ZOBRAN', 'ADDFIELDS', 'BANKREF', "
                               "'Телефон', 1004, 0, '2000-01-01', 3)"));
    defineBanks();
    ASSERT_EQ(fields().Count(), 3);
    fields().SetValue(2, QStringLiteral("c"));
    fields().Save();
    // Values are matched to fields by position alone. If empty ones were dropped on saving, "c"
    // would come back as the first field's value instead of the third's.
    EXPECT_EQ(reread(), (QStringList{QString(), QString(), QStringLiteral("c")}));
}

TEST_F(AdditionalFieldsTest, QuotesSurviveAndALineBreakCannotShiftTheValuesAfterIt)
{
    defineBanks();
    // A line break and character 24 could each be taken for the end of a value. The break becomes
    // a single space and the separator vanishes, so the second value keeps its place.
    fields().SetValue(0, QStringLiteral("a\r\nb") + QChar(24));
    fields().SetValue(1, QStringLiteral("O'Brien"));
    fields().Save();
    EXPECT_EQ(reread(), (QStringList{QStringLiteral("a b"), QStringLiteral("O'Brien")}));
}

TEST_F(AdditionalFieldsTest, TwoListsFollowEachOtherAndTheQueryReportsChanges)
{
    defineBanks();
    fields().LoadValues();
    query->Open();
    data::DataSource source(query.get(), nullptr);
    controls::TobAddFieldList first;
    controls::TobAddFieldList second;
    // Both lists share one source, so an edit in either has to reach the other through the query's
    // fields and not through a direct link.
    first.SetDataSource(&source);
    second.SetDataSource(&source);
    ASSERT_EQ(second.rowCount(), 2);
    EXPECT_EQ(second.item(1, 0)->text(), QStringLiteral("Примечание"));
    int changes = 0;
    QObject::connect(&first, &controls::TobAddFieldList::valuesChanged, [&] { ++changes; });
    // setRowValue counts rows from 1 while item counts from 0, so row 1 here is item(0, 1) in the
    // other list. Column 0 holds the name and column 1 the value.
    first.setRowValue(1, QStringLiteral("главный"));
    EXPECT_EQ(second.item(0, 1)->text(), QStringLiteral("главный"));
    EXPECT_TRUE(query->HasChanges());
    EXPECT_EQ(changes, 1);
    second.setRowValue(2, QStringLiteral("второй"));
    EXPECT_EQ(first.item(1, 1)->text(), QStringLiteral("второй"));

    EXPECT_TRUE(controls::SaveDataSets({query.get()}));
    EXPECT_FALSE(query->HasChanges());
    EXPECT_EQ(reread(), (QStringList{QStringLiteral("главный"), QStringLiteral("второй")}));
    query->Close();
    EXPECT_EQ(first.rowCount(), 1); // not ready: one empty row
}

TEST_F(AdditionalFieldsTest, AFailedSaveRollsTheValuesBack)
{
    defineBanks();
    query->Open();
    // The failing data set comes second in the SaveDataSets call below, so these values are
    // already written when the error occurs and only a rollback can remove them.
    fields().SetValue(0, QStringLiteral("не сохранится"));
    fields().setModified(true);
    // a second data set whose write fails after the values went
    db->ExecSQL(QStringLiteral("create table t (id integer not null primary key)"));
    db->ExecSQL(QStringLiteral("insert into t values (1)"));
    TKivQuery failing(*db);
    failing.SetSQL(QStringLiteral("select id from t"));
    // With cached updates Post does not touch the table, so the duplicate key 1 is met only when
    // SaveDataSets applies the updates.
    failing.setCachedUpdates(true);
    data::UpdateSql update;
    update.setInsertSQL(QStringLiteral("insert into t (id) values (:id)"));
    failing.setUpdateObject(&update);
    failing.Open();
    failing.Append();
    failing.FieldByName(QStringLiteral("ID"))->setAsInteger(1);
    failing.Post();
    bool success = true;
    // The caller learns of the failure twice: the exception passes through and the success flag is
    // set to false.
    EXPECT_ANY_THROW(controls::SaveDataSets({query.get(), &failing}, success));
    EXPECT_FALSE(success);
    EXPECT_EQ(reread(), (QStringList{QString(), QString()}));
}

TEST_F(AdditionalFieldsTest, TheEditorWritesANewFieldThatTheNextDefinitionShows)
{
    defineBanks();
    query->Open();
    {
        // The inner block destroys the editor and its query before the fields are defined again.
        controls::TAdditionalFieldsEditF editor(fields(), *query);
        editor.Init();
        editor.ValQ->Append();
        EXPECT_EQ(editor.ValQ->FieldByName(QStringLiteral("KEYIDENT"))->AsString(), QStringLiteral("BankRef"));
        editor.ValQ->FieldByName(QStringLiteral("VALSTR"))->setAsString(QStringLiteral("Телефон"));
        editor.ValQ->Post(); // written at once and read back
        EXPECT_FALSE(editor.ValQ->UpdatesPending());
        EXPECT_EQ(editor.ValQ->FieldByName(QStringLiteral("VALSTR"))->AsString(), QStringLiteral("Телефон"));
        // The key is not set by the test, so a positive value shows that it was assigned on
        // writing or read back with the row.
        EXPECT_GT(editor.ValQ->FieldByName(QStringLiteral("CDOPTIONS"))->AsInteger(), 0);
    }
    fields().DefineFields();
    EXPECT_EQ(fields().Names(),
              (QStringList{QStringLiteral("Сайт"), QStringLiteral("Примечание"), QStringLiteral("Телефон")}));
    EXPECT_TRUE(query->Active()); // the new column came while it stayed open for the user
    EXPECT_NE(query->FindField(QStringLiteral("AddFieldDef2")), nullptr);
}

TEST_F(AdditionalFieldsTest, ScreenshotsWhenAsked)
{
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ERP_SCREENSHOT_DIR not set";
    defineBanks();
    fields().SetValue(0, QStringLiteral("www.bank.example"));
    query->Open();
    data::DataSource source(query.get(), nullptr);
    controls::TobAddFieldList list;
    list.SetDataSource(&source);
    list.resize(360, 80);
    list.show();
    // Lets Qt deliver the pending show and layout events, so that the grab shows a finished
    // widget.
    QCoreApplication::processEvents();
    EXPECT_TRUE(list.grab().save(folder + QStringLiteral("/additional-fields-list.png")));
    controls::TAdditionalFieldsEditF editor(fields(), *query);
    editor.Init();
    editor.show();
    QCoreApplication::processEvents();
    // The model loads rows in portions, so rowCount counts only what has been fetched; the loop
    // brings in the rest before the count is compared.
    while (editor.ValG->dataModel()->canFetchMore({}))
        editor.ValG->dataModel()->fetchMore({});
    EXPECT_EQ(editor.ValG->dataModel()->rowCount(), 2);
    EXPECT_TRUE(editor.grab().save(folder + QStringLiteral("/additional-fields-editor.png")));
}
