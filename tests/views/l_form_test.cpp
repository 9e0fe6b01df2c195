// The older base forms on the demo database: the one-field search, the list
// window's New and Edit with and without a card, the card's save question,
// the modal showing without Select, and the navigator on a query.
#include "views/l_form.h"

#include "controls/hot_button.h"
#include "controls/my_db_navigator.h"
#include "controls/ref_grid.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "shell/services/register_form.h"
#include "shell/services/reopen_query.h"
#include "tests/shell/services/items_fixture.h"
#include "views/card_form.h"
#include "views/search_info_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The smallest card a list can open: a select on T_ITEMS and an update that finds its row through
// :OLD_ID, so NAME is the one column it writes.
class ItemCard : public views::TCardForm
{
public:
    ItemCard()
    {
        // Same text as the name ACardAsksToSaveAndReopensOnThePostedRecord registers the class
        // under and puts into LFP.NameCardForm.
        setObjectName(QStringLiteral("ItemCard"));
        CardQ->sqlColums = {QStringLiteral("select ID, NAME")};
        CardQ->sqlFromTables = {QStringLiteral("T_ITEMS")};
        CardUpd->setModifySQL(QStringLiteral("update T_ITEMS set NAME = :NAME where ID = :OLD_ID"));
    }
};

// Stands outside the fixture because the form registry is given its address. A QPointer turns null
// when its widget is deleted, so it never points at a card that is gone.
QPointer<QWidget> g_card;

class LFormTest : public servicestest::ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        // Rows 4 to 6 are added to the three the base fixture stores, which gives the six the
        // search test counts at its end. 'a%b' and 'axb' differ only in the middle character, so a
        // pattern with % finds both while a plain comparison could not.
        asOwner(QStringLiteral("insert into T_ITEMS (ID, NAME) values (4, 'abc')"));
        asOwner(QStringLiteral("insert into T_ITEMS (ID, NAME) values (5, 'a%b')"));
        asOwner(QStringLiteral("insert into T_ITEMS (ID, NAME) values (6, 'axb')"));
        form = std::make_unique<views::TLForm>();
        form->ListQ->sqlColums = {QStringLiteral("select ID, NAME")};
        form->ListQ->sqlFromTables = {QStringLiteral("T_ITEMS")};
        form->ListQ->sqlOrderBy = {QStringLiteral("ID")};
        form->ListUpd->setModifySQL(QStringLiteral("update T_ITEMS set NAME = :NAME where ID = :OLD_ID"));
        form->ListQ->AutoAppUpd = true;
        form->LFP.KeyNameField = QStringLiteral("ID");
        // The list is static and outlives each test object, so texts left by an earlier case have
        // to go first.
        errors.clear();
        // The handler captures nothing and reaches errors only because that is static. A null
        // exception is stored as an empty string, so the list still grows and an isEmpty check
        // still notices it.
        ui::setExceptionHandler([](const std::exception *e, QObject *) noexcept {
            errors << (e ? QString::fromUtf8(e->what()) : QString());
        });
    }
    void TearDown() override
    {
        // Teardown runs against the order of setup: the handler goes first, then the form, and the
        // base fixture last, because the form's queries work on the tables that fixture provides.
        ui::setExceptionHandler(nullptr);
        form.reset();
        shell::resetFormRegistry();
        ItemsTest::TearDown();
    }

    std::unique_ptr<views::TLForm> form;
    static inline QStringList errors;
};

