// The cash order card (receipt 21, expense 22) on the demo database: its
// layout by kind and settings, a new order's defaults, the template's
// accounts, the basis text, the currency rules, the additional-expenses bit,
// the parents told of a save; and the demo print forms of the money cards.
#include "accounting/war_card_doc.h"
#include "accounting/war_card_form.h"
#include "accounting/warrant_ved_form.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/view_notify.h"
#include "reports/menu_generator.h"
#include "reports/rep_dm.h"
#include "reports/report_functions.h"
#include "reports/report_run.h"
#include "shell/services/sql_utils.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/document_factory.h"
#include "views/document_form.h"
#include "views/document_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using accounting::TWarCardForm;

// Records the notifications a view window would get.
class NotifyRecorder : public QObject
{
public:
    // The recorder joins the notified windows on creation and leaves them in its destructor, so a
    // recorder made inside a loop hears only its own pass.
    NotifyRecorder() { ui::ViewFormList::instance().add(this); }
    ~NotifyRecorder() override { ui::ViewFormList::instance().remove(this); }
    // Keeps the code together with the payload read as a number, which for a parent's notification
    // is the document key. Events of other types take the usual way through QObject.
    bool event(QEvent *e) override
    {
        if (e->type() == ui::ViewNotifyEvent::eventType()) {
            const auto *n = static_cast<ui::ViewNotifyEvent *>(e);
            received.emplace_back(n->code(), n->payload().toInt());
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::pair<int, int>> received;
};

// The fixture opens cards through the factory or through a journal, types into their fields and
// looks up demo orders. Its tests work with one cash order card at a time.
class WarCardTest : public accountingtest::AccountingTest
{
protected:
    // Returns the first cash order card among the open forms. With two of them open it could be
    // the wrong one, so a test closes its card before it opens another.
    TWarCardForm *card()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<TWarCardForm *>(form))
                return c;
        return nullptr;
    }

    // The card of an order as the factory makes it under a type.
    TWarCardForm *open(int type, int key)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(type, 0, key);
        if (!document)
            return nullptr;
        // Show takes the document over, so the card has to be looked up among the open forms
        // afterwards.
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        return card();
    }

    // A new order from the journal of a type.
    TWarCardForm *newFromJournal(int type)
    {
        views::ShowDocumentList(type, 0, QString());
        viewstest::processEvents();
        views::TDocumentListForm *list = journal(type, 0);
        if (!list)
            return nullptr;
        list->NewBtnClick();
        viewstest::processEvents();
        return card();
    }

    // The card is deleted outright and not asked to close, so values typed but not saved do not
    // get in the way. It is gone at once, and card() cannot find it again.
    void close(TWarCardForm *form)
    {
        delete form;
        viewstest::processEvents();
    }

    // Numbers may repeat within a type, so the lowest key is taken to get the same order every
    // time. When there is none, the query gives null and the result is 0.
    int demoOrder(int type, const char *number = "1")
    {
        return selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = :T and DocNumber = :N"),
                         {{QStringLiteral("T"), type}, {QStringLiteral("N"), QLatin1String(number)}})
            .toInt();
    }

    // The demo's expense order made from its payment statement.
    int statementOrder()
    {
        // The order is recognised by its parent: an expense order (22) whose parent document is a
        // statement (63).
        return selectOne(QStringLiteral("select O.cdDocum from DocumRef O join DocumRef W on W.cdDocum = "
                                        "O.cdDocumParent where O.cdSignDocum = 22 and W.cdSignDocum = 63"))
            .toInt();
    }

    static data::Field &F(TWarCardForm *c, const char *name) { return *c->CardQ->FieldByName(QLatin1String(name)); }

    // Enters a value the way the card sees it, through the field, so that whatever depends on the
    // field follows. Edit is called only when the record is not being edited yet; a new order's
    // record already is.
    static void type(TWarCardForm *c, const char *field, const QVariant &value)
    {
        if (!c->CardQ->isEditing())
            c->CardQ->Edit();
        c->CardQ->FieldByName(QLatin1String(field))->setValue(value);
    }
};

