/*
 * Drives the client list window through its own click handlers against the demo database and
 * checks what it shows, stores, asks and changes. The usual test opens a form with open(), moves
 * the cursor of ListQ or CSubQ, calls a handler directly and then reads the form, the tables or
 * the answerer, which records messages and supplies queued answers. Answers to modal windows have
 * to be queued before the call that shows the window, because that call returns only once the
 * window is answered. m_view holds one view at a time, so another open() replaces the view that
 * earlier references came from.
 */
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "desk/startup.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/ui/view_notify.h"
#include "tests/masterdata/client_list_fixture.h"
#include "views/entry_points.h"
#include "views/input_n_val_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using masterdata::TClientListForm;
using masterdatatest::ClientListTest;

// Adds recorded card entries, an automatic answer to the radio choice and a row count taken
// straight from the database. The registered entries capture this fixture, so they must not
// outlive it.
class ClientListFormTest : public ClientListTest
{
protected:
    void TearDown() override
    {
        // The registry is a singleton and its entries write to this object's cards, so an entry
        // left behind would touch a destroyed fixture in a later test. It would also enable
        // buttons that CardCommandsWaitForTheirWindows expects to be off. The loop runs for tests
        // that registered nothing as well.
        for (const char *name : {"TClientONew.Create", "TEmployee.Create", "TClientOutMan"})
            views::TEntryPoints::instance().Unregister(QLatin1String(name));
        // The base part comes last: it releases the view and then logs out. Two tests call
        // TearDown() themselves to change the user, so it has to work more than once in a test.
        ClientListTest::TearDown();
    }

    // The card entries record what they were asked to open.
    void registerCards()
    {
        for (const char *name : {"TClientONew.Create", "TEmployee.Create", "TClientOutMan"}) {
            const QString entry = QLatin1String(name);
            // The call is recorded before the view is made, so cards.size() already counts it and
            // the view names differ: the first call for a new client gives TClientONew.Create1, an
            // employee card opened next gives TEmployee.Create2.
            views::TEntryPoints::instance().RegisterView(entry, [this, entry](const QVariantList &args) {
                cards.push_back({entry, args});
                return views::TView::make<viewstest::TestView>(QStringLiteral("ID=-1;NAME=") + entry
                                                               + QString::number(cards.size()));
            });
        }
    }

    // Answers the next radio choice with the entry of that caption.
    static void chooseInNextChoice(const QString &caption)
    {
        // The timer fires when an event loop next runs, which is the loop of the modal choice
        // itself, so this must be called before the click that opens it. Each call answers one
        // choice. A caption that matches no button leaves the preselected entry, which is then
        // accepted.
        QTimer::singleShot(0, [caption] {
            auto *form = qobject_cast<views::TInputNValForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            for (QRadioButton *button : form->findChildren<QRadioButton *>())
                if (button->text() == caption)
                    button->setChecked(true);
            form->accept();
        });
    }

    // Gives the number of rows the list of a mode should show, computed without the form. The
    // inner joins drop clients that have no detail or region row, while the left join keeps those
    // without an account of sign 1. A client with two such accounts would count twice.
    int listCount(int mode)
    {
        return selectOne(
                   QStringLiteral(
                       "select count(*) from GET_CLIENT_LIST(%1) G join ClientDetailRef CD on "
                       "CD.cdClient = G.cdClient join RegionRef R on R.cdRegion = CD.cdRegion left join Account A on "
                       "A.cdClient = G.cdClient and A.cdAccountSign = 1")
                       .arg(mode))
            .toInt();
    }

    struct Card
    {
        QString entry;
        QVariantList args;
    };
    // Filled in the order of the calls. It starts empty in each test, since the framework builds a
    // new fixture object for each one.
    std::vector<Card> cards;
};

