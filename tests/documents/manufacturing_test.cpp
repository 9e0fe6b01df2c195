// The manufacturing and dismantling kinds of the incoming invoice card, the
// split of a manufacturing line by versions and the procedures behind them,
// on the demo database (keys 7800 and 7801 of the manufacturing demo).
#include "tests/documents/in_card_fixture.h"

#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/ob_db_navigator.h"
#include "documents/divide_create.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "shell/services/sql_utils.h"
#include "tests/support/error_box_hook.h"
#include "tests/views/test_views.h"
#include "views/kiv_sql_list_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace documentstest {
namespace {

using documents::TDivideCreateF;
using documents::TInCardNewForm;

constexpr int kBalance = 7800;       // the opening balance: four desks and their components
constexpr int kManufacturing = 7801; // ten desks of version 1, state 100
constexpr int kDesk = 14400;
// The firm newDismantling puts on the card and stock() counts for; the desks of the opening
// balance are offered to it.
constexpr int kWarehouse = 1020;

// The goods list as the dismantling runs it: answers with the item set
// before the command, or is cancelled when that is -1.
class DeskChoice : public viewstest::TestView
{
public:
    using TestView::TestView;
    // The view is built inside the entry point's lambda, out of the test's reach, so the answer is
    // passed through a static that dismantle sets before each run.
    static int &chosen()
    {
        static int key = 0;
        return key;
    }
    // Counts how often the goods list was built. Being static it outlives a test, so SetUp puts it
    // back to 0.
    static int &runs()
    {
        static int n = 0;
        return n;
    }
    void StoreSelection() override
    {
        // The name is the same whatever the key, also for key 0, so the card has to judge by the
        // key whether an item was chosen. The name comes back in the caption of the rest list.
        Values().SetValue(QStringLiteral("cdMain"), chosen());
        Values().SetValue(QStringLiteral("Obozn"), QStringLiteral("Стол письменный"));
    }
};

// Drives the card's commands together with the modal windows they open. Since a modal window holds
// up the calling line until it closes, the helpers queue the answers on timers first and start the
// command afterwards. SetUp puts its own goods list and report builders behind the entry points,
// so the tests can count and list what the card asks for.
class ManufacturingTest : public InCardTest
{
protected:
    void SetUp() override
    {
        InCardTest::SetUp();
        DeskChoice::runs() = 0;
        views::TEntryPoints &entries = views::TEntryPoints::instance();
        // The view receives the card's own parameters after "ID=0;". value(0) gives an empty text
        // when the card passes no argument.
        entries.RegisterView(QStringLiteral("TMainList"), [](const QVariantList &args) {
            ++DeskChoice::runs();
            return views::TView::make<DeskChoice>(QStringLiteral("ID=0;") + args.value(0).toString());
        });
        // The report groups the card asks for, in order.
        entries.RegisterCall(QStringLiteral("TMenuGenerator.BuildReportMenu"), [this](const QVariantList &args) {
            m_groups << QStringLiteral("menu:") + args.value(1).toString();
            return QVariant();
        });
        // The entry is built from the panel's object name and the group, as in
        // "ControlsSB:CreateCardList". Without a panel the name part is empty and the entry starts
        // with the colon.
        entries.RegisterCall(QStringLiteral("TMenuGenerator.BuildReportPanel"), [this](const QVariantList &args) {
            auto *panel = args.value(0).value<QObject *>();
            m_groups << (panel ? panel->objectName() : QString()) + QLatin1Char(':') + args.value(1).toString();
            return QVariant();
        });
    }

    void TearDown() override
    {
        views::TEntryPoints &entries = views::TEntryPoints::instance();
        // The entry points are one shared instance and two of these lambdas hold this fixture's
        // pointer, so they must be gone before the fixture is.
        for (const char *name : {"TMainList", "TMenuGenerator.BuildReportMenu", "TMenuGenerator.BuildReportPanel"})
            entries.Unregister(QLatin1String(name));
        InCardTest::TearDown();
    }

    double number(const QString &sql) { return selectOne(sql).toDouble(); }
    // What is left of the balance's desk line: 4 at the start, 2.5 once 1.5 desks have been
    // dismantled.
    double sourceRest()
    {
        return number(QStringLiteral("select Rest from MoveList where cdDocum = 7800 and cdMain = 14400"));
    }
    // Stock of an item in the warehouse firm for manufacturer 0, to be compared before and after a
    // command.
    double stock(int cdMain)
    {
        return number(QStringLiteral("select HowManyRest from MovelistHowMany where cdMain = %1 and cdClientSelf = %2 "
                                     "and cdManufacturer = 0")
                          .arg(cdMain)
                          .arg(kWarehouse));
    }

    // The modal window of the moment, once it is shown.
    static void whenModal(std::function<void(QWidget *)> body)
    {
        // The timer fires inside the event loop of the window that the next command opens, so this
        // has to be called before that command. Code placed after the command would wait until the
        // window is closed.
        QTimer::singleShot(0, [body = std::move(body)] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                ADD_FAILURE() << "no modal window";
            // The body is also called with a null pointer after the failure is noted, so it has to
            // test what it gets, as the one in split does.
            body(modal);
        });
    }

