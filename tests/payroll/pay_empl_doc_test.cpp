/*
 * Tests the payroll document card, a header with a list of lines, by filling its datasets as a
 * clerk would and reading the stored rows with plain selects. New documents come from a journal of
 * March 2009, whose period is added in SetUp; existing ones are opened by key. Posting a line
 * already writes to the database and takes a new header with it, while header edits wait for the
 * save button. The helpers find the card among the open windows, so a test keeps one card open at
 * a time and closes it before opening the next. Changes made behind the card's back with asOwner
 * are seen after it is opened again.
 */
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/xml_node.h"
#include "payroll/pay_empl_doc.h"
#include "platform/data/error.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/view_notify.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/support/scripted_answerer.h"
#include "views/catalogue/ref_module.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/kiv_sql_list.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDate>
#include <QScopeGuard>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A date the database returns, as a day (it comes as days since 1899-12-30).
QDate peDayOf(const QVariant &v)
{
    // A variant already holding a date is taken as it is; a number is counted in days, so 39873.0
    // becomes 2009-03-01.
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ? v.toDate()
                                                                                : rtl::dateOf(v.toDouble());
}

using payroll::TPayEmplForm;
using payrolltest::PayrollTest;

// A window that records the notifications every view window receives.
class NoticeForm : public views::TViewForm
{
public:
    // Keeps the bare codes in order of arrival and does not pass the message on to the base class,
    // so a test can look for one after a save.
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override { codes.push_back(Message.code()); }
    std::vector<int> codes;
};

class PayEmplDocTest : public PayrollTest
{
protected:
    // Key of the period row that SetUp inserts; the tests expect it in the header and in the lines
    // of new documents.
    static constexpr int kMarch2009 = 20090;

    void SetUp() override
    {
        // The base fixture comes first, since the insert below needs its database.
        PayrollTest::SetUp();
        m_catalogue = std::make_unique<views::TRefModule>();
        asOwner(QStringLiteral("insert into PeriodRef (cdPeriod, FromDate, ToDate, Name) "
                               "values (%1, '2009-03-01', '2009-03-31', 'Март 2009')")
                    .arg(kMarch2009));
    }

    void TearDown() override
    {
        // Takedown runs against the order of SetUp: the journal and the windows go while the
        // catalogue is still there, and the base fixture goes last.
        m_journal.reset();
        // A test stopped by an ASSERT never reaches its own closeCards(), so windows it left open
        // are deleted here.
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
        m_catalogue.reset();
        PayrollTest::TearDown();
    }

    // Returns the first card among the open windows, or null when there is none. With two cards
    // open it could hand back the wrong one.
    static TPayEmplForm *card()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<TPayEmplForm *>(form))
                return c;
        return nullptr;
    }

    // Deletes the cards outright, without the question about unsaved changes and without going
    // through close(). Other windows, such as a listener, are left alone.
    static void closeCards()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (qobject_cast<TPayEmplForm *>(form))
                delete form;
        viewstest::processEvents();
    }

    // Closed as the user closes an unchanged card: its layout is stored.
    static void closeUnchanged(TPayEmplForm *c)
    {
        // Cancel drops the record being edited and CancelUpdates the changes still pending, so
        // that close() finds nothing to ask about. Going through close() is what stores the
        // layout, which deleting the card would not do.
        c->CardQ->Cancel();
        c->CardQ->CancelUpdates();
        c->close();
        viewstest::processEvents();
        closeCards();
    }

    // A new document of the type from its journal of March 2009.
    TPayEmplForm *openNew(int type)
    {
        // The journal's dates are set before it is made, and a document opened from it then takes
        // the period of March 2009. The key -1 asks for a new document.
        shell::StoreVars->SetStartDate(QStringLiteral("01.03.2009"));
        shell::StoreVars->SetStopDate(QStringLiteral("31.03.2009"));
        m_journal = views::TView::make<views::TDocumentList>(QString(), type);
        return open(type, -1, m_journal.get());
    }

    TPayEmplForm *open(int type, int key, views::TView *journal = nullptr)
    {
        // The type is passed twice and the key last. A type the factory makes nothing for ends in
        // null, which the callers check with ASSERT_TRUE.
        views::ViewPtr<views::TDocument> doc = views::DocumentFactory().CreateDocument(type, type, key);
        if (!doc)
            return nullptr;
        // The owner list is set before Show, so the document already knows its journal when its
        // window is built.
        if (journal)
            doc->setOwnerList(journal);
        // Show takes the view over, so the window is looked up afterwards through card().
        views::TView::Show(std::move(doc));
        viewstest::processEvents();
        return card();
    }

    static data::Field &H(TPayEmplForm *c, const char *name) { return *c->CardQ->FieldByName(QLatin1String(name)); }
    static data::Field &L(TPayEmplForm *c, const char *name) { return *c->ListQ->FieldByName(QLatin1String(name)); }

    // A line of employee 7701 with kind 7731, posted.
    static void addLine(TPayEmplForm *c, double value, const char *valType = "Процент",
                        const char *moveKind = "Внутреннее совмещение")
    {
        // The value type and the move kind are given as the texts the grid shows; the card turns
        // them into codes when it stores the line.
        c->ListQ->Append();
        L(c, "CDCLIENT").setAsInteger(7701);
        L(c, "CDKINDOFPAY").setAsInteger(7731);
        L(c, "VALUEDP").setAsFloat(value);
        L(c, "VALTYPE").setAsString(QString::fromUtf8(valType));
        L(c, "MOVEKIND").setAsString(QString::fromUtf8(moveKind));
        // Post writes the line to the database at once, together with the header if that is not
        // stored yet.
        c->ListQ->Post();
    }

    int docCount(int key)
    {
        return selectOne(QStringLiteral("select count(*) from DocumRef where cdDocum = %1").arg(key)).toInt();
    }
    int lineCount(int key)
    {
        return selectOne(QStringLiteral("select count(*) from ClientDocList where cdDocum = %1").arg(key)).toInt();
    }

    // The journal stays a member because the open document has it as its owner list.
    views::ViewPtr<views::TDocumentList> m_journal;
    std::unique_ptr<views::TRefModule> m_catalogue;
};

