// The manual CSV export: the bytes it writes, and which lines a prepared
// report saves (its own, not what another report or a grid print left).
#include "platform/report/export_filter.h"
#include "platform/report/preview_actions.h"
#include "platform/report/preview_window.h"
#include "platform/report/script_exp_list.h"
#include "reports/fr_script_csv_export.h"
#include "reports/menu_generator.h"
#include "tests/reports/reports_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using report::ExportFilters;

// Works with a line list that all reports of the process share, while the export takes its lines
// from the prepared report. The tests mostly check that these two don't get mixed up.
class ScriptCSVExportTest : public reportstest::ReportsFixture
{
protected:
    // The list is cleared before and after each test, so lines left by one can't pass for the
    // output of another.
    void SetUp() override
    {
        ReportsFixture::SetUp();
        reports::RegisterScriptCSVExport();
        report::ClearScriptExp();
    }
    void TearDown() override
    {
        report::ClearScriptExp();
        ReportsFixture::TearDown();
    }

    // A report whose title's script adds the given lines (none: a script
    // that leaves the list alone).
    static std::unique_ptr<report::Module> linesReport(const QStringList &lines, bool clears = true)
    {
        // Each line passes through two layers of quoting: single quotes are doubled for the
        // script's string literal, and the whole script is then escaped for the XML it is embedded
        // in. Without lines and without clearing, a harmless statement takes the script's place,
        // so the report never touches the list.
        QString script = clears ? QStringLiteral("ClearScriptExp();") : QString();
        for (const QString &line : lines)
            script += QStringLiteral(" AddScriptExpLine('%1');")
                          .arg(QString(line).replace(QLatin1Char('\''), QStringLiteral("''")));
        if (script.isEmpty())
            script = QStringLiteral("Title.Visible := True");
        return loadModule(QStringLiteral(R"(<module><report name="R"><page>
          <band kind="reportTitle" name="T" height="10"><text name="Title" width="100" height="8">Заголовок<script>%1</script></text></band>
          </page></report></module>)")
                              .arg(script.toHtmlEscaped()));
    }