TEST_F(LFormTest, SearchesOneFieldWithTheChosenComparison)
{
    form->ListQ->Reopen();
    views::TSearchInfoForm search;
    search.SetQuery(form->ListQ);
    search.FieldWhere = QStringLiteral("NAME");
    EXPECT_TRUE(search.GotoButton->isEnabled());
    EXPECT_TRUE(search.SortCB->isChecked()) << "the query has an order";
    search.SortCB->setChecked(false);
    search.LikeRB->setChecked(true);
    // With LikeRB a text without % gets one at its end: ab becomes 'ab%', which fits only abc. The
    // next search types a%b, which already holds a %, so nothing is added and both a%b and axb are
    // found.
    search.ESearch->setText(QStringLiteral("ab"));
    search.SearchButtonClick();
    EXPECT_EQ(form->ListQ->sqlWhere.value(0), QStringLiteral("(NAME like 'ab%')"));
    EXPECT_EQ(form->ListQ->RecordCount(), 1);
    search.ESearch->setText(QStringLiteral("a%b"));
    search.SearchButtonClick();
    EXPECT_EQ(form->ListQ->sqlWhere.value(0), QStringLiteral("(NAME like 'a%b')")) << "a pattern as typed";
    EXPECT_EQ(form->ListQ->RecordCount(), 2);
    // If the quote ended the literal, the condition would become true for all six rows. No rows at
    // all shows that the whole text is compared with NAME as one value.
    search.ESearch->setText(QStringLiteral("x' or '1'='1"));
    search.EqualRB->setChecked(true);
    search.SearchButtonClick();
    EXPECT_EQ(form->ListQ->RecordCount(), 0) << "the value is one literal";
    EXPECT_FALSE(search.GotoButton->isEnabled());
    // EqualRB is still chosen here, yet an empty text must remove the condition altogether instead
    // of looking for an empty NAME.
    search.ESearch->setText(QString());
    search.SearchButtonClick();
    EXPECT_TRUE(form->ListQ->sqlWhere.isEmpty());
    EXPECT_EQ(form->ListQ->RecordCount(), 6) << "an empty text lists all";

    search.show();
    // A widget has the keyboard focus only in the active window, so without show and this call the
    // GotoButton check at the end could not hold.
    QApplication::setActiveWindow(&search);
    search.ESearch->setText(QStringLiteral("ABC"));
    // The stored name is abc, so ABC can match only because the column goes through UpCaseStr
    // before it is compared.
    search.UpCaseCB->setChecked(true);
    search.SearchButtonClick();
    EXPECT_EQ(form->ListQ->sqlWhere.value(0), QStringLiteral("(UpCaseStr (NAME) = 'ABC')"));
    EXPECT_EQ(form->ListQ->RecordCount(), 1);
    EXPECT_TRUE(search.GotoButton->hasFocus()) << "one row found: Enter selects it";
}

TEST_F(LFormTest, NewAndEditWorkInPlaceWithoutACard)
{
    // The handler is called directly while the query is closed. It must answer with a message and
    // start no insert; once the form is shown, the button itself is disabled in this state.
    form->NewBtnClick();
    EXPECT_EQ(answerer.asked.size(), 1);
    EXPECT_EQ(answerer.asked.value(0).text, QStringLiteral("Набор данных закрыт. Выполните \"фильтр\"."));
    form->show();
    EXPECT_FALSE(form->NewBtn->isEnabled());
    form->ListQ->Reopen();
    EXPECT_TRUE(form->NewBtn->isEnabled());
    EXPECT_TRUE(form->EditBtn->isEnabled());
    // LFP.NameCardForm is left unset here, so editing happens in ListQ itself. Each Cancel brings
    // the query out of its edit state before the next button is tried.
    form->EditBtnClick();
    EXPECT_EQ(form->ListQ->State(), data::DataSetState::Edit);
    form->ListQ->Cancel();
    form->NewBtnClick();
    EXPECT_EQ(form->ListQ->State(), data::DataSetState::Insert);
    form->ListQ->Cancel();
    EXPECT_FALSE(form->ListNV->button(controls::TNavigateBtn::nbRefresh)->isEnabled()) << "a query";
    EXPECT_TRUE(form->ListNV->button(controls::TNavigateBtn::nbNext)->isEnabled());
}

TEST_F(LFormTest, AnUnknownCardFormIsReported)
{
    form->LFP.NameCardForm = QStringLiteral("Foo");
    // Caught by hand instead of with EXPECT_THROW because the message text is compared too;
    // ADD_FAILURE covers the path where nothing is thrown.
    try {
        form->FindCardForm();
        ADD_FAILURE();
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Форма Foo не найдена."));
    }
}

