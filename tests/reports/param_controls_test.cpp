// Report parameter controls on a tool panel, from catalogue rows of a real
// database: the kinds and properties a description makes, the errors of a
// holder, feeding a list query, the lock, the session's period and firm
// taking a control's value before its report runs, and the state a window's
// layout keeps.
#include "controls/kiv_date_edit.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/report/module.h"
#include "platform/report/report.h"
#include "platform/report/value.h"
#include "platform/report/variables.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "reports/menu_generator.h"
#include "reports/param_button.h"
#include "reports/param_check_box.h"
#include "reports/param_kiv_date_edit.h"
#include "reports/param_ref_edit_spec.h"
#include "reports/param_speed_button.h"
#include "reports/ref_edit_spec.h"
#include "reports/report_crc.h"
#include "reports/report_run.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"
#include "tests/support/demo_session.h"
#include "tests/support/scripted_answerer.h"

#include <QBuffer>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Lines are escaped, so a value may hold markup characters; the name is not. Each line has the
// form "name=value".
QString holder(const QString &name, const QStringList &lines)
{
    QString text = QStringLiteral("<strings name=\"%1\">").arg(name);
    for (const QString &line : lines)
        text += QStringLiteral("<line>%1</line>").arg(line.toHtmlEscaped());
    return text + QStringLiteral("</strings>");
}

// The report comes first in the module, so its code is FF00 whatever components follow. Its one
// text prints the parameter "Режим", which the tests use to see whose lines a run was given.
QByteArray body(const QString &components)
{
    return (QStringLiteral("<module version=\"1\"><report name=\"R\" tag=\"2\" title=\"Отчёт панели\">"
                           "<page name=\"P\"><band kind=\"reportTitle\" name=\"B\" height=\"5\">"
                           "<text name=\"T\" width=\"50\" height=\"5\">[GETPARAM('Режим')]</text></band></page>"
                           "</report>")
            + components + QStringLiteral("</module>"))
        .toUtf8();
}

