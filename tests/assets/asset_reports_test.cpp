/*
 * Runs the asset reports through their entry points, with recorders in place of the dialogs, the
 * preview and the drill-down lists. invoke() calls an entry by name, the dialog runner answers its
 * page, and the preview hook records the variables, prepares the report, collects its page texts
 * and calls onShown. A click made from onShown can open a list, whose title, row count and footer
 * are recorded in turn. Tests set cancelDialog, onDialog and onShown before invoke(), and these
 * stay in force until changed. Other tests check the costs and the monthly wear calculation in the
 * database itself.
 */
#include "assets/asset_operations.h"
#include "assets/asset_reports.h"
#include "assets/sql_list_simple.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/report/prepared_report.h"
#include "platform/report/preview_entries.h"
#include "platform/report/report.h"
#include "platform/report/value.h"
#include "platform/report/variables.h"
#include "platform/rtl/date_time.h"
#include "reports/dialog_controls.h"
#include "shell/services/register_form.h"
#include "tests/assets/assets_fixture.h"
#include "views/enter_date_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The reports prepared by a recording shower instead of shown: what each
// run handed over, what its pages say, and a drill-down to try while the
// module is alive.
class AssetReportsTest : public assetstest::AssetsTest
{
protected:
    // The base set-up comes first, then the hooks. They capture this fixture and stay installed
    // outside it, so TearDown has to take them out again.
    void SetUp() override
    {
        AssetsTest::SetUp();
        reports::RegisterReportDialogControls();
        // The dialog pages are answered with their OK button.
        assets::SetAssetReportDialogRunner([this](QDialog &dialog) {
            // A cancelled dialog is left before onDialog or the button is touched, and the entry
            // then returns false.
            if (cancelDialog)
                return 2;
            if (onDialog)
                onDialog(dialog);
            // Pressed after onDialog, so the button's handler sees the fields the test has filled
            // in. Going through the real button also runs the dialog's own checks of the answers.
            if (auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("OkBtn")))
                ok->click();
            return 1;
        });
        report::setPreviewEntries({[this](report::Report &r, report::Report *dialog, const QStringList &names,
                                          const QVariantList &values, const report::BeforePrepareHandler &before) {
                                       report::Variables &globals = report::globalVariables();
                                       // Emptied first, so a variable left by an earlier report
                                       // cannot stand in for one this run failed to pass. The new
                                       // ones are set before anything is prepared, since both the
                                       // dialog and the pages may read them.
                                       globals.clear();
                                       for (qsizetype i = 0; i < names.size(); ++i)
                                           globals.set(names.at(i), values.value(i));
                                       // Recorded before preparing, so a test can still see what
                                       // was handed over when the preparation is refused or
                                       // throws.
                                       shownNames = names;
                                       shownValues = values;
                                       shownReport = r.name();
                                       // The dialog report goes first; when it refuses, the main
                                       // report is not prepared and the run gives false.
                                       if (dialog && !dialog->prepare())
                                           return false;
                                       // The caller's last step before the pages are built, so it
                                       // has to run ahead of prepare().
                                       if (before)
                                           before(r);
                                       if (!r.prepare())
                                           return false;
                                       printed.clear();
                                       for (int p = 0; p < r.preparedReport().pageCount(); ++p)
                                           printed << r.preparedReport().pageTexts(p);
                                       // Called once the pages exist and while the report is still
                                       // alive, the only time a test can click its objects. An
                                       // exception thrown here leaves through the entry point,
                                       // which the failure test makes use of.
                                       if (onShown)
                                           onShown(r);
                                       return true;
                                   },
                                   {}});
        // Takes the place of showing the list window: the form is already filled, so its title,
        // rows and footer can be read and the call returns at once.
        assets::TSQLListSimple::SetRunner([this](assets::TSQLListSimpleForm &form) {
            listTitles << form.windowTitle();
            listRows << form.Grid->dataSet()->RecordCount();
            listFooters << form.StatusBar->currentMessage();
            return 0;
        });
    }
    void TearDown() override
    {
        // The hooks go before the base is torn down, because their lambdas hold a pointer to this
        // fixture and a later test would call into a destroyed object.
        assets::TSQLListSimple::SetRunner({});
        assets::SetAssetReportDialogRunner({});
        report::setPreviewEntries({});
        AssetsTest::TearDown();
    }

    QVariant invoke(const char *entry, const QVariantList &args = {})
    {
        // Cleared so that a run which never reaches the preview leaves both empty. The names and
        // values are not cleared, so shown() speaks for the last run that did reach it.
        printed.clear();
        shownReport.clear();
        return views::TEntryPoints::instance().Invoke(QLatin1String(entry), args);
    }
    [[nodiscard]] QVariant shown(const char *name) const
    {
        // The match is case-sensitive: RunAmortNA passes CLIENTSELFGLB where others pass
        // ClientSelfGlb. A missing name gives an invalid QVariant, which reads as 0 or an empty
        // text, so tests for absence look in shownNames instead.
        const qsizetype i = shownNames.indexOf(QLatin1String(name));
        return i < 0 ? QVariant() : shownValues.at(i);
    }
    [[nodiscard]] bool shows(const QString &text) const { return printed.join(QLatin1Char('|')).contains(text); }

    // Clicks every prepared object of that name on the first page.
    static int click(report::Report &r, const QString &name)
    {
        // Names are compared without regard to case, so a test may write COSTBALANS however the
        // report spells it.
        int clicked = 0;
        for (const report::PreparedObject &o : r.preparedReport().page(0).objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0) {
                // The object must first answer to the mouse, as it would for a user, before the
                // click is sent.
                EXPECT_TRUE(r.mouseOverObject(o));
                r.objectClicked(o);
                ++clicked;
                break;
            }
        return clicked;
    }

    // Settings a test makes before invoke(): whether to cancel, what to fill in the dialog, and
    // what to do with the prepared report.
    bool cancelDialog = false;
    std::function<void(QDialog &)> onDialog;
    std::function<void(report::Report &)> onShown;
    // Replaced by each run that reaches the preview, so these describe a single run.
    QStringList shownNames;
    QVariantList shownValues;
    QString shownReport;
    QStringList printed;
    // These grow with every list opened, over several runs too; a test that counts from zero again
    // has to clear them itself.
    QStringList listTitles;
    QList<int> listRows;
    QStringList listFooters;
};

