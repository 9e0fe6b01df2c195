/*
 * Checks two cards for people, the employee's and the private person's, which share one form class
 * and differ in the sign they store. A test logs in as administrator, opens a card through its
 * registered entry point, changes fields in the card's query and saves; the result is then read
 * back from the tables with separate selects. A card is spread over ClientRef, ClientDetailRef and
 * EmployeeRef, so many checks count rows to show that a save neither skips nor doubles one. The
 * question asked on closing is answered by the scripted answerer, which needs its answer before
 * CanClose() is called.
 */
#include "controls/kiv_query.h"
#include "masterdata/employee_card.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format_settings.h"
#include "tests/masterdata/saved_probe.h"
#include "tests/views/logged_in_test.h"
#include "views/entry_points.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// A date column as the session reads it (days in dialect 1).
QDate storedDate(const QVariant &v)
{
    // The value comes either as a date and time or as a number of days, so both forms are brought
    // to a plain date before comparing.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : rtl::dateOf(v.toDouble());
}

using masterdata::TPersonCardForm;

// Holds the open view, and with it the form, for as long as a test works with the card.
class EmployeeCardTest : public viewstest::LoggedInTest
{
protected:
    void SetUp() override
    {
        logIn(kAdmin);
        masterdata::RegisterEmployeeCards();
    }

    void TearDown() override
    {
        // The view goes before the logout, because its form has queries on the session's
        // connection.
        m_view.reset();
        logOut();
    }

    // Key -1 opens an empty card, any other key a stored client. The view is kept in m_view and
    // replaced by the next call, so a form reference from an earlier call must not be used after
    // it.
    TPersonCardForm &open(const char *entry, int key)
    {
        m_view = views::TEntryPoints::instance().MakeView(QLatin1String(entry), {key});
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<TPersonCardForm *>(m_view->Form());
    }

    // Starts an edit only when none is running, so several calls in a row build up one change that
    // Save() writes together.
    static void set(controls::TKivQuery &q, const char *field, const QVariant &value)
    {
        if (!q.isEditing())
            q.Edit();
        q.FieldByName(QLatin1String(field))->setValue(value);
    }

    // Takes the text that follows "from", which is why callers pass a table name with its "where"
    // part.
    int count(const QString &sql) { return selectOne(QStringLiteral("select count(*) from ") + sql).toInt(); }

    views::ViewPtr<views::TView> m_view;
};

TEST_F(EmployeeCardTest, TheNameGivesItsShortName)
{
    TPersonCardForm &form = open("TEmployee.Create", -1);
    const struct
    {
        const char *name;
        const char *shortName;
    } cases[] = {{"Иванов Иван Петрович", "Иванов И. П."}, {"Иванов", "Иванов"}, {"  Петров  Пётр", "Петров П."}};
    // All names go through the same card, so the short name must be worked out anew for each.
    // Extra spaces are dropped and a missing part gives no initial: "  Петров  Пётр" becomes
    // "Петров П.", and a surname alone stays as it is.
    for (const auto &c : cases) {
        set(*form.CardQ, "NAME", QString::fromUtf8(c.name));
        EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("CLIENTSHORT"))->AsString(), QString::fromUtf8(c.shortName))
            << c.name;
    }
}