    // The rest list, once shown, answers with the line of that key or is
    // cancelled (0); the keys it offered are kept.
    void answerRests(int cdMove, int Tries = 100)
    {
        // Looks again every 10 ms, with 100 repeats by default, so it gives up after about a
        // second. The window at hand may still be the goods list, or the rest list may not have
        // its rows yet.
        QTimer::singleShot(10, [this, cdMove, Tries] {
            auto *list = qobject_cast<views::TKivSQLListForm *>(QApplication::activeModalWidget());
            if (!list || !list->ListQ->Active()) {
                // The goods list may not have closed yet.
                if (Tries > 0)
                    answerRests(cdMove, Tries - 1);
                else
                    ADD_FAILURE() << "no rest list";
                return;
            }
            m_restsCaption = list->windowTitle();
            // The walk records every offered key and leaves the cursor at the end; Locate below
            // brings it back to the wanted row.
            for (list->ListQ->First(); !list->ListQ->Eof(); list->ListQ->Next())
                m_offered << list->ListQ->FieldByName(QStringLiteral("cdMove"))->AsInteger();
            // A key that is not in the list closes the window as 0 does, so the command still ends
            // and the test can see from m_offered what was there.
            if (cdMove == 0 || !list->ListQ->Locate(QStringLiteral("cdMove"), cdMove)) {
                list->close();
                return;
            }
            // Accepts the row the cursor stands on, as the user's choice would.
            list->SelectMIClick();
        });
    }

    // F3 on a dismantling: the goods list answers with the item (modal, OK,
    // or cancelled when GoodsOk is false), then the rest list with the line
    // of RestLine (none: -1, the list is not expected; 0 cancels it).
    void dismantle(TInCardNewForm *card, int cdMain, int RestLine = -1, bool GoodsOk = true)
    {
        // Both the answer and the list of offered keys are reset on each call, so two dismantlings
        // in one test do not mix.
        DeskChoice::chosen() = cdMain;
        m_offered.clear();
        // Queued before the key press, because KeyDown does not come back while the goods list is
        // open.
        QTimer::singleShot(0, [this, RestLine, GoodsOk] {
            auto *list = qobject_cast<views::TViewForm *>(QApplication::activeModalWidget());
            if (!list) {
                ADD_FAILURE() << "no goods list";
                return;
            }
            // The rest list follows within the same command, so its answer is queued before the
            // goods list is let go. That is why answerRests may meet the goods list first and try
            // again.
            if (RestLine >= 0)
                answerRests(RestLine);
            // Result 1 accepts the list and 2 cancels it.
            list->setModalResult(GoodsOk ? 1 : 2);
        });
        int key = Qt::Key_F3;
        card->KeyDown(key, Qt::NoModifier);
        // Lets events queued by the command run before the test looks at the card.
        viewstest::processEvents();
    }

    // The key of the balance's desk line, looked up by document and item. For the warehouse firm
    // it is the line the rest list offers.
    int sourceLine()
    {
        return selectOne(QStringLiteral("select cdMove from MoveList where cdDocum = 7800 and cdMain = 14400")).toInt();
    }

    // Opens a new card (-1) of kind 2 and moves it from the proposed working firm to the
    // warehouse, where the balance's desks are. It returns null when the card did not open, so
    // callers assert on it.
    TInCardNewForm *newDismantling()
    {
        TInCardNewForm *card = open(-1, 2);
        if (card) {
            card->CardQ->Edit();
            card->CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(kWarehouse);
            card->CardQ->Post();
        }
        return card;
    }

    ui::ErrorBoxHook m_errors;
    // One entry for each group requested, in the order of the calls, marked with "menu:" or with
    // the name of the panel it was meant for.
    QStringList m_groups;
    // Filled by answerRests and emptied by dismantle; it stays empty when the rest list had no
    // rows or did not open.
    QList<int> m_offered;
    QString m_restsCaption;
};

TEST_F(ManufacturingTest, AManufacturingCardShowsItsKind)
{
    // State 70 is set before opening, so that the check of the completion date below shows the
    // kind outweighing the state.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 70 where cdDocum = 7801"));
    TInCardNewForm *card = open(kManufacturing, 1);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->ClientSelfRE->GetCaption().trimmed(), QStringLiteral("Изготовитель"));
    EXPECT_EQ(card->GoodsOutE->GetCaption().trimmed(), QStringLiteral("Склад компл."));
    EXPECT_EQ(card->MatOtvRE->GetCaption().trimmed(), QStringLiteral("Склад издел."));
    EXPECT_EQ(card->GoodsOutE->ReferenceName(), QStringLiteral("FirmRef"));
    EXPECT_EQ(card->MatOtvRE->ReferenceName(), QStringLiteral("FirmRef"));
    EXPECT_FALSE(card->ClientRE->isEnabled()) << "the client is the kind's";
    // isVisibleTo asks whether the panel would show if the card did, so the answer does not depend
    // on the card being on the screen.
    EXPECT_FALSE(card->DeliveryP->isVisibleTo(card));
    EXPECT_FALSE(card->AdditionalP->isVisibleTo(card));
    QStringList panels;
    // The hidden panels must also be missing from the menu of panels, or the user could switch
    // them on again.
    for (QAction *item : card->PanelsMI->actions())
        panels << item->text();
    EXPECT_FALSE(panels.contains(QStringLiteral("Доставка"))) << panels.join(',').toStdString();
    EXPECT_FALSE(panels.contains(QStringLiteral("Дополнительно")));
    EXPECT_FALSE(card->ComplDateDBE->isVisibleTo(card)) << "not even in state 70";
    ASSERT_TRUE(card->DivideCreateBtn);
    EXPECT_TRUE(card->DivideCreateBtn->isVisibleTo(card));
    EXPECT_EQ(card->DivideCreateBtn->text(), QStringLiteral("Разбить строку по версиям"));
    EXPECT_TRUE(m_groups.contains(QStringLiteral("menu:CreateCardMain")));
    // Passes when the button panel goes by this name, or when the main group was asked for at
    // least twice, which is once for the menu and once for some panel.
    EXPECT_TRUE(m_groups.contains(QStringLiteral("SpeedBtnPanel:CreateCardMain"))
                || m_groups.filter(QStringLiteral(":CreateCardMain")).size() >= 2);
    EXPECT_TRUE(m_groups.contains(QStringLiteral("ControlsSB:CreateCardList")));
    // The list's reports belong to the panel over the lines and must not turn up in the menu.
    EXPECT_FALSE(m_groups.contains(QStringLiteral("menu:CreateCardList")));
}