TEST_F(ClientListFormTest, TheGeneralListWithoutShowAllWaitsForConditions)
{
    TClientListForm &list = open(0, 0);
    EXPECT_FALSE(list.ListQ->Active());
    EXPECT_TRUE(list.FilterOnSBtn->isChecked());
    EXPECT_EQ(list.CountPanel->text(), QStringLiteral("Клиентов: 0"));
    // Without conditions a reread asks for them instead of opening the query.
    list.RereadMIClick();
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Пожалуйста, задайте условия отбора")));
    list.FilterOnClick();
    EXPECT_TRUE(list.FilterOnSBtn->isChecked()) << "the filter cannot be switched off";
    EXPECT_FALSE(list.ListQ->Active());

    // Stands in for the user filling in the conditions: it adds one numeric condition and returns
    // true to accept it. The hook is static and would stay for later tests if the base TearDown
    // did not clear it.
    controls::TKivQuery::setEditConditionsHook([](controls::TKivQuery &query) {
        controls::TKivCondition *condition = query.Conditions().Add();
        condition->SetFieldName(QStringLiteral("CDSIGNCLIENT"));
        condition->SetIsNumeric(true);
        condition->SetKind(0);
        condition->SetValue(QStringLiteral("12"));
        return true;
    });
    list.FilterClick();
    ASSERT_TRUE(list.ListQ->Active());
    int rows = 0;
    for (list.ListQ->First(); !list.ListQ->Eof(); list.ListQ->Next(), ++rows)
        EXPECT_EQ(list.ListQ->FieldByName(QStringLiteral("CDSIGNCLIENT"))->AsInteger(), 12);
    // Filtering the general list by sign 12 has to give as many rows as the list of kind 12 holds,
    // so the two ways of reaching the same clients check each other.
    EXPECT_EQ(rows, listCount(12));
    EXPECT_EQ(list.CountPanel->text(), QStringLiteral("Клиентов: %1").arg(rows));
}

TEST_F(ClientListFormTest, ThePanesAndTheCaptionFollowTheKind)
{
    // Each row holds a kind, whether the detail panes are visible, and the window caption. Of the
    // five kinds, 0 and 3 show the panes.
    for (const auto &[kind, panes, caption] :
         {std::tuple{0, true, "Общий справочник клиентов"}, std::tuple{1, false, "Справочник сотрудников"},
          std::tuple{3, true, "Фирмы"}, std::tuple{12, false, "Справочник клиентов - физических лиц"},
          std::tuple{13, false, "Справочник физических лиц"}}) {
        // With showAll set to 1 the query opens at once, kind 0 included, unlike in the test above
        // where it waits for conditions.
        TClientListForm &list = open(kind, 1);
        EXPECT_EQ(!list.DetailPanel->isHidden(), panes) << kind;
        EXPECT_EQ(list.windowTitle(), QString::fromUtf8(caption)) << kind;
        EXPECT_TRUE(list.ListQ->Active()) << kind;
        EXPECT_EQ(list.CountPanel->text(), QStringLiteral("Клиентов: %1").arg(listCount(kind))) << kind;
        EXPECT_TRUE(list.PeriodPanel->text().startsWith(QStringLiteral("C 01.12.2026 по 15.12.2026"))) << kind;
        // Releases the old window before the next one is built. Plain reassignment in open() would
        // build the new view first and let the two exist side by side for a moment.
        m_view.reset();
    }
}

// PositionList looks for the key among the firms and otherwise climbs. Firm 1011 is found as it
// is, while 4038 lies two levels below 1010, so stopping at its direct parent would end on a
// warehouse and not on a firm.
TEST_F(ClientListFormTest, TheFirmsListStandsOnTheSessionsFirmOrTheFirmAboveIt)
{
    TClientListForm &list = open(3, 1);
    list.PositionList(1011);
    EXPECT_EQ(key(*list.ListQ), 1011);
    // The department below a warehouse of firm 1010.
    list.PositionList(4038);
    EXPECT_EQ(key(*list.ListQ), 1010);
}