TEST_F(LFormTest, ShowModalNoSelectRestoresSelect)
{
    form->SelectBtn->show();
    // Set to true beforehand so that both the switch to false during the showing and the return to
    // true afterwards can be seen.
    form->ListGR->SetStopModalEnter(true);
    bool disabledWhileShown = false, enterOff = false;
    // ShowModalNoSelect blocks in its own event loop, so a zero timer is the way to look at the
    // form while it is open. The captured locals stay alive because the test waits in that call,
    // and reject ends the loop with the result Rejected.
    QTimer::singleShot(0, [&] {
        disabledWhileShown = !form->SelectBtn->isEnabled();
        enterOff = !form->ListGR->GetStopModalEnter();
        form->reject();
    });
    EXPECT_EQ(views::TLForm::ShowModalNoSelect(*form), QDialog::Rejected);
    EXPECT_TRUE(disabledWhileShown);
    EXPECT_TRUE(enterOff);
    EXPECT_TRUE(form->SelectBtn->isEnabled());
    EXPECT_TRUE(form->ListGR->GetStopModalEnter());
}

TEST_F(LFormTest, ACardAsksToSaveAndReopensOnThePostedRecord)
{
    shell::RegisterFormClass<ItemCard>(QStringLiteral("ItemCard"), &g_card);
    form->LFP.NameCardForm = QStringLiteral("ItemCard");
    // The list calls its key T__ID while the card's query has a plain ID, and the card is expected
    // to end up with KeyField ID. All of this is set before show, since OpenQueryOnShow makes show
    // open the query.
    form->LFP.KeyFix = QStringLiteral("ID =");
    form->LFP.KeyNameField = QStringLiteral("T__ID");
    form->ListQ->sqlColums = {QStringLiteral("select ID as T__ID, NAME")};
    form->LFP.OpenQueryOnShow = true;
    form->show();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    auto *card = dynamic_cast<ItemCard *>(form->cardForm());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->KeyField, QStringLiteral("ID"));
    form->ListQ->Locate(QStringLiteral("T__ID"), 2);
    answerer.answer = ui::Button::Yes;
    QString shownName, afterSave;
    // Runs while EditBtnClick holds the card open: it changes the name, clicks Save, which is
    // answered with Yes, reads the name again and closes the card. Without the final reject
    // EditBtnClick would not return.
    QTimer::singleShot(0, [&] {
        shownName = card->CardQ->FieldByName(QStringLiteral("NAME"))->AsString();
        card->CardQ->Edit();
        card->CardQ->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("renamed"));
        card->SaveBtn->click();
        // A query left closed by the save gives an empty text here, so the comparison below fails
        // with a clear message instead of an exception inside the timer.
        afterSave = card->CardQ->Active() ? card->CardQ->FieldByName(QStringLiteral("NAME"))->AsString() : QString();
        card->reject();
    });
    form->EditBtnClick();
    EXPECT_EQ(shownName, QStringLiteral("item 2"));
    EXPECT_EQ(afterSave, QStringLiteral("renamed")) << "reopened on the posted record";
    ASSERT_FALSE(answerer.asked.isEmpty());
    EXPECT_EQ(answerer.asked.value(0).text, QStringLiteral("Сохранить изменения ?"));
    EXPECT_TRUE(card->Saved);
    // stored() is indexed from 0, so value(1) is the second item, the one the list was placed on
    // by Locate.
    EXPECT_EQ(stored().value(1), QStringLiteral("2 renamed"));
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("renamed"));
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("T__ID"))->AsInteger(), 2) << "the list keeps the row";

    // Begins like a number but is not one as a whole. OpenData must throw instead of opening the
    // card with such a key.
    card->KeyValue = QStringLiteral("2) or (1=1");
    EXPECT_THROW(card->OpenData(), std::exception) << "the key is an integer text only";
    form->hide();
    EXPECT_EQ(form->cardForm(), nullptr) << "the card it made is handed back";
}

} // namespace
