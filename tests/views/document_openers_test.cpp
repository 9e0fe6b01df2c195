// Opening cards by key, the server copies and the value-input dialog.
#include "platform/data/error.h"
#include "platform/rtl/errors.h"
#include "shell/services/register_form.h"
#include "tests/views/documents_fixture.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/input_n_val_form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using viewstest::TestDocument;

// COPYDOCUM with the same signature, keeping its eight inputs in a table.
const QString kRecordingCopyDocum = QStringLiteral(R"(
ALTER PROCEDURE COPYDOCUM (
  CDDOCUMFROM INTEGER, P2 INTEGER = 0, CDSIGNDOCUMTO INTEGER = 0, P4 INTEGER = 0,
  P5 INTEGER = 0, P6 INTEGER = 0, P7 INTEGER = 0, DATEMODE INTEGER = 0)
RETURNS (CDDOCUMTO INTEGER)
AS
BEGIN
  INSERT INTO COPY_CALLS (ARGS) VALUES (:CDDOCUMFROM || ',' || :P2 || ',' || :CDSIGNDOCUMTO || ',' || :P4 || ','
    || :P5 || ',' || :P6 || ',' || :P7 || ',' || :DATEMODE);
  CDDOCUMTO = 0;
  SUSPEND;
END)");

// Fixture for the opener tests. It adds document rows straight to the database, finds the card an
// opener has put on screen, and reads back the calls a replaced COPYDOCUM has recorded.
class OpenersTest : public viewstest::DocumentsTest
{
protected:
    void TearDown() override
    {
        // Entry points sit in one shared instance, so a handler left behind would answer calls in
        // later tests. The handlers here capture locals of the test body by reference, and those
        // are gone by the time of a later call. The names are dropped whether or not the finished
        // test registered them.
        for (const char *n :
             {"TEmployee.Create", "TClientONew.Create", "TClientOutMan", "TActCardDoc.CreateCopy", "ShowLoadEconomy"})
            views::TEntryPoints::instance().Unregister(QLatin1String(n));
        shell::resetFormRegistry();
        DocumentsTest::TearDown();
    }

    // Writes one DOCUMREF row as the owner, with a fixed document date. A parent of 0 means no
    // parent. The number is placed between quotes as it stands, so it must not contain an
    // apostrophe. The firm defaults to 1010, the working firm, and a test passes another to make a
    // row that firm must not pick up.
    void insertDocument(int key, int type, int client, int parent = 0, const QString &number = QString(),
                        int firm = 1010)
    {
        asOwner(QStringLiteral("insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, CDCLIENT, CDDOCUMPARENT, DOCNUMBER, "
                               "CDCLIENTSELF, DOCDATE) values (%1, %2, %3, %4, '%5', %6, '2026-12-03')")
                    .arg(key)
                    .arg(type)
                    .arg(client)
                    .arg(parent)
                    .arg(number)
                    .arg(firm));
    }

    // The card the opener showed last.
    TestDocument *shown()
    {
        // Searches from the back of the list, so the newest card wins when several are open. Forms
        // whose view is not a TestDocument are passed over, and nullptr means that no such card is
        // open.
        const std::vector<views::TViewForm *> forms = viewstest::openForms();
        for (auto it = forms.rbegin(); it != forms.rend(); ++it)
            if (auto *doc = dynamic_cast<TestDocument *>((*it)->View()))
                return doc;
        return nullptr;
    }

    // Returns one comma-joined string for each recorded COPYDOCUM call. COPY_CALLS is not part of
    // the fixture, so a test has to create it and grant select on it before calling this.
    QStringList copyCalls()
    {
        QStringList calls;
        data::Query q(db());
        q.setSQL(QStringLiteral("select ARGS from COPY_CALLS"));
        q.Open();
        for (; !q.Eof(); q.Next())
            calls << q.Fields(0)->AsString();
        return calls;
    }
};