QString pngBase64()
{
    // The picture is drawn here instead of being read from a file: a small opaque square, saved as
    // PNG into memory, which is enough for a glyph that is not null.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Each test gets a database of its own and a session made by hand: period, firm and user. The
// report shower is replaced, so a run leaves one line in shown and opens no window.
class ParamControlsTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        module = std::make_unique<shell::TDrugDataModule>();
        // The program reaches its data module and session values through global pointers. Here
        // they point at members of the fixture, so TearDown has to clear them before those members
        // go.
        shell::DrugDataModule = module.get();
        data::ConnectionParams p;
        p.database = databasePath();
        module->MainBase().setParams(p);
        module->MainBase().Open();
        db = &module->MainBase();
        shell::StoreVars = &storeVars;
        storeVars.SetStartDate(QStringLiteral("01.12.2026"));
        storeVars.SetStopDate(QStringLiteral("15.12.2026"));
        storeVars.SetcdClientSelf(1010);
        // The cashier: firm 1010 only, not an administrator.
        savedUser = shell::cdClientUserGlb;
        savedGroup = shell::cdClientUserGroupGlb;
        // These two are plain globals. The values from before are saved above and put back in
        // TearDown, so that later tests do not run as the cashier.
        shell::cdClientUserGlb = 1104;
        shell::cdClientUserGroupGlb = 102;
        // The report data module of every run (GETPARAM).
        reports::InstallReportCatalogue();
        generator = std::make_unique<reports::TMenuGenerator>(cacheDir.path());
        // Each run is noted as "title|Режим|period start", read at the moment the report would be
        // shown. A session value changed too late would therefore appear here with its old
        // content.
        reports::setReportShower([this](report::Report &r) {
            shown << r.title() + QLatin1Char('|') + report::toText(r.evaluate(QStringLiteral("GETPARAM('Режим')")))
                         + QLatin1Char('|') + storeVars.StartDate();
            return true;
        });
    }
    void TearDown() override
    {
        // The shower holds a pointer to this fixture, so it goes first. The generator is dropped
        // while the data module still exists, and the global pointers are cleared before the
        // module they point to is deleted.
        reports::setReportShower({});
        reports::clearRunPreparers();
        shell::RegisterReportCatalogue(nullptr);
        generator.reset();
        shell::cdClientUserGlb = savedUser;
        shell::cdClientUserGroupGlb = savedGroup;
        shell::StoreVars = nullptr;
        shell::DrugDataModule = nullptr;
        module.reset();
    }

    // Writes one catalogue row and its place in a panel group. Both statements update a row that
    // matches, so a test may store a new body under the same key again and again. The checksum and
    // size are computed from the bytes stored, so the row always agrees with its body.
    void put(int key, const QByteArray &bytes, const QString &group = QStringLiteral("Panel"))
    {
        data::Query q(*db);
        q.setSQL(QStringLiteral("update or insert into REPORTS (CDON, FILENAME, CRC32, REPORTBODY, FILESIZE) "
                                "values (:K, :F, :C, :B, :S) matching (CDON)"));
        q.ParamByName(QStringLiteral("K")).setAsInteger(key);
        q.ParamByName(QStringLiteral("F")).setAsString(QStringLiteral("panel%1.xml").arg(key));
        q.ParamByName(QStringLiteral("C")).setAsInteger(reports::reportCrc32(bytes));
        q.ParamByName(QStringLiteral("B")).setAsBlob(bytes);
        q.ParamByName(QStringLiteral("S")).setAsInteger(int(bytes.size()));
        q.ExecSQL();
        data::Query g(*db);
        // The key also serves as the position, so reports of one group would stand in the order of
        // their keys.
        g.setSQL(QStringLiteral("update or insert into REPORT_GROUPS (CDON, GROUPNAME, REPORTTYPE, ROOTMENU, POSIT) "
                                "values (:K, :G, 1, '', :K) matching (GROUPNAME, REPORTTYPE, CDON)"));
        g.ParamByName(QStringLiteral("K")).setAsInteger(key);
        g.ParamByName(QStringLiteral("G")).setAsString(group);
        g.ExecSQL();
    }

    // The controls the panel holds, in order.
    QList<QWidget *> build(const QByteArray &bytes)
    {
        // The key is fixed, so a second call in the same test replaces the module body in the
        // catalogue and builds the panel from the new one.
        put(9001, bytes);
        generator->BuildReportPanel(&panel, QStringLiteral("Panel"), nullptr);
        return controlsOf(panel);
    }
    // A panel of a period-start date and a firm, both bound to the session.
    std::pair<reports::TParamKivDateEdit *, reports::TParamRefEditSpec *> periodAndFirm()
    {
        const QList<QWidget *> made =
            build(body(holder(QStringLiteral("From"), {QStringLiteral("Вид=ДАТА"), QStringLiteral("Text=STARTDATEGLB")})
                       + holder(QStringLiteral("Firm"),
                                {QStringLiteral("Вид=СПРАВОЧНИК"), QStringLiteral("Key=CDCLIENTSELFGLB")})));
        // A wrong number of controls gives two null pointers, and so does a control of another
        // kind through its cast. The callers check both pointers before they go on.
        if (made.size() != 2)
            return {};
        return {qobject_cast<reports::TParamKivDateEdit *>(made[0]),
                qobject_cast<reports::TParamRefEditSpec *>(made[1])};
    }
    // Looks at direct children only and keeps those that are parameter controls. The inner button
    // of a picture control is thus not counted as a control of its own.
    static QList<QWidget *> controlsOf(QWidget &panel)
    {
        QList<QWidget *> found;
        for (QWidget *w : panel.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (reports::TParamControl::of(w))
                found << w;
        return found;
    }

    QTemporaryDir cacheDir;
    std::unique_ptr<shell::TDrugDataModule> module;
    data::Connection *db = nullptr;
    shell::TStoreVars storeVars;
    ui::ScriptedAnswerer answerer;
    std::unique_ptr<reports::TMenuGenerator> generator;
    // The panel and the controls on it are destroyed with the fixture, after TearDown has already
    // dropped the generator and the data module.
    QWidget panel;
    QStringList shown;
    int savedUser = 0;
    int savedGroup = 0;
};

