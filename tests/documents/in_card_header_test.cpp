/*
 * Opens incoming-invoice cards on the demo database and checks their header, menus, row of line
 * buttons and reference columns through the widgets a user would touch. A test first prepares
 * rows, options or shell globals, because the card reads them while it opens, then calls open(),
 * acts on a control and compares the control, the card's queries and the stored row. Messages
 * raised by the card are collected in answerer, so a refusal shows up as one more text there.
 * Globals of the shell outlive a card, and a test that sets one puts it back at its end.
 */
#include "tests/documents/in_card_fixture.h"

#include "controls/db_edit.h"
#include "controls/find_grid_column.h"
#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/ob_context.h"
#include "controls/reference_chooser.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/store_vars.h"
#include "views/input_n_val_form.h"
#include "views/tool_panels.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace documentstest {
namespace {

using documents::TInCardNewForm;

// The helpers are static and work on the card they are given, so they hold no state between calls.
// A fatal assertion inside one leaves only that helper, and the calling test goes on to its own
// checks.
class InCardHeaderTest : public InCardTest
{
protected:
    // The look-up's entries as the user sees them.
    static QStringList stateTexts(const TInCardNewForm *card)
    {
        // Order is kept, so a comparison with the allowed states also checks the order in which
        // the look-up lists them.
        QStringList texts;
        for (int i = 0; i < card->SignStateCB->count(); ++i)
            texts << card->SignStateCB->itemText(i);
        return texts;
    }

    // The user picks a state in the look-up.
    static void chooseState(TInCardNewForm *card, const QString &text)
    {
        // findText gives -1 for a text that is not offered; without the assertion that index would
        // clear the selection and the failure would surface far from its cause.
        const int index = card->SignStateCB->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        card->SignStateCB->setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand. By then the box already shows the new text, which lets a test
        // see whether the card puts the old one back.
        emit card->SignStateCB->activated(index);
    }

    // Keys as the user presses them, Cyrillic letters included.
    static void typeInto(QWidget *edit, const QString &text)
    {
        edit->setFocus();
        // With the old text selected the first key replaces it; otherwise the new text would be
        // inserted into the old one.
        if (auto *line = qobject_cast<QLineEdit *>(edit))
            line->selectAll();
        for (const QChar ch : text) {
            // The key code is 0 because the line edit takes the character from the event's text,
            // which works for letters that have no Qt key constant. sendEvent delivers each key
            // before the next one is built.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(edit, &press);
        }
    }

    // The code dialog is answered with the text (OK) or cancelled (none).
    static void answerCode(const QString &text)
    {
        // Must be called before the action that opens the dialog: the zero timer waits for an
        // event loop, and the dialog's own loop is the one that runs it. The text is captured by
        // value because this function has returned by then.
        QTimer::singleShot(0, [text] {
            views::TInputNValForm *form = nullptr;
            // Hidden dialogs may still be among the top-level widgets, so only a visible one is
            // taken.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<views::TInputNValForm *>(w); f && f->isVisible())
                    form = f;
            ASSERT_NE(form, nullptr);
            // An empty text stands for Cancel, so this helper cannot confirm an empty code.
            if (text.isEmpty()) {
                form->CancelBtn->click();
                return;
            }
            form->edits().at(0)->setText(text);
            form->OkBtn->click();
        });
    }

    // Titles are collected in menu-bar order and include hidden menus, since the actions are not
    // filtered by visibility.
    static QStringList menuTitles(const TInCardNewForm *card)
    {
        QStringList titles;
        for (QAction *a : card->menuBar()->actions())
            titles << a->text();
        return titles;
    }