// Closing asks "Сохранить изменения" only when the user changed something:
// not on a new untouched card of either kind, nor on a card just opened,
// nor right after its save; a typed comment is asked about.
TEST_F(ManufacturingTest, OnlyWhatTheUserChangedIsAskedAboutOnClosing)
{
    // Asked or not; an expected question is answered Cancel, which keeps
    // the window.
    const auto asks = [this](TInCardNewForm *card, bool expected) {
        // The answerer keeps its messages for the whole test, so a question shows as growth of the
        // list, not as a list that is no longer empty.
        const size_t before = answerer.messages().size();
        // An answer is queued only where a question is expected, so that no unused Cancel is left
        // for a later question.
        if (expected)
            answerer.answer(ui::Button::Cancel);
        const bool closes = card->CanClose();
        const bool asked = answerer.messages().size() > before;
        // Without a question the card may close; with one the answer was Cancel and it may not.
        // The two results must be opposites.
        EXPECT_EQ(closes, !asked);
        if (asked) {
            EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
        }
        return asked;
    };
    for (const int kind : {1, 2}) {
        TInCardNewForm *card = open(-1, kind);
        ASSERT_TRUE(card) << kind;
        EXPECT_FALSE(asks(card, false)) << "a new untouched card of kind " << kind;
        // Not being asked about and not being savable are different things: a new card counts as
        // unchanged, yet its button is on.
        EXPECT_TRUE(card->SaveBtn->isEnabled()) << kind << ": it can be saved as it is";
        // The new card takes the value with no Edit before it.
        card->CardQ->FieldByName(QStringLiteral("COMMENT"))->setAsString(QStringLiteral("проба"));
        EXPECT_TRUE(asks(card, true)) << kind;
        // Drops the typed comment, so that the card is deleted with no edit open and the next kind
        // starts afresh.
        card->CardQ->Cancel();
        delete card;
        viewstest::processEvents();
    }
    TInCardNewForm *card = open(kManufacturing, 1);
    ASSERT_TRUE(card);
    EXPECT_FALSE(asks(card, false)) << "just opened";
    // Being in edit state alone must not count as a change; the new comment after it does.
    card->CardQ->Edit();
    EXPECT_FALSE(asks(card, false)) << "in edit, nothing changed";
    card->CardQ->FieldByName(QStringLiteral("COMMENT"))->setAsString(QStringLiteral("изменено"));
    EXPECT_TRUE(asks(card, true));
    ASSERT_TRUE(card->Save());
    EXPECT_FALSE(asks(card, false)) << "right after its save";
}

TEST_F(ManufacturingTest, ANewDismantlingTakesItsClientAndOffersOnlyItsCommand)
{
    TInCardNewForm *card = open(-1, 2);
    ASSERT_TRUE(card);
    // Client 1006 marks the document as a dismantling: the journal test inserts one with this
    // client and finds it under kind 2.
    EXPECT_EQ(value(card->CardQ, "CDCLIENT").toInt(), 1006);
    EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 60);
    // The other ways to add a line are off, which leaves NewBtn, the button of the dismantling
    // command, and that one only until the card has a line.
    EXPECT_FALSE(card->NewMainBtn->isEnabled());
    EXPECT_FALSE(card->DemandBtn->isEnabled());
    EXPECT_TRUE(card->NewBtn->isEnabled()) << "no line yet";
    // The button may be missing or merely hidden on this kind; either will do.
    EXPECT_FALSE(card->DivideCreateBtn && card->DivideCreateBtn->isVisibleTo(card));
    EXPECT_FALSE(card->ClientRE->isEnabled());
    EXPECT_FALSE(card->GoodsOutE->isVisibleTo(card));
    EXPECT_FALSE(card->MatOtvRE->isVisibleTo(card));
    EXPECT_FALSE(card->DeliveryP->isVisibleTo(card));
    // Lines of a dismantling are not deleted by hand, so the navigator does not offer it.
    EXPECT_FALSE(card->ListDBN->Buttons().contains(controls::TobNavigateBtn::btDelete));
    EXPECT_TRUE(m_groups.contains(QStringLiteral("menu:DecompCardMain")));
    EXPECT_TRUE(m_groups.contains(QStringLiteral("ControlsSB:DecompCardList")));
    // The replacement button has no command here, and F4 and F7 follow their buttons.
    card->EditBtn->setEnabled(true);
    // A disabled button ignores click(), so it was enabled by force to prove that no command hangs
    // on it.
    card->EditBtn->click();
    for (int key : {int(Qt::Key_F4), int(Qt::Key_F7)}) {
        int k = key;
        card->KeyDown(k, Qt::NoModifier);
    }
    viewstest::processEvents();
    // Neither the click nor the keys may have brought up the goods list or a message.
    EXPECT_EQ(DeskChoice::runs(), 0);
    EXPECT_TRUE(answerer.messageTexts().isEmpty()) << answerer.messageTexts().join('|').toStdString();
}