TEST_F(WarCardTest, KindAndSettingsLayOutTheCard)
{
    const struct
    {
        // Journal and existing differ in the last two cases: there a saved order is opened under
        // the other journal's type, and the order's own type has to win.
        int journal;        // the type the card is made under
        int existing;       // 0 a new order from that journal, else the saved order's type
        const char *velnor; // "VELNOR"/"KASSAOUTSHOWREALDATE"
        const char *beznal; // "WARCARDFORM"/"KASSAINBEZNALVISIBLE"
        int kind;
        const char *caption;
        // A receipt shows this date under either setting; an expense order shows it only when the
        // first setting is "1".
        bool realDate;
        const char *realDateCaption;
        // Only a receipt with the second setting at "1" shows this box. The expense order of the
        // third case has the same setting and still hides it.
        bool beznalShown;
        bool addExpenses;
        const char *group;
    } cases[] = {
        {21, 0, "0", "0", 21, "Карточка приходного ордера", true, "Дата опл", false, false, "WarCardInMain"},
        {21, 0, "1", "1", 21, "Карточка приходного ордера", true, "Дата опл", true, false, "WarCardInMain"},
        {22, 0, "0", "1", 22, "Карточка расходного ордера", false, "Дата возвр", false, true, "WarCardOutMain"},
        {22, 0, "1", "0", 22, "Карточка расходного ордера", true, "Дата возвр", false, true, "WarCardOutMain"},
        // A saved expense order listed in the receipts' journal stays an expense order.
        {21, 22, "0", "1", 22, "Карточка расходного ордера", false, "Дата возвр", false, true, "WarCardOutMain"},
        {22, 21, "0", "0", 21, "Карточка приходного ордера", true, "Дата опл", false, false, "WarCardInMain"},
    };
    for (const auto &c : cases) {
        // Both settings are written in every case, so none is left over from the case before, and
        // they are written before the card is made, as its layout depends on them.
        setOption(1010, QStringLiteral("VELNOR"), QStringLiteral("KASSAOUTSHOWREALDATE"), QLatin1String(c.velnor));
        setOption(1010, QStringLiteral("WARCARDFORM"), QStringLiteral("KASSAINBEZNALVISIBLE"), QLatin1String(c.beznal));
        // An existing of 0 presses New in the journal; any other value is the type of the saved
        // order, opened under the journal's type.
        TWarCardForm *form = c.existing ? open(c.journal, demoOrder(c.existing)) : newFromJournal(c.journal);
        ASSERT_TRUE(form) << c.journal << c.existing;
        // Names the case in a failure: "21/22" is an expense order opened under the receipts'
        // type.
        const QString label = QString::number(c.journal) + QLatin1Char('/') + QString::number(c.existing);
        EXPECT_EQ(form->Kind(), c.kind) << label.toStdString();
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption)) << label.toStdString();
        // isVisibleTo asks whether the control would show if the form did, so the result does not
        // depend on the state of the window itself.
        EXPECT_EQ(form->RealDateE->isVisibleTo(form), c.realDate) << label.toStdString();
        EXPECT_EQ(form->RealDateL->isVisibleTo(form), c.realDate) << label.toStdString();
        EXPECT_EQ(form->RealDateL->text(), QString::fromUtf8(c.realDateCaption)) << label.toStdString();
        EXPECT_EQ(form->BeznalCB->isVisibleTo(form), c.beznalShown) << label.toStdString();
        EXPECT_EQ(form->AddExpensesMI->isVisible(), c.addExpenses) << label.toStdString();
        // The groups run from the narrow one to the wide: first the order's kind, then both kinds
        // of cash order, then every document card. The order is compared too.
        EXPECT_EQ(form->ReportGroups(), (QStringList{QString::fromUtf8(c.group), QStringLiteral("WarCardMain"),
                                                     QStringLiteral("DocCardMain")}))
            << label.toStdString();
        // The controls of another program of the suite never show here.
        EXPECT_FALSE(form->MainAddE->isVisibleTo(form));
        EXPECT_FALSE(form->GoodsOutE->isVisibleTo(form));
        close(form);
    }
}

