// The bank statement line's card (24, 25) on the demo database: captions and
// the items of each type, the columns it writes and the statement refreshed
// at the line, the money handed to the consignee, the additional-expenses
// bit, the tax kind, the full purpose, another user's line, the statement.
#include "accounting/write_card_new_form.h"
#include "accounting/write_in_out_form.h"
#include "controls/db_edit.h"
#include "controls/kiv_query.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/document_factory.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using accounting::TWriteInOutForm;

// Each test opens a statement line's own card, changes it through CardQ or its buttons and menu
// items, and checks the fields, the database or the statement behind it. Lines are named by their
// demo number and resolved to keys, and closeForms ends the use of the form pointers.
class WriteInOutTest : public accountingtest::AccountingTest
{
protected:
    // One form class serves both line types, so the type is read from the database and passed
    // along with the key.
    TWriteInOutForm *line(int key) { return showDocument<TWriteInOutForm>(lineType(key), key); }

    int lineType(int key)
    {
        return selectOne(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(key)).toInt();
    }

    // A line of the demo statement by its number.
    int demoLine(const char *number)
    {
        // The join to a parent of type 23 restricts the search to statement lines, so another
        // document with the same number, such as payment order 200, is not picked up.
        return selectOne(QStringLiteral("select min(L.cdDocum) from DocumRef L join DocumRef S on S.cdDocum = "
                                        "L.cdDocumParent and S.cdSignDocum = 23 where L.DocNumber = :N"),
                         {{QStringLiteral("N"), QLatin1String(number)}})
            .toInt();
    }

    static data::Field &F(TWriteInOutForm *c, const char *name) { return *c->CardQ->FieldByName(QLatin1String(name)); }

    // Starts an edit when none is running and leaves it open, so several calls form one change
    // that the save button then writes.
    static void type(TWriteInOutForm *c, const char *field, const QVariant &value)
    {
        if (!c->CardQ->isEditing())
            c->CardQ->Edit();
        c->CardQ->FieldByName(QLatin1String(field))->setValue(value);
    }

    // What the line's operations hold for one client. It is 0 when there are none, so a client who
    // lost the sum and one who never had it look the same.
    double operationsOf(int line, int client)
    {
        return selectOne(QStringLiteral("select coalesce(sum(Summa), 0) from EconomyDocum where cdDocum = %1 and "
                                        "cdClient = %2")
                             .arg(line)
                             .arg(client))
            .toDouble();
    }
};

TEST_F(WriteInOutTest, EachTypeHasItsCaptionAndItems)
{
    // The item for additional expenses belongs to the expense type alone; the other items checked
    // below are common to both.
    const struct
    {
        const char *number;
        const char *caption;
        bool addExpenses;
    } cases[] = {{"318", "Строчка выписки (Приход)", false}, {"12", "Строчка выписки (Расход)", true}};
    for (const auto &k : cases) {
        TWriteInOutForm *c = line(demoLine(k.number));
        ASSERT_TRUE(c) << k.number;
        EXPECT_EQ(c->windowTitle(), QString::fromUtf8(k.caption));
        EXPECT_EQ(c->AddExpensesMI->isVisible(), k.addExpenses);
        EXPECT_TRUE(c->StatementBtn->isEnabled()) << "the administrator may work with the line's firm";
        EXPECT_TRUE(c->TempDiffMI->menuAction()->isVisible());
        EXPECT_EQ(c->CardQ->State(), data::DataSetState::Browse) << "a line is never made here";
        closeForms();
    }
}

// Opens the line's card from the statement and keeps both windows open, since saving in one must
// be reflected in the other.
TEST_F(WriteInOutTest, OnlyItsColumnsAreWrittenAndTheStatementShowsTheLine)
{
    const int key = demoLine("12");
    const int statement =
        selectOne(QStringLiteral("select cdDocumParent from DocumRef where cdDocum = %1").arg(key)).toInt();
    auto *card = showDocument<accounting::TWriteCardNewForm>(23, statement);
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDDOCUM"), key));
    // F4 on the statement's line opens the line's own card.
    card->LineCardMI->trigger();
    viewstest::processEvents();
    TWriteInOutForm *c = openForm<TWriteInOutForm>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->DocumentKey(), key);
    // Comment, sum and number are locked here; the query after saving confirms that they kept
    // their values.
    EXPECT_TRUE(F(c, "COMMENT").ReadOnly());
    EXPECT_TRUE(F(c, "SUMMADOCUMVISIBLE").ReadOnly());
    EXPECT_TRUE(F(c, "DOCNUMBER").ReadOnly());
    type(c, "CDCLIENT", 4001);
    type(c, "CDGOODSIN", 1030);
    type(c, "FLTEMPDIFFNU", 2);
    c->SaveBtn->click();
    viewstest::processEvents();
    // A single condition covers the three columns that must change and the two that must not. The
    // count drops to 0 if any of them is off.
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdDocum = %1 and cdClient = 4001 and cdGoodsIn "
                                   "= 1030 and flTempDiffNU = 2 and Comment = 'Комиссия банка за ведение счёта' and "
                                   "SummaDocumVisible = 350")
                        .arg(key)),
              1);
    EXPECT_EQ(c->Identity().ID, statement) << "the saved line names its statement";
    EXPECT_EQ(card->ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger(), key)
        << "the statement stays at the line";
    // The list displays the client's name, so comparing it with the name of 4001 shows that the
    // row was read again and not just kept in place.
    EXPECT_EQ(card->ListQ->FieldByName(QStringLiteral("CLIENT"))->AsString(),
              selectOne(QStringLiteral("select Client from ClientRef where cdClient = 4001")).toString())
        << "the statement shows the new partner";
    closeForms();
}