TEST_F(OpenersTest, DocumentsOpenByTheirTypeParentAndClient)
{
    // Only types 1 and 2 have a card in this test. Rows of types 62 and 151 can therefore be shown
    // only through their parent 9001, and type 45 further down has no card at all.
    const Registration registration{1, 2};
    insertDocument(9001, 2, 1030);
    insertDocument(9002, 62, 0, 9001);
    insertDocument(9003, 151, 0, 9001);
    insertDocument(9004, 2, 1006);
    insertDocument(9005, 2, 1005);
    // Each case gives the key and type passed in, then the key and mode of the card that must
    // appear. For example, {9003, 151, 9001, 0} asks for a child row and gets its parent 9001 in
    // mode 0. Rows 9001, 9004 and 9005 differ only in their client, and that alone gives modes 0,
    // 2 and 1.
    const struct
    {
        int key;
        int type;
        int openedKey;
        int mode;
    } cases[] = {
        {9001, 0, 9001, 0},   {9001, 1, 9001, 0}, {9002, 62, 9001, 0},
        {9003, 151, 9001, 0}, {9004, 0, 9004, 2}, {9005, 1, 9005, 1},
    };
    for (const auto &c : cases) {
        // A card opened without waiting gives -1 even on success, so the result says nothing about
        // whether a card appeared. That is why the card itself is looked up next.
        EXPECT_EQ(views::OpenDocument(c.key, c.type, 0, false), -1);
        TestDocument *doc = shown();
        ASSERT_NE(doc, nullptr) << c.key;
        EXPECT_EQ(doc->ID(), c.openedKey) << c.key;
        // The type comes from the stored row and not from the argument: 9001 is also asked for as
        // 0 and as 1 and still opens as 2.
        EXPECT_EQ(doc->DocType(), 2) << c.key;
        EXPECT_EQ(doc->Mode(), c.mode) << c.key;
        // The form must go before the next pass, or shown() could return this card when the next
        // call opens nothing. It also leaves the screen empty for the key 0 check after the loop.
        delete doc->Form();
    }
    EXPECT_EQ(views::OpenDocument(0, 2, 0, false), -1);
    EXPECT_EQ(shown(), nullptr) << "key 0 opens nothing";

    // A type the database knows whose card this build lacks is not bad data;
    // only a type the database lacks is unknown.
    insertDocument(9006, 45, 1030);
    // The same row is asked for twice and only the passed type differs. With 0 the answer is that
    // the card is not available, with 9999 that the type is unknown, and the answerer keeps both
    // texts in call order.
    EXPECT_EQ(views::OpenDocument(9006, 0, 0, false), -1);
    EXPECT_EQ(views::OpenDocument(9006, 9999, 0, false), -1);
    EXPECT_EQ(answerer.messageTexts(),
              (QStringList{QStringLiteral("Недоступно в этой версии"), QStringLiteral("Неизвестный тип документа.")}));
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(OpenersTest, AModalCardGivesItsKeyWhenSaved)
{
    const Registration registration{2};
    insertDocument(9010, 2, 1030);
    for (const bool save : {false, true}) {
        // The modal call does not return until the card is closed, so the answer is queued
        // beforehand and runs inside the card's own event loop. Queued after the call, it would
        // never get its turn.
        QTimer::singleShot(0, [save] {
            for (views::TViewForm *f : viewstest::openForms())
                if (auto *doc = dynamic_cast<views::TDocument *>(f->View())) {
                    if (save) {
                        // The key is changed from 9010 to 9011 so that the result can be told from
                        // the argument: the opener must read the key off the document after the
                        // save.
                        doc->SetID(9011);
                        doc->SetSaved(true);
                    }
                    f->setModalResult(save ? 1 : 2);
                }
        });
        // Closing with result 2 gives -1, while result 1 after a save gives the document's current
        // key, 9011.
        EXPECT_EQ(views::OpenDocument(9010, 2, 0, true), save ? 9011 : -1);
    }
    EXPECT_EQ(viewstest::Live::views(), 0) << "the modal view is freed";
}

TEST_F(OpenersTest, ClientCardsGoThroughTheEntryPoints)
{
    // Nothing is registered under either card name yet, so the call ends in a message instead of a
    // card.
    views::OpenClientCard(1030, 0);
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Недоступно в этой версии")});
    QVariantList employee;
    QVariantList client;
    // The handlers only record their arguments and return an empty view. This checks which entry
    // point is chosen and with what, and no card is built.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TEmployee.Create"), [&](const QVariantList &a) {
        employee = a;
        return views::ViewPtr<views::TView>();
    });
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TClientONew.Create"), [&](const QVariantList &a) {
        client = a;
        return views::ViewPtr<views::TView>();
    });
    // The kind of the client picks the entry point: 1101 is of kind 1 and goes to TEmployee.Create
    // with its key alone, 1030 is of kind 2 and goes to TClientONew.Create with the key and the
    // second argument.
    views::OpenClientCard(1101, 0);
    EXPECT_EQ(employee, (QVariantList{1101})) << "a user is an employee (kind 1)";
    views::OpenClientCard(1030, 0);
    EXPECT_EQ(client, (QVariantList{1030, 0}));
    EXPECT_EQ(views::GetClientKind(1030), 2);
    // A key with no client behind it gives kind 0 and no error.
    EXPECT_EQ(views::GetClientKind(99999), 0);
}