TEST_F(AssetReportsTest, RunFunctionsHandTheirVariablesToTheirReports)
{
    // One row per entry point: its arguments, the report it must choose, the first variables it
    // must pass in that order, and a phrase its pages must contain.
    struct Case
    {
        const char *entry;
        QVariantList args;
        const char *report;
        QStringList names;
        const char *text;
    };
    const QStringList period{"FromDate", "ToDate"};
    const std::vector<Case> cases = {
        {"RunAmGrKind",
         {0},
         "AmorByGroupNKindFR",
         period + QStringList{"cdClientSelf", "ClientSelfGlb", "cdSignInv"},
         "по группам и видам"},
        {"RunAmByKind", {0}, "AmByKindFR", {"ToDate", "cdClientSelf", "ClientSelfGlb", "cdSignInv"}, "по видам"},
        {"RunAmByAcc",
         {1},
         "AmorByAccountFR",
         period + QStringList{"cdClientSelf", "ClientSelfGlb", "cdSignInv"},
         "нематериальных активов по счетам затрат"},
        {"RunAmortMn",
         {0},
         "AmortMnFR",
         period + QStringList{"cdClientSelf", "ClientSelfGlb", "cdSignInv"},
         "по счетам затрат"},
        {"RunNalRegAll",
         {},
         "NalogRegAllFR",
         period + QStringList{"cdClientSelfGlb", "ClientSelfGlb"},
         "по счету затрат по группе"},
        {"RunVedMoveAm", {}, "VedMovAmFR", period + QStringList{"cdClientSelfGlb", "ClientSelfGlb"}, "Движение"},
        {"RunIntoOS",
         {2},
         "IntoFR",
         period + QStringList{"cdClientSelfGlb", "ClientSelfGlb", "cdSignInv"},
         "Приход малоценных"},
        {"RunIntroOS",
         {0},
         "IntroFR",
         period + QStringList{"cdClientSelf", "ClientSelfGlb", "cdSignInv"},
         "ввода в эксплуатацию"},
        {"RunMovedOS", {}, "MovedOSFR", period + QStringList{"cdClientSelf", "ClientSelfGlb"}, "Перемещение"},
        {"RunNalReg02", {}, "NalReg02FR", {"OnDate", "cdClientSelfGlb", "ClientSelfGlb"}, "3.3.02."},
        {"RunNalReg00", {}, "NalReg00FR", {"OnDate", "cdClientSelfGlb", "ClientSelfGlb"}, "3.3.00."},
        {"RunAmortNA", {1}, "AmortNAFR", {"cdClientSelf", "OnDate", "CLIENTSELFGLB", "cdSignInv"}, "годовой"},
        {"ShowAverCostFR",
         {},
         "AverCostFR",
         period + QStringList{"ClientSelfGlb", "cdClientSelfGlb"},
         "Средняя стоимость за период"},
        {"PrintAvail", {1010, 0}, "AvailFR", {"OnDate", "cdClientSelf", "cdSignInv"}, "Ведомость наличия"},
        {"PrintAvailA4", {1010, 0}, "AvailFRA4", {"OnDate", "cdClientSelf", "cdSignInv"}, "Ведомость наличия"},
        {"PrintAvailByGroup", {1010, 0}, "AvailByGroupFR", {"OnDate", "cdClientSelf", "cdSignInv"}, "по группам"},
        {"PrintAvailByKind", {1010, 0}, "AvailByKindFR", {"OnDate", "cdClientSelf", "cdSignInv"}, "по классам"},
        {"PrintInvBook",
         {1010, 0},
         "InvBookFR",
         period + QStringList{"cdClientSelf", "cdSignInv"},
         "Инвентарная книга"},
        {"PrintInventVed",
         {1010, 0},
         "InventVedFR",
         {"OnDate", "cdClientSelf", "ClientSelf", "cdSignInv"},
         "Инвентаризационная опись"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_TRUE(invoke(c.entry, c.args).toBool());
        EXPECT_EQ(shownReport, QLatin1String(c.report));
        // Only the leading names are compared, so variables that follow them, such as dialog
        // answers, do not break a row.
        EXPECT_EQ(shownNames.mid(0, c.names.size()), c.names);
        EXPECT_TRUE(shows(QString::fromUtf8(c.text))) << printed.join(QLatin1Char('|')).toStdString();
        // The entries starting with P keep their module after returning, the others free it. The
        // count stays 1 through all the Print rows, so each new module replaces the one before
        // instead of adding to it. These rows stand last in the table, so no Run row is counted
        // together with a kept module.
        EXPECT_EQ(assets::TAssetReportModule::LiveCount(), c.entry[0] == 'P' ? 1 : 0);
    }
    // The month's report: the period's stop, no start.
    invoke("RunAmByKind", {0});
    EXPECT_EQ(shown("ToDate").toString(), QStringLiteral("15.12.2026"));
    EXPECT_FALSE(shownNames.contains(QStringLiteral("FromDate")));
    // The argument arrives as the PAGE variable and picks the register: 3 must print "3.3.03.", 6
    // must print "3.3.06.".
    for (int page : {3, 4, 5, 6}) {
        invoke("RunNalReg0306", {page});
        EXPECT_EQ(shown("PAGE").toInt(), page);
        EXPECT_TRUE(shows(QStringLiteral("3.3.0%1.").arg(page)));
    }
    // Run after the paged reports on purpose, to show that PAGE does not linger into a report that
    // has no such variable.
    invoke("RunNalReg02");
    EXPECT_FALSE(shownNames.contains(QStringLiteral("PAGE")));
}

TEST_F(AssetReportsTest, InventorySheetNamesTheRegistersFirmAndAnswersAreKept)
{
    // Read from the database, not written out, so the check holds whatever the firm is called. The
    // register's firm 1011 is the entry's argument and must be the one printed.
    const QString other = value(QStringLiteral("select CLIENT from CLIENTREF where CDCLIENT = 1011")).toString();
    invoke("PrintInventVed", {1011, 0});
    EXPECT_EQ(shown("ClientSelf").toString(), other);
    EXPECT_EQ(shown("cdClientSelf").toInt(), 1011);
    EXPECT_TRUE(shows(other));

    // A cost typed once is where the dialog starts next time.
    onDialog = [](QDialog &d) {
        if (auto *e = d.findChild<QLineEdit *>(QStringLiteral("LowPriceE")))
            e->setText(QStringLiteral("100000"));
    };
    invoke("RunAmGrKind", {0});
    // With no filler the second dialog is accepted as it opens, so the 100000 below can only come
    // from the answer kept from the first run.
    onDialog = {};
    invoke("RunAmGrKind", {0});
    EXPECT_EQ(report::toNumber(shown("LowPrice")), 100000.0);
}

// A letter in a number field: the dialog stays with the other answers, the
// box names the field by its label, and the corrected answer is printed.
TEST_F(AssetReportsTest, ALetterInANumberFieldKeepsTheDialogAndNamesTheField)
{
    // A cost field and a year field, each with the variable it feeds and the full text of the
    // message, which begins with the field's own label.
    const struct
    {
        const char *entry;
        QVariantList args;
        const char *edit;
        const char *variable;
        const char *message;
    } cases[] = {
        {"RunAmGrKind", {0}, "LowPriceE", "LowPrice", "Стоимость больше: введите число"},
        {"RunAmortNA", {1}, "OnYearE", "OnYear", "Год: введите число"},
    };
    for (const auto &c : cases) {
        bool stayed = false;
        // Counted beforehand so that exactly one new box can be required: the wrong answer raises
        // it, the corrected one must not raise another.
        const size_t before = answerer.messages().size();
        // Presses OK itself with letters in the field, then puts a number there and returns. The
        // runner's own click after this hook is the second attempt, the one that succeeds.
        onDialog = [&](QDialog &d) {
            auto *edit = d.findChild<QLineEdit *>(QLatin1String(c.edit));
            ASSERT_NE(edit, nullptr) << c.entry;
            edit->setText(QStringLiteral("abc"));
            d.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
            // QDialog::result() is still 0 while the dialog has not been accepted, so this tells
            // that the first click did not close it.
            stayed = d.result() == 0;
            edit->setText(QStringLiteral("2026"));
        };
        QVariant answered;
        // Read from the global variables while the report is up, so the value checked is the one
        // the report was prepared with.
        onShown = [&](report::Report &) { report::globalVariables().lookup(QLatin1String(c.variable), answered); };
        invoke(c.entry, c.args);
        onDialog = {};
        onShown = {};
        EXPECT_TRUE(stayed) << c.entry;
        ASSERT_EQ(answerer.messages().size(), before + 1) << c.entry;
        EXPECT_EQ(answerer.messages().back().text, QString::fromUtf8(c.message));
        // The same 2026 is typed into both fields, as a cost and as a year, so one expected number
        // serves both rows.
        EXPECT_EQ(report::toNumber(answered), 2026.0) << c.entry;
    }
}

TEST_F(AssetReportsTest, ModulesAreFreedAfterAFailureAndACancel)
{
    cancelDialog = true;
    EXPECT_FALSE(invoke("RunAmGrKind", {0}).toBool());
    // invoke() had emptied the page texts, so they stay empty only if the cancelled run never got
    // to printing.
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(assets::TAssetReportModule::LiveCount(), 0);
    cancelDialog = false;
    // Stands in for a report that fails after its module was made. The error has to reach the
    // caller unchanged, and the module must still be gone afterwards.
    onShown = [](report::Report &) { throw data::Error(QStringLiteral("procedure failed")); };
    EXPECT_THROW(invoke("RunAmByAcc", {0}), data::Error);
    EXPECT_EQ(assets::TAssetReportModule::LiveCount(), 0);
}

TEST_F(AssetReportsTest, DrillDownOpensTheCellsLists)
{
    // Makes the next dialog choose the kind of accounting. The type is captured by value, because
    // the inner lambda runs later, inside invoke(), when the parameter no longer exists.
    const auto uch = [this](int type) {
        onDialog = [type](QDialog &d) {
            if (auto *c = d.findChild<QComboBox *>(QStringLiteral("UchTypeE")))
                c->setCurrentIndex(type);
        };
    };
    onShown = [this](report::Report &r) { click(r, QStringLiteral("MEMO2")); };
    uch(0);
    invoke("RunAmByKind", {0});
    uch(1);
    invoke("RunAmByKind", {0});
    // An ASSERT, because the checks below index both titles.
    ASSERT_EQ(listTitles.size(), 2) << printed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(listTitles[0].endsWith(QStringLiteral(" (налоговый учет)"))) << listTitles[0].toStdString();
    EXPECT_TRUE(listTitles[1].endsWith(QStringLiteral(" (бухгалтерский учет)")));
    // Cuts the title at its first " (", leaving the part before the accounting note. That part
    // must equal its own upper-case form.
    const QString kind = listTitles[0].section(QStringLiteral(" ("), 0, 0);
    EXPECT_EQ(kind, kind.toUpper());
    EXPECT_GT(listRows[0], 0);

    onDialog = {};
    listTitles.clear();
    listRows.clear();
    listFooters.clear();
    onShown = [this](report::Report &r) {
        // Imitates the hand cursor shown over a clickable object. Qt keeps override cursors on a
        // stack, so one not taken off by the drill-down would stay for the whole application; the
        // checks after each run require an empty stack.
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        click(r, QStringLiteral("COSTBALANS"));
    };
    invoke("RunAmByAcc", {0});
    ASSERT_EQ(listTitles.size(), 1);
    EXPECT_TRUE(listTitles[0].contains(QStringLiteral(", счет 01"))) << listTitles[0].toStdString();
    EXPECT_GT(listRows[0], 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    invoke("RunAmGrKind", {0});
    // The titles were not cleared after the run before, so this run's list is the second entry and
    // its row count and footer are at index 1.
    ASSERT_EQ(listTitles.size(), 2);
    // Two separators, each a comma with two spaces, mean that the title has three parts.
    EXPECT_EQ(listTitles[1].count(QStringLiteral(",  ")), 2);
    EXPECT_GT(listRows[1], 0);
    EXPECT_TRUE(listFooters[1].startsWith(QStringLiteral("Всего:  Баланс. стоимость=")))
        << listFooters[1].toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    listTitles.clear();
    // Three clicks on one prepared report; the titles are expected in the order of the clicks,
    // which shows that each cell opens its own list.
    onShown = [this](report::Report &r) {
        for (const char *o : {"SUMAMDEDIN", "SUMAMDEDOUT", "SUMAMBEG"})
            click(r, QLatin1String(o));
    };
    invoke("RunVedMoveAm");
    EXPECT_EQ(listTitles, (QStringList{"Приход", "Расход", "Сумма на начало периода"}));
}

TEST_F(AssetReportsTest, SvodTakesTheMonthsAroundTheChosenDate)
{
    // Registered only when absent, since the registration may already have been made in this
    // process.
    if (!shell::GetRegisteredForm(QStringLiteral("EnterDateForm")))
        shell::RegisterFormClass<views::TEnterDateForm>(QStringLiteral("EnterDateForm"), &views::EnterDateForm);
    const auto answer = [](bool ok) {
        // Queued before the entry runs, and carried out by the event loop that turns while the
        // date form is open. Setting the date before pressing the button makes it the date the
        // entry reads.
        QTimer::singleShot(0, [ok] {
            auto *form = qobject_cast<views::TEnterDateForm *>(views::EnterDateForm.data());
            ASSERT_NE(form, nullptr);
            form->DateE->SetDate(rtl::toDate(QDate(2005, 3, 17)));
            (ok ? form->OKBtn : form->CancelBtn)->click();
        });
    };
    answer(false);
    // The cancelled form must end the run before any report: the result is false and the report
    // name cleared by invoke() stays empty.
    EXPECT_FALSE(invoke("RunSvod", {0}).toBool());
    EXPECT_TRUE(shownReport.isEmpty());
    answer(true);
    EXPECT_TRUE(invoke("RunSvod", {0}).toBool());
    EXPECT_EQ(shownReport, QStringLiteral("Report"));
    // From 17.03.2005 come three first days: D1 of the chosen month, D2 of the month before, D3 of
    // the month after.
    EXPECT_EQ(shown("D1").toString(), QStringLiteral("01.03.2005"));
    EXPECT_EQ(shown("D2").toString(), QStringLiteral("01.02.2005"));
    EXPECT_EQ(shown("D3").toString(), QStringLiteral("01.04.2005"));
    EXPECT_TRUE(shows(QStringLiteral("март 2005"))) << printed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(assets::SvodMonthText(QDate(2005, 3, 1)), QStringLiteral("март 2005"));
}

// The storage racks ОС-0009 changed from 84 000 to 90 000 today, no month
// run since: the statements show 90 000 on today and 84 000 on yesterday,
// and the sheet by groups and kinds counts the new cost.
TEST_F(AssetReportsTest, TheStatementsShowTheCostOnTheirDate)
{
    const QDate today = QDate::currentDate();
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdClientSelf, cdClient, DocDate, RealDate, "
                        "DocNumber, cdEconomy) values (99801, 108, 1010, 1010, :D, :D, 'ИС-Т', 0)"),
         {{QStringLiteral("D"), today}});
    // The move carries the old cost 84000 and the new one 90000 for card 6509, and points by
    // cdDocum to the document just written, whose date is today.
    exec(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, cdMshMain, HowManyVisible, "
                        "DocHowManyVisible, PriceVisible, PriceScfVisible, cdSignDocum, cdEconomy) values (99801, "
                        "99801, 6509, 796, 796, 1, 1, 84000, 90000, 108, 0)"));
    const auto cost = [this](const QDate &on) {
        return value(QStringLiteral("select CostBalans from ASSET_REPORT_CARDS(-1, 0, :D, 0, 0) where cdMain = 6509"),
                     {{QStringLiteral("D"), on}})
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(cost(today), 90000);
    EXPECT_DOUBLE_EQ(cost(today.addDays(-1)), 84000);
    // The sheet runs from the first of the date's month up to the date itself, and sums the cost
    // over all the rows it returns.
    const auto sheet = [this](const QDate &on) {
        return value(QStringLiteral("select sum(CostBalans) from SELECT_VED_WEAR_LIST(:F, :T, -1, 0, 1, 0, -1, 5, '', "
                                    "0, 0)"),
                     {{QStringLiteral("F"), QDate(on.year(), on.month(), 1)}, {QStringLiteral("T"), on}})
            .toDouble();
    };
    // The sum holds other cards as well, so only the difference is checked: 90 000 less 84 000
    // gives the 6 000 this one card adds.
    EXPECT_DOUBLE_EQ(sheet(today) - sheet(today.addDays(-1)), 6000) << "the kind of the racks, 84 000 then 90 000";
}