TEST_F(WarCardTest, ANewOrderTakesItsDefaultsAndIsSavedAsItsJournalsType)
{
    // Both kinds go through the same steps, so a difference between receipt and expense shows up
    // by the type in the messages.
    for (const int type : {21, 22}) {
        TWarCardForm *c = newFromJournal(type);
        ASSERT_TRUE(c);
        EXPECT_EQ(F(c, "CDSIGNDOCUM").AsInteger(), type);
        EXPECT_EQ(F(c, "CDCLIENTSELF").AsInteger(), 1010);
        EXPECT_EQ(F(c, "CDMONEY").AsInteger(), 1);
        // The date-time is a number here, and it must equal the bare date, so the default carries
        // no time of day.
        EXPECT_DOUBLE_EQ(F(c, "DOCDATE").AsDateTime(), rtl::toDate(QDate::currentDate()));
        EXPECT_FALSE(F(c, "REALDATE").IsNull());
        // Also an expense order shows the firm's default rate.
        EXPECT_DOUBLE_EQ(F(c, "NDS_P").AsFloat(), 20) << type;
        // The loop's variable is also called type and hides the fixture's method, which is why the
        // method is called with its class name.
        WarCardTest::type(c, "DOCNUMBER", QStringLiteral("77"));
        WarCardTest::type(c, "CDCLIENT", 1030);
        WarCardTest::type(c, "SUMMADOCUMVISIBLE", 1200);
        c->SaveBtn->click();
        const int key = c->DocumentKey();
        ASSERT_GT(key, 0);
        EXPECT_EQ(selectOne(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(key)).toInt(),
                  type);
        // The typed sum is the one in the document's currency. With the national currency at its
        // rate of 1 the rouble column must hold the same 1200.
        EXPECT_DOUBLE_EQ(
            selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(key)).toDouble(), 1200);
        close(c);
    }
}

// An order of 0,00 moves no money: the save asks first, and No keeps the card with its entry.
TEST_F(WarCardTest, AnOrderOfNoSumIsSavedOnlyAfterTheQuestion)
{
    // A new order is left without a sum on purpose; only the client is filled in, so that the sum
    // is what the save asks about.
    TWarCardForm *c = newFromJournal(22);
    ASSERT_TRUE(c);
    WarCardTest::type(c, "CDCLIENT", 1010);
    answerer.answer(ui::Button::No);
    c->SaveBtn->click();
    ASSERT_FALSE(answerer.messageTexts().isEmpty());
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Сумма документа равна 0,00. Сохранить документ с нулевой суммой?"));
    // No leaves the order unsaved, so the card has no real key yet.
    EXPECT_LE(c->DocumentKey(), 0);
    EXPECT_TRUE(c->SaveBtn->isEnabled()) << "the entry stays for a sum";
    // The same card is saved again with the other answer: after Yes an order of zero is stored and
    // gets its key.
    answerer.answer(ui::Button::Yes);
    c->SaveBtn->click();
    EXPECT_GT(c->DocumentKey(), 0);
    // a sum saves without a word
    const int asked = int(answerer.messageTexts().size());
    // This save changes the order already stored. Its sum is no longer zero, so the number of
    // messages must stay where it was.
    WarCardTest::type(c, "SUMMADOCUMVISIBLE", 100);
    c->SaveBtn->click();
    EXPECT_EQ(int(answerer.messageTexts().size()), asked);
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(c->DocumentKey()))
            .toDouble(),
        100);
    close(c);
}

// The cash orders' cashier line proposes the firm's cashier, not the storekeeper of the other forms.
TEST_F(WarCardTest, TheCashOrdersProposeTheFirmsCashier)
{
    // Asks the database for the name it proposes for firm 1010 today, given a report number and
    // the bit of a role.
    const auto proposed = [this](int report, int roleBit) {
        return selectOne(QStringLiteral("select Man from GET_PFSIGNS (1010, :R, 'today', :B, 0, 0)"),
                         {{QStringLiteral("R"), report}, {QStringLiteral("B"), roleBit}})
            .toString();
    };
    // The same bit 8 is asked twice, here with the cash order's report and below with report 0.
    // The two different names show that the report number decides whether the cashier is proposed.
    EXPECT_EQ(proposed(6301, 8), QStringLiteral("Кассирова Ольга Николаевна")) << "Выдал кассир";
    EXPECT_EQ(proposed(6300, 32), QStringLiteral("Кассирова Ольга Николаевна")) << "Получил кассир";
    EXPECT_EQ(proposed(0, 8), QStringLiteral("Кладовщиков Пётр Сергеевич")) << "goods are still his to hand out";
}

TEST_F(WarCardTest, TheTemplatesAccountsShowAndANoneTemplateShowsStars)
{
    TWarCardForm *c = open(21, demoOrder(21));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->DebetL->text(), QStringLiteral("50.01"));
    EXPECT_EQ(c->CreditL->text(), QStringLiteral("62.01"));
    // The accounts follow the template field at once, without a save. A key of 0 is no template,
    // and both labels turn to stars instead of keeping the old accounts.
    type(c, "CDECONOMY", 0);
    EXPECT_EQ(c->DebetL->text(), QStringLiteral("***"));
    EXPECT_EQ(c->CreditL->text(), QStringLiteral("***"));
    close(c);
}