    // Needed before another open() in the same test: open() returns the first invoice card among
    // the open forms, so a card left open could be handed back instead of the new one.
    static void closeCard(TInCardNewForm *card)
    {
        card->close();
        // Lets the events queued by the close run before the caller goes on.
        viewstest::processEvents();
    }
};

TEST_F(InCardHeaderTest, TheHeaderControlsShowTheDocumentAndItsDelivery)
{
    // Both updates come before open(), as the card's query reads the row when it opens. Truck and
    // place count live in MoveOrderRef, comment and document in DocumRef, so the card has to show
    // a join of the two.
    asOwner(QStringLiteral("update MoveOrderRef set Truck = 'Вагон 17', PlaceHowMany = 4 where cdDocum = 100"));
    asOwner(QStringLiteral("update DocumRef set Comment = 'С рампы', Document = 'ТТН 5' where cdDocum = 100"));
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    const struct
    {
        const char *control;
        const char *field;
    } edits[] = {
        {"DocNumberE", "DOCNUMBER"},       {"DocumentE", "DOCUMENT"}, {"TruckE", "TRUCK"},
        {"PlaceHowManyE", "PLACEHOWMANY"}, {"CommentE", "COMMENT"},
    };
    // Each edit is compared with the field it should be bound to, so a control wired to a
    // neighbouring field fails under its own name.
    for (const auto &e : edits) {
        auto *edit = card->findChild<controls::TDBEdit *>(QLatin1String(e.control));
        ASSERT_TRUE(edit) << e.control;
        EXPECT_EQ(edit->text(), card->CardQ->FieldByName(QLatin1String(e.field))->AsString()) << e.control;
    }
    // The loop above would pass if edit and query were both stale; the literal ties them to the
    // value written at the start.
    EXPECT_EQ(card->findChild<controls::TDBEdit *>(QStringLiteral("TruckE"))->text(), QStringLiteral("Вагон 17"));
    EXPECT_EQ(card->CodeE->text(), QStringLiteral("100"));
    EXPECT_TRUE(card->CodeE->isReadOnly());
    EXPECT_EQ(card->ClientEmployeeE->text(), value(card->CardQ, "CLIENTEMPLOYEE").toString());

    // Every reference edit is checked for the list it chooses from, the key field it writes and
    // its caption. ClientRE and GoodsOutE share ClientRef, so only the key field tells them apart
    // here.
    const struct
    {
        controls::TKivDBRefEdit *edit;
        const char *reference;
        const char *key;
        const char *caption;
    } references[] = {
        {card->ClientRE, "ClientRef", "CDCLIENT", "Поставщик "},
        {card->ClientSelfRE, "FirmRef", "CDCLIENTSELF", "Получатель "},
        {card->GoodsOutE, "ClientRef", "CDGOODSOUT", "Гр.отправитель "},
        {card->MatOtvRE, "EmployeeRef", "CDGOODSIN", "Отв. лицо "},
        {card->DogovorE, "DogovorRef", "CDDOCUMDOG", "Договор "},
        {card->MoneyE, "MoneyRef", "CDMONEY", "Валюта"},
    };
    for (const auto &r : references) {
        EXPECT_EQ(r.edit->ReferenceName(), QLatin1String(r.reference)) << r.reference;
        EXPECT_EQ(r.edit->KeyField(), QLatin1String(r.key)) << r.reference;
        EXPECT_EQ(r.edit->GetCaption(), QString::fromUtf8(r.caption)) << r.reference;
    }
    EXPECT_EQ(card->ClientRE->ReferenceKind(), QStringLiteral("Common"));
    EXPECT_EQ(card->ClientSelfRE->ReferenceKind(), QStringLiteral("Firm"));
    EXPECT_EQ(card->ClientRE->textEdit()->text(), value(card->CardQ, "CLIENT").toString());
    EXPECT_FALSE(card->ClientRE->textEdit()->text().isEmpty());
    EXPECT_EQ(card->ClientSelfRE->keyEdit()->text(), QStringLiteral("1010"));
    // A chosen supplier or firm brings its main account.
    EXPECT_EQ(card->AccountC->FieldList(), QStringList{QStringLiteral("cdAccountClient=cdAccount")});
    // Each entry reads target=source: the card's cdAccountClientSelf is filled from cdAccount of
    // the chosen firm.
    EXPECT_EQ(card->AccountSelfC->FieldList(), QStringList{QStringLiteral("cdAccountClientSelf=cdAccount")});
    // The contract list is narrowed by this context, so it has to hold the header's firm, 1010,
    // the same key the firm edit shows.
    EXPECT_EQ(card->DogovCtx->GetValue(QStringLiteral("CDCLIENTSELF")).toQVariant().toInt(), 1010);
    EXPECT_EQ(card->DogovCtx->GetValue(QStringLiteral("CDSIGNDOCUM")).toQVariant().toInt(), 1);
    // isVisibleTo asks whether the control would show if the card did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(card->ComplDateDBE->isVisibleTo(card)) << "state 60 has no completion date";
}

TEST_F(InCardHeaderTest, TypedHeaderAndDeliveryFieldsAreSavedWithTheDocument)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    // The query is put into edit state first, so that the typed keys change the record.
    card->CardQ->Edit();
    const struct
    {
        const char *control;
        const char *text;
        // The alias names the table that must receive the value: D is DocumRef, M is MoveOrderRef.
        // One save has to write both.
        const char *column;
    } typed[] = {
        {"DocNumberE", "П-555", "D.DocNumber"},
        {"DocumentE", "ТТН 9", "D.Document"},
        {"PackE", "12", "D.Pack"},
        {"FioE", "Петров", "D.FIO"},
        {"CustomPercentE", "15", "D.Custom_Percent"},
        {"TruckE", "Фура 3", "M.Truck"},
        {"ThroughNameE", "Иванов", "M.ThroughName"},
        {"GoodsOrderE", "ГН-1", "M.GoodsOrder"},
        {"PlaceHowManyE", "6", "M.PlaceHowMany"},
        {"DocNumber2E", "ЗН-4", "D.DocNumber2"},
        {"CommentE", "Без тары", "D.Comment"},
    };
    // All the fields are typed before the single save, so a field lost when focus moves to the
    // next edit is caught as well.
    for (const auto &t : typed) {
        auto *edit = card->findChild<controls::TDBEdit *>(QLatin1String(t.control));
        ASSERT_TRUE(edit) << t.control;
        typeInto(edit, QString::fromUtf8(t.text));
    }
    EXPECT_TRUE(card->IsModified());
    card->SaveBtn->click();
    ASSERT_FALSE(card->IsModified());
    // Values are read back from the database and not from the card, and compared as text, so the
    // numeric columns have to come back as typed, such as 12 for Pack.
    for (const auto &t : typed)
        EXPECT_EQ(selectOne(QStringLiteral("select %1 from DocumRef D join MoveOrderRef M on M.cdDocum = D.cdDocum "
                                           "where D.cdDocum = 100")
                                .arg(QLatin1String(t.column)))
                      .toString(),
                  QString::fromUtf8(t.text))
            << t.column;
}