TEST_F(ManufacturingTest, NoItemOpensNoRestList)
{
    TInCardNewForm *card = newDismantling();
    ASSERT_TRUE(card);
    // Cancelled goods list.
    dismantle(card, kDesk, -1, false);
    // The list was shown and cancelled. No answer for a rest list was queued, so one that opened
    // would stay without an answer.
    EXPECT_EQ(DeskChoice::runs(), 1);
    // The goods key 0.
    dismantle(card, 0);
    // The counter runs on within the test, so the second command makes it 2.
    EXPECT_EQ(DeskChoice::runs(), 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(answerer.inputs().empty()) << "no quantity asked";
    // The card has its document key already, so the lines can be counted even though none was
    // made.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = %1")
                            .arg(value(card->CardQ, "CDDOCUM").toInt()))
                  .toInt(),
              0);
}

TEST_F(ManufacturingTest, TheDismantlingAsksAQuantityUpToTheRestAndBuildsTheLines)
{
    // A line of the item with nothing left and another of this firm's
    // documents in another state are not offered.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, "
                           "cdClient, cdMoney, MoneyRate) values (7809, 1, 60, 'ВО-7809', 'TODAY', 1020, 1023, 1, 1)"));
    // The quantity 0.0000000005 is above zero but small enough to count as nothing left. A list
    // that merely compared the rest with 0 would offer this line.
    asOwner(
        QStringLiteral("insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, HowManyVisible, DocHowManyVisible, "
                       "PriceVisible, SummaVisible) values (7809, 14400, 796, 1, 0.0000000005, 0.0000000005, 1, 0)"));
    TInCardNewForm *card = newDismantling();
    ASSERT_TRUE(card);
    // Both stocks are noted before the command, since the desk must go down and its parts up from
    // whatever the demo holds.
    const double deskStock = stock(kDesk);
    const double tiesStock = stock(14405);
    const int source = sourceLine();
    // The answers are used up in order, one for each time the question is asked: 5 is over the
    // rest of 4, 0 and -1 are not positive, abc is no number, and 1,5 with a decimal comma is
    // taken.
    for (const char *typed : {"5", "0", "-1", "abc", "1,5"})
        answerer.answerInput(QString::fromLatin1(typed));
    dismantle(card, kDesk, source);
    EXPECT_EQ(m_offered, QList<int>{source}) << "the balance's line alone";
    EXPECT_TRUE(m_restsCaption.contains(QStringLiteral("Остаток по номенклатуре: Стол письменный (14400)")))
        << m_restsCaption.toStdString();
    ASSERT_EQ(answerer.inputs().size(), 5u);
    EXPECT_EQ(answerer.inputs().front().caption, QStringLiteral("Новый"));
    EXPECT_EQ(answerer.inputs().front().prompt, QStringLiteral("Количество"));
    EXPECT_EQ(answerer.inputs().front().value, QStringLiteral("4")) << "the rest is the default";
    const QStringList messages = answerer.messageTexts();
    // Four refusals give four messages, and after each one the quantity is asked again until the
    // fifth answer passes.
    ASSERT_EQ(messages.size(), 4) << messages.join('|').toStdString();
    EXPECT_EQ(messages.at(0), QStringLiteral("Количество дожно быть не более 4"));
    EXPECT_EQ(messages.at(1), QStringLiteral("Количество должно быть больше нуля"));
    EXPECT_EQ(messages.at(2), QStringLiteral("Количество должно быть больше нуля"));
    EXPECT_EQ(messages.at(3), QStringLiteral("Некорректный ввод!"));

    // 1.5 desks: out of the source and the stock, their parts in.
    const int docum = value(card->CardQ, "CDDOCUM").toInt();
    // 4 desks less 1.5 leave 2.5 on the source line.
    EXPECT_DOUBLE_EQ(sourceRest(), 2.5);
    EXPECT_DOUBLE_EQ(stock(kDesk), deskStock - 1.5);
    EXPECT_DOUBLE_EQ(stock(14405), tiesStock + 12) << "8 ties a desk, every version";
    // The desk leaves as a negative line and the parts come in by the quantity per desk: 1.5 * 1.2
    // = 1.8, 1.5 * 4.2 = 6.3, 1.5 * 2 = 3 and 1.5 * 8 = 12.
    const struct
    {
        int cdMain;
        double howMany;
    } lines[] = {{kDesk, -1.5}, {14401, 1.8}, {14402, 6.3}, {14403, 3}, {14405, 12}};
    for (const auto &l : lines)
        EXPECT_NEAR(number(QStringLiteral("select sum(HowMany) from MoveList where cdDocum = %1 and cdMain = %2")
                               .arg(docum)
                               .arg(l.cdMain)),
                    l.howMany, 1e-9)
            << l.cdMain;
    // The cost of the desks is spread over the parts: 1.5 * 15000 = 22500, with a cent of margin
    // for rounding. The desk's own line is left out, as it is negative.
    EXPECT_NEAR(
        number(QStringLiteral("select sum(HowMany * Price) from MoveList where cdDocum = %1 and cdMain <> 14400")
                   .arg(docum)),
        1.5 * 15000, 0.01)
        << "the parts cost what the desks did";
    EXPECT_EQ(card->ListQ->RecordCount(), 5);
    EXPECT_FALSE(card->NewBtn->isEnabled()) << "one source a dismantling";

    // A line is not deleted here, nor is the user asked about it.
    card->ListQ->First();
    // The refusal is thrown as data::Abort before the row is touched, hence the same count of 5
    // afterwards.
    EXPECT_THROW(card->ListQ->Delete(), data::Abort);
    EXPECT_EQ(card->ListQ->RecordCount(), 5);
    // The grid takes another way to the same refusal: it reports false, and its usual question
    // must not appear among the messages.
    EXPECT_FALSE(card->ListKivGrid->DeleteRecord());
    for (const auto &m : answerer.messages())
        EXPECT_NE(m.text, QStringLiteral("Удалить запись?"));
    EXPECT_EQ(card->ListQ->RecordCount(), 5);
    // Refused deletions leave nothing to save.
    EXPECT_FALSE(card->IsModified());

    // Removed on the server, the source has its rest again and the command is back.
    asOwner(QStringLiteral("delete from MoveList where cdDocum = %1").arg(docum));
    // The lines were removed past the card, so it has to read them again before it can offer the
    // command.
    card->Refresh(false);
    EXPECT_TRUE(card->NewBtn->isEnabled());
    EXPECT_DOUBLE_EQ(sourceRest(), 4);
    EXPECT_DOUBLE_EQ(stock(kDesk), deskStock);
}