TEST_F(PayEmplDocTest, ANewPremiumFromItsJournalStoresItsLineAndHeaderOfThePeriod)
{
    // Created before the card, so that it is already among the windows when the save sends its
    // notification.
    NoticeForm listener;
    TPayEmplForm *c = openNew(1004);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Премия ИТР"));
    EXPECT_EQ(H(c, "CDSIGNDOCUM").AsInteger(), 1004);
    EXPECT_EQ(H(c, "CDCLIENTSELF").AsInteger(), 1010);
    EXPECT_EQ(H(c, "CDSIGNSTATE").AsInteger(), 0);
    EXPECT_EQ(H(c, "CDPERIOD").AsInteger(), kMarch2009);
    EXPECT_EQ(H(c, "PERIOD").AsString(), QStringLiteral("с 01.03.2009 по 31.03.2009"));

    addLine(c, 15);
    const int key = c->DocumentKey();
    ASSERT_GT(key, 0);
    // The first line took its header along.
    EXPECT_EQ(docCount(key), 1);
    // Joined into one string, the line reads 0/2/1010/20090/1004: percentage, internal
    // combination, firm, period and document type. The last three were never set on the line and
    // come from the header.
    EXPECT_EQ(selectOne(QStringLiteral("select cdValType || '/' || Employee_Move_Kind || '/' || cdClientSelf || '/' "
                                       "|| cdPeriod || '/' || cdSignDocum from ClientDocList where cdDocum = %1")
                            .arg(key))
                  .toString(),
              QStringLiteral("0/2/1010/%1/1004").arg(kMarch2009));
    EXPECT_GT(selectOne(QStringLiteral("select cdClientDoc from ClientDocList where cdDocum = %1").arg(key)).toInt(),
              1000);
    // Once a line exists the firm stays.
    EXPECT_FALSE(c->cdClientSelfKivDBRE->GetEnabled());

    c->CardQ->Edit();
    H(c, "DOCNUMBER").setAsString(QStringLiteral("15"));
    c->SaveBtnClick();
    viewstest::processEvents();
    // No date was typed, and the document is stored under the first day of its period.
    EXPECT_EQ(peDayOf(selectOne(QStringLiteral("select DocDate from DocumRef where cdDocum = %1").arg(key))),
              QDate(2009, 3, 1));
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignState from DocumRef where cdDocum = %1").arg(key)).toInt(), 0);
    EXPECT_NE(std::find(listener.codes.begin(), listener.codes.end(), views::kNotifySaved), listener.codes.end());
    EXPECT_FALSE(c->SaveBtn->isEnabled());
    closeCards();
}

