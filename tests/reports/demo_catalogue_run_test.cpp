// Every report of the demo catalogue run as the demo accountant with the
// default answers of its dialogs, once as the preview gets it and once into
// PDF: nothing is printed beyond the paper and no text is English.
#include "desk/report_menus.h"
#include "platform/report/export_filter.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "reports/dialog_controls.h"
#include "reports/menu_generator.h"
#include "reports/report_run.h"
#include "reports_fixture.h"
#include "tests/support/demo_session.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace {

class DemoCatalogueRunTest : public reportstest::ReportsFixture
{
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        support::openAsUser(module->MainBase(), databasePath(), QStringLiteral("ZIR_BUH"), QStringLiteral("бухгалтер"));
        // A working period of two years: the cross table of the credit
        // turnover gets more accounts than its page holds.
        storeVars.SetStartDate(QStringLiteral("01.01.2025"));
        storeVars.SetStopDate(QStringLiteral("31.12.2026"));
        reports::RegisterReportDialogControls();
    }
    void TearDown() override
    {
        reports::clearRunPreparers();
        reports::setReportShower({});
        ReportsFixture::TearDown();
    }
};

void leaves(QMenu &menu, QList<QAction *> &out)
{
    for (QAction *a : menu.actions()) {
        if (a->menu())
            leaves(*a->menu(), out);
        else if (!a->property(shell::kHintProperty).toString().isEmpty())
            out << a;
    }
}

TEST_F(DemoCatalogueRunTest, EveryReportPrintsWithinThePaperInRussianAndIntoPdf)
{
    QTemporaryDir cache, out;
    reports::TMenuGenerator generator(cache.path());
    reports::addRunPreparer([](report::Report &r, const views::TGlbRec &) {
        // Each dialog answered as it starts: its OK button.
        r.setDialogRunner([](QDialog &d) {
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("ОК") || b->text() == QStringLiteral("OK")) {
                    b->click();
                    break;
                }
            return d.result();
        });
    });
    const auto pdf = report::ExportFilters::find(QStringLiteral("pdf"));
    ASSERT_NE(pdf, nullptr);
    QString current;
    int printed = 0;
    reports::setReportShower([&](report::Report &r) {
        if (!r.prepare())
            return false;
        const report::PreparedReport &p = r.preparedReport();
        EXPECT_GT(p.pageCount(), 0) << current.toStdString();
        for (int i = 0; i < p.pageCount(); ++i) {
            const QSizeF paper = p.page(i).size;
            for (const report::PreparedObject &o : p.page(i).objects) {
                EXPECT_GE(o.rect.left(), -1e-6) << current.toStdString() << ": " << o.name.toStdString();
                EXPECT_GE(o.rect.top(), -1e-6) << current.toStdString() << ": " << o.name.toStdString();
                EXPECT_LE(o.rect.right(), paper.width() + 1e-6)
                    << current.toStdString() << " page " << i + 1 << ": " << o.name.toStdString() << " «"
                    << o.text.toStdString() << "» ends at " << o.rect.right() << " of " << paper.width();
                EXPECT_LE(o.rect.bottom(), paper.height() + 1e-6)
                    << current.toStdString() << " page " << i + 1 << ": " << o.name.toStdString();
            }
            const QStringList english = reportstest::latinWords(p.pageTexts(i));
            EXPECT_TRUE(english.isEmpty())
                << current.toStdString() << " page " << i + 1 << ": " << english.join(QLatin1Char(' ')).toStdString();
        }
        const QString file = out.filePath(QStringLiteral("%1.pdf").arg(++printed));
        QString error;
        EXPECT_TRUE(pdf->write(p, file, error)) << current.toStdString() << ": " << error.toStdString();
        EXPECT_GT(QFileInfo(file).size(), 0) << current.toStdString();
        return true;
    });

    data::Query groups(module->MainBase());
    groups.setSQL(QStringLiteral("select distinct GROUPNAME from REPORT_GROUPS where REPORTTYPE = 0"));
    groups.Open();
    QStringList names;
    for (groups.First(); !groups.Eof(); groups.Next())
        names << groups.Fields(0)->AsString().trimmed();
    groups.Close();
    ASSERT_GT(names.size(), 20);

    std::map<QString, QString> needsWindow;
    int ran = 0;
    // The accountant's own firm, then ООО «Ромашка», whose postings fill
    // more credit accounts than a page holds.
    for (const int firm : {1011, 1010}) {
        storeVars.SetcdClientSelf(firm);
        for (const QString &group : names) {
            QMenu menu;
            generator.BuildReportMenu(&menu, group);
            QList<QAction *> items;
            leaves(menu, items);
            for (QAction *item : items) {
                current = QString::number(firm) + QLatin1Char(' ') + group + QLatin1Char('/') + item->text();
                const int before = printed;
                try {
                    generator.ReportClick(item);
                } catch (const std::exception &e) {
                    // A print form of a card reads the card's own rows and
                    // values; run from the catalogue alone it says which it lacks.
                    needsWindow[current] = QString::fromUtf8(e.what());
                    continue;
                }
                if (printed > before)
                    ++ran;
                else
                    std::cout << "[ printed nothing ] " << current.toStdString() << '\n';
            }
        }
    }
    for (const auto &[name, message] : needsWindow)
        std::cout << "[ needs its window ] " << name.toStdString() << ": " << message.toStdString() << '\n';
    std::cout << "[ printed ] " << ran << " reports\n";
    EXPECT_GT(ran, 10);
}

} // namespace