TEST_F(ManufacturingTest, TheWholeRestMayBeDismantled)
{
    TInCardNewForm *card = newDismantling();
    ASSERT_TRUE(card);
    // The upper limit itself is allowed: 4 out of 4 goes through without a message.
    answerer.answerInput(QStringLiteral("4"));
    dismantle(card, kDesk, sourceLine());
    EXPECT_TRUE(answerer.messageTexts().isEmpty()) << answerer.messageTexts().join('|').toStdString();
    EXPECT_NEAR(sourceRest(), 0, 1e-9);
    // Nothing left to offer: the list is empty the next time.
    card->close();
    viewstest::processEvents();
    TInCardNewForm *second = newDismantling();
    ASSERT_TRUE(second);
    // The rest list still opens for a desk with no rest, but without rows. The 0 closes it again.
    dismantle(second, kDesk, 0);
    EXPECT_TRUE(m_offered.isEmpty());
}

TEST_F(ManufacturingTest, ANewDismantlingOfTheWorkingFirmFindsTheFirmsDesks)
{
    // No firm changed by hand: the card proposes the working firm, and the
    // desks of that firm are offered.
    TInCardNewForm *card = open(-1, 2);
    ASSERT_TRUE(card);
    const int firm = value(card->CardQ, "CDCLIENTSELF").toInt();
    // Makes sure the card's own proposal is tested and not a firm that merely happens to have
    // desks.
    ASSERT_EQ(firm, shell::StoreVars->cdClientSelf());
    // Asks for the same things the rest list goes by: an incoming document in state 60, this firm,
    // and something left. The next check fails early if the demo holds no such line.
    const int line = selectOne(QStringLiteral("select min(cdMove) from MoveList where cdMain = 14400 and "
                                              "cdClientSelf = %1 and cdSignDocum = 1 and cdSignState = 60 and Rest > 0")
                                   .arg(firm))
                         .toInt();
    ASSERT_GT(line, 0) << "the demo has desks in the working firm";
    answerer.answerInput(QStringLiteral("1"));
    dismantle(card, kDesk, line);
    EXPECT_EQ(m_offered, QList<int>{line}) << "the firm's own line, not the warehouse's";
    EXPECT_TRUE(answerer.messageTexts().isEmpty()) << answerer.messageTexts().join('|').toStdString();
    // At least one part must have come in beside the desk's negative line.
    EXPECT_GT(card->ListQ->RecordCount(), 1) << "the desk out, its parts in";
    // One desk was taken apart, so the parts together must cost exactly the price of the source
    // line.
    EXPECT_NEAR(
        number(QStringLiteral("select sum(HowMany * Price) from MoveList where cdDocum = %1 and cdMain <> 14400")
                   .arg(value(card->CardQ, "CDDOCUM").toInt())),
        number(QStringLiteral("select Price from MoveList where cdMove = %1").arg(line)), 0.01);
}

TEST_F(ManufacturingTest, TheDismantlingProcedureRefusesWhatItCannotDo)
{
    const int source = sourceLine();
    // An empty document of the dismantling's client is the target, which lets the test call the
    // procedure without a card and its own checks.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, "
                           "cdClient, cdMoney, MoneyRate) values (7808, 1, 60, 'Р-7808', 'TODAY', 1020, 1006, 1, 1)"));
    // The first three break the quantity rule: 0, -1, and 4.5 out of 4. Then come item 14401 with
    // the desk's line as its source, the same item with its own line but no parts to fall into,
    // and a desk from the manufacturing document, whose line is not accepted as a source.
    const struct
    {
        int cdMain;
        int from;
        double howMany;
        const char *error;
    } cases[] = {
        {kDesk, source, 0, "больше нуля"},
        {kDesk, source, -1, "больше нуля"},
        {kDesk, source, 4.5, "Количество дожно быть не более "},
        {14401, source, 1, "Строка-источник не найдена"},
        {14401,
         selectOne(QStringLiteral("select cdMove from MoveList where cdDocum = 7800 and cdMain = 14401")).toInt(), 1,
         "У номенклатуры нет состава"},
        {kDesk, selectOne(QStringLiteral("select cdMove from MoveList where cdDocum = 7801")).toInt(), 1,
         "Строка-источник не найдена"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        data::Query q(db());
        q.setSQL(QStringLiteral("execute procedure DECOMP_INSERT (7808, :M, :F, :H)"));
        q.ParamByName(QStringLiteral("M")).setAsInteger(c.cdMain);
        q.ParamByName(QStringLiteral("F")).setAsInteger(c.from);
        q.ParamByName(QStringLiteral("H")).setAsFloat(c.howMany);
        try {
            // A statement that does not throw is noted as a failure, and the loop goes on with the
            // other cases.
            q.ExecSQL();
            ADD_FAILURE() << "accepted";
        } catch (const std::exception &e) {
            // Only a part of the text is compared, since the message about the limit goes on with
            // the quantity.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.error))) << e.what();
        }
    }
    // Checked after all the refusals together: none of them may have left a line or used up part
    // of the source.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = 7808")).toInt(), 0);
    EXPECT_DOUBLE_EQ(sourceRest(), 4);
}