// A document without a contract shows "Нет" for it when opened and after a
// save, as a new one does before it.
TEST_F(InCardHeaderTest, NoContractReadsNetBeforeAndAfterASave)
{
    // The references as the program's collector answers key 0.
    struct ZeroIsNet : controls::ReferenceChooser
    {
        // This answer leaves its outputs untouched, so of the chooser's methods only ZeroValue can
        // supply the expected text.
        void GetValue(const QString &, int, QString &, bool &, controls::TobContext *) override {}
        void InputValue(const QString &, const QString &, int &, QString &, bool &, controls::TobContext *) override {}
        void ZeroValue(const QString &, int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
        {
            cdVal = 0;
            Val = QStringLiteral("Нет");
            Accept = true;
        }
        void ReleaseInstance(const QString &) override {}
    } references;
    // The chooser is kept as a plain pointer to a local object. The guard is declared after that
    // object and so runs before it is destroyed, also when an assertion ends the test early.
    controls::ReferenceChooser *before = controls::ReferenceChooser::defaultChooser();
    controls::ReferenceChooser::setDefaultChooser(&references);
    const auto restore = qScopeGuard([before] { controls::ReferenceChooser::setDefaultChooser(before); });
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->DogovorE->textEdit()->text(), QStringLiteral("Нет"));
    card->CardQ->Edit();
    // A change in an unrelated field makes the save real while the contract key stays 0.
    typeInto(card->findChild<controls::TDBEdit *>(QStringLiteral("DocumentE")), QStringLiteral("ТТН 10"));
    card->SaveBtn->click();
    ASSERT_FALSE(card->IsModified());
    EXPECT_EQ(card->DogovorE->textEdit()->text(), QStringLiteral("Нет"));
}

// The lines' buttons keep their whole captions on a narrow card: the row
// scrolls instead of squeezing them.
TEST_F(InCardHeaderTest, TheLineButtonsKeepTheirCaptionsOnANarrowCard)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    // 520 is meant to be narrower than the row needs; the visible scroll bar checked below
    // confirms that it is.
    card->resize(520, card->height());
    viewstest::processEvents();
    const QList<QPushButton *> buttons = card->ControlsSB->findChildren<QPushButton *>();
    // Keeps the loop from passing on an empty or nearly empty list.
    ASSERT_GE(buttons.size(), 5);
    for (const QPushButton *b : buttons) {
        if (!b->isVisibleTo(card))
            continue;
        SCOPED_TRACE(b->text().toStdString());
        // The width is measured against the caption in the button's own font, so the check holds
        // whatever font the platform picks.
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()));
    }
    auto *area = qobject_cast<QScrollArea *>(card->findChild<QWidget *>(QStringLiteral("ControlsSBArea")));
    ASSERT_TRUE(area);
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible()) << "the row scrolls";
    // The viewport's height excludes the horizontal scroll bar, so this fails if the bar takes its
    // space from the buttons.
    EXPECT_GE(area->viewport()->height(), card->ControlsSB->minimumSizeHint().height()) << "and is not cut below";
}