TEST_F(WarCardTest, TheBasisNamesTheParentDocumentAndTheAttachment)
{
    TWarCardForm *c = open(21, demoOrder(21));
    ASSERT_TRUE(c);
    EXPECT_EQ(F(c, "FROMNAME").AsString(), QStringLiteral("ООО «Поставка плюс»"));
    EXPECT_EQ(F(c, "REASON").AsString(), QStringLiteral("Счёт № С-302")) << "no parent: the attachment alone";
    EXPECT_FALSE(c->ParentBtn->isEnabled());
    // The receipt has to go first, because card() returns the first cash order card it finds.
    close(c);

    c = open(22, statementOrder());
    ASSERT_TRUE(c);
    // The basis is put together from the parent's kind, number and date. The demo statement
    // carries the current date, so the expected text is built from today and not written out.
    EXPECT_EQ(F(c, "REASON").AsString(), QStringLiteral("Платёжная ведомость № 1 от ")
                                             + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(c->ParentBtn->isEnabled());
    // "Основание" opens the payment statement the order was made from.
    c->ParentBtn->click();
    viewstest::processEvents();
    auto *parent = openForm<accounting::TWarrantVedForm>();
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->DocumentKey(), F(c, "CDDOCUMPARENT").AsInteger());
    // Two windows are open now, the order and its statement, so all forms are closed instead of
    // the one card.
    closeForms();
}

TEST_F(WarCardTest, TheCurrencyRulesKeepTheRoublesTyped)
{
    TWarCardForm *c = open(21, demoOrder(21));
    ASSERT_TRUE(c);
    // An inverse rate of 0 or none is a rate of 1, never a division by zero.
    for (const QVariant &inverse : {QVariant(0.0), QVariant()}) {
        // A rate of 5 is typed before each inverse rate. Otherwise the second pass would start
        // from the 1 the first had left, and the check would prove nothing.
        type(c, "MONEYRATE", 5.0);
        type(c, "MONEYRATEOBR", inverse);
        EXPECT_DOUBLE_EQ(F(c, "MONEYRATE").AsFloat(), 1.0);
    }
    // The rate is one divided by the inverse rate: 1 / 0.5 = 2.
    type(c, "MONEYRATEOBR", 0.5);
    EXPECT_DOUBLE_EQ(F(c, "MONEYRATE").AsFloat(), 2.0);

    // Roubles typed at a rate of 92.5 are what the database keeps.
    type(c, "MONEYRATE", 92.5);
    // The sum in the document's currency follows from the roubles: 925 / 92.5 = 10. The save must
    // then store both, and not work the roubles out anew in a way that changes them.
    type(c, "SUMMADOCUM", 925.0);
    EXPECT_DOUBLE_EQ(F(c, "SUMMADOCUMVISIBLE").AsFloat(), 10.0);
    c->SaveBtn->click();
    const int key = c->DocumentKey();
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(key)).toDouble(), 925.0);
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where cdDocum = %1").arg(key)).toDouble(),
        10.0);

    // "Пересчет полей" off: the sums no longer follow each other.
    c->RecalcMI->trigger();
    EXPECT_FALSE(c->RecalcMI->isChecked());
    // With recalculation on, 1850 roubles at 92.5 would give 20. The 10 from before has to stay.
    type(c, "SUMMADOCUM", 1850.0);
    EXPECT_DOUBLE_EQ(F(c, "SUMMADOCUMVISIBLE").AsFloat(), 10.0);
    // A change of the VAT rate is a second way to set off the recalculation, and it must be just
    // as quiet while the item is off.
    type(c, "NDS_P", 10.0);
    EXPECT_DOUBLE_EQ(F(c, "SUMMADOCUMVISIBLE").AsFloat(), 10.0);
    c->RecalcMI->trigger();
    EXPECT_TRUE(c->RecalcMI->isChecked());
    // A new sum is typed because switching the item on again is not itself the subject here. One
    // more unit of currency, 1942.5 / 92.5, gives 21, which neither the old 10 nor the skipped 20
    // could be mistaken for.
    type(c, "SUMMADOCUM", 1850.0 + 92.5);
    EXPECT_DOUBLE_EQ(F(c, "SUMMADOCUMVISIBLE").AsFloat(), 21.0);
    close(c);
}