// The split window of the current line, driven while it is shown.
class SplitTest : public ManufacturingTest
{
protected:
    // Queues the body for the split window and clicks the button that opens it. The call comes
    // back only after the window is closed, so checks placed after it see the finished command.
    void split(TInCardNewForm *card, std::function<void(TDivideCreateF *)> body)
    {
        whenModal([body = std::move(body)](QWidget *w) {
            auto *form = qobject_cast<TDivideCreateF *>(w);
            if (!form) {
                ADD_FAILURE() << "no split window";
                // Some other modal window is closed here, or the click below would not return.
                if (w)
                    w->close();
                return;
            }
            body(form);
            // A body that saved has closed the window already. After a refusal or a mere look it
            // is still open and is closed here without saving.
            if (form->isVisible())
                form->close();
        });
        card->DivideCreateBtn->click();
        viewstest::processEvents();
    }

    // Reads the column from the first row to the last and leaves the cursor at the end, which is
    // why setQuantities goes back to the first row.
    static QList<double> quantities(TDivideCreateF *form)
    {
        QList<double> q;
        for (form->ListQ->First(); !form->ListQ->Eof(); form->ListQ->Next())
            q << form->ListQ->FieldByName(QStringLiteral("HOWMANY"))->AsFloat();
        return q;
    }

    // The values go to the rows in order, one for each version. Each is posted before the cursor
    // moves on, and no check of the total takes place here.
    static void setQuantities(TDivideCreateF *form, const QList<double> &values)
    {
        form->ListQ->First();
        for (double v : values) {
            form->ListQ->Edit();
            form->ListQ->FieldByName(QStringLiteral("HOWMANY"))->setAsFloat(v);
            form->ListQ->Post();
            form->ListQ->Next();
        }
    }

    // Rows of the table through which the window hands the split to the procedure. They are there
    // only between the window's save and the end of the procedure.
    int stored() { return selectOne(QStringLiteral("select count(*) from CreateVersions_GTT")).toInt(); }

    // The document's desks by version.
    QMap<int, double> desks()
    {
        // Adds up lines of the same version, because a split may leave two of them: the new one
        // and the remainder.
        QMap<int, double> by;
        data::Query q(db());
        q.setSQL(QStringLiteral("select cdCreateVersion, HowManyVisible from MoveList where cdDocum = 7801"));
        for (q.Open(); !q.Eof(); q.Next())
            by[q.Fields(0)->AsInteger()] += q.Fields(1)->AsFloat();
        return by;
    }
};

TEST_F(SplitTest, TheProposalPutsTheLineOnItsVersionAndOnlyQuantitiesChange)
{
    TInCardNewForm *card = open(kManufacturing, 1);
    ASSERT_TRUE(card);
    // What an earlier window of this connection left is not proposed.
    shell::ExecSQLStatement(QStringLiteral("insert into CreateVersions_GTT (cdDocum, cdMain, Howmany, cdMoveZakaz, "
                                           "cdVersion) values (7801, 14400, 99, 0, 2)"),
                            {});
    // Proves that the old row is really there, so the 0 seen in the window means that opening it
    // emptied the table.
    ASSERT_EQ(stored(), 1);
    split(card, [this](TDivideCreateF *form) {
        EXPECT_EQ(stored(), 0) << "emptied on opening";
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Разбиение строки изготовления по версиям"));
        EXPECT_EQ(form->HowmanyL->text(), QStringLiteral("Всего для распределения: 10"));
        // One row for each of the two versions; the whole line of 10 stands on version 1, which it
        // has now.
        EXPECT_EQ(quantities(form), (QList<double>{10, 0}));
        EXPECT_TRUE(form->SaveBtn->isEnabled()) << "the proposal is not saved yet";
        // The rows are fixed by the item's versions, so adding and deleting are both refused and
        // the count stays 2.
        EXPECT_THROW(form->ListQ->Append(), data::Abort);
        EXPECT_EQ(form->ListQ->RecordCount(), 2) << "no row inserted";
        form->ListQ->First();
        EXPECT_THROW(form->ListQ->Delete(), data::Abort);
        EXPECT_EQ(form->ListQ->RecordCount(), 2) << "no row deleted";
        // 150 out of 10 can be typed and posted without complaint; the total is checked only on
        // saving.
        setQuantities(form, {150, 0});
        EXPECT_TRUE(form->SaveBtn->isEnabled());
    });
    EXPECT_EQ(stored(), 0) << "closed unsaved";
    EXPECT_EQ(desks(), (QMap<int, double>{{1, 10}}));
}