TEST_F(AssetReportsTest, CalculatingTwiceWritesEachCardsMonthOnce)
{
    int width = 0;
    int needed = 0;
    // Takes the place of showing the dialog: it picks a day in December 2026, measures the window
    // and accepts. It writes to this test's local variables, so it must be removed before they go
    // out of scope.
    assets::SetOperationDialogRunner([&](assets::TAssetOperationDlg &dialog) {
        dialog.findChild<QDateEdit *>(QStringLiteral("DateWearE"))->setDate(QDate(2026, 12, 10));
        // Measured in bold, as a title bar may draw its text wider than the dialog's own font
        // does.
        QFont bold = dialog.font();
        bold.setBold(true);
        needed = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
        width = std::max(dialog.minimumWidth(), dialog.sizeHint().width());
        return true;
    });
    // The cards of firm 1010 with sign 0 that have a history row for the month. The day chosen in
    // the dialog was the 10th, but the row is dated the first of the month.
    const QString rows =
        QStringLiteral("select H.CDMAIN from EQUIPCOSTLIST H join EQUIPREF E on E.CDMAIN = H.CDMAIN "
                       "where H.COSTDATE = '01.12.2026' and E.CDCLIENTSELF = 1010 and E.CDSIGNINV = 0");
    EXPECT_TRUE(invoke("RunAmCalc", {1010, 0}).toBool());
    const int once = count(rows);
    EXPECT_GT(once, 0);
    EXPECT_TRUE(invoke("RunAmCalc", {1010, 0}).toBool());
    EXPECT_EQ(count(rows), once);
    // An equal total alone could hide one card written twice and another dropped; this query finds
    // any card with more than one row for the month.
    EXPECT_EQ(count(rows + QStringLiteral(" group by H.CDMAIN having count(*) > 1")), 0);
    const int card = keys(rows).front();
    const double wear =
        value(QStringLiteral("select WEAR from OS_GET_WEAR(:M, '31.12.2026')"), {{"M", card}}).toDouble();
    // Wear at the end of December is the card's initial RESTSUM plus every SUMAM up to that day.
    // With 500 at the start and two months of 100 it would be 700.
    const double expected = value(QStringLiteral("select E.RESTSUM + (select sum(SUMAM) from EQUIPCOSTLIST L where "
                                                 "L.CDMAIN = E.CDMAIN and L.COSTDATE <= '31.12.2026') from EQUIPREF E "
                                                 "where E.CDMAIN = :M"),
                                  {{"M", card}})
                                .toDouble();
    EXPECT_NEAR(wear, expected, 0.005);
    EXPECT_TRUE(answerer.messageTexts().last().contains(QStringLiteral("декабрь 2026")));
    // The window must be wider than its title by 60 pixels, room for three buttons of 20 each.
    EXPECT_GT(width, needed + 3 * 20) << "\"Начисление амортизации\" whole beside the title bar's buttons";
    assets::SetOperationDialogRunner({});
}

} // namespace