TEST_F(ParamControlsTest, TheKindAndPropertiesComeFromTheDescription)
{
    // Seven holders, each with another way to choose a kind or a property. Kinds are written in
    // differing case on purpose, "флажок" here and "ФЛАЖОК" elsewhere. The image list stands after
    // the holder that refers to it, so the order of components must not matter.
    const QList<QWidget *> made = build(body(
        holder(QStringLiteral("NoKind"), {QStringLiteral("Caption=Без вида"), QStringLiteral("Width=120")})
        + holder(QStringLiteral("Box"), {QStringLiteral("Вид=флажок"), QStringLiteral("Caption=@STARTDATEGLB"),
                                         QStringLiteral("Checked=True")})
        + holder(QStringLiteral("Pic"), {QStringLiteral("Вид=ИКОНКА"), QStringLiteral("BmpName=print")})
        + holder(QStringLiteral("PicList"),
                 {QStringLiteral("Вид=ИКОНКА"), QStringLiteral("ImageList=Images1"), QStringLiteral("ImageIndex=0")})
        + holder(QStringLiteral("Other"), {QStringLiteral("Вид=ПОЛЗУНОК"), QStringLiteral("Hint=FF07")})
        + holder(QStringLiteral("Date"), {QStringLiteral("Вид=ДАТА"), QStringLiteral("Date=10.12.2026")})
        + holder(QStringLiteral("Ref"),
                 {QStringLiteral("Вид=Справочник"), QStringLiteral("RefName=FirmRef"), QStringLiteral("Enabled=False")})
        + QStringLiteral("<images name=\"Images1\"><image>%1</image></images>").arg(pngBase64())));
    ASSERT_EQ(made.size(), 7);
    EXPECT_TRUE(answerer.messages().empty());

    // A holder without "Вид" gives the plain button.
    auto *button = qobject_cast<reports::TParamButton *>(made[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Без вида"));
    // The description says "Width" and the test asks for "width": property names are matched
    // without regard to case.
    EXPECT_EQ(button->PropertyText(QStringLiteral("width")), QStringLiteral("120"));
    // The tag is the key of the catalogue row, and the hint is the code of a module's first report
    // run without a dialog.
    EXPECT_EQ(button->property(shell::kTagProperty).toInt(), 9001);
    EXPECT_EQ(button->property(shell::kHintProperty).toString(), QStringLiteral("FF00"));
    EXPECT_EQ(button->DescriptionName, QStringLiteral("NoKind"));

    auto *box = qobject_cast<reports::TParamCheckBox *>(made[1]);
    ASSERT_NE(box, nullptr);
    // The leading @ makes the rest plain text. Without it the word would name the session's period
    // start, as "Text=STARTDATEGLB" does in periodAndFirm.
    EXPECT_EQ(box->text(), QStringLiteral("STARTDATEGLB"));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->PropertyText(QStringLiteral("Checked")), QStringLiteral("True"));

    // The first picture is found by its name, the second by its index in the module's image list.
    // Neither holder sets a hint text, so the tool tip is the title of the report.
    for (int i : {2, 3}) {
        auto *picture = qobject_cast<reports::TParamSpeedButton *>(made[i]);
        ASSERT_NE(picture, nullptr) << i;
        EXPECT_FALSE(picture->Button()->glyph().isNull()) << i;
        EXPECT_EQ(picture->toolTip(), QStringLiteral("Отчёт панели"));
    }
    // An unknown kind is no error: "ПОЛЗУНОК" falls back to the plain button.
    auto *other = qobject_cast<reports::TParamButton *>(made[4]);
    ASSERT_NE(other, nullptr);
    // A description's Hint replaces the report code.
    EXPECT_EQ(other->property(shell::kHintProperty).toString(), QStringLiteral("FF07"));
    auto *date = qobject_cast<reports::TParamKivDateEdit *>(made[5]);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->PropertyText(QStringLiteral("Text")), QStringLiteral("10.12.2026"));
    auto *ref = qobject_cast<reports::TParamRefEditSpec *>(made[6]);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->RefName(), QStringLiteral("FirmRef"));
    EXPECT_EQ(ref->PropertyText(QStringLiteral("Enabled")), QStringLiteral("False"));
}