TEST_F(WarCardTest, AdditionalExpensesSetOrClearBit512Only)
{
    const struct
    {
        // The bit is 512. Setting it turns 3 into 515 and clearing it turns 515 back into 3. In
        // the third case 1536 is 1024 + 512, so the bit is already there when the item becomes
        // checked, and it must not be added a second time. In the last one it is missing already,
        // and nothing may be subtracted from 1024.
        int options;
        bool checkBefore; // the item's check before the click, agreeing with the bit or not
        int after;
    } cases[] = {
        {3, false, 515},
        {515, true, 3},
        // Check and bit disagreeing: the check decides, the other bits stay.
        {1536, false, 1536},
        {1024, true, 1024},
    };
    const int order = demoOrder(22);
    for (const auto &k : cases) {
        // The options are written before the card is opened, so that it loads the value of this
        // case and not what the previous one saved.
        asOwner(QStringLiteral("update DocumRef set Options = %1 where cdDocum = %2").arg(k.options).arg(order));
        TWarCardForm *c = open(22, order);
        ASSERT_TRUE(c);
        // setChecked changes the check without triggering the action, so it can be made to
        // disagree with the bit without running the command.
        c->AddExpensesMI->setChecked(k.checkBefore);
        // Triggering a checkable action turns its check over first, so the command sees the new
        // state: a check of false before the click means that the bit is to be set.
        c->AddExpensesMI->trigger();
        EXPECT_EQ(F(c, "OPTIONS").AsInteger(), k.after) << k.options;
        // Whatever the check was before, after the click it must agree with the bit again.
        EXPECT_EQ(c->AddExpensesMI->isChecked(), (k.after & 512) != 0) << k.options;
        c->SaveBtn->click();
        EXPECT_EQ(selectOne(QStringLiteral("select Options from DocumRef where cdDocum = %1").arg(order)).toInt(),
                  k.after);
        close(c);
    }
}

TEST_F(WarCardTest, ASaveTellsTheParentAndASecondParentOfType131)
{
    const int order = statementOrder();
    const int statement =
        selectOne(QStringLiteral("select cdDocumParent from DocumRef where cdDocum = %1").arg(order)).toInt();
    // The second parent is a document made for this test, with a fixed key. It exists in both
    // cases; only the link to it differs, so a notification can come from the link alone.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient,"
                           " cdClientUser) values (7131, 131, 'К-1', 'TODAY', 1010, 1030, 1101)"));
    const struct
    {
        int secondType;
        bool secondTold;
    } cases[] = {{0, false}, {131, true}};
    for (const auto &k : cases) {
        // The link is removed at the start of each pass and added only where the case names a
        // type, so the first case runs with none.
        asOwner(QStringLiteral("delete from DocumLink where cdDocumFrom = %1 and cdDocumTo = 7131").arg(order));
        if (k.secondType)
            asOwner(QStringLiteral("insert into DocumLink (cdDocumFrom, cdDocumTo, cdSignLink) values (%1, 7131, 0)")
                        .arg(order));
        TWarCardForm *c = open(22, order);
        ASSERT_TRUE(c);
        // The card finds its second parent through the link table; without a link the field is 0.
        EXPECT_EQ(F(c, "CDDOCUMPARENT2").AsInteger(), k.secondType ? 7131 : 0);
        // Made after the card has opened and anew for each case, so it counts only what this one
        // save sends.
        NotifyRecorder recorder;
        // Something has to be changed, or there would be nothing to save and nobody to tell.
        type(c, "COMMENT", QStringLiteral("Выплата"));
        c->SaveBtn->click();
        viewstest::processEvents();
        // Counts the exact pair of code and key, so other notifications of the same save do not
        // disturb the result.
        const auto told = [&](int key) {
            return std::count(recorder.received.begin(), recorder.received.end(),
                              std::make_pair(views::kNotifyParentSaved, key));
        };
        // The statement must be told exactly once in both cases: a second parent neither replaces
        // the first nor doubles its message.
        EXPECT_EQ(told(statement), 1) << k.secondType;
        EXPECT_EQ(told(7131), k.secondTold ? 1 : 0) << k.secondType;
        close(c);
    }
}

} // namespace