TEST_F(PayEmplDocTest, ALineTakesItsKindsValueTypeAndTheEmployeesDepartment)
{
    // An employee of the accounting department since before the document's
    // March 2009, and one with no move in the firm by then.
    asOwner(QStringLiteral("insert into ClientRef (cdClient, Client, cdSignClient, cdClientParent) values (99301, "
                           "'Премиев Пётр Петрович', 1, 1010)"));
    asOwner(QStringLiteral("insert into EmployeeMove (cdEmployeeMove, cdClient, cdClientSelf, cdEmployeeMoveType, "
                           "DateStart, cdClientWhere, Tarif, TabNom, Cause) values (99401, 99301, 1010, 1, "
                           "'2008-01-01', 1021, 30000, '99301', 'Приказ')"));
    TPayEmplForm *c = openNew(1004);
    ASSERT_TRUE(c);
    // The stored column joins the value type, 0 for a percentage and 1 for a sum, with the
    // department or, failing that, the firm. The same kind 7731 appears with and without a typed
    // value type, to tell the default from the clerk's choice.
    const struct
    {
        int employee, kind;
        const char *shown; // "Способ" as typed
        QString stored;    // cdValType/cdClientSelf
    } cases[] = {
        {99301, 7731, "", QStringLiteral("0/1021")},      // "Премия ИТР" is a percentage
        {99301, 7736, "", QStringLiteral("1/1021")},      // material aid is a sum
        {99301, 7731, "Сумма", QStringLiteral("1/1021")}, // what the clerk chose stands
        {7701, 7731, "", QStringLiteral("0/1010")},       // no move here by then: the firm
    };
    std::vector<int> lines;
    for (const auto &k : cases) {
        c->ListQ->Append();
        L(c, "CDCLIENT").setAsInteger(k.employee);
        L(c, "CDKINDOFPAY").setAsInteger(k.kind);
        L(c, "VALUEDP").setAsFloat(20);
        // An empty text leaves the field untouched, so the kind's own value type stands. A typed
        // one is set after the kind, which has by then filled in its default.
        if (*k.shown)
            L(c, "VALTYPE").setAsString(QString::fromUtf8(k.shown));
        c->ListQ->Post();
        // Remembers the line's key by position, so that the check after the save can pair it with
        // its case.
        lines.push_back(L(c, "CDCLIENTDOC").AsInteger());
    }
    c->SaveBtnClick();
    viewstest::processEvents();
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(selectOne(QStringLiteral("select cdValType || '/' || cdClientSelf from ClientDocList where "
                                           "cdClientDoc = %1")
                                .arg(lines[i]))
                      .toString(),
                  cases[i].stored)
            << cases[i].employee << ' ' << cases[i].kind << ' ' << cases[i].shown;
    closeCards();
}

