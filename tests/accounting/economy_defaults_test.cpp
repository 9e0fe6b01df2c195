/*
 * Checks the rules that give documents and their lines a default operation: the rule's card, the
 * list of rules, the form that applies them to a period, the database procedure SET_ECONOMYDEFS,
 * and the reference of operation types. A saved rule gets its key from the database and the open
 * list reloads on it once events are processed. Applying the rules writes operations for documents
 * and template codes for lines, so the tests count rows in both tables. The fixture keeps one rule
 * card at a time.
 */
#include "accounting/econ_def_card.h"
#include "accounting/economy_card.h"
#include "accounting/economy_type.h"
#include "accounting/set_econ_def_form.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "platform/data/field.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_list_form.h"

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

using accounting::TEconDefCard;
using accounting::TEconDefCardForm;
using accountingtest::AccountingTest;
using accountingtest::shownForm;

class EconomyDefaultsTest : public AccountingTest
{
protected:
    // Key 0 opens a new rule, already in insert state. Each call discards the card before it, so a
    // form reference from an earlier call must not be used afterwards; the loop over the
    // incomplete rules takes a fresh one on each pass.
    TEconDefCardForm &card(int key)
    {
        m_card.reset(); // an open card of the same key would take the focus instead
        m_card = views::TView::make<TEconDefCard>(QStringLiteral("ID=%1").arg(key));
        EXPECT_TRUE(m_card->CreateForm(false));
        return *qobject_cast<TEconDefCardForm *>(m_card->Form());
    }

    void TearDown() override
    {
        // The card is released while the base fixture is still up; as a member it would otherwise
        // outlast the base TearDown.
        m_card.reset();
        AccountingTest::TearDown();
    }

    views::ViewPtr<TEconDefCard> m_card;
};

TEST_F(EconomyDefaultsTest, ANewRuleStartsForTheWholeDocumentOfTheSessionsFirm)
{
    TEconDefCardForm &form = card(0);
    controls::TKivQuery &q = *form.CardQ;
    EXPECT_EQ(q.State(), data::DataSetState::Insert);
    EXPECT_EQ(q.FieldByName(QStringLiteral("FLDOCUM"))->AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDCLIENTSELF"))->AsInteger(), 1010);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDSIGNDOCUM"))->AsInteger(), 0);
    // The combo's index is the field's value itself, 0 or 1, so reordering its items would change
    // what is stored.
    EXPECT_EQ(form.FlDocumCB->currentIndex(), 1);
    // The combo and the field follow each other.
    form.FlDocumCB->setCurrentIndex(0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("FLDOCUM"))->AsInteger(), 0);
    q.FieldByName(QStringLiteral("FLDOCUM"))->setValue(1);
    EXPECT_EQ(form.FlDocumCB->currentIndex(), 1);
}

TEST_F(EconomyDefaultsTest, ARuleWithoutTypeOrFirmIsNotSavedAndStaysInEdit)
{
    struct Case
    {
        int type;
        int firm;
    };
    // Each case leaves one required field at 0, which counts as not filled in: the first lacks the
    // document type, the second the firm.
    for (const Case c : {Case{0, 1010}, Case{1, 0}}) {
        TEconDefCardForm &form = card(0);
        form.CardQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->setValue(c.type);
        form.CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setValue(c.firm);
        form.SaveMIClick();
        EXPECT_EQ(answerer.messageTexts().last(),
                  QStringLiteral("Поля, помеченные звездочками, обязательны для заполнения."));
        // The refused row stays in insert state, so what was typed is kept and can be completed.
        EXPECT_EQ(form.CardQ->State(), data::DataSetState::Insert);
        // New rules get keys above 1000, so no row from 1000 up means that nothing was written.
        EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYDEFLIST where CDECONOMYDEF >= 1000")), 0);
    }
}

TEST_F(EconomyDefaultsTest, ASavedRuleGetsAKeyAndTheListReopensOnIt)
{
    // The list is shown before the card because the end of the test checks that this same open
    // list picks up the new rule.
    accounting::ShowEconomyDefList();
    auto *list = shownForm<views::TKivSQLListForm>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Хозяйственные операции по умолчанию"));
    EXPECT_EQ(list->ListQ->RecordCount(), 2);

    accounting::ShowEconDefCard(0);
    auto *form = shownForm<TEconDefCardForm>();
    ASSERT_NE(form, nullptr);
    form->CardQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->setValue(2);
    form->CardQ->FieldByName(QStringLiteral("CDECONOMY"))->setValue(2);
    form->SaveMIClick();
    const int key = form->RuleKey();
    EXPECT_GT(key, 1000);
    // The view's ID started as 0 and has to take the new key, or the card would still pass for a
    // new rule.
    EXPECT_EQ(form->View()->ID(), key);
    EXPECT_EQ(form->CardQ->State(), data::DataSetState::Browse);
    // The firm and FLDOCUM were not set in this test; 1010 and 1 are the defaults a new rule
    // starts with, and they must reach the table.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYDEFLIST where CDECONOMYDEF = :K and CDSIGNDOCUM = 2 and "
                                   "CDCLIENTSELF = 1010 and FLDOCUM = 1"),
                    {{QStringLiteral("K"), key}}),
              1);
    // The list's reload waits for the event loop; before this call it would still show its 2 rows.
    viewstest::processEvents();
    EXPECT_EQ(list->ListQ->RecordCount(), 3);
    EXPECT_EQ(list->ListQ->FieldByName(QStringLiteral("CDECONOMYDEF"))->AsInteger(), key);
    // The same list comes back, not a second one.
    EXPECT_EQ(&accounting::EconomyDefL(), &accounting::EconomyDefL());
}