TEST_F(EmployeeCardTest, ANewEmployeeIsSavedOnceWithItsRowsAndReopened)
{
    // The probe is created before the save, or it would miss the notice.
    SavedProbe probe(views::kNotifyClientSaved);
    TPersonCardForm &form = open("TEmployee.Create", -1);
    set(*form.CardQ, "NAME", QStringLiteral("Новиков Николай Павлович"));
    set(*form.CardQ, "INN", QStringLiteral("770011223344"));
    set(*form.CardQ, "CDDOLG", 2);
    set(*form.CardQ, "WRTSTREET", QStringLiteral("ул. Новая"));
    ASSERT_TRUE(form.Save());
    // A new card has no key of its own until it is saved, so the key is read only now.
    const int key = form.ClientKey();
    ASSERT_GT(key, 0);
    // Pending events are run before the probe is read. Exactly one notice is expected, although
    // the save writes to several tables.
    QApplication::processEvents();
    EXPECT_EQ(probe.keys, QList<int>{key});
    const QString where = QStringLiteral(" where cdClient = %1").arg(key);
    // Sign 1 marks an employee; the private person's card in the last test stores 12.
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignClient from ClientRef") + where).toInt(), 1);
    EXPECT_EQ(selectOne(QStringLiteral("select ClientShort from ClientRef") + where).toString(),
              QStringLiteral("Новиков Н. П."));
    EXPECT_EQ(count(QStringLiteral("ClientDetailRef") + where), 1);
    EXPECT_EQ(count(QStringLiteral("EmployeeRef") + where), 1);
    EXPECT_EQ(selectOne(QStringLiteral("select cdDolg from ClientDetailRef") + where).toInt(), 2);
    EXPECT_EQ(selectOne(QStringLiteral("select WrtStreet from EmployeeRef") + where).toString(),
              QStringLiteral("ул. Новая"));
    // Reopened as the stored employee, with the post's name.
    EXPECT_EQ(form.CardQ->State(), data::DataSetState::Browse);
    EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("CDCLIENT"))->AsInteger(), key);
    // Only the post's key was set, so a filled STAFF shows that the card was read again together
    // with the post's name.
    EXPECT_FALSE(form.CardQ->FieldByName(QStringLiteral("STAFF"))->AsString().isEmpty());
    EXPECT_FALSE(form.IsModified());

    // A second save of a change writes the same rows.
    set(*form.CardQ, "PHONE", QStringLiteral("8-900-000-00-00"));
    ASSERT_TRUE(form.Save());
    // The second save must update the row written by the first one; an insert would make the count
    // 2.
    EXPECT_EQ(count(QStringLiteral("EmployeeRef") + where), 1);
    EXPECT_EQ(count(QStringLiteral("ClientRef where Client = 'Новиков Николай Павлович'")), 1);
}

TEST_F(EmployeeCardTest, TheCloseQuestionHasThreeAnswersAndAnUnchangedCardAsksNothing)
{
    TPersonCardForm &form = open("TEmployee.Create", 7705);
    EXPECT_TRUE(form.CanClose());
    EXPECT_TRUE(answerer.messages().empty());

    const QString phone = QStringLiteral("select Phone from EmployeeRef where cdClient = 7705");
    set(*form.CardQ, "PHONE", QStringLiteral("111"));
    // The answer is prepared before CanClose() asks. Cancel keeps the card open with its change
    // unsaved, Yes saves 111, and No lets the card close while 111 stays stored in place of 222.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(form.CanClose());
    // One message in total also proves that the unchanged card asked nothing before.
    ASSERT_EQ(answerer.messages().size(), 1u);
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Сотрудник был изменен"));
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
    EXPECT_TRUE(form.IsModified());

    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(form.CanClose());
    EXPECT_EQ(selectOne(phone).toString(), QStringLiteral("111"));

    set(*form.CardQ, "PHONE", QStringLiteral("222"));
    answerer.answer(ui::Button::No);
    EXPECT_TRUE(form.CanClose());
    EXPECT_EQ(selectOne(phone).toString(), QStringLiteral("111"));
}

TEST_F(EmployeeCardTest, AFailedSaveKeepsTheChanges)
{
    TPersonCardForm &form = open("TEmployee.Create", 7705);
    // The database refuses this phone.
    asOwner(QStringLiteral("alter table EmployeeRef add constraint CK_TEST_PHONE check (Phone <> '000')"));
    set(*form.CardQ, "PHONE", QStringLiteral("000"));
    set(*form.CardQ, "WRTSTREET", QStringLiteral("ул. Полевая"));
    EXPECT_THROW(form.Save(), std::exception);
    EXPECT_TRUE(form.IsModified());
    // The street was changed in the same edit as the refused phone, and it must survive too, so
    // that the user corrects only the phone and saves again.
    EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("WRTSTREET"))->AsString(), QStringLiteral("ул. Полевая"));
    set(*form.CardQ, "PHONE", QStringLiteral("333"));
    EXPECT_TRUE(form.Save());
    EXPECT_EQ(selectOne(QStringLiteral("select Phone from EmployeeRef where cdClient = 7705")).toString(),
              QStringLiteral("333"));
}