// At the size the card opens with every line button shows whole, without
// scrolling the row.
TEST_F(InCardHeaderTest, EveryLineButtonShowsWholeAtTheOpeningSize)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    card->resize(900, 747); // the opening size on a screen that holds it
    viewstest::processEvents();
    auto *area = qobject_cast<QScrollArea *>(card->findChild<QWidget *>(QStringLiteral("ControlsSBArea")));
    ASSERT_TRUE(area);
    // The viewport is brought into the card's coordinates and cut to the card's rectangle, so a
    // button counts as shown only if neither the scroll area nor the card's edge clips it.
    const QRect shown = QRect(area->viewport()->mapTo(card, QPoint(0, 0)), area->viewport()->size()) & card->rect();
    QList<QWidget *> controls;
    for (QPushButton *b : area->findChildren<QPushButton *>())
        controls << b;
    // These two are not push buttons, so the search above misses them. A missing one is skipped
    // here, but the count below still has to be reached.
    for (const char *name : {"ListDBN", "TypePriceDBList"})
        if (auto *w = area->findChild<QWidget *>(QLatin1String(name)))
            controls << w;
    ASSERT_GE(controls.size(), 9);
    for (const QWidget *w : controls) {
        if (!w->isVisibleTo(card))
            continue;
        const auto *b = qobject_cast<const QPushButton *>(w);
        SCOPED_TRACE((b ? b->text() : w->objectName()).toStdString());
        const QRect rect(w->mapTo(card, QPoint(0, 0)), w->size());
        // The whole rectangle must lie inside, so a button cut by one pixel fails. QRect's right()
        // is left plus width minus one, which matters when reading the message.
        EXPECT_TRUE(shown.contains(rect)) << "at " << rect.x() << "+" << rect.width() << " of " << shown.right();
    }
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
}

TEST_F(InCardHeaderTest, TheStateLookUpOffersTheTypesStatesAndWritesTheChoice)
{
    TInCardNewForm *card = open(101);
    ASSERT_TRUE(card);
    QStringList allowed;
    data::Query states(db());
    // The expected list comes from the same database, so the test does not fix the set of states,
    // only that the look-up shows them all in the same order.
    states.setSQL(QStringLiteral("select SignState from Select_Allowed_SignStates (1, 0, 0)"));
    for (states.Open(); !states.Eof(); states.Next())
        allowed << states.Fields(0)->AsString();
    EXPECT_TRUE(allowed.contains(QStringLiteral("Предварительный")));
    EXPECT_EQ(stateTexts(card), allowed);
    EXPECT_EQ(card->SignStateCB->currentText(), QStringLiteral("Обычный"));
    chooseState(card, QStringLiteral("Предварительный"));
    // Choosing must change the key and the name together: 100 goes with the name checked next.
    EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 100);
    EXPECT_EQ(value(card->CardQ, "SIGNSTATE").toString(), QStringLiteral("Предварительный"));
    EXPECT_TRUE(card->SaveBtn->isEnabled());
    // The save also reopens the document, so the text checked last comes from the stored state and
    // not from the earlier click.
    card->SaveBtn->click();
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignState from DocumRef where cdDocum = 101")).toInt(), 100);
    EXPECT_EQ(card->SignStateCB->currentText(), QStringLiteral("Предварительный")) << "after the reopen";
}

TEST_F(InCardHeaderTest, ALockedDocumentKeepsItsStateInTheLookUp)
{
    // The lock has to be in the row before the card opens. The state stays 60, so a refused choice
    // can be told from an accepted one, which would give 100.
    asOwner(QStringLiteral("update DocumRef set UpdateState = 10 where cdDocum = 101"));
    TInCardNewForm *card = open(101);
    ASSERT_TRUE(card);
    chooseState(card, QStringLiteral("Предварительный"));
    ASSERT_FALSE(answerer.messageTexts().isEmpty());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Нельзя изменить документ. Смените состояние."));
    EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 60);
    // chooseState had already moved the box to the other text, so this shows that the card
    // returned it to the record's state.
    EXPECT_EQ(card->SignStateCB->currentText(), QStringLiteral("Обычный"));
    EXPECT_FALSE(card->IsModified());
}

