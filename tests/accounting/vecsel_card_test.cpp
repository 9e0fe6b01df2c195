// The promissory notes (49 issued, 50 received) on the demo database: a new
// received note, an issued one only as the copy of a received one found by
// number, the basis of a note without one, the kind of expenses and the rate.
#include "accounting/vecsel_card.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/view_notify.h"
#include "shell/services/sql_utils.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/document_list.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using accounting::TVecselCardNewForm;

// Records the codes of the notifications a view window would get.
class NoteNotifyRecorder : public QObject
{
public:
    // Joins the list of notified windows for as long as the object lives. The destructor has to
    // leave it again, or the list would keep a pointer to a destroyed object.
    NoteNotifyRecorder() { ui::ViewFormList::instance().add(this); }
    ~NoteNotifyRecorder() override { ui::ViewFormList::instance().remove(this); }
    // A notification is noted and reported as handled; other events go on to QObject. Codes are
    // kept in the order of arrival, repeats included.
    bool event(QEvent *e) override
    {
        if (e->type() == ui::ViewNotifyEvent::eventType()) {
            codes << static_cast<ui::ViewNotifyEvent *>(e)->code();
            return true;
        }
        return QObject::event(e);
    }
    QList<int> codes;
};

class VecselTest : public accountingtest::AccountingTest
{
protected:
    // Presses the journal's own New button, so the questions asked there are part of the path.
    // Null means that there is no journal or that New ended without a card, which is how a refused
    // issued note is recognised.
    TVecselCardNewForm *newNote(int type)
    {
        views::ShowDocumentList(type, 0, QString());
        viewstest::processEvents();
        views::TDocumentListForm *list = journal(type, 0);
        if (!list)
            return nullptr;
        list->NewBtnClick();
        viewstest::processEvents();
        return openForm<TVecselCardNewForm>();
    }

    static data::Field &H(TVecselCardNewForm *c, const char *name)
    {
        return *c->CardQ->FieldByName(QLatin1String(name));
    }
};

TEST_F(VecselTest, ANewReceivedNoteTakesTodayTheFirmAndTheNationalCurrency)
{
    TVecselCardNewForm *c = newNote(50);
    ASSERT_TRUE(c);
    EXPECT_EQ(H(c, "CDSIGNDOCUM").AsInteger(), 50);
    EXPECT_EQ(rtl::dateOf(H(c, "DOCDATE").AsDateTime()), QDate::currentDate());
    EXPECT_EQ(rtl::dateOf(H(c, "REALDATE").AsDateTime()), QDate::currentDate());
    EXPECT_EQ(H(c, "CDMONEY").AsInteger(), 1);
    EXPECT_EQ(H(c, "CDCLIENTSELF").AsInteger(), 1010);
    EXPECT_FALSE(c->TempDiffMI->menuAction()->isVisible()) << "the kind of expenses is an issued note's";
    H(c, "DOCNUMBER").setAsString(QStringLiteral("В-90"));
    c->SaveBtnClick();
    // The query asks for zeros in both party columns, so a null there would not be counted.
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where DocNumber = 'В-90' and cdSignDocum = 50 and "
                                   "cdClient = 0 and cdGoodsOut = 0")),
              1);
    EXPECT_FALSE(c->CardQ->IsEmpty()) << "a note without client or issuer still opens";
    closeForms();
}