TEST_F(EconomyDefaultsTest, SettingDefaultsNeedsADepartmentAndGivesTheInvoiceItsOperation)
{
    const QDate today = QDate::currentDate();
    accounting::TSetEconDefForm form;
    EXPECT_EQ(form.ClientSelfRE->Key(), 1010);
    EXPECT_EQ(form.ClientSelf2RE->Key(), 1011);
    EXPECT_EQ(form.SignDocumRE->Key(), 1);
    EXPECT_EQ(form.SignDocum2RE->Key(), 2);
    // SetDate takes a day number counted from 30 December 1899, so 1 January 1900 would be 2. The
    // period runs from the first of the current month to today.
    form.FromDateE->SetDate(double(QDate(1899, 12, 30).daysTo(QDate(today.year(), today.month(), 1))));
    form.ToDateE->SetDate(double(QDate(1899, 12, 30).daysTo(today)));

    // Both firms have to be cleared to get the refusal, since one is enough for a run; further
    // down 1010 alone is put back.
    form.ClientSelfRE->SetKey(0);
    form.ClientSelf2RE->SetKey(0);
    EXPECT_FALSE(form.SetBtnClick());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Должно быть задано хотя бы одно подразделение"));
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYDOCUM where CDDOCUM = 775")), 0);

    form.ClientSelfRE->SetKey(1010);
    // Each document given an operation and each line given a template is one made.
    const auto made = [this] {
        // Null and 0 both mean a line without a template, hence the coalesce.
        return count(QStringLiteral("select 1 as X from ECONOMYDOCUM"))
               + count(QStringLiteral("select 1 as X from MOVELIST where coalesce(CDECONOMY, 0) <> 0"));
    };
    // The demo data may already hold operations, so the number in the message is compared with the
    // growth, not with a fixed total.
    const int before = made();
    EXPECT_TRUE(form.SetBtnClick());
    ASSERT_GT(made(), before);
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Простановка хоз. опер. произошла. Проставлено хоз. операций: %1.").arg(made() - before));
    EXPECT_EQ(
        count(QStringLiteral("select 1 as X from ECONOMYDOCUM where CDDOCUM = 775 and CDECONOMY = 1 and SUMMA = 3600")),
        1);
    // Its postings follow the template.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYPOST where CDDOCUM = 775 and BLNACC = '60.01'")), 2);
    // A second run finds every document with its operation and says that it made none.
    EXPECT_TRUE(form.SetBtnClick());
    // The run still returns true: finding nothing to do is not a refusal, and the document keeps
    // its single operation.
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Проставлять нечего: за период нет документов без хоз. операций, к которым подходят "
                             "хоз. операции по умолчанию."));
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYDOCUM where CDDOCUM = 775")), 1);
}

TEST_F(EconomyDefaultsTest, TheRuleSayingMostWinsAndLinesGetTheirTemplate)
{
    // For lines: a rule for the document's goods beats one for any goods.
    exec(QStringLiteral("insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, CDCLIENTSELF, CDCLIENT, "
                        "SUMMADOCUM, CDCLIENTUSER) values (790, 40, 'Т-1', '2026-06-10', 1011, 1030, 100, 1101)"));
    // Both the line and the narrower rule use this key, so any existing goods will do.
    const int goods = selectOne(QStringLiteral("select min(CDMAIN) from MAINREF where CDMAIN > 0")).toInt();
    // The line is inserted without a template code, which leaves it for the procedure to fill.
    exec(QStringLiteral("insert into MOVELIST (CDMOVE, CDDOCUM, CDMAIN, HOWMANY, PRICE, SUMMA) values "
                        "(7900, 790, :M, 1, 100, 100)"),
         {{QStringLiteral("M"), goods}});
    exec(QStringLiteral("insert into ECONOMYDEFLIST (CDECONOMYDEF, CDCLIENTSELF, CDSIGNDOCUM, FLDOCUM, CDECONOMY, "
                        "FL_ALL_SIGNSTATES) values (1, 1011, 40, 0, 3, 1)"));
    // Rules 1 and 2 both fit the line and differ in CDMAIN: the first would give template 3, this
    // one 10. The answer 10 further down therefore shows that naming the goods wins over the lower
    // key.
    exec(QStringLiteral("insert into ECONOMYDEFLIST (CDECONOMYDEF, CDCLIENTSELF, CDSIGNDOCUM, FLDOCUM, CDECONOMY, "
                        "FL_ALL_SIGNSTATES, CDMAIN) values (2, 1011, 40, 0, 10, 1, :M)"),
         {{QStringLiteral("M"), goods}});
    // A rule for state 60 only passes the document by.
    exec(QStringLiteral("insert into ECONOMYDEFLIST (CDECONOMYDEF, CDCLIENTSELF, CDSIGNDOCUM, FLDOCUM, CDECONOMY, "
                        "FL_ALL_SIGNSTATES) values (3, 1011, 40, 1, 3, 0)"));
    // The procedure runs as far as its row is fetched, in a writing transaction.
    db().StartTransaction();
    EXPECT_EQ(selectOne(QStringLiteral("select flOK from SET_ECONOMYDEFS ('2026-06-01', '2026-06-30', 1011, 0, 40, 0)"))
                  .toInt(),
              1);
    // Commit closes the writing transaction before the line and the document are looked at.
    db().Commit();
    EXPECT_EQ(selectOne(QStringLiteral("select CDECONOMY from MOVELIST where CDMOVE = 7900")).toInt(), 10);
    // Rule 3 is the one rule here with FLDOCUM 1, so an operation on document 790 would mean that
    // its state had been ignored.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYDOCUM where CDDOCUM = 790")), 0);
}