namespace {

// The report functions and each run's data module with the window's
// context, as the program installs them.

// The sum without VAT of every kind of money document is the sum less the VAT, in the document's
// currency and in roubles, and follows the sum and the VAT when either changes.
TEST_F(WarCardTest, TheSumWithoutVatIsTheSumLessTheVatKeptWithTheSum)
{
    const struct
    {
        int type;
        double rate;
        double sum;
        double vat;
        double without;    // in the document's currency
        double withoutRub; // in roubles
    } cases[] = {
        {21, 1, 1200, 200, 1000, 1000},    // cash receipt order
        {22, 1, 590, 90, 500, 500},        // cash expense order
        {5, 1, 12000, 2000, 10000, 10000}, // payment order
        {50, 1, 3600, 600, 3000, 3000},    // promissory note issued
        {25, 100, 120, 20, 100, 10000},    // statement line in euro at 100
        {21, 1, 700, 0, 700, 700},         // no VAT
    };
    for (const auto &c : cases) {
        // The key is drawn beforehand, since the row is inserted without a card and has to be
        // found again by it.
        const int key = shell::NextKey(QStringLiteral("DocumRef"));
        // The insert gives only the sum and the VAT; both sums without VAT are left out, so what
        // is read back was worked out by the database. The currency is 1 in every case, and the
        // roubles depend on the rate given here.
        exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                            "cdMoney, MoneyRate, SummaDocumVisible, NDSVisible) values (:K, :T, 'БН', "
                            "'2026-12-01', 1010, 1104, 1, :R, :S, :N)"),
             {{QStringLiteral("K"), key},
              {QStringLiteral("T"), c.type},
              {QStringLiteral("R"), c.rate},
              {QStringLiteral("S"), c.sum},
              {QStringLiteral("N"), c.vat}});
        const QString where = QStringLiteral(" from DocumRef where cdDocum = :K");
        EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select SummaDocumPrevVisible") + where, {{"K", key}}).toDouble(),
                         c.without)
            << c.type;
        EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select SummaDocumPrev") + where, {{"K", key}}).toDouble(),
                         c.withoutRub)
            << c.type;
        // the VAT corrected afterwards: the sum without it follows
        exec(QStringLiteral("update DocumRef set NDSVisible = :N where cdDocum = :K"),
             {{QStringLiteral("K"), key}, {QStringLiteral("N"), c.vat / 2}});
        // Halving the VAT raises the sum without it: for the first order 1200 - 100 = 1100. For
        // the order without VAT the update writes 0 again, and 700 must stay.
        EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select SummaDocumPrevVisible") + where, {{"K", key}}).toDouble(),
                         c.sum - c.vat / 2)
            << c.type;
    }
}

// Adds to the accounting fixture what a print run needs: the report functions, and a data module
// for each report that is run.
class MoneyPrintTest : public accountingtest::AccountingTest
{
protected:
    // The base fixture is set up first; the functions and the preparer are added on top of it.
    void SetUp() override
    {
        AccountingTest::SetUp();
        reports::RegisterReportFunctions();
        // Called for each report before it runs. It gives the report a data module of its own,
        // filled with the context of the window that prints.
        reports::addRunPreparer([this](report::Report &report, const views::TGlbRec &context) {
            auto dm = std::make_unique<reports::TRepDM>();
            // The payment order asks for its signatures.
            dm->setSignatoryChooser([](const QString &, shell::TVariantMap &result) {
                // Fixed names take the place of the dialog for the signatures, so printing does
                // not wait for a user. Returning true means that the choice was confirmed.
                result.SetValue(QStringLiteral("DirectorName"), QStringLiteral("Ромашкин И. П."));
                result.SetValue(QStringLiteral("BookKeepName"), QStringLiteral("Бухгалтерова М. И."));
                result.SetValue(QStringLiteral("GaveOutName"), QStringLiteral("Кассова Н. Ю."));
                result.SetValue(QStringLiteral("GetName"), QStringLiteral("Кассова Н. Ю."));
                return true;
            });
            // The module takes the context before it is attached, so the report never meets a
            // module without one.
            dm->TakeContext(context);
            dm->attach(report);
            // The report goes on using the module after this function has returned, so the fixture
            // keeps it alive until the test is over.
            modules.push_back(std::move(dm));
        });
    }
    // Taken down in reverse: first the preparer, which holds a pointer to this fixture, then the
    // modules it made, and the base fixture last.
    void TearDown() override
    {
        reports::clearRunPreparers();
        modules.clear();
        AccountingTest::TearDown();
    }
    std::vector<std::unique_ptr<reports::TRepDM>> modules;
};

