// The demo cross report run from the catalogue on the demo database: the
// period dialog, then a row per day, a column per credit account of the firm
// and the total column, all from the firm's postings.
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/report/value.h"
#include "reports/menu_generator.h"
#include "reports/report_run.h"
#include "reports_fixture.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CrossReportTest : public reportstest::ReportsFixture
{};

QAction *itemNamed(QMenu &menu, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QMenu *current = &menu;
    for (qsizetype i = 0; i < parts.size(); ++i)
        for (QAction *a : current->actions()) {
            if (a->text() != parts.at(i))
                continue;
            if (i + 1 == parts.size())
                return a;
            current = a->menu();
            break;
        }
    return nullptr;
}

TEST_F(CrossReportTest, TheCatalogueItemAsksThePeriodAndPrintsTheFirmsCreditTurnover)
{
    // The demo postings are dated from the day the database was built (dates
    // come from the data layer as day numbers).
    const QDateTime first =
        report::daysToDateTime(select(QStringLiteral("select min(DOCDATE) from ECONOMYPOST")).toDouble());
    const QDateTime last =
        report::daysToDateTime(select(QStringLiteral("select max(DOCDATE) from ECONOMYPOST")).toDouble());
    ASSERT_GT(first.date().year(), 2000);
    storeVars.SetStartDate(first.toString(QStringLiteral("dd.MM.yyyy")));
    storeVars.SetStopDate(last.toString(QStringLiteral("dd.MM.yyyy")));

    QTemporaryDir cache;
    reports::TMenuGenerator generator(cache.path());
    QMenu menu;
    generator.BuildReportMenu(&menu, QStringLiteral("ReportMnu"));
    QAction *item = itemNamed(menu, QStringLiteral("Бухгалтерия/Обороты по кредиту счетов"));
    ASSERT_NE(item, nullptr);

    QString dialogFrom;
    reports::addRunPreparer([&](report::Report &r, const views::TGlbRec &) {
        r.setDialogRunner([&](QDialog &d) {
            dialogFrom = d.findChild<QWidget *>(QStringLiteral("FromDate"))
                             ->property("date")
                             .toDate()
                             .toString(QStringLiteral("dd.MM.yyyy"));
            d.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
            return d.result();
        });
    });
    QStringList printed;
    reports::setReportShower([&](report::Report &r) {
        if (!r.prepare())
            return false;
        for (int p = 0; p < r.preparedReport().pageCount(); ++p)
            printed << r.preparedReport().pageTexts(p);
        return true;
    });
    generator.ReportClick(item);
    reports::setReportShower({});
    reports::clearRunPreparers();

    EXPECT_EQ(dialogFrom, first.toString(QStringLiteral("dd.MM.yyyy")));
    ASSERT_FALSE(printed.isEmpty());
    // A column per credit account of the firm's postings in the period, and the total.
    const QVariant accounts = select(QStringLiteral("select count(distinct BLNACC) from ECONOMYPOST "
                                                    "where CDPOSTSIGN = 0 and CDCLIENTSELF = 1010"));
    // Each page repeats the column heads: they are counted once.
    QSet<QString> columns;
    for (const QString &text : printed)
        if (text.startsWith(QStringLiteral("Сч.")))
            columns.insert(text);
    EXPECT_EQ(columns.size(), accounts.toInt());
    EXPECT_TRUE(printed.contains(QStringLiteral("Сч.60.01")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Итого")));
    EXPECT_TRUE(printed.contains(first.toString(QStringLiteral("dd.MM.yyyy"))));
    // The first day's total: every credit half of the firm that day.
    const double total = select(QStringLiteral("select sum(SUMMA) from ECONOMYPOST where CDPOSTSIGN = 0 "
                                               "and CDCLIENTSELF = 1010 and DOCDATE = :D"),
                                {{QStringLiteral("D"), report::dateTimeToDays(first)}})
                             .toDouble();
    QString expected = QString::number(total, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    if (expected.size() > 6)
        expected.insert(expected.size() - 6, QChar(0x00A0));
    EXPECT_TRUE(printed.contains(expected))
        << expected.toStdString() << " in " << printed.join(QLatin1Char('|')).toStdString();
}

} // namespace
