/*
 * Exercises the employee card through its datasets and widgets against a demo database, along with
 * the text it shows for a length of service. A test opens a card by employee key, edits its
 * queries or sends it events, then compares the form's state with what SQL reads back from the
 * tables. Two ways of writing run through the cases: movements, earnings and the photo reach the
 * database at once, while the card's own fields, family, contracts and pensions wait for Save. The
 * expected counts rest on the rows that demo employees 7701, 7703 and 7705 start with.
 */
#include "controls/kiv_conditions.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "masterdata/employee_full.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "tests/masterdata/saved_probe.h"
#include "tests/views/logged_in_test.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A date column as the session reads it (days in dialect 1).
QDate storedDate(const QVariant &v)
{
    // A QDateTime gives its date directly. Any other type is read as a day number, so a null
    // variant reaches dateOf as 0.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : rtl::dateOf(v.toDouble());
}

using masterdata::ServiceLengthText;
using masterdata::TEmployeeCard;

TEST(ServiceLengthTest, YearsAndMonthsCarryTwelveMonthsIntoAYear)
{
    // A fixed date keeps the offsets below independent of the day the test runs.
    const QDate today(2026, 12, 16);
    // Service is counted in days with a year of 365: 3650 days give ten years, although the
    // calendar is still two days short of them. 400 days leave 35 after the first year, which is
    // one month. 722 days leave 357, which round to twelve months and must show as 02л 00м, not
    // 01л 12м. A start in the future or a null date counts as no service: zeros, or an empty text
    // with emptyWhenNone.
    const struct
    {
        QDate since;
        bool emptyWhenNone;
        const char *text;
    } cases[] = {{today.addDays(-3650), false, "10л 00м"},
                 {today.addDays(-400), false, "01л 01м"},
                 {today.addDays(-722), false, "02л 00м"},
                 {today.addDays(-30), false, "00л 01м"},
                 {today, false, "00л 00м"},
                 {today.addDays(5), false, "00л 00м"},
                 {today.addDays(5), true, ""},
                 {QDate(), false, "00л 00м"},
                 {QDate(), true, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(ServiceLengthText(c.since, today, c.emptyWhenNone), QString::fromUtf8(c.text))
            << c.since.toString(Qt::ISODate).toStdString();
}

class EmployeeFullTest : public viewstest::LoggedInTest
{
protected:
    void SetUp() override
    {
        logIn(kAdmin);
        // Makes the name TEmployeeFull known to the entry points, so it has to come before the
        // first open().
        masterdata::RegisterEmployeeFull();
    }

    void TearDown() override
    {
        // The card and its queries are released while the login they were opened under still
        // exists.
        m_view.reset();
        logOut();
    }

    // Builds the view by its registered name, as the program's entry points do, and hands out its
    // card. The fixture keeps the view, and the next open() replaces it, so a reference from an
    // earlier call must not be used after that. Key -1 opens a card for a new employee.
    TEmployeeCard &open(int key)
    {
        m_view = views::TEntryPoints::instance().MakeView(QStringLiteral("TEmployeeFull"),
                                                          {QStringLiteral("ID=%1").arg(key)});
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns a reference.
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<TEmployeeCard *>(m_view->Form());
    }

    // Starts an edit only if the query is not in one yet, so several calls in a row change the
    // same record. Nothing is posted here: the caller does that, or leaves it to Save.
    static void set(controls::TKivQuery &q, const char *field, const QVariant &value)
    {
        if (!q.isEditing())
            q.Edit();
        q.FieldByName(QLatin1String(field))->setValue(value);
    }

    // Takes the text that follows "from", so a caller passes the table together with its where
    // clause.
    int count(const QString &sql) { return selectOne(QStringLiteral("select count(*) from ") + sql).toInt(); }

    // A tab is hidden by its visibility, not by removal. For a page that is not in the control
    // indexOf gives -1, and that reads as hidden too.
    static bool tabShown(TEmployeeCard &form, QWidget *tab)
    {
        return form.PageControl->isTabVisible(form.PageControl->indexOf(tab));
    }

    // Holds the card between open() and the end of the test, and with it the references open()
    // returned.
    views::ViewPtr<views::TView> m_view;
};

TEST_F(EmployeeFullTest, ADemoFileOpensWithItsListsAndTabsFollowSexAndContract)
{
    TEmployeeCard &man = open(7701);
    EXPECT_EQ(man.FamilyQ->RecordCount(), 2);
    EXPECT_EQ(man.EducationQ->RecordCount(), 1);
    EXPECT_EQ(man.PrevOccupQ->RecordCount(), 1);
    EXPECT_EQ(man.SalaryQ->RecordCount(), 2) << "the earnings of the current job";
    EXPECT_EQ(man.VacationQ->RecordCount(), 1);
    EXPECT_EQ(man.MoveQ->RecordCount(), 3);
    EXPECT_EQ(man.PensQ->RecordCount(), 1);
    EXPECT_EQ(man.SStagQ->RecordCount(), 2);
    EXPECT_TRUE(tabShown(man, man.WarTS));
    EXPECT_FALSE(tabShown(man, man.ContractTS));
    // The expected text is worked out from the hire date and today, as the length grows with every
    // run.
    EXPECT_EQ(man.LenFactoryCur->text(), ServiceLengthText(QDate(2015, 3, 1), QDate::currentDate()));
    EXPECT_FALSE(man.PhotoQ->FieldByName(QStringLiteral("PHOTO"))->AsBytes().isEmpty());

    // From here on "man" refers to a card that has been replaced, so its checks had to be finished
    // first.
    TEmployeeCard &woman = open(7703);
    EXPECT_FALSE(tabShown(woman, woman.WarTS)) << "CDSEX 2 has no military tab";

    TEmployeeCard &contract = open(7705);
    EXPECT_TRUE(tabShown(contract, contract.ContractTS));
    EXPECT_EQ(contract.ContractQ->RecordCount(), 1);
    EXPECT_EQ(contract.ContractL->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(EmployeeFullTest, TheContractBoxTogglesOnAClickAndOnAnyKey)
{
    // 7701 starts without a contract, its tab hidden, so the first event must switch the flag on
    // and the second switch it off again.
    TEmployeeCard &form = open(7701);
    form.show();
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers straight to the box and returns after it was handled, so the field and
    // the tab can be checked at once, with no event loop running.
    QApplication::sendEvent(form.ContractE, &click);
    EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("SIGNCONTRACT"))->AsString(), QStringLiteral("Y"));
    EXPECT_TRUE(tabShown(form, form.ContractTS));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(form.ContractE, &key);
    // Trimmed because the cleared flag may come back as a blank instead of an empty string.
    EXPECT_TRUE(form.CardQ->FieldByName(QStringLiteral("SIGNCONTRACT"))->AsString().trimmed().isEmpty());
    EXPECT_FALSE(tabShown(form, form.ContractTS));
    EXPECT_TRUE(form.ContractE->text().isEmpty()) << "the key is not typed";
    // The flag is back where it began, yet the card still counts as changed: edits are noted as
    // such, not compared with the stored values.
    EXPECT_TRUE(form.IsModified());
}

TEST_F(EmployeeFullTest, MovementsNeedATypeTakeTodayCopyTheScheduleLineAndCopyARow)
{
    TEmployeeCard &form = open(7701);
    const int before = form.MoveQ->RecordCount();
    form.MoveQ->Append();
    QString error;
    // Caught by hand, not with EXPECT_THROW, because the message itself is checked. If Post went
    // through, error would stay empty and the next check would fail.
    try {
        form.MoveQ->Post();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(error.contains(QStringLiteral("Ошибка! Не задан тип перемещения"))) << error.toStdString();
    EXPECT_EQ(form.MoveQ->State(), data::DataSetState::Insert) << "the row stays in edit";

    // The schedule line brings its post, department, section, category,
    // class, tariff and organisation.
    const QVariant line = selectOne(QStringLiteral("select first 1 cdStaff from StaffList order by cdStaff"));
    // The row that was refused is still being inserted, so the type and the schedule line set
    // below complete that same row.
    ASSERT_TRUE(line.isValid());
    set(*form.MoveQ, "CDEMPLOYEEMOVETYPE", 2);
    set(*form.MoveQ, "CDSTAFFLIST", line.toInt());
    const QString staffWhere = QStringLiteral(" from StaffList where cdStaff = %1").arg(line.toInt());
    const struct
    {
        const char *field;
        const char *column;
    } copied[] = {{"CDSTAFFPOST", "cdStaffPost"}, {"CDCLIENTWHERE", "cdClient"}, {"CDUCHASTOK", "cdUchastok"},
                  {"CDCATEG", "cdCateg"},         {"CDCLASS", "cdClass"},        {"CDCLIENTSELF", "cdClientSelf"}};
    // Setting the schedule line alone must have filled these fields. They are compared with the
    // line's own columns, so the test does not depend on which line comes first.
    for (const auto &c : copied)
        EXPECT_EQ(form.MoveQ->FieldByName(QLatin1String(c.field))->AsInteger(),
                  selectOne(QStringLiteral("select ") + QLatin1String(c.column) + staffWhere).toInt())
            << c.field;
    EXPECT_DOUBLE_EQ(form.MoveQ->FieldByName(QStringLiteral("TARIF"))->AsFloat(),
                     selectOne(QStringLiteral("select TarifSumm") + staffWhere).toDouble());
    form.MoveQ->Post();
    // Applied at once, positioned on the new row, dated today.
    const int key = form.MoveQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->AsInteger();
    EXPECT_EQ(form.MoveQ->State(), data::DataSetState::Browse);
    EXPECT_EQ(form.MoveQ->RecordCount(), before + 1);
    EXPECT_EQ(
        storedDate(selectOne(QStringLiteral("select DateStart from EmployeeMove where cdEmployeeMove = %1").arg(key))),
        QDate::currentDate());
    EXPECT_FALSE(form.IsModified()) << "movements are written at once";

    // Starting from the three demo movements, the posted row makes four and the copy five. The
    // copy gets a key of its own and, as the count in the table shows, is written without a Save.
    form.CopyMoveClick();
    EXPECT_EQ(form.MoveQ->RecordCount(), before + 2);
    EXPECT_NE(form.MoveQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->AsInteger(), key);
    EXPECT_EQ(count(QStringLiteral("EmployeeMove where cdClient = 7701")), before + 2);

    // The filter: the conditions switched on and off, the button following.
    controls::TKivCondition *only = form.MoveQ->Conditions().Add();
    only->SetFieldName(QStringLiteral("CDEMPLOYEEMOVE"));
    only->SetIsNumeric(true);
    only->SetValue(QString::number(key));
    form.SwitchMoveFilter();
    EXPECT_TRUE(form.MoveFilterBtn->isChecked());
    EXPECT_EQ(form.MoveQ->RecordCount(), 1);
    EXPECT_EQ(form.MoveQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->AsInteger(), key);
    form.SwitchMoveFilter();
    EXPECT_FALSE(form.MoveFilterBtn->isChecked());
    EXPECT_EQ(form.MoveQ->RecordCount(), before + 2);
}

TEST_F(EmployeeFullTest, TheDebitAccountIsChosenWithinTheRowsDepartmentAndDateAndBringsItsAnalytic)
{
    // The accounts' list stands in: it notes what it was asked within and
    // answers an account with its analytic.
    views::TKivSQLList accounts;
    accounts.ReferenceNameValue = QStringLiteral("blnAccRef");
    QVariant askedFirm;
    QVariant askedFrom;
    // The context carries both the question and the answer. The limits are noted first, then the
    // values are cleared and replaced by the analytic that the grid is to take over. The account
    // itself comes back as text in Val, with key 0.
    accounts.OnInputValue = [&](int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) {
        ASSERT_TRUE(Context);
        askedFirm = Context->GetValue(QStringLiteral("cdClientSelf")).toQVariant();
        askedFrom = Context->GetValue(QStringLiteral("FromDate")).toQVariant();
        Context->Values().Clear();
        Context->Values().SetValue(QStringLiteral("Analytic"), QStringLiteral("07"));
        cdVal = 0;
        Val = QStringLiteral("26");
        Accept = true;
    };
    views::ReferenceCollector().RegisterSQLList(&accounts);
    // Declared after the list, so it runs before the list is destroyed. The collector holds a
    // pointer to a local object and must not keep it past this test.
    const auto removed = qScopeGuard([&accounts] { views::ReferenceCollector().RemoveSQLList(&accounts); });

    TEmployeeCard &form = open(7701);
    ASSERT_FALSE(form.MoveQ->IsEmpty());
    // Read before the choice, as the values the list should be asked within. The row's department,
    // not its own organisation, is what arrives under the name cdClientSelf.
    const int department = form.MoveQ->FieldByName(QStringLiteral("CDCLIENTWHERE"))->AsInteger();
    const QDate date = storedDate(form.MoveQ->FieldByName(QStringLiteral("DATESTART"))->Value());
    // Copied into a local vector so that begin, end and the iterator found all belong to one
    // object.
    const std::vector<controls::TKivColumnDesc> columns = form.MoveG->layoutDesc().Columns;
    const auto debet = std::find_if(columns.begin(), columns.end(),
                                    [](const controls::TKivColumnDesc &c) { return c.FieldName == "DEBET"; });
    ASSERT_NE(debet, columns.end());
    ASSERT_TRUE(form.MoveG->ChooseReference(*debet, false));
    EXPECT_EQ(form.MoveQ->FieldByName(QStringLiteral("DEBET"))->AsString(), QStringLiteral("26"));
    EXPECT_EQ(form.MoveQ->FieldByName(QStringLiteral("DEBET_ANL"))->AsString(), QStringLiteral("07"));
    EXPECT_EQ(askedFirm.toInt(), department);
    EXPECT_EQ(storedDate(askedFrom), date);
    // The choice left the row in edit; it is dropped, so nothing of it is written.
    form.MoveQ->Cancel();
}

TEST_F(EmployeeFullTest, EarningsNeedAStoredJobAndAPensionIsFoundAgainAfterItsInsert)
{
    TEmployeeCard &form = open(7701);
    form.PrevOccupQ->Append();
    EXPECT_THROW(form.SalaryQ->Append(), data::Abort) << "the job has no key yet";
    // With the new job cancelled the cursor is back on a stored one, and an earning can now be
    // added to it.
    form.PrevOccupQ->Cancel();
    form.SalaryQ->Append();
    set(*form.SalaryQ, "SUMMA", 1000);
    form.SalaryQ->Post();
    // The two demo earnings and the new one, read from the table without a Save in between.
    EXPECT_EQ(count(QStringLiteral("EmployeeWork_Salary where cdEmployeeWork = 7701")), 3);

    form.PensQ->Append();
    set(*form.PensQ, "COMMENT", QStringLiteral("Новая пенсия"));
    form.PensQ->Post();
    ASSERT_TRUE(form.Save());
    // The key is not known beforehand, so the row is looked up by its comment. The CDPENS it then
    // shows must be the stored one, otherwise the second Save could not find the row to update.
    ASSERT_TRUE(form.PensQ->Locate(QStringLiteral("COMMENT"), QStringLiteral("Новая пенсия")));
    const int key = form.PensQ->FieldByName(QStringLiteral("CDPENS"))->AsInteger();
    EXPECT_EQ(count(QStringLiteral("PensList where cdPens = %1").arg(key)), 1);
    set(*form.PensQ, "COMMENT", QStringLiteral("Пенсия исправлена"));
    form.PensQ->Post();
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(selectOne(QStringLiteral("select Comment from PensList where cdPens = %1").arg(key)).toString(),
              QStringLiteral("Пенсия исправлена"));
}

TEST_F(EmployeeFullTest, TheListsAreSavedInOneTransaction)
{
    TEmployeeCard &form = open(7701);
    set(*form.CardQ, "PHONE", QStringLiteral("8-495-555-55-55"));
    form.FamilyQ->Append();
    set(*form.FamilyQ, "FIO", QStringLiteral("Егорова Мария Евгеньевна"));
    form.FamilyQ->Post();
    // The database refuses this contract: the whole save fails.
    asOwner(QStringLiteral("alter table Contract add constraint CK_TEST_DOCUM check (Docum <> 'плохой')"));
    form.ContractQ->Append();
    set(*form.ContractQ, "DOCUM", QStringLiteral("плохой"));
    form.ContractQ->Post();
    EXPECT_THROW(form.Save(), std::exception);
    EXPECT_TRUE(form.IsModified()) << "the changes stay pending";
    // Neither the family row nor the phone may have reached the tables: the count is still the
    // demo's two.
    EXPECT_EQ(count(QStringLiteral("EmployeeFamily where cdClient = 7701")), 2);
    EXPECT_NE(selectOne(QStringLiteral("select Phone from EmployeeRef where cdClient = 7701")).toString(),
              QStringLiteral("8-495-555-55-55"));

    set(*form.ContractQ, "DOCUM", QStringLiteral("Договор"));
    // Correcting the one refused row is enough. The phone and the family row were kept pending and
    // go out with this Save, and a single contract shows that the failed attempt left none behind.
    form.ContractQ->Post();
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(count(QStringLiteral("EmployeeFamily where cdClient = 7701")), 3);
    EXPECT_EQ(count(QStringLiteral("Contract where cdClient = 7701")), 1);
    EXPECT_EQ(selectOne(QStringLiteral("select Phone from EmployeeRef where cdClient = 7701")).toString(),
              QStringLiteral("8-495-555-55-55"));
}

TEST_F(EmployeeFullTest, ANewEmployeeIsSavedFirstAndTheQuestionComesOnCloseAndOnATabChange)
{
    // Created before the card, so that it is listening when the save is announced.
    SavedProbe probe(views::kNotifyClientSaved);
    TEmployeeCard &form = open(-1);
    EXPECT_FALSE(form.FamilyQ->Active()) << "no lists before the employee has a key";
    set(*form.CardQ, "CLIENT", QStringLiteral("Орлова Ольга Олеговна"));
    set(*form.CardQ, "TABNOM", QStringLiteral("0300"));
    ASSERT_TRUE(form.Save());
    const int key = form.ClientKey();
    ASSERT_GT(key, 0);
    // Lets queued events run first, since the notice of the save may arrive through the event
    // loop.
    QApplication::processEvents();
    EXPECT_TRUE(probe.keys.contains(key));
    // One Save has to fill three tables under the same key.
    const QString where = QStringLiteral(" where cdClient = %1").arg(key);
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignClient from ClientRef") + where).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("EmployeeRef") + where), 1);
    EXPECT_EQ(count(QStringLiteral("ClientDetailRef") + where), 1);
    EXPECT_FALSE(selectOne(QStringLiteral("select DateFill from EmployeeRef") + where).isNull())
        << "the hire date is today";
    EXPECT_TRUE(form.FamilyQ->Active());

    EXPECT_TRUE(form.CanClose()) << "nothing asked when unchanged";
    EXPECT_TRUE(answerer.messages().empty());
    set(*form.CardQ, "PHONE", QStringLiteral("1"));
    // The answer is set before the question appears, because the tab change asks and takes the
    // reply within the call.
    answerer.answer(ui::Button::No);
    form.PageControl->setCurrentIndex(1);
    // ASSERT, since back() below needs at least one message.
    ASSERT_EQ(answerer.messages().size(), 1u);
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Карточка была изменена"));
    EXPECT_EQ(form.PageControl->currentIndex(), 1) << "the tab changes whatever the answer";
    // No means neither saved nor thrown away: the phone is still pending and the next CanClose
    // asks again. Cancel then keeps the card open, and Yes saves before letting it close.
    EXPECT_TRUE(form.IsModified());
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(form.CanClose());
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(form.CanClose());
    EXPECT_EQ(selectOne(QStringLiteral("select Phone from EmployeeRef") + where).toString(), QStringLiteral("1"));
}

TEST_F(EmployeeFullTest, APhotoIsStoredATextFileRefusedAndTheOrderPrinted)
{
    TEmployeeCard &form = open(7705);
    QTemporaryDir dir;
    // The name claims a picture but the content is plain text, so the refusal must come from
    // reading the data, not from the extension.
    const QString text = dir.filePath(QStringLiteral("note.jpg"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    EXPECT_THROW(form.LoadPhoto(text), std::exception);
    EXPECT_TRUE(selectOne(QStringLiteral("select Photo from EmployeeRef where cdClient = 7705")).isNull());
    EXPECT_THROW(form.PrintOrder(dir.filePath(QStringLiteral("none.pdf"))), std::exception) << "no photo to print";

    // The demo photo of another employee, as a file.
    const QByteArray jpeg =
        selectOne(QStringLiteral("select Photo from EmployeeRef where cdClient = 7701")).toByteArray();
    ASSERT_FALSE(jpeg.isEmpty());
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
    }
    form.LoadPhoto(photo);
    // Stored without a Save, and byte for byte as in the file: the picture is not encoded anew.
    EXPECT_EQ(selectOne(QStringLiteral("select Photo from EmployeeRef where cdClient = 7705")).toByteArray(), jpeg);
    EXPECT_THROW(form.LoadPhoto(text), std::exception);
    EXPECT_FALSE(selectOne(QStringLiteral("select Photo from EmployeeRef where cdClient = 7705")).isNull())
        << "the old photo stays";

    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    form.PrintOrder(pdf);
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // A PDF file begins with these characters, which is enough to tell that a document was
    // written.
    EXPECT_TRUE(out.read(5).startsWith("%PDF"));
}

} // namespace