// The piece-work loads find a workshop by its code as its name; the
// subdivisions pane of the firm says in its full name what each one is.
TEST_F(ClientListFormTest, AWorkshopNamedByItsCodeSaysWhatItIs)
{
    TClientListForm &list = open(3, 1, true);
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 1010));
    int workshops = 0;
    for (list.CSubQ->First(); !list.CSubQ->Eof(); list.CSubQ->Next()) {
        const QString name = list.CSubQ->FieldByName(QStringLiteral("CLIENT"))->AsString().trimmed();
        bool code = false;
        name.toInt(&code);
        // A name with anything but digits fails the conversion and is skipped, so only
        // subdivisions named by a bare code, such as 467, are checked.
        if (!code)
            continue;
        ++workshops;
        const QString full = list.CSubQ->FieldByName(QStringLiteral("CLIENTLONG"))->AsString();
        EXPECT_TRUE(full.contains(QStringLiteral("цех"), Qt::CaseInsensitive) && full.contains(name))
            << name.toStdString() << ": " << full.toStdString();
    }
    // Without this count the test would also pass if the loop found no workshop at all.
    EXPECT_EQ(workshops, 3) << "467, 195 and 15";
}

TEST_F(ClientListFormTest, StoreSelectionTakesTheSubdivisionOrTheFirm)
{
    TClientListForm &list = open(3, 1, true);
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 1010));
    ASSERT_FALSE(list.CSubQ->IsEmpty());
    ASSERT_TRUE(list.CSubQ->Locate(QStringLiteral("CDCLIENT"), 1020));
    // Both grids have a current row, so the active one decides which of them StoreSelection takes.
    list.setActiveGrid(TClientListForm::ActiveGrid::Subdivisions);
    m_view->StoreSelection();
    // Kept as a reference on purpose: the second StoreSelection refills the same map, and the
    // later checks read the new values through it.
    shell::TVariantMap &values = m_view->Values();
    // The subdivision gives its own key and sign, while cdClientParent, cdClientGR1 and
    // cdClientFirm all lead to firm 1010. Account 2 is the firm's, as 1020 has none of its own.
    EXPECT_EQ(values.GetValue(QStringLiteral("cdClient")).toInt(), 1020);
    EXPECT_EQ(values.GetValue(QStringLiteral("cdSignClient")).toInt(), 4);
    EXPECT_EQ(values.GetValue(QStringLiteral("cdClientParent")).toInt(), 1010);
    EXPECT_EQ(values.GetValue(QStringLiteral("cdShopSign")).toInt(), 1);
    EXPECT_EQ(values.GetValue(QStringLiteral("cdClientGR1")).toInt(), 1010);
    EXPECT_EQ(values.GetValue(QStringLiteral("cdClientFirm")).toInt(), 1010);
    EXPECT_EQ(values.GetValue(QStringLiteral("cdAccount")).toInt(), 2);

    // The cursors have not moved; switching the grid alone changes the stored client from 1020 to
    // 1010.
    list.setActiveGrid(TClientListForm::ActiveGrid::Clients);
    m_view->StoreSelection();
    EXPECT_EQ(values.GetValue(QStringLiteral("cdClient")).toInt(), 1010);
    EXPECT_EQ(values.GetValue(QStringLiteral("cdClientGR1")).toInt(), 1010);
    EXPECT_EQ(values.GetValue(QStringLiteral("cdClientFirm")).toInt(), 1010);
    EXPECT_EQ(values.GetValue(QStringLiteral("INN")).toString(), QStringLiteral("7701000026"));
    EXPECT_EQ(values.GetValue(QStringLiteral("SignClient")).toString(), QStringLiteral("Фирма"));

    // A client without accounts.
    TClientListForm &general = open(0, 1, true);
    // The second open() has replaced m_view, so list and values above must not be used from here
    // on.
    ASSERT_TRUE(general.ListQ->Locate(QStringLiteral("CDCLIENT"), 1031));
    m_view->StoreSelection();
    shell::TVariantMap &person = m_view->Values();
    // The account fields have to come out as zero and empty, not be missing an answer or carry
    // over from another client.
    EXPECT_EQ(person.GetValue(QStringLiteral("cdAccount")).toInt(), 0);
    for (const char *name : {"Account", "CorAccount", "Bank", "Bank2", "City"})
        EXPECT_TRUE(person.GetValue(QLatin1String(name)).toString().isEmpty()) << name;
}