TEST_F(OpenersTest, CopiesPassEightArgumentsAndTheActOpensWithItsOwnType)
{
    const Registration registration{80, 81};
    // The table has to exist before the procedure is altered, because the new body inserts into
    // it. The procedure needs the insert grant to write its record, and the select grant lets
    // copyCalls() read it over the test's connection.
    asOwner(QStringLiteral("create table COPY_CALLS (ARGS varchar(200))"));
    asOwner(QStringLiteral("grant insert on COPY_CALLS to procedure COPYDOCUM"));
    asOwner(QStringLiteral("grant select on COPY_CALLS to public"));
    asOwner(kRecordingCopyDocum);
    // Starts at -1 so that the 0 checked below can only have come from the procedure's CDDOCUMTO.
    int to = -1;
    // Eight different values make a swapped or dropped argument visible, since they are recorded
    // in parameter order as 1,2,3,4,5,6,7,8.
    EXPECT_TRUE(views::CopyDocument(1, 2, 3, 4, 5, 6, 7, 8, to));
    EXPECT_EQ(to, 0);
    insertDocument(9020, 1, 1030);
    // Document 9020 has no act yet, so the opener asks first and needs this answer waiting. The
    // copy it then requests carries the source key first and the act type third, giving
    // 9020,0,80,0,0,0,0,0.
    answerer.answer(ui::Button::Yes);
    views::OpenChildAct(9020, 80, true);
    EXPECT_EQ(copyCalls(), (QStringList{QStringLiteral("1,2,3,4,5,6,7,8"), QStringLiteral("9020,0,80,0,0,0,0,0")}));

    // With an act of type 80 now under 9020, the same call opens that act. No answer is queued
    // this time because there is nothing to ask.
    insertDocument(9021, 80, 1030, 9020);
    views::OpenChildAct(9020, 80, true);
    TestDocument *act = shown();
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->ID(), 9021);
    EXPECT_EQ(act->DocType(), 80) << "an act of type 80 is opened as 80";
}

TEST_F(OpenersTest, ANewActIsCopiedOnTheServerAndMadeByTheActCard)
{
    const Registration registration{81};
    insertDocument(9030, 1, 1030);
    // Declining the question must leave the database as it was, so no child row of 9030 may exist
    // afterwards.
    answerer.answer(ui::Button::No);
    views::OpenChildAct(9030, 81, true);
    EXPECT_TRUE(selectOne(QStringLiteral("select count(*) from DOCUMREF where CDDOCUMPARENT = 9030")).toInt() == 0);

    QVariantList args;
    // Unlike the handlers that return nothing, this one builds a real TestDocument from the two
    // arguments, so that the properties the opener hands to the new act can be read from the card.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TActCardDoc.CreateCopy"), [&](const QVariantList &a) {
        args = a;
        return views::ViewPtr<views::TView>(views::TDocument::Create<TestDocument>(a.at(0).toInt(), a.at(1).toInt()));
    });
    answerer.answer(ui::Button::Yes);
    views::OpenChildAct(9030, 81, true);
    // The key is made on the server, so it is read back through the parent and type. toInt() turns
    // a missing row into 0, which the assertion below rejects before the key is used.
    const int created =
        selectOne(QStringLiteral("select CDDOCUM from DOCUMREF where CDDOCUMPARENT = 9030 and CDSIGNDOCUM = 81"))
            .toInt();
    ASSERT_GT(created, 0);
    // The card is made with 0 first and the new row's key second, so the copy exists in the
    // database before the card is asked for.
    EXPECT_EQ(args, (QVariantList{0, created}));
    TestDocument *act = shown();
    ASSERT_NE(act, nullptr);
    // An act of type 81 gets ActKind 2. The handler above passes only the two numbers, so this and
    // FillDefaults are not its doing.
    EXPECT_EQ(act->properties.GetValue(QStringLiteral("ActKind")).toInt(), 2);
    EXPECT_TRUE(act->properties.GetValue(QStringLiteral("FillDefaults")).toBool());
    EXPECT_EQ(selectOne(QStringLiteral("select CDCLIENTUSER from DOCUMREF where CDDOCUM = %1").arg(created)).toInt(),
              kAdminKey)
        << "written by the logged-in user";
    // Both sides are cut to whole days, so the difference is 0 whatever the time of day stored in
    // DOCDATE.
    EXPECT_EQ(selectOne(QStringLiteral("select cast(DOCDATE as date) - cast('TODAY' as date) from DOCUMREF "
                                       "where CDDOCUM = %1")
                            .arg(created))
                  .toDouble(),
              0)
        << "dated today";
}