TEST_F(SplitTest, TooMuchOrANegativeQuantityIsRefusedAndNothingSaved)
{
    TInCardNewForm *card = open(kManufacturing, 1);
    ASSERT_TRUE(card);
    // 8 + 3 = 11 is more than the 10 on the line. 150 and -60 add up to 90, which is too much as
    // well, but the message about the negative quantity is expected, so the sign is checked before
    // the total.
    const struct
    {
        QList<double> values;
        const char *error;
    } cases[] = {{{8, 3}, "Ошибка! Кол-во больше чем может быть"},
                 {{150, -60}, "Количество не может быть отрицательным"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        // Counted anew for each case, so that the message of the first is not taken for that of
        // the second.
        const qsizetype before = answerer.messageTexts().size();
        split(card, [&](TDivideCreateF *form) {
            setQuantities(form, c.values);
            form->SaveBtn->click();
            EXPECT_TRUE(form->isVisible()) << "stays open";
            // The check comes before anything is written, so a refusal leaves the table empty.
            EXPECT_EQ(stored(), 0);
        });
        ASSERT_GT(answerer.messageTexts().size(), before);
        EXPECT_EQ(answerer.messageTexts().last(), QString::fromUtf8(c.error));
        EXPECT_EQ(desks(), (QMap<int, double>{{1, 10}}));
    }
}

TEST_F(SplitTest, ASavedSplitMakesALinePerVersionAndTheRestStaysOnTheOldOne)
{
    TInCardNewForm *card = open(kManufacturing, 1);
    ASSERT_TRUE(card);
    split(card, [this](TDivideCreateF *form) {
        setQuantities(form, {6, 4});
        form->SaveBtn->click();
        EXPECT_EQ(form->ModalResult(), 1);
        // The rows are still there when the window closes with 1. The card runs the procedure
        // afterwards, and by the return of split they have been used and removed.
        EXPECT_EQ(stored(), 2) << "what the procedure reads";
    });
    EXPECT_EQ(stored(), 0) << "the procedure empties it";
    EXPECT_EQ(desks(), (QMap<int, double>{{1, 6}, {2, 4}}));
    EXPECT_EQ(card->ListQ->RecordCount(), 2) << "the card reopened";
    // 10 desks at 15000 make 150000; the split changes the versions, not the value.
    EXPECT_NEAR(number(QStringLiteral("select sum(SummaVisible) from MoveList where cdDocum = 7801")), 150000, 0.01)
        << "priced as the line replaced";

    // A smaller sum: the rest stays on the version of the first line.
    split(card, [](TDivideCreateF *form) {
        EXPECT_EQ(quantities(form), (QList<double>{6, 4})) << "a second opening starts from the document";
        // 1 + 2 = 3 of the document's 10 desks are assigned. The other 7 stay on version 1, which
        // gives 1 + 7 = 8 there and 2 on version 2.
        setQuantities(form, {1, 2});
        form->SaveBtn->click();
    });
    EXPECT_EQ(desks(), (QMap<int, double>{{1, 8}, {2, 2}}));
}

TEST_F(SplitTest, TheNewLinesAreNumberedInTheReplacedLinesPlace)
{
    // Ties after the desks, as the document's second line.
    asOwner(QStringLiteral("insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, HowManyVisible, DocHowManyVisible, "
                           "PriceVisible, SummaVisible, LinePos) select 7801, cdMain, cdMsh, 1, 5, 5, 10, 50, 2 "
                           "from MainRef where cdMain = 14405"));
    TInCardNewForm *card = open(kManufacturing, 1);
    ASSERT_TRUE(card);
    // The split works on the current line, so the cursor has to stand on the desks and not on the
    // ties.
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDMAIN"), kDesk));
    split(card, [](TDivideCreateF *form) {
        // 6 + 3 = 9, so one desk of the old version is left and needs a place of its own.
        setQuantities(form, {6, 3});
        form->SaveBtn->click();
    });
    // Each line is written as position:item/version x quantity, so "2:14400/2x3" is three desks of
    // version 2 in second place. The ties must move from position 2 to 4.
    QStringList order;
    data::Query q(db());
    q.setSQL(QStringLiteral("select LinePos, cdMain, cdCreateVersion, HowManyVisible from MoveList where cdDocum = "
                            "7801 order by LinePos, cdMove"));
    for (q.Open(); !q.Eof(); q.Next())
        order << QStringLiteral("%1:%2/%3x%4")
                     .arg(q.Fields(0)->AsInteger())
                     .arg(q.Fields(1)->AsInteger())
                     .arg(q.Fields(2)->AsInteger())
                     .arg(q.Fields(3)->AsFloat());
    // The version rows in order, then what stays of the old version, then the ties.
    EXPECT_EQ(order, (QStringList{QStringLiteral("1:14400/1x6"), QStringLiteral("2:14400/2x3"),
                                  QStringLiteral("3:14400/1x1"), QStringLiteral("4:14405/0x5")}))
        << order.join(' ').toStdString();
}

TEST_F(SplitTest, AFailingProcedureIsRolledBackAndTheCardReopened)
{
    // In this state the database refuses changes to the document. The window can still save its
    // rows, so the failure comes in the procedure that follows.
    asOwner(QStringLiteral("update DocumRef set UpdateState = 10 where cdDocum = 7801"));
    TInCardNewForm *card = open(kManufacturing, 1);
    ASSERT_TRUE(card);
    split(card, [](TDivideCreateF *form) {
        setQuantities(form, {5, 5});
        form->SaveBtn->click();
    });
    ASSERT_FALSE(answerer.messageTexts().isEmpty());
    EXPECT_TRUE(answerer.messageTexts().last().contains(QStringLiteral("Нельзя изменить документ. Смените состояние.")))
        << answerer.messageTexts().last().toStdString();
    // Nothing of the split may remain: the ten desks are still on version 1, and the card shows
    // its single line again.
    EXPECT_EQ(desks(), (QMap<int, double>{{1, 10}}));
    EXPECT_EQ(card->ListQ->RecordCount(), 1);
}

TEST_F(SplitTest, AWindowWithoutALineDoesNotOpen)
{
    // ID=0 gives the window no line to split.
    auto view = views::TView::make<documents::TDivideCreate>(QStringLiteral("ID=0"));
    try {
        // The exception must come before the window is shown. No timer is queued to close it, so a
        // window that did open would wait here.
        view->ShowModal();
        ADD_FAILURE() << "opened";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не задана строка разбиения!"));
    }
}

// The journals of type 1 by kind and the states each kind allows.
TEST_F(ManufacturingTest, JournalsAndStatesFollowTheKind)
{
    // Lists the documents of firm 1020 for one type and kind. The ordering makes the result
    // comparable with a fixed list.
    const auto journal = [this](int type, int kind) {
        QList<int> keys;
        data::Query q(db());
        q.setSQL(
            QStringLiteral("select cdDocum from SELECT_DOCUMLIST ('2000-01-01', '2100-01-01', 1020, 0, %1, %2, 0, 0, "
                           "0, 0, 0) order by cdDocum")
                .arg(type)
                .arg(kind));
        for (q.Open(); !q.Eof(); q.Next())
            keys << q.Fields(0)->AsInteger();
        return keys;
    };
    // Client 1006 is what puts this document into the dismantling journal.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, "
                           "cdClient, cdMoney, MoneyRate) values (7808, 1, 60, 'Р-7808', 'TODAY', 1020, 1006, 1, 1)"));
    EXPECT_EQ(journal(1, 1), QList<int>{kManufacturing});
    EXPECT_EQ(journal(1, 2), QList<int>{7808});
    // The demo may hold further incoming invoices for this firm, so the list is checked for single
    // keys and not as a whole.
    const QList<int> incoming = journal(1, 0);
    EXPECT_TRUE(incoming.contains(kBalance));
    EXPECT_FALSE(incoming.contains(kManufacturing));
    EXPECT_FALSE(incoming.contains(7808));
    EXPECT_TRUE(journal(0, 0).contains(kManufacturing)) << "every type, every document";

    // Asks for the states by type, kind and payment flag, where -1 leaves the kind or the flag
    // open.
    const auto states = [this](int type, int kind, int payment) {
        QStringList names;
        data::Query q(db());
        q.setSQL(QStringLiteral("select SignState from SELECT_ALLOWED_SIGNSTATES (%1, %2, %3)")
                     .arg(type)
                     .arg(kind)
                     .arg(payment));
        for (q.Open(); !q.Eof(); q.Next())
            names << q.Fields(0)->AsString();
        return names;
    };
    const QStringList incomingStates = states(1, 0, 0);
    const QStringList made = states(1, 1, 0);
    const QStringList dismantled = states(1, 2, 0);
    const QStringList all = states(1, -1, -1);
    // The two general states must be offered by every one of the four lists, whatever the kind.
    for (const QStringList *list : {&incomingStates, &made, &dismantled, &all})
        EXPECT_TRUE(list->contains(QStringLiteral("Обычный")) && list->contains(QStringLiteral("Предварительный")));
    EXPECT_TRUE(made.contains(QStringLiteral("Запущено в производство")));
    EXPECT_FALSE(made.contains(QStringLiteral("Ожидает разборки")));
    EXPECT_TRUE(dismantled.contains(QStringLiteral("Ожидает разборки")));
    EXPECT_FALSE(dismantled.contains(QStringLiteral("Запущено в производство")));
    EXPECT_FALSE(incomingStates.contains(QStringLiteral("Запущено в производство")));
    EXPECT_TRUE(all.contains(QStringLiteral("Запущено в производство"))
                && all.contains(QStringLiteral("Ожидает разборки")));
    // The payment flag: type 3's "Оплачен" is a payment state.
    EXPECT_EQ(states(3, 0, 1), QStringList{QStringLiteral("Оплачен")});
    EXPECT_FALSE(states(3, 0, 0).contains(QStringLiteral("Оплачен")));
    EXPECT_TRUE(states(3, -1, -1).contains(QStringLiteral("Оплачен")));
    // Without the filters exactly one more state appears, the payment state checked above.
    EXPECT_EQ(states(3, -1, -1).size(), states(3, 0, 0).size() + 1);

    // The card's look-up lists its kind's states.
    TInCardNewForm *card = open(kManufacturing, 1);
    ASSERT_TRUE(card);
    const auto shownStates = [](TInCardNewForm *c) {
        QStringList shown;
        for (int i = 0; i < c->SignStateCB->count(); ++i)
            shown << c->SignStateCB->itemText(i);
        return shown;
    };
    // Compares the whole list with its order, so the card must show what the procedure returns for
    // kind 1, no more and no less.
    EXPECT_EQ(shownStates(card), made);
    card->close();
    viewstest::processEvents();
    TInCardNewForm *dismantling = open(-1, 2);
    ASSERT_TRUE(dismantling);
    // A new dismantling has no stored document to go by, so its list of states has to follow from
    // the kind it was opened with.
    EXPECT_EQ(shownStates(dismantling), dismantled);
}

} // namespace
} // namespace documentstest