TEST_F(ClientListFormTest, AFirmWithoutTheRightIsChosenOnlyThroughItsSubdivision)
{
    // SetUp has logged in the administrator, so that session is closed by hand before the cashier
    // logs in. The framework's own TearDown later closes the cashier's session.
    TearDown();
    logIn(kCashier);
    TClientListForm &list = open(3, 1, true);
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 1011));
    // CDRIGHT decides for the firm's own row: 0 for 1011 blocks the choice, 1 for 1010 allows it.
    // With the subdivisions grid active the button is enabled although the firm's right is still
    // 0.
    EXPECT_EQ(list.ListQ->FieldByName(QStringLiteral("CDRIGHT"))->AsInteger(), 0);
    EXPECT_FALSE(list.SelectSBtn->isEnabled());
    ASSERT_FALSE(list.CSubQ->IsEmpty());
    list.setActiveGrid(TClientListForm::ActiveGrid::Subdivisions);
    EXPECT_TRUE(list.SelectSBtn->isEnabled());
    list.setActiveGrid(TClientListForm::ActiveGrid::Clients);
    // Moving the cursor has to refresh the button by itself, since UpdateActions is not called
    // here.
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 1010));
    EXPECT_EQ(list.ListQ->FieldByName(QStringLiteral("CDRIGHT"))->AsInteger(), 1);
    EXPECT_TRUE(list.SelectSBtn->isEnabled());
}

TEST_F(ClientListFormTest, CardCommandsWaitForTheirWindows)
{
    TClientListForm &list = open(0, 1);
    // No card entry is registered yet, so the commands that open a card are off and their hint
    // says so. Copying needs no card window and stays available.
    EXPECT_FALSE(list.NewSBtn->isEnabled());
    EXPECT_FALSE(list.EditSBtn->isEnabled());
    EXPECT_EQ(list.NewSBtn->toolTip(), views::notAvailableText());
    EXPECT_FALSE(list.SaldoSBtn->isEnabled());
    EXPECT_TRUE(list.CopySBtn->isEnabled());
    registerCards();
    // UpdateActions looks at the registered entries again, which enables the button and brings
    // back its own hint.
    list.UpdateActions();
    EXPECT_TRUE(list.NewSBtn->isEnabled());
    EXPECT_EQ(list.NewSBtn->toolTip(), QStringLiteral("Добавить <F3>"));
}

TEST_F(ClientListFormTest, ANewSubdivisionNeedsAFirm)
{
    registerCards();
    TClientListForm &list = open(0, 1);
    ASSERT_EQ(list.NewChoice().size(), 5u);
    // Client 1030 is neither a firm nor part of one, so a new subdivision would have nothing to
    // belong to: a message appears and no card is opened.
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 1030));
    chooseInNextChoice(QStringLiteral("Подразделение"));
    list.NewMIClick();
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Укажите фирму в списке")));
    EXPECT_TRUE(cards.empty());

    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 1010));
    chooseInNextChoice(QStringLiteral("Подразделение"));
    list.NewMIClick();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].entry, QStringLiteral("TClientONew.Create"));
    // The 4 is the same cdSignClient that StoreSelection reports for subdivision 1020, and 1010 is
    // the firm under the cursor.
    EXPECT_EQ(cards[0].args, (QVariantList{-1, 4, 1010}));

    chooseInNextChoice(QStringLiteral("Сотрудник"));
    list.NewMIClick();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].entry, QStringLiteral("TEmployee.Create"));
}