TEST_F(PayEmplDocTest, ATypedKindCodeAndPersonnelNumberFillTheLineAsStored)
{
    TPayEmplForm *c = openNew(1004);
    ASSERT_TRUE(c);
    // The code is typed: a reference there would write the kind's name into
    // the number.
    const std::vector<controls::TKivColumnDesc> columns = c->ListG->layoutDesc().Columns;
    const auto codeColumn = std::find_if(columns.begin(), columns.end(), [](const controls::TKivColumnDesc &d) {
        return d.FieldName == QStringLiteral("INT_CODEPAY");
    });
    ASSERT_NE(codeColumn, columns.end());
    EXPECT_NE(codeColumn->Kind, controls::ColumnKind::Reference);
    EXPECT_FALSE(codeColumn->ReadOnly);

    const int code = selectOne(QStringLiteral("select Int_CodePay from KindOfPayRef where cdKindOfPay = 7731")).toInt();
    const QString number = selectOne(QStringLiteral("select TabNom from EmployeeRef where cdClient = 7701")).toString();
    // The leading zero is what gives the next step its meaning: toInt() drops it, so a number such
    // as 0123 is typed as 123 and must still show as 0123.
    ASSERT_TRUE(number.startsWith(QLatin1Char('0')));
    c->ListQ->Append();
    L(c, "INT_CODEPAY").setAsInteger(code);
    EXPECT_EQ(L(c, "INT_CODEPAY").AsInteger(), code);
    EXPECT_EQ(L(c, "CDKINDOFPAY").AsInteger(), 7731);
    EXPECT_EQ(L(c, "KINDOFPAY").AsString(), QStringLiteral("Премия ИТР"));
    // The number typed as digits finds the employee and shows as stored.
    L(c, "TABNOM").setAsInteger(number.toInt());
    EXPECT_EQ(L(c, "CDCLIENT").AsInteger(), 7701);
    EXPECT_EQ(L(c, "TABNOM").AsString(), number);
    // Both columns take a typed number: "Таб.№" is no read-only column, and a
    // number typed into "Ф.И.О." finds its employee as well.
    const auto tabNomColumn = std::find_if(columns.begin(), columns.end(), [](const controls::TKivColumnDesc &d) {
        return d.FieldName == QStringLiteral("TABNOM");
    });
    const auto nameColumn = std::find_if(columns.begin(), columns.end(), [](const controls::TKivColumnDesc &d) {
        return d.FieldName == QStringLiteral("CLIENT");
    });
    ASSERT_NE(tabNomColumn, columns.end());
    ASSERT_NE(nameColumn, columns.end());
    EXPECT_FALSE(tabNomColumn->ReadOnly);
    EXPECT_TRUE(nameColumn->RefDirectInput);
    const QString other = selectOne(QStringLiteral("select TabNom from EmployeeRef where cdClient = 1102")).toString();
    // The name field is given a personnel number on purpose; the line must move from employee 7701
    // to 1102 and take the new number along.
    L(c, "CLIENT").setAsString(other);
    EXPECT_EQ(L(c, "CDCLIENT").AsInteger(), 1102);
    EXPECT_EQ(L(c, "TABNOM").AsString(), other);

    // The debit account is its own text, chosen within the document's firm
    // and period, and brings its analytic.
    views::TKivSQLList accounts;
    accounts.ReferenceNameValue = QStringLiteral("blnAccRef");
    // Tells three outcomes apart: 0 if the handler never ran, -1 if it ran without a context,
    // otherwise the firm it was asked for.
    int askedFirm = 0;
    // The context carries values both ways. The firm is read from it first, because Clear() then
    // empties it for the analytic that goes back to the line.
    accounts.OnInputValue = [&askedFirm](int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) {
        askedFirm = Context ? Context->GetValue(QStringLiteral("cdClientSelf")).toInt() : -1;
        if (Context) {
            Context->Values().Clear();
            Context->Values().SetValue(QStringLiteral("Analytic"), QStringLiteral("03"));
        }
        // The account has no key, so 0 is returned and the text alone is the value.
        cdVal = 0;
        Val = QStringLiteral("26");
        Accept = true;
    };
    views::ReferenceCollector().RegisterSQLList(&accounts);
    // The collector holds a pointer to a local list. The guard is declared after the list and so
    // runs before the list is destroyed, also when an ASSERT leaves the test early.
    const auto removed = qScopeGuard([&accounts] { views::ReferenceCollector().RemoveSQLList(&accounts); });
    const auto debet = std::find_if(columns.begin(), columns.end(),
                                    [](const controls::TKivColumnDesc &d) { return d.FieldName == "DEBET"; });
    ASSERT_NE(debet, columns.end());
    ASSERT_TRUE(c->ListG->ChooseReference(*debet, false));
    EXPECT_EQ(L(c, "DEBET").AsString(), QStringLiteral("26"));
    EXPECT_EQ(L(c, "DEBET_ANL").AsString(), QStringLiteral("03"));
    EXPECT_EQ(askedFirm, 1010);
    // The line was never posted; cancelling it leaves the database without a trace of the test's
    // values.
    c->ListQ->Cancel();
    closeCards();
}