namespace {

// Builds a module by hand, without an entry point or a preview, to see how the drill-down shares a
// report with handlers already on it.
TEST_F(AssetReportsTest, ObjectsTheModuleLeavesAloneGoOnToTheReportsHandlers)
{
    assets::TAssetReportModule module(QStringLiteral("am_gr_kind.xml"));
    report::Report &r = module.Report(QStringLiteral("AmorByGroupNKindFR"));
    QStringList before;
    // Both handlers are set before SetDrillDown, which has to keep them and pass on to them
    // whatever it does not take itself.
    r.setObjectClickHandler([&before](const report::PreparedObject &o) { before << o.name; });
    r.setMouseOverObjectHandler([](const report::PreparedObject &o) { return o.name == QLatin1String("Other"); });
    QStringList mine;
    // The first function says which names react to the mouse and compares with capitals only, yet
    // CostBalans must match, so the module hands it the name in upper case. The second receives
    // the object as it is and changes the case itself; returning false passes the click on to the
    // earlier handler.
    module.SetDrillDown(
        r, [](const QString &name) { return name == QLatin1String("COSTBALANS"); },
        [&mine](report::Report &, const report::PreparedObject &o) {
            if (o.name.toUpper() != QLatin1String("COSTBALANS"))
                return false;
            mine << o.name;
            return true;
        });
    // Three cases: CostBalans belongs to the drill-down, Other only to the report's earlier
    // handlers, and D0 to neither, so the mouse must not react to it.
    report::PreparedObject cost;
    cost.name = QStringLiteral("CostBalans");
    report::PreparedObject other;
    other.name = QStringLiteral("Other");
    report::PreparedObject plain;
    plain.name = QStringLiteral("D0");
    EXPECT_TRUE(r.mouseOverObject(cost));
    EXPECT_TRUE(r.mouseOverObject(other));
    EXPECT_FALSE(r.mouseOverObject(plain));
    r.objectClicked(cost);
    r.objectClicked(other);
    // Each click lands in one list only: a click the drill-down has taken must not reach the
    // earlier handler too.
    EXPECT_EQ(mine, QStringList{"CostBalans"});
    EXPECT_EQ(before, QStringList{"Other"});
    // Counts the module of this test alone, so none may be left over from the reports run before
    // it.
    EXPECT_EQ(assets::TAssetReportModule::LiveCount(), 1);
}

} // namespace