TEST_F(OpenersTest, PromissoryNoteIsFoundByItsBoundNumberAndCopied)
{
    // Two notes share the number 12 and differ only in their firm, 1010 and 1011. The parent
    // checked at the end shows which of them was copied.
    insertDocument(9040, 50, 1030, 0, QStringLiteral("12"));
    insertDocument(9041, 50, 1030, 0, QStringLiteral("12"), 1011); // another firm's
    // The apostrophe would end a string literal if the number were pasted into the SQL text. As a
    // bound value it is just a number that no note has, so the user gets a message and the result
    // is 0.
    answerer.answerInput(QStringLiteral("12'x"));
    EXPECT_EQ(views::CopyPromissoryNote(), 0);
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Вексель с номером 12'x не найден.")});

    answerer.answerInput(QStringLiteral("12"));
    // A note that was found is still copied only after a Yes. With No the result is 0, the same as
    // for a note not found.
    answerer.answer(ui::Button::No);
    EXPECT_EQ(views::CopyPromissoryNote(), 0);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Копировать вексель № 12 ?"));

    answerer.answerInput(QStringLiteral("12"));
    answerer.answer(ui::Button::Yes);
    // A positive result is the key of the copy. Its type is 49 where the source has 50, its number
    // stays 12 and its parent is the source note.
    const int copied = views::CopyPromissoryNote();
    ASSERT_GT(copied, 0);
    EXPECT_EQ(selectOne(QStringLiteral("select CDSIGNDOCUM from DOCUMREF where CDDOCUM = %1").arg(copied)).toInt(), 49);
    EXPECT_EQ(selectOne(QStringLiteral("select DOCNUMBER from DOCUMREF where CDDOCUM = %1").arg(copied)).toString(),
              QStringLiteral("12"));
    EXPECT_EQ(selectOne(QStringLiteral("select CDDOCUMPARENT from DOCUMREF where CDDOCUM = %1").arg(copied)).toInt(),
              9040)
        << "the note of the working firm";
    EXPECT_FALSE(db().InTransaction());
}

TEST_F(OpenersTest, AFailingNoteCopyLeavesNothingBehind)
{
    insertDocument(9040, 50, 1030, 0, QStringLiteral("12"));
    // The exception has to be created first, as the altered procedure refers to it by name.
    asOwner(QStringLiteral("create exception E_TEST_COPY 'copy failed'"));
    // The row 9099 is inserted before the exception is raised, so the failure comes after work has
    // been done and there is something that must not survive.
    asOwner(QStringLiteral("ALTER PROCEDURE COPY_VECSEL (CDDOCUMFROM INTEGER) RETURNS (CDDOCUMTO INTEGER) AS BEGIN "
                           "INSERT INTO DOCUMREF (CDDOCUM, CDSIGNDOCUM) VALUES (9099, 49); "
                           "EXCEPTION E_TEST_COPY; END"));
    answerer.answerInput(QStringLiteral("12"));
    answerer.answer(ui::Button::Yes);
    // The error reaches the caller, yet the transaction must already be closed by then. Left open,
    // it would carry over into whatever uses the connection next.
    EXPECT_THROW(views::CopyPromissoryNote(), data::Error);
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DOCUMREF where CDDOCUM = 9099")).toInt(), 0);
}

TEST_F(OpenersTest, CostPostingsNeedTheirWindow)
{
    EXPECT_EQ(views::LoadCostPostings(1, 1010, QStringLiteral("01.12.2026")), 0);
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Недоступно в этой версии")});
    QVariantList args;
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowLoadEconomy"), [&](const QVariantList &a) {
        args = a;
        return QVariant(1);
    });
    // The result is 0 with the window registered just as without it, although the handler returns
    // 1. Only the recorded arguments show that the call got through.
    EXPECT_EQ(views::LoadCostPostings(1, 1010, QStringLiteral("01.12.2026")), 0);
    EXPECT_EQ(args, (QVariantList{1, 1010, QStringLiteral("01.12.2026")}));
}