TEST_F(PayEmplDocTest, ThePeriodicIntervalEndsAtTheLastSecondAndStartsWithThePeriod)
{
    // 1010 is the document type here; elsewhere in these tests the same number is the key of the
    // firm.
    TPayEmplForm *c = openNew(1010);
    ASSERT_TRUE(c);
    addLine(c, 2500, "Сумма", "Основная работа");
    c->SaveBtnClick();
    ASSERT_FALSE(c->SaveBtn->isEnabled());
    // Read after the first save, as the value that the two clicks must bring back.
    const int options = H(c, "OPTIONS").AsInteger();

    // Checking and unchecking leaves the header's options as they were, so
    // nothing is left to save.
    c->PeriodicCB->click();
    EXPECT_TRUE(c->SaveBtn->isEnabled());
    EXPECT_TRUE(c->StopUnloadE->isEnabled());
    c->PeriodicCB->click();
    EXPECT_FALSE(c->SaveBtn->isEnabled());
    EXPECT_EQ(H(c, "OPTIONS").AsInteger(), options);
    EXPECT_FALSE(c->StopUnloadE->isEnabled());

    // The third click leaves the box checked, so the interval below is saved as a periodic one.
    c->PeriodicCB->click();
    H(c, "STARTUNLOAD").setAsDateTime(rtl::toDate(QDate(2009, 3, 10)));
    H(c, "STOPUNLOAD").setAsDateTime(rtl::toDate(QDate(2009, 3, 15)));
    H(c, "DOCDATE").setAsDateTime(rtl::toDate(QDate(2009, 3, 31)));
    c->SaveBtnClick();
    const int key = c->DocumentKey();
    // The stop date is typed as midnight and stored as 23:59:59 of that day, 86399 / 86400 of a
    // day later. The tolerance of 1e-6 day is under a tenth of a second, so a result one second
    // off would fail.
    EXPECT_NEAR(selectOne(QStringLiteral("select StopUnLoad from MoveOrderRef where cdDocum = %1").arg(key)).toDouble(),
                rtl::toDate(QDate(2009, 3, 15)) + 86399.0 / 86400.0, 1e-6);
    // The start typed was 10 March; what is stored is the first day of the period.
    EXPECT_EQ(peDayOf(selectOne(QStringLiteral("select StartUnLoad from MoveOrderRef where cdDocum = %1").arg(key))),
              QDate(2009, 3, 1));
    // A periodic document keeps its date.
    EXPECT_EQ(peDayOf(selectOne(QStringLiteral("select DocDate from DocumRef where cdDocum = %1").arg(key))),
              QDate(2009, 3, 31));
    // The bit of value 2 in Options marks the document as periodic; the mask ignores the other
    // bits.
    EXPECT_EQ(selectOne(QStringLiteral("select Options from DocumRef where cdDocum = %1").arg(key)).toInt() & 2, 2);
    closeCards();
}

TEST_F(PayEmplDocTest, TheSalarySettingHidesThePeriodicInterval)
{
    // Set before the card is opened, for the window decides what to show while it is being made.
    setOption(1010, QStringLiteral("Display_Modes"), QStringLiteral("HIDE_SALARY_PARAMS"), QStringLiteral("1"));
    TPayEmplForm *c = openNew(1010);
    ASSERT_TRUE(c);
    // isHidden() asks whether the control itself was hidden, whereas a visibility check would also
    // depend on the windows around it.
    EXPECT_TRUE(c->PeriodicCB->isHidden());
    EXPECT_TRUE(c->StartUnloadE->isHidden());
    EXPECT_TRUE(c->StopUnloadE->isHidden());
    closeCards();
}

TEST_F(PayEmplDocTest, ABasisIsNamedAndOneLineOpensAloneAfterAReloadToo)
{
    TPayEmplForm *c = openNew(1004);
    ASSERT_TRUE(c);
    addLine(c, 10);
    addLine(c, 20);
    const int key = c->DocumentKey();
    EXPECT_EQ(L(c, "DOCUMINFO_BASE").AsString(), QStringLiteral("нет"));
    // The basis is a document of type 1000 with its own number and date, so that the text built
    // from it can be told from that of the card's own document.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf) "
                           "values (555, 1000, '15', '2009-03-01', 1010)"));
    const int second =
        selectOne(QStringLiteral("select max(cdClientDoc) from ClientDocList where cdDocum = %1").arg(key)).toInt();
    // Written straight into the table, past the open card, which is why the card is closed and the
    // document opened anew below.
    asOwner(QStringLiteral("update ClientDocList set cdDocum_Base = 555 where cdClientDoc = %1").arg(second));
    closeCards();

    views::ViewPtr<payroll::TPayEmplDoc> doc = payroll::TPayEmplDoc::CreateForLine(key, 1004, second);
    views::TView::Show(std::move(doc));
    viewstest::processEvents();
    c = card();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ListQ->RecordCount(), 1);
    // The text is put together from the basis document's type name, number, date and, in brackets,
    // its key.
    EXPECT_EQ(L(c, "DOCUMINFO_BASE").AsString(), QStringLiteral("Оклады и тарифы № 15 от 01.03.2009 (555)"));
    // A reload reads the lines again; the restriction to the one line must hold then too, or the
    // other line of the document would come back.
    c->RefreshData();
    EXPECT_EQ(c->ListQ->RecordCount(), 1);
    EXPECT_EQ(L(c, "CDCLIENTDOC").AsInteger(), second);
    closeCards();
}