// A holder fails as a whole: one message names it, and no control is left from it. The cases are a
// number that does not parse, a logical value that does not parse, and a node name that starts
// with a digit and has a space.
TEST_F(ParamControlsTest, AHolderInErrorIsToldAndTheNextOneBuilt)
{
    const struct
    {
        QStringList lines;
        QString message;
    } cases[] = {
        {{QStringLiteral("Width=abc")}, QStringLiteral("; Неверный параметр Width=abc")},
        {{QStringLiteral("Вид=ФЛАЖОК"), QStringLiteral("Checked=может быть")},
         QStringLiteral("; Неверный параметр Checked=может быть")},
        {{QStringLiteral("Узел=1 узел")}, QStringLiteral("Неверное имя узла")},
    };
    for (const auto &c : cases) {
        // The control made in the pass before is removed, so the count of one below speaks for
        // this pass alone.
        qDeleteAll(controlsOf(panel));
        // The answer has to be waiting before the build, since the message box comes up in the
        // middle of it.
        answerer.answer(ui::Button::Ok);
        const QList<QWidget *> made = build(body(holder(QStringLiteral("Bad"), c.lines)
                                                 + holder(QStringLiteral("Good"), {QStringLiteral("Caption=Да")})));
        ASSERT_EQ(made.size(), 1) << c.message.toStdString();
        EXPECT_EQ(qobject_cast<QPushButton *>(made[0])->text(), QStringLiteral("Да"));
        ASSERT_FALSE(answerer.messages().empty());
        // Messages of earlier cases stay in the list, so the last one is the one to look at.
        const ui::MessageRequest &box = answerer.messages().back();
        EXPECT_EQ(box.caption, QStringLiteral("Параметры из Bad"));
        EXPECT_EQ(box.kind, ui::MessageKind::Error);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Ошибка в параметрах отчета"))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(c.message)) << box.text.toStdString();
    }
}