    // Runs the export as a user's choice would, by the filter's name, and returns the bytes
    // written. The filter must be registered already, since the result of find is used without a
    // check. Failures are only recorded, so the caller still gets whatever could be read.
    QByteArray saved(const report::PreparedReport &prepared, const QString &name = QStringLiteral("out.csv"))
    {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(
            ExportFilters::exportReport(*ExportFilters::find(QStringLiteral("scriptcsv")), prepared, path, error))
            << error.toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir dir;
};

// The description has two blanks before the bracket, and the last test of the file depends on
// that.
TEST_F(ScriptCSVExportTest, IsOfferedUnderItsOwnDescription)
{
    const auto filter = ExportFilters::find(QStringLiteral("scriptcsv"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->description(), QStringLiteral("Ручной экспорт в Excel  (*.csv)"));
    EXPECT_EQ(filter->extension(), QStringLiteral("csv"));
    // the engine's own CSV filter stays beside it
    ASSERT_NE(ExportFilters::find(QStringLiteral("csv")), nullptr);
    EXPECT_NE(ExportFilters::find(QStringLiteral("csv"))->description(), filter->description());
}

TEST_F(ScriptCSVExportTest, WritesTheLinesIn1251WithCrLfBetweenThem)
{
    auto module = linesReport({QStringLiteral("\"1\";\"А\";"), QStringLiteral("\"2\";\"Б\";")});
    report::Report &r = *module->reports().front();
    ASSERT_TRUE(r.prepare());
    // In code page 1251 the two Cyrillic letters are the single bytes C0 and C1. The line break
    // stands between the lines only, not after the last one.
    EXPECT_EQ(saved(r.preparedReport()), QByteArray("\"1\";\"\xC0\";\r\n\"2\";\"\xC1\";"));
    // the export leaves the list as it was
    EXPECT_EQ(report::ScriptExpList().size(), 2);

    // over an older file, which it replaces whole
    QFile old(dir.filePath(QStringLiteral("old.csv")));
    // Starts with 1000 bytes so that an export which doesn't truncate would leave a tail. The
    // expected 18 bytes are two lines of 8 and one CR LF.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1000, 'x'));
    old.close();
    EXPECT_EQ(saved(r.preparedReport(), QStringLiteral("old.csv")).size(), 18);
}

TEST_F(ScriptCSVExportTest, AnEmptyListGivesAnEmptyFile)
{
    auto module = linesReport({});
    report::Report &r = *module->reports().front();
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(saved(r.preparedReport()), QByteArray());
}

// The lines are put into the shared list directly, before the report is prepared. Its script adds
// none, so its file must be empty although the list still holds two.
TEST_F(ScriptCSVExportTest, AReportThatFillsNoLineSavesNoneOfAnEarlierOnes)
{
    // what a grid print (or an earlier report) left
    report::AddScriptExpLine(QStringLiteral("\"Наименование\";\"Количество\";"));
    report::AddScriptExpLine(QStringLiteral("\"Болт\";\"5\";"));
    auto module = linesReport({}, false);
    report::Report &r = *module->reports().front();
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(saved(r.preparedReport()), QByteArray());
    EXPECT_EQ(report::ScriptExpList().size(), 2) << "the list itself is not this report's to clear";
}

// Preparing the second report clears the shared list and refills it. The first preview can save
// its own line afterwards only because the prepared report holds a copy.
TEST_F(ScriptCSVExportTest, TwoPreviewsSaveTheirOwnLines)
{
    auto first = linesReport({QStringLiteral("первый")});
    auto second = linesReport({QStringLiteral("второй"), QStringLiteral("ещё")});
    report::Report &a = *first->reports().front();
    report::Report &b = *second->reports().front();
    ASSERT_TRUE(a.prepare());
    report::PreviewWindow previewA;
    previewA.setReport(&a);
    ASSERT_TRUE(b.prepare());
    report::PreviewWindow previewB;
    previewB.setReport(&b);
    QString error;
    // Both saves come after both reports are prepared; saving each one straight away would pass
    // even if the export read the shared list.
    ASSERT_TRUE(previewA.saveTo(dir.filePath(QStringLiteral("a.csv")), QStringLiteral("scriptcsv"), error));
    ASSERT_TRUE(previewB.saveTo(dir.filePath(QStringLiteral("b.csv")), QStringLiteral("scriptcsv"), error));
    QFile fa(dir.filePath(QStringLiteral("a.csv")));
    QFile fb(dir.filePath(QStringLiteral("b.csv")));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    // The expected bytes are the three words in code page 1251, one byte per letter, with ё as B8.
    EXPECT_EQ(fa.readAll(), QByteArray("\xEF\xE5\xF0\xE2\xFB\xE9"));
    EXPECT_EQ(fb.readAll(), QByteArray("\xE2\xF2\xEE\xF0\xEE\xE9\r\n\xE5\xF9\xB8"));

    // a saved prepared report keeps its lines for a later export
    ASSERT_TRUE(previewB.saveTo(dir.filePath(QStringLiteral("b.rpx")), QStringLiteral("prepared"), error))
        << error.toStdString();
    QFile rpx(dir.filePath(QStringLiteral("b.rpx")));
    ASSERT_TRUE(rpx.open(QIODevice::ReadOnly));
    // Loaded into a fresh object, so the lines can only have come from the file.
    report::PreparedReport loaded;
    loaded.load(rpx);
    EXPECT_EQ(loaded.scriptLines(), (QStringList{QStringLiteral("второй"), QStringLiteral("ещё")}));
}

// Takes the demo's own report body and compares its lines with the client table, so the expected
// count follows the data.
TEST_F(ScriptCSVExportTest, TheDemoClientListGivesALinePerClient)
{
    QFile body(QStringLiteral(ERP_REPORT_DEMO_DIR "/client_list.xml"));
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    auto module = loadModule(QString::fromUtf8(body.readAll()));
    report::Report &r = *module->reports().front();
    ASSERT_TRUE(r.prepare());
    const QStringList lines = r.preparedReport().scriptLines();
    const int clients = select(QStringLiteral("select count(*) from ClientRef")).toInt();
    // over several pages: a row moved to the next page is exported once
    ASSERT_GT(r.preparedReport().pageCount(), 1);
    EXPECT_EQ(lines.size(), clients);
    const QString inn = select(QStringLiteral("select first 1 d.INN from ClientDetailRef d join ClientRef c on "
                                              "c.cdClient = d.cdClient where d.INN > '' order by c.Client"))
                            .toString();
    ASSERT_FALSE(inn.isEmpty());
    // The INN is searched with its quotes, so it has to fill a whole field and can't match part of
    // a longer number.
    EXPECT_EQ(lines.filter(QLatin1Char('"') + inn + QLatin1Char('"')).size(), 1);
    // Each of the three fields ends with a quote and a semicolon, the last one too, hence 3 and
    // not 2.
    for (const QString &line : lines)
        EXPECT_EQ(line.count(QStringLiteral("\";")), 3) << line.toStdString();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("\"АО «Северная звезда»\";\"7701000019\";\"г. Москва, ул. Тверская, д. 5\";")));
}

} // namespace

namespace {

// The dialog hands back the chosen text with runs of blanks reduced to one, so the description
// with two blanks has to be found by its simplified form.
TEST_F(ScriptCSVExportTest, TheSaveDialogsChoiceFindsItsFilterThoughTheDialogSimplifiesBlanks)
{
    QStringList names;
    const QStringList filters = report::PreviewActions::saveFilters(&names);
    const qsizetype at = filters.indexOf(QStringLiteral("Ручной экспорт в Excel  (*.csv)"));
    // An unknown choice falls back to index 0, as the last check shows. The filter must therefore
    // stand later in the list, or a failed lookup would look like a match.
    ASSERT_GT(at, 0) << "shown with its exact description, the mask not repeated";
    // names runs parallel to the filter texts, so the index found in one gives the export name in
    // the other.
    EXPECT_EQ(names[at], QStringLiteral("scriptcsv"));
    EXPECT_EQ(report::PreviewActions::chosenFilter(filters, QStringLiteral("Ручной экспорт в Excel (*.csv)")), at);
    EXPECT_EQ(report::PreviewActions::chosenFilter(filters, filters[1]), 1);
    EXPECT_EQ(report::PreviewActions::chosenFilter(filters, QStringLiteral("нет такого")), 0);
}

} // namespace