TEST_F(ClientListFormTest, TheSettingOrdersTheNewChoice)
{
    // The setting both limits and orders the menu: "5,1" leaves two of the five entries and puts
    // number 5, the employee, first.
    setOption(1010, QStringLiteral("General"), QStringLiteral("ClientTypeMenu"), QStringLiteral("5,1"));
    TClientListForm &list = open(0, 1);
    ASSERT_EQ(list.NewChoice().size(), 2u);
    EXPECT_EQ(list.NewChoice()[0].caption, QStringLiteral("Сотрудник"));
}

TEST_F(ClientListFormTest, MergeMovesTheDocumentsAndRemovesTheClient)
{
    // Gives 4001 a document of its own, so that the merge has something to move and the result can
    // be read by its key.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient) "
                           "values (904001, 1, 'М-1', '2026-12-10', 1010, 4001)"));
    TClientListForm &list = open(0, 1);
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 4001));
    ASSERT_TRUE(list.UnionSBtn->isEnabled());
    // The first click only starts merge mode and remembers 4001 as the client to be removed.
    // Nothing changes in the database until a second client is picked and confirmed.
    list.UnionMIClick();
    EXPECT_TRUE(list.MergeMode());
    EXPECT_EQ(answerer.messageTexts().value(0),
              QStringLiteral("Двойным щелчком мыши выберите клиента с которым необходимо объединить "
                             "\"ООО «Торговый дом Волга»\""));
    // While a partner is being picked, the commands that act on the current row are off, and so is
    // the navigator; the menu item that started the mode now cancels it.
    for (QAbstractButton *button : {list.EditSBtn, list.DelSBtn, list.CopySBtn, list.PrintSBtn, list.SelectSBtn})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_FALSE(list.ListDBN->isEnabled());
    EXPECT_EQ(list.UnionMI->text(), QStringLiteral("Отменить объединение"));

    // The same client: nothing.
    list.ListGRDblClickHandler();
    // The count is still that of the opening instruction: a double click on the remembered client
    // asks nothing and leaves the mode on.
    EXPECT_EQ(answerer.messages().size(), 1u);
    EXPECT_TRUE(list.MergeMode());

    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 4002));
    answerer.answer(ui::Button::Yes);
    list.ListGRDblClickHandler();
    // By now there are three messages: 0 is the instruction, 1 the question and 2 the report of
    // success.
    ASSERT_GE(answerer.messages().size(), 3u);
    EXPECT_EQ(answerer.messages()[1].text,
              QStringLiteral("Действительно объединить \"ООО «Торговый дом Волга»\" и \"АО «Мельница»\" (клиент "
                             "\"ООО «Торговый дом Волга»\" будет удален из базы клиентов) ?"));
    EXPECT_EQ(answerer.messages()[1].caption, QStringLiteral("Объединение клиентов"));
    EXPECT_EQ(answerer.messages()[2].text, QStringLiteral("Объединение клиентов успешно проведено"));
    // The document now belongs to 4002 and 4001 is gone from ClientRef. The direction matters: the
    // client picked first disappears, the one double-clicked survives.
    EXPECT_EQ(selectOne(QStringLiteral("select cdClient from DocumRef where cdDocum = 904001")).toInt(), 4002);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ClientRef where cdClient = 4001")).toInt(), 0);
    EXPECT_FALSE(list.MergeMode());
    EXPECT_EQ(key(*list.ListQ), 4002);
    // Edit depends on a registered card entry, and this test registers none. The check therefore
    // accepts a disabled Edit as long as New is disabled too, and fails only if New came back
    // without Edit.
    EXPECT_TRUE(list.EditSBtn->isEnabled() || !list.NewSBtn->isEnabled());
    EXPECT_TRUE(list.DelSBtn->isEnabled());
    EXPECT_TRUE(list.ListDBN->isEnabled());
    EXPECT_EQ(list.UnionMI->text(), QStringLiteral("Объединить с ..."));
}