TEST_F(MoneyPrintTest, TheDemoPrintFormsShowTheirDocument)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const struct
    {
        int type;
        const char *group;
        // Texts that must appear somewhere on the printed pages. Their place and order are not
        // checked, so a form may be rearranged as long as it still shows them.
        QStringList texts;
        const char *number = "1";
    } cases[] = {
        {5,
         "PlatCMain",
         {QStringLiteral("ПЛАТЁЖНОЕ ПОРУЧЕНИЕ № 200"), QStringLiteral("Двенадцать тысяч рублей 00 копеек"),
          QStringLiteral("12 000,00"), QStringLiteral("ООО «Ромашка»"), QStringLiteral("40702810400000000002"),
          QStringLiteral("40702811000000004001"), QStringLiteral("Оплата по счёту № 15 за товар"),
          QStringLiteral("Ромашкин И. П."), QStringLiteral("КПП 526001001")},
         "200"},
        {23,
         "WriteCardMain",
         {QStringLiteral("Банковская выписка № 1 от "), QStringLiteral("Входящий остаток: 0,00"),
          QStringLiteral("Комиссия банка за ведение счёта"), QStringLiteral("Обороты:"), QStringLiteral("20 000,00"),
          QStringLiteral("12 350,00"), QStringLiteral("Исходящий остаток: 7 650,00")}},
        {21,
         "WarCardInMain",
         {QStringLiteral("ООО «Ромашка»"), QStringLiteral("ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР № 1"), today,
          QStringLiteral("Принято от"), QStringLiteral("ООО «Поставка плюс»"), QStringLiteral("Счёт № С-302"),
          QStringLiteral("6 000,00"), QStringLiteral("1 000,00"), QStringLiteral("Шесть тысяч рублей 00 копеек"),
          QStringLiteral("Возврат аванса наличными"), QStringLiteral("Бухгалтерова М. И."),
          QStringLiteral("Получил кассир"), QStringLiteral("Кассова Н. Ю.")}},
        {22,
         "WarCardOutMain",
         {QStringLiteral("РАСХОДНЫЙ КАССОВЫЙ ОРДЕР № 1"), QStringLiteral("Выдать"),
          QStringLiteral("Кассирова Ольга Николаевна"), QStringLiteral("Заявление на аванс"),
          QStringLiteral("2 500,00"), QStringLiteral("Две тысячи пятьсот рублей 00 копеек"),
          QStringLiteral("Под отчёт на хозяйственные расходы"), QStringLiteral("Ромашкин И. П."),
          QStringLiteral("Бухгалтерова М. И."), QStringLiteral("Выдал кассир"), QStringLiteral("Кассова Н. Ю.")}},
        {63,
         "WarVedCMain",
         {QStringLiteral("ПЛАТЁЖНАЯ ВЕДОМОСТЬ № 1 от ") + today, QStringLiteral("Кладовщиков Пётр Сергеевич"),
          QStringLiteral("15 000,00"), QStringLiteral("Кассирова Ольга Николаевна"), QStringLiteral("12 000,00"),
          QStringLiteral("Итого"), QStringLiteral("27 000,00"),
          QStringLiteral("Двадцать семь тысяч рублей 00 копеек")}},
    };
    for (const auto &k : cases) {
        // Type and number pick the document, and the lowest key decides if several match. Only the
        // payment order has a number other than the default "1".
        const int key = selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = %1 and "
                                                 "DocNumber = :N")
                                      .arg(k.type),
                                  {{QStringLiteral("N"), QLatin1String(k.number)}})
                            .toInt();
        // All these cards share one base form, which is enough to reach the print menu whatever
        // the document's type.
        auto *card = showDocument<accounting::TMoneyCardForm>(k.type, key);
        ASSERT_TRUE(card && card->PrintMI) << k.type;
        // A new directory for every card, removed at the end of the pass, so no card's menu can be
        // served from files another one left.
        QTemporaryDir cache;
        reports::TMenuGenerator generator(cache.path());
        // Fills the card's print menu with the reports of the group; an empty menu means that the
        // group has none, and the test stops there.
        generator.BuildReportMenu(card->PrintMI, QLatin1String(k.group));
        ASSERT_FALSE(card->PrintMI->actions().isEmpty()) << k.group;
        QStringList printed;
        // Takes the place of the preview window: the report is prepared as usual, but its pages
        // are read as text into printed and nothing is shown.
        reports::setReportShower([&](report::Report &r) {
            const bool prepared = r.prepare();
            for (int page = 0; page < r.preparedReport().pageCount(); ++page)
                printed << r.preparedReport().pageTexts(page);
            return prepared;
        });
        // The last entry of the menu is the one run; constLast needs the check for an empty menu
        // made above.
        generator.ReportClick(card->PrintMI->actions().constLast());
        // The replacement refers to this pass's printed list, so it has to be withdrawn before the
        // list goes out of scope.
        reports::setReportShower({});
        // Thousands are set apart by a no-break space.
        const QString all = printed.join(QLatin1Char('\n')).replace(QChar(0x00A0), QLatin1Char(' '));
        // EXPECT and not ASSERT, so that one run names every text missing from a form.
        for (const QString &text : k.texts)
            EXPECT_TRUE(all.contains(text)) << k.group << ": " << text.toStdString();
        closeForms();
    }
}