TEST_F(VecselTest, AnIssuedNoteIsOnlyTheCopyOfAReceivedOne)
{
    // Answers are set before newNote, since New asks for the number before it makes a card. An
    // empty optional plays the cancelled question.
    answerer.answerInput(std::nullopt);
    EXPECT_FALSE(newNote(49)) << "the number question cancelled";
    answerer.answerInput(QStringLiteral("77"));
    EXPECT_FALSE(newNote(49));
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Вексель с номером 77 не найден.")));

    // The recorder is created only now, after the two refusals, so it hears nothing from them and
    // is in place before the copy is made.
    NoteNotifyRecorder recorder;
    answerer.answerInput(QStringLiteral("В-12"));
    answerer.answer(ui::Button::Yes);
    TVecselCardNewForm *c = newNote(49);
    ASSERT_TRUE(c);
    // The copy has a key although the test never pressed Save: it is stored as it is made.
    EXPECT_GT(c->DocumentKey(), 0);
    EXPECT_EQ(H(c, "CDSIGNDOCUM").AsInteger(), 49);
    // The parent is document 112, the received note that was found by the number given above.
    EXPECT_EQ(H(c, "CDDOCUMPARENT").AsInteger(), 112);
    EXPECT_EQ(H(c, "DOCNUMBER2").AsString().trimmed(), QStringLiteral("АБ"));
    EXPECT_EQ(H(c, "CDGOODSOUT").AsInteger(), 1030);
    EXPECT_EQ(H(c, "CDECONOMY").AsInteger(), 4);
    EXPECT_DOUBLE_EQ(H(c, "SUMMADOCUMVISIBLE").AsFloat(), 75000);
    // Series and number belong to the original, so the copy shows them but does not let them be
    // changed.
    EXPECT_FALSE(c->SeriesE->isEnabled());
    EXPECT_FALSE(c->NumberE->isEnabled());
    // The events are run so that a notification still in the queue reaches the recorder before its
    // codes are read.
    viewstest::processEvents();
    EXPECT_TRUE(recorder.codes.contains(4));
    EXPECT_TRUE(c->TempDiffMI->menuAction()->isVisible());
    EXPECT_EQ(c->DebetL->text(), QStringLiteral("60.01"));
    EXPECT_EQ(c->CreditL->text(), QStringLiteral("62.01"));
    EXPECT_TRUE(H(c, "BASISNAME").AsString().contains(QStringLiteral("Вексель")));
    // Widths mean something only after the card has been shown and laid out, hence the show and
    // the run of events before they are measured.
    c->show();
    viewstest::processEvents();
    // At the card's own size its dates and the term show whole.
    EXPECT_GE(c->RealDateE->width(), c->RealDateE->sizeHint().width());
    EXPECT_GE(c->DateE->width(), c->DateE->sizeHint().width());
    // The text is measured in the control's own font and must be narrower than the control, which
    // also leaves some room for the frame.
    EXPECT_GT(c->DocumentE->width(), c->DocumentE->fontMetrics().horizontalAdvance(H(c, "DOCUMENT").AsString()));
    closeForms();
}

TEST_F(VecselTest, TheDemosNotesHaveTheirSumsAndEveryIssuedOneItsReceivedOriginal)
{
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where cdSignDocum = 49 and "
                                              "DocNumber = 'В-11'"))
                         .toDouble(),
                     50000);
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdSignDocum in (49, 50) and "
                                   "SummaDocumVisible = 0")),
              0);
    // an issued note (49) is made only as the copy of a received one (50) of the same number and sum
    EXPECT_EQ(count(QStringLiteral("select I.cdDocum from DocumRef I left join DocumRef R on R.cdDocum = "
                                   "I.cdDocumParent and R.cdSignDocum = 50 and R.DocNumber = I.DocNumber and "
                                   "R.SummaDocumVisible = I.SummaDocumVisible where I.cdSignDocum = 49 and "
                                   "R.cdDocum is null")),
              0);
    // Without this check the count above would also be 0 in a database that holds no issued notes
    // at all.
    EXPECT_GT(count(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 49")), 0);
}

// The note is opened by its key through the factory instead of the journal. Opening and closing it
// untouched must raise no question, and Save stays disabled because nothing has been changed.
TEST_F(VecselTest, ANoteWithoutBasisShowsNoneAndAsksNothing)
{
    // The demo's received note is the storekeeper's, not the administrator's.
    views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(50, 0, 112);
    ASSERT_TRUE(document);
    views::TView::Show(std::move(document));
    viewstest::processEvents();
    TVecselCardNewForm *c = openForm<TVecselCardNewForm>();
    ASSERT_TRUE(c);
    EXPECT_TRUE(H(c, "BASISNAME").AsString().isEmpty());
    EXPECT_TRUE(H(c, "BASISNUMBER").AsString().isEmpty());
    EXPECT_FALSE(c->SaveBtn->isEnabled());
    EXPECT_TRUE(answerer.messages().empty());
    // CanClose is where unsaved changes would bring up a question, so the messages are checked
    // again after it.
    EXPECT_TRUE(c->CanClose());
    EXPECT_TRUE(answerer.messages().empty()) << "nothing to save";
    closeForms();
}

TEST_F(VecselTest, AnotherCurrencyBringsItsRate)
{
    asOwner(QStringLiteral("insert into MoneyRef (cdMoney, Money, MoneyShort, Code) values (7840, 'Юань', "
                           "'юан.', '156')"));
    // The rate is dated long before the note, whose date is today, so it already applies on the
    // note's date.
    asOwner(QStringLiteral("insert into MoneyRate (cdMoney, RateDate, Rate) values (7840, '2000-01-01', 90)"));
    TVecselCardNewForm *c = newNote(50);
    ASSERT_TRUE(c);
    // Setting the currency field is enough to fetch the rate; neither a save nor a reopening comes
    // between.
    H(c, "CDMONEY").setAsInteger(7840);
    EXPECT_DOUBLE_EQ(H(c, "MONEYRATE").AsFloat(), 90);
    closeForms();
}

} // namespace