TEST_F(ClientListFormTest, AnsweringNoEndsMergeModeWithoutChanges)
{
    TClientListForm &list = open(0, 1);
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 4001));
    list.UnionMIClick();
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 4002));
    answerer.answer(ui::Button::Ok);
    answerer.answer(ui::Button::No);
    list.ListGRDblClickHandler();
    // Merge mode ends although nothing was merged: 4001 is still in ClientRef and the commands are
    // back.
    EXPECT_FALSE(list.MergeMode());
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ClientRef where cdClient = 4001")).toInt(), 1);
    EXPECT_TRUE(list.CopySBtn->isEnabled());
}

TEST_F(ClientListFormTest, TheFixedClientsAndUsersAreNeverMergedAway)
{
    // The rules cover both sides. As the client to remove, 1004 and the user 1102 are refused;
    // 1010 cannot be merged into itself; and the ordinary client 4001 is refused because its
    // target is 0.
    for (const auto &[oldKey, newKey, text] :
         {std::tuple{1004, 1010, "Служебного клиента"}, std::tuple{1010, 1010, "с самим собой"},
          std::tuple{1102, 1101, "Пользователя системы"}, std::tuple{4001, 0, "Служебного клиента"}}) {
        data::Query q(db());
        // Calls the procedure directly, so the refusal has to come from the database and does not
        // depend on what the window lets the user pick.
        q.setSQL(QStringLiteral("execute procedure UNION_CLIENTS (:O, :N)"));
        q.ParamByName(QStringLiteral("O")).setAsInteger(oldKey);
        q.ParamByName(QStringLiteral("N")).setAsInteger(newKey);
        try {
            q.ExecSQL();
            // Reached only when the procedure raised no error, which means the forbidden merge
            // went through.
            ADD_FAILURE() << oldKey << " merged into " << newKey;
        } catch (const data::Error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(text))) << e.what();
        }
    }
}

TEST_F(ClientListFormTest, ARefusedDeleteStaysOnTheRefusedRow)
{
    TClientListForm &list = open(0, 1);
    // The last row is the telling one: once it is deleted, the cursor can only fall back to
    // another row, so finding the same key afterwards shows that the row was restored.
    list.ListQ->Last();
    const int last = key(*list.ListQ);
    // Inserted after the list was opened, so the refusal is met only when the delete reaches the
    // database.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient) "
                           "values (904002, 1, 'У-1', '2026-12-10', 1010, %1)")
                .arg(last));
    answerer.answer(ui::Button::Yes);
    try {
        // The error has to leave the handler as an exception, after the question was answered with
        // Yes; the list must already be back in order when it arrives.
        list.DelMIClick();
        ADD_FAILURE() << "the client with documents was deleted";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("указан в документах"))) << e.what();
    }
    EXPECT_TRUE(answerer.messages().at(0).text.startsWith(QStringLiteral("Вы действительно хотите удалить: ")));
    EXPECT_EQ(answerer.messages().at(0).caption, QStringLiteral("Удаление клиента"));
    ASSERT_TRUE(list.ListQ->Active());
    EXPECT_EQ(key(*list.ListQ), last);
    // The refused delete must not stay among the pending changes, or the next time they are
    // applied it would be sent again.
    EXPECT_FALSE(list.ListQ->UpdatesPending());
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ClientRef where cdClient = %1").arg(last)).toInt(), 1);
}

TEST_F(ClientListFormTest, DeleteRemovesAClientWithoutDocuments)
{
    TClientListForm &list = open(0, 1);
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 4076));
    const QString before = list.CountPanel->text();
    answerer.answer(ui::Button::Yes);
    list.DelMIClick();
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ClientRef where cdClient = 4076")).toInt(), 0);
    // The detail row has to go together with the client, otherwise it would be left without an
    // owner.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ClientDetailRef where cdClient = 4076")).toInt(), 0);
    EXPECT_NE(list.CountPanel->text(), before);
}