TEST_F(EmployeeCardTest, AnEmployeeWithMissingRowsOpensAsItselfAndAnUnknownKeyIsRefused)
{
    // No employee row, a post and a city that are not in their tables.
    asOwner(QStringLiteral("delete from EmployeeRef where cdClient = 7707"));
    // Key 999 is in neither reference table, so a card that read its names through inner joins
    // would find no employee at all.
    asOwner(QStringLiteral("update ClientDetailRef set cdDolg = 999 where cdClient = 7709"));
    asOwner(QStringLiteral("update EmployeeRef set cdWrtCity = 999 where cdClient = 7709"));
    // Counted before the saves: a card that took such an incomplete employee for a new one would
    // add a client.
    const int clients = count(QStringLiteral("ClientRef"));
    for (const int key : {7707, 7709}) {
        TPersonCardForm &form = open("TEmployee.Create", key);
        EXPECT_EQ(form.CardQ->State(), data::DataSetState::Browse) << key;
        EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("CDCLIENT"))->AsInteger(), key);
        EXPECT_FALSE(form.CardQ->FieldByName(QStringLiteral("NAME"))->AsString().isEmpty());
        set(*form.CardQ, "PHONE", QStringLiteral("8-495-000-00-00"));
        ASSERT_TRUE(form.Save()) << key;
        // For 7707 the save has to create the deleted employee row, for 7709 to update the
        // existing one; either way one row remains.
        EXPECT_EQ(count(QStringLiteral("EmployeeRef where cdClient = %1 and Phone = '8-495-000-00-00'").arg(key)), 1);
    }
    EXPECT_EQ(count(QStringLiteral("ClientRef")), clients) << "no second client";

    // open() is not used here, since it expects CreateForm() to succeed, while this key is refused
    // at that very step.
    m_view = views::TEntryPoints::instance().MakeView(QStringLiteral("TEmployee.Create"), {999999});
    try {
        (void)m_view->CreateForm(false);
        ADD_FAILURE() << "key 999999 opened";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Нет клиента с кодом 999999"));
    }
}

TEST_F(EmployeeCardTest, ThePersonCardWritesSignTwelveAndItsDatesInItsOwnPattern)
{
    // Remembered so that the test can show that the card's own date pattern does not change the
    // format of the whole session.
    const QString sessionFormat = rtl::formatSettings().shortDateFormat;
    SavedProbe probe(views::kNotifyClientSaved);
    TPersonCardForm &form = open("TClientOutMan", -1);
    form.show();
    set(*form.CardQ, "NAME", QStringLiteral("Сидорова Анна Викторовна"));
    set(*form.CardQ, "ADRESSJUR", QStringLiteral("г. Тверь, ул. Советская, 1"));
    set(*form.CardQ, "DISCOUNTCARDID", QStringLiteral("DC-0001"));
    set(*form.CardQ, "CDCITY", 2);
    auto *born = form.findChild<QLineEdit *>(QStringLiteral("DATEBORNE"));
    ASSERT_NE(born, nullptr);
    born->setText(QStringLiteral("05/03/1990"));
    // Setting the text does not put the date into the field; writeBack() reads it by the card's
    // pattern, day first, so 05/03/1990 is 5 March.
    dynamic_cast<masterdata::TPatternDateEdit *>(born)->writeBack();
    // The session's format stays for every other window.
    EXPECT_EQ(rtl::formatSettings().shortDateFormat, sessionFormat);
    ASSERT_TRUE(form.Save());
    const int key = form.ClientKey();
    const QString where = QStringLiteral(" where cdClient = %1").arg(key);
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignClient from ClientRef") + where).toInt(), 12);
    EXPECT_EQ(storedDate(selectOne(QStringLiteral("select DateBorn from ClientRef") + where)), QDate(1990, 3, 5));
    EXPECT_EQ(selectOne(QStringLiteral("select DiscountCardID from ClientDetailRef") + where).toString(),
              QStringLiteral("DC-0001"));
    EXPECT_EQ(count(QStringLiteral("ClientDetailRef") + where), 1);
    EXPECT_EQ(born->text(), QStringLiteral("05/03/1990"));
    // Only the city's key 2 was set; its name comes from the card being read again after the save.
    EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("CITY"))->AsString(), QStringLiteral("Тверь"));

    // An impossible date is refused and the stored one kept.
    form.CardQ->Edit();
    born->setText(QStringLiteral("31/02/1990"));
    // February has no day 31, so writeBack() must raise an error and leave the field as it was.
    EXPECT_THROW(dynamic_cast<masterdata::TPatternDateEdit *>(born)->writeBack(), std::exception);
    // The field gives a date as days counted from 30.12.1899, so 5 March 1990 is expected as
    // 32937.
    EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("DATEBORN"))->AsDateTime(),
              static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(1990, 3, 5))));
    // Ends the open edit before another card is opened in place of this one.
    form.CardQ->Cancel();

    // A demo person opens with the passport.
    TPersonCardForm &demo = open("TClientOutMan", 4071);
    EXPECT_EQ(demo.CardQ->FieldByName(QStringLiteral("PSPNUM"))->AsString(), QStringLiteral("710001"));
    // The passport date is shown in the same day/month/year pattern as the birth date above.
    EXPECT_EQ(demo.findChild<QLineEdit *>(QStringLiteral("PSPDATEE"))->text(), QStringLiteral("01/03/2011"));
}

} // namespace