TEST_F(InCardHeaderTest, TheCompletionDateShowsOnlyInState70)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    const struct
    {
        // State 70 comes twice, with 100 between, so the date must appear again after it was
        // hidden and not just once.
        int state;
        bool shown;
    } cases[] = {{60, false}, {70, true}, {100, false}, {70, true}, {0, false}};
    for (const auto &c : cases) {
        if (!card->CardQ->isEditing())
            card->CardQ->Edit();
        // The visibility is read right after the field is set, with no event processing between,
        // so the card has to react to the field change itself.
        card->CardQ->FieldByName(QStringLiteral("CDSIGNSTATE"))->setAsInteger(c.state);
        EXPECT_EQ(card->ComplDateDBE->isVisibleTo(card), c.shown) << c.state;
        EXPECT_EQ(card->ComplDateL->isVisibleTo(card), c.shown) << c.state;
    }
}

TEST_F(InCardHeaderTest, TheRateComesFromTheCurrencyAtTheRealDateAndKursIsItsInverse)
{
    // The only rate added for currency 3 starts on 10 January. The 20th therefore finds 80, the
    // 10th itself finds it too, and the 9th finds nothing.
    asOwner(QStringLiteral("insert into MoneyRate (cdMoney, DateMoneyRate, Rate) values (3, '2020-01-10', 80)"));
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    // Set before the first trigger, since the main currency is what gives rate 1 without a row in
    // MoneyRate.
    shell::cdMoneyDefaultGlb = 1;
    const struct
    {
        int money;
        QDate realDate;
        double rate; // the rate after "Проставить курс"
        // True where a message is expected. In that row 80 is the rate left by the row before, so
        // the order of the rows matters.
        bool refused;
    } rates[] = {
        {3, QDate(2020, 1, 20), 80, false},
        {3, QDate(2020, 1, 9), 80, true}, // no rate yet on that day: the rate stays
        {1, QDate(2020, 1, 9), 1, false}, // the main currency is 1 on every day
        {3, QDate(2020, 1, 10), 80, false},
    };
    for (const auto &k : rates) {
        if (!card->CardQ->isEditing())
            card->CardQ->Edit();
        card->CardQ->FieldByName(QStringLiteral("CDMONEY"))->setAsInteger(k.money);
        card->CardQ->FieldByName(QStringLiteral("REALDATE"))->setAsDateTime(rtl::toDate(k.realDate));
        // Messages pile up over the loop, so the count before the trigger is kept and only the
        // difference is checked.
        const int messages = static_cast<int>(answerer.messageTexts().size());
        card->SetKursMI->trigger();
        EXPECT_DOUBLE_EQ(value(card->CardQ, "MONEYRATE").toDouble(), k.rate) << k.money;
        // The inverse has to follow at once: a rate of 80 gives 0.0125.
        EXPECT_DOUBLE_EQ(value(card->CardQ, "MONEYRATEOBR").toDouble(), 1.0 / k.rate) << k.money;
        EXPECT_EQ(static_cast<int>(answerer.messageTexts().size()), messages + (k.refused ? 1 : 0)) << k.money;
        if (k.refused) {
            EXPECT_TRUE(answerer.messageTexts().last().startsWith(QStringLiteral("Нет курса валюты")));
        }
    }
    shell::cdMoneyDefaultGlb = 0;

    const struct
    {
        // The edit takes the inverse, so 4 stores a rate of 1 / 4 = 0.25. Zero and -2 are refused
        // and leave 0.25 from the row before; then 0,5 and 0.5 both give 2, whichever decimal
        // separator is typed.
        const char *typed;
        double rate;
    } cases[] = {{"4", 0.25}, {"0", 0.25}, {"-2", 0.25}, {"0,5", 2}, {"0.5", 2}};
    auto *kurs = card->findChild<controls::TDBEdit *>(QStringLiteral("MoneyRateE"));
    ASSERT_TRUE(kurs);
    for (const auto &c : cases) {
        typeInto(kurs, QLatin1String(c.typed));
        card->CardQ->Post(); // the typed number is taken as the record is posted
        EXPECT_DOUBLE_EQ(value(card->CardQ, "MONEYRATE").toDouble(), c.rate) << c.typed;
        EXPECT_DOUBLE_EQ(value(card->CardQ, "MONEYRATEOBR").toDouble(), 1 / c.rate) << c.typed;
        EXPECT_DOUBLE_EQ(QString(kurs->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 1 / c.rate)
            << c.typed;
    }
    card->SaveBtn->click();
    // The last typed value, 0.5, is the one saved, and currency 3 below comes from the last row of
    // the first table.
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select MoneyRate from DocumRef where cdDocum = 100")).toDouble(), 2);
    EXPECT_EQ(selectOne(QStringLiteral("select cdMoney from DocumRef where cdDocum = 100")).toInt(), 3);
}

TEST_F(InCardHeaderTest, PriceCalcSwitchTogglesTheHeaderAndItsCheckMark)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->flPriceCalcMI);
    // The starting value is read and not assumed. Any value other than 1 counts as off, and two
    // triggers must bring an initial 0 or 1 back.
    const int before = value(card->CardQ, "FLPRICECALC").toInt();
    EXPECT_EQ(card->flPriceCalcMI->isChecked(), before == 1);
    card->flPriceCalcMI->trigger();
    EXPECT_EQ(value(card->CardQ, "FLPRICECALC").toInt(), before == 1 ? 0 : 1);
    EXPECT_EQ(card->flPriceCalcMI->isChecked(), before != 1);
    card->flPriceCalcMI->trigger();
    EXPECT_EQ(value(card->CardQ, "FLPRICECALC").toInt(), before == 1 ? 1 : 0);
    EXPECT_EQ(card->flPriceCalcMI->isChecked(), before == 1);
}