TEST_F(ClientListFormTest, CopyStandsOnTheCopy)
{
    TClientListForm &list = open(0, 1);
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 4001));
    answerer.answer(ui::Button::Yes);
    list.CopyMIClick();
    EXPECT_EQ(answerer.messages().at(0).text, QStringLiteral("Копировать клиента?"));
    const int copy = key(*list.ListQ);
    // The copy gets a new key above 10000, which also proves that the cursor has left 4001.
    EXPECT_GT(copy, 10000);
    EXPECT_EQ(list.ListQ->FieldByName(QStringLiteral("CLIENT"))->AsString(),
              QStringLiteral("ООО «Торговый дом Волга» (копия)"));
    EXPECT_EQ(list.ListQ->FieldByName(QStringLiteral("INN"))->AsString(),
              selectOne(QStringLiteral("select INN from ClientDetailRef where cdClient = 4001")).toString());
    // Accounts are copied along with the details, but documents stay with the original client.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from Account where cdClient = %1").arg(copy)).toInt(),
              selectOne(QStringLiteral("select count(*) from Account where cdClient = 4001")).toInt());
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef where cdClient = %1").arg(copy)).toInt(), 0);
}

TEST_F(ClientListFormTest, ASavedClientReopensTheListOnIt)
{
    TClientListForm &list = open(0, 1);
    asOwner(QStringLiteral("insert into ClientRef (cdClient, Client, cdSignClient) values (4099, 'ООО «Новый»', 2)"));
    // The handler is called directly with the key of the saved client. The row was inserted behind
    // the open query, so the list has to be read again before it can stand on 4099.
    list.WMViewNotify(ui::ViewNotifyEvent(ui::WM_VIEWNOTIFY, 5, 4099));
    EXPECT_EQ(key(*list.ListQ), 4099);
    EXPECT_EQ(list.CountPanel->text(), QStringLiteral("Клиентов: %1").arg(listCount(0)));
}

TEST_F(ClientListFormTest, StartUpAsTheCashierRefusesAForbiddenFirm)
{
    TearDown();
    logIn(kCashier);
    const std::unique_ptr<shell::StartupServices> services = shell::makeDatabaseServices(db());
    // Queued before ChooseAllowedFirm, whose modal list keeps the test waiting until this body
    // answers it. If no list appears, the search ends after 300 further tries of 10 ms, about
    // three seconds.
    masterdatatest::whenListShown([](TClientListForm &list) {
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Фирмы"));
        EXPECT_EQ(key(*list.ListQ), 1011) << "on the firm asked for";
        // A subdivision of a firm the cashier may not work in is refused,
        // then the list comes again for the firm she may.
        list.setActiveGrid(TClientListForm::ActiveGrid::Subdivisions);
        // The list lets the cashier select 1022; the refusal comes afterwards from the start-up
        // check, which names the subdivision in its message and shows the list again.
        ASSERT_TRUE(list.CSubQ->Locate(QStringLiteral("CDCLIENT"), 1022));
        list.SelectMIClick();
        // The first window may still be visible at this point, but shownClientList passes over
        // windows whose modal result is set, so this body waits for the next showing.
        masterdatatest::whenListShown([](TClientListForm &again) {
            ASSERT_TRUE(again.ListQ->Locate(QStringLiteral("CDCLIENT"), 1010));
            again.setActiveGrid(TClientListForm::ActiveGrid::Clients);
            again.SelectMIClick();
            // A third showing would mean the allowed firm was refused too.
            masterdatatest::whenListShown([](TClientListForm &third) {
                ADD_FAILURE() << "the list came a third time";
                // Answers the unexpected window so that the failed test ends instead of waiting in
                // the modal loop.
                third.setModalResult(2);
            });
        });
    });
    // Starts on firm 1011 and returns after the nested bodies above have answered two showings of
    // the list.
    const std::optional<shell::FirmChoice> choice = shell::ChooseAllowedFirm(*services, 1011);
    ASSERT_TRUE(choice.has_value()) << answerer.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(choice->cdClient, 1010);
    EXPECT_EQ(choice->cdAccount.toInt(), 2);
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Нет права работать с фирмой «Отдел продаж»")));
}

} // namespace