TEST_F(PayEmplDocTest, TheCloseQuestionSavesDropsOrStays)
{
    ui::ScriptedAnswerer &answers = answerer;
    // Cancel keeps the card open, No closes it and drops the number, Yes closes it and stores the
    // number. The numbers 7, 8 and 9 differ so that a value left over from an earlier round would
    // show.
    const struct
    {
        ui::Button answer;
        bool closes;
        const char *number;
        const char *stored;
    } cases[] = {
        {ui::Button::Cancel, false, "7", "1"}, {ui::Button::No, true, "8", "1"}, {ui::Button::Yes, true, "9", "9"}};
    const int key = selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = 1004")).toInt();
    ASSERT_GT(key, 0);
    for (const auto &k : cases) {
        // After Cancel the card is still there and the next round goes on with it; once it has
        // been closed, the document is opened again by its key.
        TPayEmplForm *c = card() ? card() : open(1004, key);
        ASSERT_TRUE(c);
        c->CardQ->Edit();
        H(c, "DOCNUMBER").setAsString(QLatin1String(k.number));
        answers.answer(k.answer);
        EXPECT_EQ(c->CanClose(), k.closes) << k.number;
        EXPECT_EQ(selectOne(QStringLiteral("select DocNumber from DocumRef where cdDocum = %1").arg(key)).toString(),
                  QLatin1String(k.stored));
        if (k.closes)
            closeCards();
    }
    // One question for each of the three rounds; closing the cards between them asked nothing
    // more.
    EXPECT_EQ(answers.messages().size(), 3u);
    EXPECT_EQ(answers.messages().front().text, QStringLiteral("Сохранить изменения?"));
    closeCards();
}

TEST_F(PayEmplDocTest, AChosenPeriodGivesItsDatesAndASaveWithoutOneIsRefused)
{
    TPayEmplForm *c = openNew(1004);
    ASSERT_TRUE(c);
    // The catalogue's choice writes the period with its dates into the header.
    c->PeriodKivDBRE->SetValue(kMarch2009 + 0, QString());
    // Only the key was given to the edit, so the date in the header must have come with the
    // catalogue's choice.
    EXPECT_EQ(H(c, "FROMDATE").AsDateTime(), rtl::toDate(QDate(2009, 3, 1)));
    QString text;
    bool accept = false;
    controls::TobContext context;
    // Asks the catalogue for the same period by key alone; the text it returns is the one a new
    // card shows for its period.
    views::ReferenceCollector().GetValue(QStringLiteral("PeriodRef"), kMarch2009, text, accept, &context);
    EXPECT_TRUE(accept);
    EXPECT_EQ(text, QStringLiteral("с 01.03.2009 по 31.03.2009"));

    // 0 stands for no period, and the save must throw before a header is written.
    H(c, "CDPERIOD").setAsInteger(0);
    EXPECT_THROW(c->Save(), rtl::Error);
    EXPECT_EQ(docCount(c->DocumentKey()), 0);
    closeCards();
}

TEST_F(PayEmplDocTest, AFailingFirstLineLeavesNeitherLineNorHeader)
{
    TPayEmplForm *c = openNew(1004);
    ASSERT_TRUE(c);
    // A key another line holds: the line's insert fails after the header's.
    const int taken = selectOne(QStringLiteral("select min(cdClientDoc) from ClientDocList")).toInt();
    ASSERT_GT(taken, 0);
    c->ListQ->Append();
    // The key is overwritten before Post, so that the insert of the line runs into the existing
    // one.
    L(c, "CDCLIENTDOC").setAsInteger(taken);
    L(c, "CDCLIENT").setAsInteger(7701);
    L(c, "CDKINDOFPAY").setAsInteger(7731);
    EXPECT_ANY_THROW(c->ListQ->Post());
    const int key = c->DocumentKey();
    // The document has its key although the post failed, so the two counts below look for a real
    // key and not for 0.
    ASSERT_GT(key, 0);
    // The header had been inserted before the line failed; a count of 0 shows that both belong to
    // one transaction.
    EXPECT_EQ(docCount(key), 0);
    EXPECT_EQ(lineCount(key), 0);
    // The refused line and the new header are still pending in the card and are dropped before it
    // closes.
    c->ListQ->CancelUpdates();
    c->CardQ->CancelUpdates();
    closeCards();
}