TEST_F(EconomyDefaultsTest, OperationTypesNameTheirCodeAndRefuseADuplicate)
{
    QString name;
    bool accept = false;
    // Code 0 has a name of its own, "Нет", and is accepted. The flag starts as false, so the true
    // has to come from GetValue.
    accounting::TEconomyType::GetValue(0, name, accept, nullptr);
    EXPECT_TRUE(accept);
    EXPECT_EQ(name, QStringLiteral("Нет"));

    auto view = views::TView::make<accounting::TEconomyType>(QString());
    ASSERT_TRUE(view->CreateForm(false));
    auto *form = dynamic_cast<accounting::TEconomyTypeF *>(view->Form());
    ASSERT_NE(form, nullptr);
    form->ListQ->Append();
    form->ListQ->FieldByName(QStringLiteral("CDECONOMYTYPE"))->setValue(77);
    form->ListQ->FieldByName(QStringLiteral("ECONOMYTYPE"))->setValue(QStringLiteral("Взаимозачёт"));
    form->ListQ->Post();
    EXPECT_TRUE(view->Saved());
    EXPECT_EQ(selectOne(QStringLiteral("select ECONOMYTYPE from ECONOMYTYPEREF where CDECONOMYTYPE = 77")).toString(),
              QStringLiteral("Взаимозачёт"));
    accounting::TEconomyType::GetValue(77, name, accept, nullptr);
    EXPECT_EQ(name, QStringLiteral("Взаимозачёт"));

    const size_t before = answerer.messages().size();
    form->ListQ->Append();
    form->ListQ->FieldByName(QStringLiteral("CDECONOMYTYPE"))->setValue(77);
    form->ListQ->FieldByName(QStringLiteral("ECONOMYTYPE"))->setValue(QStringLiteral("Ещё раз"));
    try {
        form->ListQ->Post();
    } catch (const std::exception &) {
        // the refusal may come as the save's error instead of a box
    }
    // Either sign of refusal will do: a new message, or the row still waiting among the pending
    // updates. The count that follows holds for both.
    EXPECT_TRUE(answerer.messages().size() > before || form->ListQ->UpdatesPending());
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYTYPEREF where CDECONOMYTYPE = 77")), 1);
}

TEST_F(EconomyDefaultsTest, TheTemplateCardChoosesItsTypeFromTheReference)
{
    // IndexOf gives a position, so 0 is a hit and a negative number means that the name is not
    // registered.
    EXPECT_GE(views::ReferenceCollector().IndexOf(QStringLiteral("EconomyTypeRef")), 0);
    auto view = views::TView::make<accounting::TEconomyCard>(QStringLiteral("ID=1"));
    ASSERT_TRUE(view->CreateForm(false));
    auto *type = view->Form()->findChild<controls::TKivDBRefEdit *>(QStringLiteral("EconomyTypeRE"));
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->IsReadOnly());
    // The handler is set up before InputValue is called, because that call returns only after a
    // choice has been made in the type window.
    accountingtest::whenShown<accounting::TEconomyTypeF>([](accounting::TEconomyTypeF &types) {
        ASSERT_TRUE(types.ListQ->Locate(QStringLiteral("CDECONOMYTYPE"), 3));
        types.SelectMIClick();
    });
    int code = 0;
    QString text;
    bool accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("EconomyTypeRef"), QString(), code, text, accept, nullptr);
    EXPECT_TRUE(accept);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(text, selectOne(QStringLiteral("select ECONOMYTYPE from ECONOMYTYPEREF where CDECONOMYTYPE = 3")));
}

} // namespace