// Answers the next input dialog: fills its edits and presses a button.
void whenDialogShows(std::function<void(views::TInputNValForm &)> act)
{
    // Must be called before the function that opens the dialog, since that one blocks and the
    // timer fires inside its event loop. The action is captured by copy because this function has
    // returned by then.
    QTimer::singleShot(0, [act] {
        auto *form = qobject_cast<views::TInputNValForm *>(QApplication::activeModalWidget());
        // When the active modal widget is not the input dialog, a visible one is looked for among
        // the top-level widgets.
        if (!form) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<views::TInputNValForm *>(w); f && f->isVisible())
                    form = f;
        }
        // A failed assertion here leaves only the lambda, which keeps the action from being called
        // on a null form.
        ASSERT_NE(form, nullptr);
        act(*form);
    });
}

void typeAndOk(views::TInputNValForm &form, const QStringList &texts)
{
    // Texts are matched to edits by position. There may be fewer texts than edits, and the
    // remaining edits then keep what they show, but there must not be more.
    for (int i = 0; i < texts.size(); ++i)
        form.edits().at(i)->setText(texts.at(i));
    form.OkBtn->click();
}

// Fixture for the input dialogs. It joins gtest's hooks to the set-up and tear-down functions of
// ViewsFixture, which have to be called by hand.
class InputDialogTest : public ::testing::Test, protected viewstest::ViewsFixture
{
protected:
    void SetUp() override { setUpViews(); }
    void TearDown() override { tearDownViews(); }
};

TEST_F(InputDialogTest, IntegerIsAskedAgainUntilItConverts)
{
    // The starting value is what the dialog first shows, hence the "5" seen on the first pass.
    int value = 5;
    QStringList seen;
    whenDialogShows([&](views::TInputNValForm &f) {
        seen << f.edits().at(0)->text();
        typeAndOk(f, {QStringLiteral("12a")});
        // The second answer is queued from inside the first, after OK has been pressed, so it
        // meets the dialog when it comes back. Queued together at the start, both could act on the
        // first showing.
        whenDialogShows([&](views::TInputNValForm &g) {
            seen << g.edits().at(0)->text();
            typeAndOk(g, {QStringLiteral("12")});
        });
    });
    EXPECT_TRUE(views::InputInteger(QStringLiteral("Количество"), value, QStringLiteral("Ввод")));
    EXPECT_EQ(value, 12);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("5"), QStringLiteral("12a")})) << "again with the text as typed";
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Некорректный ввод!")});

    // Cancelling gives false and leaves the variable alone, so it still holds the 12 from the
    // round before.
    whenDialogShows([](views::TInputNValForm &f) { f.CancelBtn->click(); });
    EXPECT_FALSE(views::InputInteger(QStringLiteral("Количество"), value, QStringLiteral("Ввод")));
    EXPECT_EQ(value, 12);
}

TEST_F(InputDialogTest, TypedValuesConvertOrReopenOnTheBadField)
{
    QString name = QStringLiteral("Вексель");
    int count = 1;
    double sum = 2.5;
    int activeSecondTime = -1;
    whenDialogShows([&](views::TInputNValForm &f) {
        EXPECT_EQ(f.edits().at(2)->text(), QStringLiteral("2.5"));
        // Two fields are good and the third, "4,x", does not convert. One bad field is enough to
        // bring the dialog back.
        typeAndOk(f, {QStringLiteral("Новый"), QStringLiteral("3"), QStringLiteral("4,x")});
        whenDialogShows([&](views::TInputNValForm &g) {
            // hasFocus() is true only in an active window, which a test run may not have.
            // focusWidget() still names the edit chosen inside the form, so either one counts.
            for (int i = 0; i < g.edits().size(); ++i)
                if (g.edits().at(i)->hasFocus() || g.focusWidget() == g.edits().at(i))
                    activeSecondTime = i;
            typeAndOk(g, {QStringLiteral("Новый"), QStringLiteral("3"), QStringLiteral("4,25")});
        });
    });
    EXPECT_TRUE(views::InputTypedValues({QStringLiteral("Имя"), QStringLiteral("Кол-во"), QStringLiteral("Сумма")}, 0,
                                        QStringLiteral("Ввод"), {&name, &count, &sum}));
    EXPECT_EQ(name, QStringLiteral("Новый"));
    EXPECT_EQ(count, 3);
    // The decimal comma is accepted, so "4,25" becomes 4.25, while the starting 2.5 was shown with
    // a point.
    EXPECT_DOUBLE_EQ(sum, 4.25);
    EXPECT_EQ(activeSecondTime, 2);
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Некорректный ввод!")});

    // Twelve fields are more than the dialog takes. There are as many labels as values, so a
    // mismatch is not the cause, and the error must come before a dialog is shown because nothing
    // is queued to close one.
    std::vector<views::TypedValueRef> tooMany(12, &count);
    EXPECT_THROW(views::InputTypedValues(QStringList(12, QStringLiteral("x")), 0, QString(), tooMany), rtl::Error);
}