TEST_F(PayEmplDocTest, ALineWithABrokenReferenceIsShownAndAMissingHeaderRefused)
{
    const int key = selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = 1004")).toInt();
    const int lines = lineCount(key);
    // Points the lines at a staff post that does not exist. A query that insisted on finding the
    // post would lose them, and the count below would fall short.
    asOwner(QStringLiteral("update ClientDocList set cdStaffPost = 987654 where cdDocum = %1").arg(key));
    TPayEmplForm *c = open(1004, key);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ListQ->RecordCount(), lines);
    EXPECT_EQ(H(c, "CDDOCUM").AsInteger(), key);
    closeCards();

    // A key without its header is refused, never opened as a new document.
    try {
        // Returning at all is the failure here, since a card opened for an unknown key could be
        // saved as a new document.
        open(1004, 987654);
        ADD_FAILURE() << "opened";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Нет документа с кодом 987654"));
    }
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef where cdDocum = 987654")).toInt(), 0);
}

TEST_F(PayEmplDocTest, EachTypeOpensWithItsCaptionAndKeepsItsOwnLayout)
{
    const int types[] = {122,  1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014,
                         1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 999};
    for (int type : types) {
        ASSERT_TRUE(views::DocumentFactory().IsRegistered(type)) << type;
        TPayEmplForm *c = openNew(type);
        ASSERT_TRUE(c) << type;
        QString name;
        views::GetDocTypeName(type, name);
        EXPECT_EQ(c->windowTitle(), name) << type;
        // The view's name contains the class name of the type, which is what sets the cards of
        // different types apart.
        EXPECT_EQ(c->View()->ViewName(), QStringLiteral("Карточка: Начисление / удержание списком (")
                                             + payroll::PayEmplClassName(type) + QLatin1Char(')'))
            << type;
        // Closed within the loop, because card() returns the first card it finds and would
        // otherwise answer for the next type with this one.
        closeCards();
    }
    EXPECT_EQ(payroll::PayEmplClassName(1015), QStringLiteral("TPayEmplDocd_ocPayOverdueHours"));

    // A narrowed column of one type leaves the other's as it was.
    TPayEmplForm *c = openNew(1000);
    ASSERT_TRUE(c);
    controls::GridLayoutDesc layout = c->ListG->layoutDesc();
    // The untouched width is kept for the last check, where the card of another type must still
    // have it.
    const int width = layout.Columns.at(1).Width;
    layout.Columns.at(1).Width = 33;
    // An older version stored the code column as a reference.
    const auto codeColumn = [](controls::GridLayoutDesc &d) {
        return std::find_if(d.Columns.begin(), d.Columns.end(),
                            [](const controls::TKivColumnDesc &x) { return x.FieldName == "INT_CODEPAY"; });
    };
    ASSERT_NE(codeColumn(layout), layout.Columns.end());
    // Makes the layout look like an old stored one: a reference column with a width of 44. On
    // reopening, the width must survive and the kind must not.
    codeColumn(layout)->Kind = controls::ColumnKind::Reference;
    codeColumn(layout)->Reference = QStringLiteral("KindOfPay_CodePayRef");
    codeColumn(layout)->Width = 44;
    c->ListG->applyLayoutDesc(layout);
    // closeUnchanged() and not closeCards(), as the layout has to be stored for the next opening.
    closeUnchanged(c);
    c = openNew(1000);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ListG->layoutDesc().Columns.at(1).Width, 33);
    // A named copy, because the lambda takes a reference it can change and returns an iterator
    // into that very list.
    controls::GridLayoutDesc stored = c->ListG->layoutDesc();
    ASSERT_NE(codeColumn(stored), stored.Columns.end());
    EXPECT_EQ(codeColumn(stored)->Width, 44) << "the user's width stays";
    EXPECT_NE(codeColumn(stored)->Kind, controls::ColumnKind::Reference) << "what it chooses from is the window's";
    closeUnchanged(c);
    c = openNew(1001);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ListG->layoutDesc().Columns.at(1).Width, width);
    closeCards();
}

} // namespace