TEST_F(ParamControlsTest, AMissingPictureIsToldAndTheButtonStaysWithout)
{
    // Unlike a bad property, a missing picture does not cost the control: both buttons are made,
    // and each reports its own failure.
    answerer.answer(ui::Button::Ok);
    const QList<QWidget *> made =
        build(body(holder(QStringLiteral("Pic"), {QStringLiteral("Вид=ИКОНКА"), QStringLiteral("BmpName=нет такой")})
                   + holder(QStringLiteral("PicList"), {QStringLiteral("Вид=ИКОНКА"), QStringLiteral("ImageList=Нет"),
                                                        QStringLiteral("ImageIndex=3")})));
    ASSERT_EQ(made.size(), 2);
    ASSERT_EQ(answerer.messages().size(), 2u);
    for (const ui::MessageRequest &box : answerer.messages()) {
        EXPECT_EQ(box.caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(box.text, QStringLiteral("Не удалось получить картинку кнопки."));
    }
    EXPECT_TRUE(qobject_cast<reports::TParamSpeedButton *>(made[0])->Button()->glyph().isNull());
}

TEST_F(ParamControlsTest, TwoHoldersGiveTwoControlsOfOneReportAndEachRunsItWithItsOwnLines)
{
    const QList<QWidget *> made = build(
        body(holder(QStringLiteral("First"), {QStringLiteral("Caption=Первый"), QStringLiteral("Режим=первый")})
             + holder(QStringLiteral("Second"), {QStringLiteral("Caption=Второй"), QStringLiteral("Режим=второй")})));
    ASSERT_EQ(made.size(), 2);
    // The second button is clicked first. If the lines of the last holder built, or of the last
    // button clicked, were kept for everyone, one of the two runs would print the wrong word.
    qobject_cast<QPushButton *>(made[1])->click();
    qobject_cast<QPushButton *>(made[0])->click();
    EXPECT_EQ(shown, (QStringList{"Отчёт панели|второй|01.12.2026", "Отчёт панели|первый|01.12.2026"}));
    // The picture button's inner button runs the report too, with no lines of its own.
    const QList<QWidget *> pictures =
        build(body(holder(QStringLiteral("Pic"), {QStringLiteral("Вид=ИКОНКА"), QStringLiteral("Режим=картинка")})));
    // The new control is taken from the end of the list, so controls of the first build that are
    // still on the panel would not matter.
    auto *picture = qobject_cast<reports::TParamSpeedButton *>(pictures.back());
    ASSERT_NE(picture, nullptr);
    picture->Button()->click();
    EXPECT_EQ(shown.back(), QStringLiteral("Отчёт панели||01.12.2026"));
}

TEST_F(ParamControlsTest, ACheckBoxFeedsItsQueryAndTheLockKeepsItsReport)
{
    // "ONLYACTIVE=Checked" ties a query parameter to the box's state. "NOSUCH" names a parameter
    // that the query does not have, and the clicks must get past it. "Узел" gives the node name
    // for the kept layout, and "Checked=ХРАНИМОЕ" says that the tick is what is kept there.
    const QList<QWidget *> made =
        build(body(holder(QStringLiteral("Only"), {QStringLiteral("Вид=ФЛАЖОК"), QStringLiteral("ONLYACTIVE=Checked"),
                                                   QStringLiteral("NOSUCH=Checked"), QStringLiteral("Узел=ONLY"),
                                                   QStringLiteral("Checked=ХРАНИМОЕ")})));
    ASSERT_EQ(made.size(), 1);
    auto *box = qobject_cast<reports::TParamCheckBox *>(made[0]);
    data::Query list(*db);
    // The condition compares the parameter with itself, so the query has the parameter without
    // needing a column for it. The test reads the parameter's value, not rows.
    list.setSQL(QStringLiteral("select cdClient from ClientRef where :ONLYACTIVE = :ONLYACTIVE"));
    generator->SetParamControlQuery(box, &list);
    box->click();
    EXPECT_EQ(list.params().ParamByName(QStringLiteral("ONLYACTIVE")).AsString(), QStringLiteral("1"));
    box->click();
    EXPECT_EQ(list.params().ParamByName(QStringLiteral("ONLYACTIVE")).AsString(), QStringLiteral("0"));
    EXPECT_EQ(shown.size(), 2);
    // A lock stops the report but not the feeding. The third click ticks the box again, so the
    // parameter goes to 1 while the count of runs stays at 2.
    box->Lock();
    box->click();
    EXPECT_EQ(list.params().ParamByName(QStringLiteral("ONLYACTIVE")).AsString(), QStringLiteral("1"));
    EXPECT_EQ(shown.size(), 2);
    box->Unlock();
    box->Unlock(); // never below 0
    EXPECT_EQ(box->LockCount(), 0);

    // The layout keeps the ticked box; read back it feeds the query and runs nothing.
    controls::XmlNode node(QStringLiteral("Layout"));
    generator->SaveParamControlState(box, node);
    ASSERT_NE(node.find(QStringLiteral("ONLY")), nullptr);
    EXPECT_EQ(node.find(QStringLiteral("ONLY"))->attribute(QStringLiteral("Checked")), QStringLiteral("True"));
    // Box and parameter are both turned back first, so that loading has to change each of them for
    // the checks below to hold.
    box->setChecked(false);
    list.params().ParamByName(QStringLiteral("ONLYACTIVE")).setAsString(QStringLiteral("0"));
    // Taken before loading, to show that reading a layout leaves no parameter behind in the report
    // globals.
    const report::Variables globals = report::globalVariables();
    generator->LoadParamControlState(box, node);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(list.params().ParamByName(QStringLiteral("ONLYACTIVE")).AsString(), QStringLiteral("1"));
    EXPECT_EQ(shown.size(), 2);
    // Loading may hold the lock while it sets the box, but it has to give it back, or later clicks
    // would run nothing.
    EXPECT_EQ(box->LockCount(), 0);
    EXPECT_TRUE(report::globalVariables() == globals);
}

TEST_F(ParamControlsTest, TheSessionTakesTheControlsPeriodAndFirmBeforeItsReportRuns)
{
    const auto [from, firm] = periodAndFirm();
    ASSERT_TRUE(from && firm);
    // Made, the controls hold nothing yet; loading gives them the session's values and runs nothing.
    controls::XmlNode node(QStringLiteral("Layout"));
    // The node is empty, as for a window that has no layout yet, so the values can only come from
    // the session set in SetUp.
    generator->LoadParamControlState(from, node);
    generator->LoadParamControlState(firm, node);
    EXPECT_EQ(from->PropertyText(QStringLiteral("Text")), QStringLiteral("01.12.2026"));
    EXPECT_EQ(firm->Key(), 1010);
    EXPECT_TRUE(shown.isEmpty());

    // A typed date runs one report, which reads the new period.
    from->SetPropertyText(QStringLiteral("Text"), QStringLiteral("05.12.2026"));
    // The list has just one entry, so setting the text must not run the report once for the edit
    // and again for the session's change. The entry already shows the new date, which means the
    // session took it before the report was shown.
    EXPECT_EQ(shown, QStringList{"Отчёт панели||05.12.2026"});
    EXPECT_EQ(storeVars.StartDate(), QStringLiteral("05.12.2026"));

    // A firm the user may not work in is refused: firm and edit unchanged, no
    // report. The database decides, for the user the session is logged in as.
    support::openAsUser(module->MainBase(), databasePath(), QStringLiteral("ZIR_SKLAD"), QStringLiteral("кассир"));
    try {
        firm->SetPropertyText(QStringLiteral("Key"), QStringLiteral("1011"));
        // Reached only when nothing was thrown; without it the test would pass over an accepted
        // firm in silence.
        ADD_FAILURE() << "firm 1011 taken";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Нет права работать с фирмой «ООО «Василёк»»"));
    }
    EXPECT_EQ(storeVars.cdClientSelf(), 1010);
    // The refusal has to undo the edit as well, otherwise the panel would show firm 1011 while the
    // session works for 1010.
    EXPECT_EQ(firm->Key(), 1010);
    EXPECT_EQ(shown.size(), 1);

    // An empty date is no period start: the edit's change tells the exception window.
    static QStringList told;
    // The list is static because the handler below captures nothing, and it is cleared because a
    // static keeps its content when the test is repeated in one process.
    told.clear();
    // The refusal of the firm reached the caller as an exception. This one starts in the edit's
    // own change handling, so it arrives at the installed handler, which must not throw.
    ui::setExceptionHandler(
        [](const std::exception *e, QObject *) noexcept { told << QString::fromUtf8(e ? e->what() : "?"); });
    from->SetPropertyText(QStringLiteral("Text"), QString());
    // Taken out before the checks, so that a failing one cannot leave the handler in place for
    // later tests.
    ui::setExceptionHandler(nullptr);
    EXPECT_EQ(told, QStringList{"Неверный формат св-ва для глобального параметра"});
    EXPECT_EQ(storeVars.StartDate(), QStringLiteral("05.12.2026"));
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(ParamControlsTest, APanelsControlsTakeTheSessionsNewFirmAndPeriodWhenReloaded)
{
    const auto [from, firm] = periodAndFirm();
    ASSERT_TRUE(from && firm);
    controls::XmlNode node(QStringLiteral("Layout"));
    // The first load ties both controls to the session's values; the reload below has to replace
    // them.
    generator->LoadParamControlState(from, node);
    generator->LoadParamControlState(firm, node);
    ASSERT_EQ(firm->Key(), 1010);

    // The firm and period changed elsewhere (the main window's "Выбрать фирму").
    storeVars.SetcdClientSelf(1011);
    // Set on the session directly and not through a control, so the controls still show the old
    // values until they are reloaded.
    storeVars.SetStartDate(QStringLiteral("03.12.2026"));
    generator->ReloadParamBindings(&panel);
    EXPECT_EQ(firm->Key(), 1011) << "the panel shows the firm now worked for";
    EXPECT_EQ(from->PropertyText(QStringLiteral("Text")), QStringLiteral("03.12.2026"));
    EXPECT_TRUE(shown.isEmpty()) << "reloading runs no report";
    EXPECT_EQ(storeVars.cdClientSelf(), 1011) << "and does not change the session back";
    // No panel is allowed and does nothing.
    generator->ReloadParamBindings(nullptr);
}

} // namespace

namespace {

// The demo report whose dialog holds the three dialog controls: the firm
// edit starts on the session's firm, the position edit's list takes it
// through the dialog's context, the date on the period's end.
TEST_F(ParamControlsTest, TheDemoStaffReportsDialogAsksFirmPositionAndDate)
{
    QStringList seen;
    // A preparer sees each report before it runs, which is the place to put in a runner that
    // answers the dialog instead of showing it.
    reports::addRunPreparer([&](report::Report &r, const views::TGlbRec &) {
        r.setDialogRunner([&](QDialog &dialog) {
            auto *firm = dialog.findChild<reports::TRefEditSpec *>(QStringLiteral("FirmE"));
            auto *post = dialog.findChild<reports::TRefEditSpec *>(QStringLiteral("PostE"));
            auto *date = dialog.findChild<controls::TKivDateEdit *>(QStringLiteral("OnDateE"));
            // The assertion does not end the lambda, so the test below it repeats the condition
            // before the pointers are used. An ASSERT would not compile here, as it returns no
            // value.
            EXPECT_TRUE(firm && post && date);
            if (firm && post && date)
                seen << QString::number(firm->Key()) << firm->RefName() << post->RefName() << firm->GetCaption()
                     << rtl::dateToStr(date->GetDate());
            // 1 is QDialog::Accepted, so the report goes on as if OK had been pressed.
            return 1;
        });
    });
    QStringList texts;
    // Takes the place of the fixture's shower: this one really lays the report out and collects
    // the texts of all its pages.
    reports::setReportShower([&](report::Report &r) {
        const bool prepared = r.prepare();
        for (const auto &page : r.preparedReport().pages())
            for (const auto &object : page.objects)
                texts << object.text;
        return prepared;
    });
    // A click needs no menu item or button. Any object with the two properties will do: the row's
    // key and the report code, here FF01 for the component at position 1, run without a separate
    // dialog report.
    QObject item;
    item.setProperty(shell::kTagProperty, 8883);
    item.setProperty(shell::kHintProperty, QStringLiteral("FF01"));
    generator->ReportClick(&item);
    // Firm 1010 and the date 15.12.2026 are the session values from SetUp; the dialog was given
    // neither by this test.
    EXPECT_EQ(seen, (QStringList{"1010", "FirmRef", "StaffListRef", "Фирма", "15.12.2026"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("на 15.12.2026")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Всего ставок: 4")));
}

// A firm typed into the panel is the firm worked for in full: the windows
// that take the firm of the department ("Расчет ЗП") take it as well.
TEST_F(ParamControlsTest, AFirmTypedIntoThePanelIsTheFirmOfTheDepartmentToo)
{
    const auto [from, firm] = periodAndFirm();
    ASSERT_TRUE(from && firm);
    controls::XmlNode node(QStringLiteral("Layout"));
    generator->LoadParamControlState(firm, node);
    // The firm of the department starts at 1010, so the 1011 read at the end can only come from
    // the firm typed in. The base is still open as SetUp left it, not as the cashier, and so firm
    // 1011 is accepted here.
    storeVars.SetcdClientFirm(1010);
    firm->SetPropertyText(QStringLiteral("Key"), QStringLiteral("1011"));
    EXPECT_EQ(storeVars.cdClientSelf(), 1011);
    EXPECT_EQ(storeVars.cdClientFirm(), 1011);
}

} // namespace