TEST_F(InCardHeaderTest, TheMenusComeInTheirOrder)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    const QStringList titles = menuTitles(card);
    const QStringList order{QStringLiteral("Справочники"), QStringLiteral("Состояние"), QStringLiteral("Печать"),
                            QStringLiteral("Проставить курс"), QStringLiteral("Панели")};
    // indexOf gives -1 for a missing title, which is not greater than the starting -1, so a
    // missing menu fails just like a misplaced one. Other menus may stand between these.
    int last = -1;
    for (const QString &title : order) {
        const int at = titles.indexOf(title);
        EXPECT_GT(at, last) << title.toStdString() << " in " << titles.join(QLatin1Char('|')).toStdString();
        last = at;
    }
    EXPECT_FALSE(card->LoadingMI->menuAction()->isVisible()) << "no ZAKAZY feature in the demo";
    QStringList state;
    // Every action of the menu is listed, so a new item or a separator, which has an empty text,
    // breaks the comparison.
    for (QAction *a : card->findChild<QMenu *>(QStringLiteral("N7"))->actions())
        state << a->text();
    EXPECT_EQ(state,
              (QStringList{QStringLiteral("Редактируемый"), QStringLiteral("Считать сумму учетную от суммы с НДС"),
                           QStringLiteral("Участвует в формировании базовых цен"), QStringLiteral("Пересчет полей"),
                           QStringLiteral("Пересчет от цены/суммы без НДС"), QStringLiteral("НДС включено в цену")}));
}

TEST_F(InCardHeaderTest, ThePanelsMenuHidesPanelsAndTheCardRemembersThem)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    QStringList items;
    for (QAction *a : card->PanelsMI->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Показать все"), QStringLiteral("Скрыть все"), QString(),
                                  QStringLiteral("Основная"), QStringLiteral("Доставка"),
                                  QStringLiteral("Дополнительно"), QStringLiteral("Подробно")}));
    // Index 4 is the delivery panel: two commands and a separator take 0 to 2, and the main panel
    // takes 3.
    QAction *delivery = card->PanelsMI->actions().at(4);
    EXPECT_TRUE(delivery->isChecked());
    delivery->trigger();
    EXPECT_FALSE(views::PanelShown(card->DeliveryP));
    EXPECT_TRUE(views::PanelShown(card->AdditionalP));
    closeCard(card);

    // Another document is opened on purpose: the hidden panel has to be remembered for the card,
    // not for one invoice.
    card = open(101);
    ASSERT_TRUE(card);
    EXPECT_FALSE(views::PanelShown(card->DeliveryP)) << "the layout kept the hidden panel";
    EXPECT_TRUE(views::PanelShown(card->HeaderPanel));
    QAction *again = card->PanelsMI->actions().at(4);
    EXPECT_EQ(again->text(), QStringLiteral("Доставка"));
    EXPECT_FALSE(again->isChecked());
    // Shows the panel again before the last close, which also checks that a panel hidden by the
    // kept layout can be brought back.
    again->trigger();
    EXPECT_TRUE(views::PanelShown(card->DeliveryP));
    closeCard(card);
}