// F2 is the save key of every money card, the VAT invoice, the accounting
// statement, the advance report and the power of attorney among them: one
// action of the window bears it, enabled exactly while there is something to
// save, and the key saves what was typed.
TEST_F(MoneyPrintTest, F2SavesEveryMoneyCard)
{
    const struct
    {
        // Two types come twice, once with the focus the card chooses itself and once from inside
        // the grid of lines, where the key could be caught before it reaches the window.
        int type;
        const char *number;
        const char *field;           // one the card writes
        const char *focus = nullptr; // the control the key is pressed in, else the card's own choice
    } cards[] = {{5, "200", "DOCNUMBER"},          {21, "1", "COMMENT"},    {22, "1", "COMMENT"},
                 {23, "1", "DOCNUMBER"},           {63, "1", "COMMENT"},    {29, "ВХ-1501", "COMMENT"},
                 {30, "А-64", "COMMENT"},          {45, "БС-1", "COMMENT"}, {60, "АО-1", "COMMENT"},
                 {60, "АО-1", "COMMENT", "ListG"}, {61, "Д-7", "COMMENT"},  {61, "Д-7", "COMMENT", "ListG"}};
    for (const auto &c : cards) {
        SCOPED_TRACE(testing::Message() << c.type << (c.focus ? c.focus : ""));
        const int key = selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = %1 and "
                                                 "DocNumber = :N")
                                      .arg(c.type),
                                  {{QStringLiteral("N"), QString::fromUtf8(c.number)}})
                            .toInt();
        const QString column = QLatin1String(c.field);
        // The value from before is remembered, to be put back at the end of the pass.
        const QString stored =
            selectOne(QStringLiteral("select %1 from DocumRef where cdDocum = %2").arg(column).arg(key)).toString();
        auto *card = showDocument<accounting::TMoneyCardForm>(c.type, key);
        ASSERT_TRUE(card);
        // Actions are looked for at every depth of the card, so a second F2 on a nested control is
        // found too. Qt triggers neither of two actions that share a key in the same window.
        QList<QAction *> f2;
        for (QAction *a : card->findChildren<QAction *>())
            if (a->shortcut() == QKeySequence(Qt::Key_F2))
                f2 << a;
        ASSERT_EQ(f2.size(), 1) << "one owner of F2, or the key is ambiguous";
        // A freshly opened card must not offer a save, which also proves that the enabled state
        // below comes from the typed value.
        EXPECT_FALSE(f2.front()->isEnabled()) << "nothing to save yet";
        if (!card->CardQ->isEditing())
            card->CardQ->Edit();
        // Set through the field, as a bound control would do it. The value is short and unlike the
        // demo's own, so it can be recognised in the table.
        card->CardQ->FieldByName(column)->setValue(QStringLiteral("F2-1"));
        // Gives the action time to be enabled; a disabled action would not answer the key.
        viewstest::processEvents();
        EXPECT_TRUE(f2.front()->isEnabled());
        // A shortcut of a window works only while that window is active, so the card is activated
        // before the key is pressed.
        card->activateWindow();
        if (c.focus) {
            // The control is found by its object name; if it were renamed, the assertion would
            // stop the test instead of pressing the key elsewhere.
            auto *control = card->findChild<QWidget *>(QLatin1String(c.focus));
            ASSERT_TRUE(control);
            control->setFocus();
        }
        viewstest::processEvents();
        // The key goes to the control that really has the focus, as it would for a user, or to the
        // card itself when none has it.
        QWidget *target = card->focusWidget();
        QTest::keyClick(target ? target : card, Qt::Key_F2);
        viewstest::processEvents();
        // Read from the table, so it shows that the key led to a stored value and not just to a
        // changed field.
        EXPECT_EQ(selectOne(QStringLiteral("select %1 from DocumRef where cdDocum = %2").arg(column).arg(key))
                      .toString()
                      .trimmed(),
                  QStringLiteral("F2-1"));
        EXPECT_FALSE(f2.front()->isEnabled()) << "saved";
        closeForms();
        // Puts the old value back after the card is closed. Types 60 and 61 are tested again on
        // the same documents: if "F2-1" were still stored there, the second pass would find it
        // even when the key had saved nothing.
        exec(QStringLiteral("update DocumRef set %1 = :C where cdDocum = :K").arg(column),
             {{QStringLiteral("C"), stored}, {QStringLiteral("K"), key}});
    }
}

} // namespace