// Handing over moves the operation's sum from the line's client to the consignee, then disables
// the button so that it cannot be moved twice.
TEST_F(WriteInOutTest, TheMoneyGoesToTheConsigneeOnceAndOnlyWhileNoOperationNamesAnother)
{
    const int key = demoLine("200");
    TWriteInOutForm *c = line(key);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->TransferBtn->isEnabled());
    type(c, "CDGOODSIN", 1030);
    // Saved before the hand-over, so that the consignee is already in the database when the
    // transfer runs.
    c->SaveBtn->click();
    c->TransferBtn->click();
    EXPECT_DOUBLE_EQ(operationsOf(key, 4001), 0) << "the sum left the line's client";
    EXPECT_DOUBLE_EQ(operationsOf(key, 1030), 12000) << "and reached the consignee";
    EXPECT_EQ(count(QStringLiteral("select P.cdEconomyPost from EconomyPost P join EconomyDocum E on "
                                   "E.cdEconomyDocum = P.cdEconomyDocum where E.cdDocum = %1 and P.cdClient = 1030")
                        .arg(key)),
              2)
        << "its postings stand on the consignee's balance";
    EXPECT_FALSE(c->TransferBtn->isEnabled());
    closeForms();

    // A line without operations has nothing to hand over.
    try {
        // The procedure is called directly, bypassing the card and its button, to show that the
        // database refuses by itself and names the line in its message.
        exec(QStringLiteral("execute procedure EconomyDocum_ToClient(%1, '', '', 0, 1030, 100)").arg(demoLine("318")));
        FAIL() << "handed over";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("№ 318"))) << e.what();
    }
}

TEST_F(WriteInOutTest, AdditionalExpensesSetOrClearBit512Only)
{
    const int key = demoLine("12");
    // 3 + 512 = 515 and back again. The last two rows start with a tick that disagrees with the
    // bit: 1536 already contains 512 and 1024 does not, so adding or subtracting would spoil the
    // value where setting or clearing the bit leaves it alone.
    const struct
    {
        int options;
        bool checkBefore;
        int after;
    } cases[] = {{3, false, 515}, {515, true, 3}, {1536, false, 1536}, {1024, true, 1024}};
    for (const auto &k : cases) {
        asOwner(QStringLiteral("update DocumRef set Options = %1 where cdDocum = %2").arg(k.options).arg(key));
        TWriteInOutForm *c = line(key);
        ASSERT_TRUE(c);
        // Triggering a checkable action flips its tick first. The state set here is therefore the
        // one before the click: false leads to setting the bit, true to clearing it.
        c->AddExpensesMI->setChecked(k.checkBefore);
        c->AddExpensesMI->trigger();
        EXPECT_EQ(F(c, "OPTIONS").AsInteger(), k.after) << k.options;
        EXPECT_EQ(c->AddExpensesMI->isChecked(), (k.after & 512) != 0) << k.options;
        closeForms();
    }
}

TEST_F(WriteInOutTest, TheTaxKindItemsSetTheirValueAndTheFullPurposeShows)
{
    const int key = demoLine("200");
    asOwner(QStringLiteral("update DocumRef set Comment = 'Кратко' where cdDocum = %1").arg(key));
    TWriteInOutForm *c = line(key);
    ASSERT_TRUE(c);
    // The value is the item's index, and after each choice the other two items must have lost
    // their tick.
    for (int value : {0, 1, 2}) {
        c->TempDiffItems[value]->trigger();
        EXPECT_EQ(F(c, "FLTEMPDIFFNU").AsInteger(), value);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c->TempDiffItems[i]->isChecked(), i == value) << value << ' ' << i;
    }
    EXPECT_EQ(c->CommentM->toPlainText(), QStringLiteral("Кратко"));
    // The button works as a toggle: the first click shows the payment order's text, the second
    // brings the line's own comment back.
    c->ReasonBtn->click();
    EXPECT_EQ(c->CommentM->toPlainText(),
              QStringLiteral("Оплата по счёту № 15 за товар. В том числе НДС 20% - 2000.00"))
        << "the payment order's purpose";
    c->ReasonBtn->click();
    EXPECT_EQ(c->CommentM->toPlainText(), QStringLiteral("Кратко"));
    closeForms();
}

// Unlike the statement, which refuses silently, the line's card reports who may change the
// document before the edit is aborted.
TEST_F(WriteInOutTest, AnotherUsersLineIsRefusedWithTheAuthorsName)
{
    shell::cdClientUserGroupGlb = 101;
    asOwner(QStringLiteral("set generator OPT_CHG_ALIEN_DOCUM to 1"));
    TWriteInOutForm *c = line(demoLine("12"));
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->ReadOnly());
    EXPECT_THROW(c->CardQ->Edit(), data::Abort);
    // The latest message is read, so earlier ones from opening the card do not matter.
    EXPECT_EQ(answerer.messages().back().text,
              QStringLiteral("Этот документ может изменять только Бухгалтерова Мария Ивановна"));
    closeForms();
}

TEST_F(WriteInOutTest, TheStatementButtonOpensTheStatement)
{
    const int key = demoLine("318");
    TWriteInOutForm *c = line(key);
    ASSERT_TRUE(c);
    c->StatementBtn->click();
    viewstest::processEvents();
    auto *card = openForm<accounting::TWriteCardNewForm>();
    ASSERT_TRUE(card);
    // The statement opened must be the parent of this line, not just some document of the right
    // kind.
    EXPECT_EQ(card->DocumentKey(),
              selectOne(QStringLiteral("select cdDocumParent from DocumRef where cdDocum = %1").arg(key)).toInt());
    closeForms();
}

} // namespace