TEST_F(InCardHeaderTest, SettingsNameTheOptionalControls)
{
    // A null pointer means the option is not set in that row, so a value from an earlier row stays
    // in force. The rows build on each other and cannot be reordered freely.
    const struct
    {
        const char *specLabel;
        const char *info;
        const char *infoLabel;
        const char *matOtv;
        bool specShown;
        const char *infoField; // empty: the extra edit is hidden
        // With no caption option set the second row expects "Код"; the third sets "Артикул" and
        // gets it. The fourth names a field that does not exist, which hides the edit although a
        // caption is still set.
        const char *infoCaption;
        const char *matOtvCaption;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, false, "", "", "Отв. лицо "},
        {"Спецзаказ", "ARTICUL", nullptr, "Кладовщик", true, "ARTICUL", "Код", "Кладовщик "},
        {"Спецзаказ", "ARTICUL", "Артикул", "Кладовщик", true, "ARTICUL", "Артикул", "Кладовщик "},
        {"", "NO_SUCH_FIELD", "Артикул", "Кладовщик", false, "", "", "Кладовщик "},
    };
    for (const auto &c : cases) {
        if (c.specLabel)
            setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("CD1_LABEL"), QString::fromUtf8(c.specLabel));
        if (c.info)
            setOption(1004, QStringLiteral("InCardForm"), QStringLiteral("InCardForm_Info"), QLatin1String(c.info));
        if (c.infoLabel)
            setOption(1004, QStringLiteral("InCardForm"), QStringLiteral("InCardForm_InfoL"),
                      QString::fromUtf8(c.infoLabel));
        if (c.matOtv)
            setOption(1004, QStringLiteral("InCardForm"), QStringLiteral("MatOtvCap"), QString::fromUtf8(c.matOtv));
        TInCardNewForm *card = open(100);
        ASSERT_TRUE(card);
        const std::string label = c.info ? c.info : "none";
        // Visibility is asked relative to the panel, so a panel hidden by the layout would not
        // change the result.
        EXPECT_EQ(card->SpecOrdCB->isVisibleTo(card->DeliveryP), c.specShown) << label;
        if (c.specShown) {
            EXPECT_EQ(card->SpecOrdCB->text(), QString::fromUtf8(c.specLabel));
        }
        const bool infoShown = *c.infoField != 0;
        EXPECT_EQ(card->InfoDE->isVisibleTo(card->AdditionalP), infoShown) << label;
        EXPECT_EQ(card->InfoL->isVisibleTo(card->AdditionalP), infoShown) << label;
        if (infoShown) {
            EXPECT_EQ(card->InfoDE->dataField(), QLatin1String(c.infoField));
            EXPECT_EQ(card->InfoL->text(), QString::fromUtf8(c.infoCaption));
            EXPECT_EQ(card->InfoDE->text(), value(card->ListQ, "ARTICUL").toString());
        }
        // The card adds a trailing space to the option: "Кладовщик" is shown as "Кладовщик ".
        EXPECT_EQ(card->MatOtvRE->GetCaption(), QString::fromUtf8(c.matOtvCaption)) << label;
        closeCard(card);
    }
}