TEST_F(InputDialogTest, TheDialogIsWideEnoughForItsTitle)
{
    // The price order asks for a line's prices under the goods' name.
    struct Case
    {
        QString title;
        bool widened;
    };
    const Case cases[] = {
        {QStringLiteral("Ввод"), false},
        {QStringLiteral("Вставка Сахар-песок рафинированный, мешок 50 кг"), true},
    };
    for (const Case &c : cases) {
        int width = 0;
        int editWidth = 0;
        whenDialogShows([&](views::TInputNValForm &f) {
            // Sizes are taken while the dialog is on screen, because the form is not available
            // once the call has returned.
            width = f.width();
            editWidth = f.edits().at(0)->width();
            f.CancelBtn->click();
        });
        double price = 0;
        views::InputTypedValues({QStringLiteral("Цена")}, 0, c.title, {&price});
        // The title is measured in the font of a subwindow's title bar, not in the default font of
        // the application, so that the comparison matches the text as drawn.
        const int title = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(c.title);
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_GT(width, title);
        // The short title must leave the dialog at 235 or less, and the long one must push it
        // beyond that.
        EXPECT_EQ(width > 235, c.widened);
        // The edit follows the dialog with a fixed 11 left over, so a dialog 300 wide would have
        // an edit of 289.
        EXPECT_EQ(editWidth, width - 11) << "the edit spans the dialog";
    }
}

TEST_F(InputDialogTest, ChoiceSkipsBlankItemsAndKeypadTypesThePoint)
{
    whenDialogShows([](views::TInputNValForm &f) {
        const QList<QRadioButton *> buttons = f.findChildren<QRadioButton *>();
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_TRUE(buttons.at(0)->isChecked());
        buttons.at(1)->setChecked(true);
        f.OkBtn->click();
    });
    // The result counts the buttons shown, not the items passed in. The blank second item gets no
    // button, so choosing "Третий", at index 2 in the list, gives 1.
    EXPECT_EQ(views::InputChoice({QStringLiteral("Первый"), QStringLiteral("  "), QStringLiteral("Третий")},
                                 QStringLiteral("Выбор")),
              1);

    // Long items widen the dialog: no label is cut, the buttons stay inside.
    views::TInputNValForm wide;
    wide.setChoices({QStringLiteral("Внешний клиент (юридическое лицо)"),
                     QStringLiteral("Внешний клиент (физическое лицо)"), QStringLiteral("Фирма")});
    // The layout is finished after the choices are added, as their labels decide the width.
    // Showing the form and processing events then settles the geometry before it is measured.
    wide.finishLayout();
    wide.show();
    QApplication::processEvents();
    for (QRadioButton *button : wide.findChildren<QRadioButton *>()) {
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        // The right edge is mapped into the form's coordinates, because a button's own position is
        // relative to its parent widget, which need not be the form.
        EXPECT_LE(button->mapTo(&wide, QPoint(button->width(), 0)).x(), wide.width()) << button->text().toStdString();
    }
    EXPECT_GT(wide.OkBtn->x(), 0);
    EXPECT_LE(wide.CancelBtn->geometry().right(), wide.width());
    EXPECT_LT(wide.OkBtn->geometry().right(), wide.CancelBtn->x());

    views::TInputNValForm form;
    QLineEdit *edit = form.addEdit(QStringLiteral("Сумма"), QStringLiteral("1"));
    // The keypad modifier is what matters here: a comma typed on the keypad goes in as a point,
    // turning "1" into "1.". The event is delivered directly, so the text can be checked at once.
    QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","));
    QApplication::sendEvent(edit, &comma);
    EXPECT_EQ(edit->text(), QStringLiteral("1."));
}

} // namespace