TEST_F(InCardHeaderTest, AShiftTaskLoadsItsLinesAndMakesTheProductionClientTheSupplier)
{
    // The ZAKAZY word in this option is what makes the loading menu visible; without it the menu
    // is hidden.
    setOption(1004, QStringLiteral("General"), QStringLiteral("DEFINE"), QStringLiteral("OVRITA ZAKAZY"));
    shell::cdClientProductGlb = 1005;
    shell::ClientProductGlb = QStringLiteral("Производство");
    TInCardNewForm *card = open(-1);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->LoadingMI->menuAction()->isVisible());
    // Queued before the trigger, because the trigger returns only after the code dialog has been
    // closed.
    answerCode(QStringLiteral("100"));
    card->N3->trigger();
    // The card was opened with key -1, so a positive ID means the header was stored and the lines
    // had a document to belong to.
    const int cdDocum = card->Document()->ID();
    ASSERT_GT(cdDocum, 0) << "the new header was saved first";
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(cdDocum)).toInt(), 2);
    EXPECT_EQ(card->ListQ->RecordCount(), 2);
    // The fixture gives new invoices supplier 1023, so 1005 can only come from the load.
    EXPECT_EQ(selectOne(QStringLiteral("select cdClient from DocumRef where cdDocum = %1").arg(cdDocum)).toInt(), 1005);
    ASSERT_FALSE(answerer.messageTexts().isEmpty());
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Из сменно-суточного задания с кодом \"100\" было загружено 2 записей"));

    // A cancelled code loads nothing.
    const int messages = static_cast<int>(answerer.messageTexts().size());
    // A null text makes the helper press Cancel; the message and line counts must then stay as the
    // first load left them.
    answerCode(QString());
    card->N3->trigger();
    EXPECT_EQ(static_cast<int>(answerer.messageTexts().size()), messages);
    EXPECT_EQ(card->ListQ->RecordCount(), 2);
    shell::cdClientProductGlb = 0;
    shell::ClientProductGlb.clear();
}

TEST_F(InCardHeaderTest, ReferenceColumnsShowTheLinesNamesAndUnregisteredOnesChooseNothing)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    // Each row ties a grid column to the list it opens, the key field it writes and the context
    // that narrows the list, so a wrong link is reported by field name.
    const struct
    {
        const char *field;
        const char *reference;
        const char *key;
        const char *context;
    } cases[] = {
        {"MSH", "MshMayRef", "CDMSH", "MshMayContext"},
        {"MANUFACTURER", "ManufactRef", "CDMANUFACTURER", "ManufactCtx"},
        {"VERSIONNAME", "SpecVersionRef", "CDCREATEVERSION", "MshMayContext"},
        {"DEBET", "blnAccRef", "", "BlnC"},
        {"CREDIT", "blnAccRef", "", "BlnC"},
        {"ECONOMY", "EconomyRef", "CDECONOMY", "BlnC"},
        {"ECONOMYTYPE", "EconomyTypeRef", "CDECONOMYTYPE", ""},
    };
    for (const auto &c : cases) {
        const controls::TKivColumnDesc *column = controls::FindGridColumn(*card->ListKivGrid, QLatin1String(c.field));
        ASSERT_TRUE(column) << c.field;
        EXPECT_EQ(column->Kind, controls::ColumnKind::Reference) << c.field;
        EXPECT_EQ(column->Reference, QLatin1String(c.reference)) << c.field;
        EXPECT_EQ(column->KeyFieldName, QLatin1String(c.key)) << c.field;
        EXPECT_EQ(column->Context, QLatin1String(c.context)) << c.field;
    }
    // The result is used without a null check because the loop above has already required the
    // DEBET column to exist.
    EXPECT_TRUE(controls::FindGridColumn(*card->ListKivGrid, QStringLiteral("DEBET"))->RefDirectInput);
    // The line's own unit name stays; the unit list is not in this program yet.
    const QString unit = value(card->ListQ, "MSH").toString();
    const controls::TKivColumnDesc *msh = controls::FindGridColumn(*card->ListKivGrid, QStringLiteral("MSH"));
    // Choosing from a list that is not registered must return false and leave the unit and the
    // card's modified state alone.
    EXPECT_FALSE(card->ListKivGrid->ChooseReference(*msh, false));
    EXPECT_EQ(value(card->ListQ, "MSH").toString(), unit);
    EXPECT_FALSE(card->IsModified());
    // The accounts' context is the header's firm, type and date.
    EXPECT_EQ(card->BlnC->GetValue(QStringLiteral("CDCLIENTSELF")).toQVariant().toInt(), 1010);
    // The accounts are narrowed by the invoice's own date, so the context has to carry DOCDATE
    // unchanged.
    EXPECT_EQ(card->BlnC->GetValue(QStringLiteral("FROMDATE")).toQVariant(), value(card->CardQ, "DOCDATE"));
    EXPECT_EQ(card->MshMayContext->GetValue(QStringLiteral("CDMAIN")).toQVariant().toInt(),
              value(card->ListQ, "CDMAIN").toInt());
}

} // namespace
} // namespace documentstest
