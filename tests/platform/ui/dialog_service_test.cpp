/*
 * Exercises the shared DialogService along both of its paths. With an answerer installed,
 * questions go to it, and the scripted one records each request and replies from a queue. With
 * none, real Qt boxes open, and a timer set before the blocking call inspects and closes them from
 * inside the box's event loop. The answerer belongs to the single service instance and outlasts a
 * test unless removed, so every test that installs one must take it away again.
 */
#include "platform/ui/dialog_service.h"
#include "tests/support/scripted_answerer.h"

#include "platform/ui/wait_form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ui::Button;
using ui::DialogService;
using ui::MessageKind;

TEST(DialogServiceTest, StandardBoxesAskTheirQuestions)
{
    // This title is the caption expected of AskYesNoCancel and ShowMessage; the other boxes have
    // captions of their own.
    ui::DialogService::instance().setApplicationTitle(QStringLiteral("ЗИР: Организация"));
    struct Case
    {
        std::function<void()> call;
        MessageKind kind;
        QString caption;
        QList<Button> buttons;
        Button defaultButton;
    };
    DialogService &d = DialogService::instance();
    // The default buttons differ: Confirm offers Yes, AskYesNoCancel offers No.
    const Case cases[] = {
        {[&] { d.ErrorBox(QStringLiteral("t")); },
         MessageKind::Error,
         QStringLiteral("Ошибка"),
         {Button::Ok},
         Button::Ok},
        {[&] { d.InfoBox(QStringLiteral("t")); },
         MessageKind::Information,
         QStringLiteral("Информация"),
         {Button::Ok},
         Button::Ok},
        {[&] { (void)d.Confirm(QStringLiteral("t")); },
         MessageKind::Confirmation,
         QStringLiteral("Подтверждение"),
         {Button::Yes, Button::No},
         Button::Yes},
        {[&] { (void)d.AskYesNoCancel(QStringLiteral("t")); },
         MessageKind::Confirmation,
         QStringLiteral("ЗИР: Организация"),
         {Button::Yes, Button::No, Button::Cancel},
         Button::No},
        {[&] { d.ShowMessage(QStringLiteral("t")); },
         MessageKind::Plain,
         QStringLiteral("ЗИР: Организация"),
         {Button::Ok},
         Button::Ok},
    };
    for (const Case &c : cases) {
        // A fresh answerer for each case starts with no records, so a count of 1 proves that the
        // call asked exactly once. Nothing is queued, so the default button is the reply.
        ui::ScriptedAnswerer answers;
        c.call();
        ASSERT_EQ(answers.messages().size(), 1u);
        const ui::MessageRequest &m = answers.messages().front();
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.caption, c.caption);
        EXPECT_EQ(m.text, QStringLiteral("t"));
        EXPECT_EQ(m.buttons, c.buttons);
        EXPECT_EQ(m.defaultButton, c.defaultButton);
    }
}

TEST(DialogServiceTest, ScriptedAnswersComeInOrderThenDefaults)
{
    ui::ScriptedAnswerer answers;
    // Replies are used first in, first out: No goes to Confirm, Cancel to AskYesNoCancel.
    answers.answer(Button::No);
    answers.answer(Button::Cancel);
    DialogService &d = DialogService::instance();
    EXPECT_EQ(d.Confirm(QStringLiteral("Удалить?")), Button::No);
    EXPECT_EQ(d.AskYesNoCancel(QStringLiteral("Сохранить?")), Button::Cancel);
    EXPECT_EQ(answers.unanswered(), 0);
    // The queue is empty by now, so the question's default, No, comes back and the miss is
    // counted.
    EXPECT_EQ(d.AskYesNoCancel(QStringLiteral("Ещё?")), Button::No);
    EXPECT_EQ(answers.unanswered(), 1);
    EXPECT_EQ(answers.messageTexts(),
              QStringList({QStringLiteral("Удалить?"), QStringLiteral("Сохранить?"), QStringLiteral("Ещё?")}));
}

TEST(DialogServiceTest, InputBoxesKeepTheValueWhenCancelled)
{
    ui::ScriptedAnswerer answers;
    answers.answerInput(QStringLiteral("новое"));
    // An empty optional plays the user cancelling the box; an empty string would be an accepted
    // answer.
    answers.answerInput(std::nullopt);
    DialogService &d = DialogService::instance();
    QString value = QStringLiteral("старое");
    // InputQuery tells by its result whether the input was accepted and overwrites value in place,
    // while InputBox returns the text and on cancel hands back the one it was given.
    EXPECT_TRUE(d.InputQuery(QStringLiteral("Заголовок"), QStringLiteral("Имя"), value));
    EXPECT_EQ(value, QStringLiteral("новое"));
    EXPECT_EQ(d.InputBox(QStringLiteral("Заголовок"), QStringLiteral("Имя"), QStringLiteral("было")),
              QStringLiteral("было"));
    ASSERT_EQ(answers.inputs().size(), 2u);
    // The record keeps the text as it stood when the box was asked for, although value itself has
    // changed since.
    EXPECT_EQ(answers.inputs()[0].value, QStringLiteral("старое"));
    EXPECT_EQ(answers.inputs()[1].prompt, QStringLiteral("Имя"));
}

TEST(DialogServiceTest, AnswererUninstallsItself)
{
    {
        // Answerers nest: the destructor puts back the one that was installed before, down to
        // none. This relies on their going in reverse order of creation, as the scopes ensure
        // here.
        ui::ScriptedAnswerer outer;
        {
            ui::ScriptedAnswerer inner;
            EXPECT_EQ(DialogService::instance().answerer(), &inner);
        }
        EXPECT_EQ(DialogService::instance().answerer(), &outer);
    }
    EXPECT_EQ(DialogService::instance().answerer(), nullptr);
}

TEST(DialogServiceTest, QtBoxReturnsTheButtonClicked)
{
    // A leftover answerer would take the question and no Qt box would open.
    ASSERT_EQ(DialogService::instance().answerer(), nullptr);
    QString seenCaption;
    // Confirm blocks until the box closes, so the timer must be started first. It fires once the
    // box's own event loop runs, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenCaption = box->windowTitle();
        // Picking the button by its visible text ties the word the user sees to the value
        // returned.
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QStringLiteral("Нет"))
                b->click();
    });
    EXPECT_EQ(DialogService::instance().Confirm(QStringLiteral("Продолжить?")), Button::No);
    EXPECT_EQ(seenCaption, QStringLiteral("Подтверждение"));

    // Closing the window without choosing a button counts as Cancel, not as the default No.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(DialogService::instance().AskYesNoCancel(QStringLiteral("Закрыть?")), Button::Cancel);
}

// The window manager elides a caption wider than its window: an input box
// with a short prompt, a question or a message whose text is shorter than
// its caption is still as wide as its caption needs.
TEST(DialogServiceTest, QtBoxesAreWideEnoughForTheirCaptions)
{
    ASSERT_EQ(DialogService::instance().answerer(), nullptr);
    struct Case
    {
        QString caption;
        // Opens a box with the given caption and returns after it has been closed.
        std::function<void(const QString &)> ask;
    };
    const auto input = [](const QString &caption) {
        QString value = QStringLiteral("1");
        // The timer closes the box without accepting it, hence the expected false.
        EXPECT_FALSE(DialogService::instance().InputQuery(caption, QStringLiteral("Номер"), value));
    };
    const auto question = [](const QString &text) {
        // text is copied into the returned function, because the argument is a temporary that need
        // not live until the box is asked for.
        return [text](const QString &caption) {
            DialogService::instance().MessageBox(caption, text, MessageKind::Confirmation, {Button::Yes, Button::No});
        };
    };
    for (const Case &c :
         {Case{QStringLiteral("Сторнирование"), input}, Case{QStringLiteral("Копирование с платежки"), input},
          Case{QStringLiteral("Подтверждение"), question(QStringLiteral("Удалить?"))},
          Case{QStringLiteral("Внимание! Были изменения."), question(QStringLiteral("Сохранить?"))},
          Case{QStringLiteral("Документ был изменен"), question(QStringLiteral("Сохранить изменения"))}}) {
        SCOPED_TRACE(c.caption.toStdString());
        // Both stay 0 if the timer never reaches the box, and the final comparison then fails, as
        // 0 is not above 60.
        int width = 0;
        int needed = 0;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            // The window manager draws the caption in a font of its own, so the width is estimated
            // with the box's font made bold.
            QFont bold = box->font();
            bold.setBold(true);
            needed = QFontMetrics(bold).horizontalAdvance(c.caption);
            width = box->width();
            // The box has to be measured before this, and closing it is what lets the blocked call
            // below return.
            box->close();
        });
        c.ask(c.caption);
        // The allowance is 60 pixels: a caption measuring 150 needs a box wider than 210.
        EXPECT_GT(width, needed + 3 * 20) << "the caption and the title bar's buttons fit";
    }
}

TEST(DialogServiceTest, WaitWindow)
{
    // The answerer records the waits but does not replace the window, which is still a real
    // widget.
    ui::ScriptedAnswerer answers;
    DialogService &d = DialogService::instance();
    // Text of spaces alone counts as empty and gives way to the standard sentence.
    d.ShowWait(QStringLiteral("   "));
    ASSERT_NE(d.waitForm(), nullptr);
    EXPECT_TRUE(d.isWaiting());
    ui::WaitForm *first = d.waitForm();
    EXPECT_EQ(first->objectName(), QStringLiteral("WaitForm"));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Подождите, пожалуйста..."));
    EXPECT_EQ(first->size(), QSize(324, 63));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(first->windowFlags() & Qt::WindowCloseButtonHint);
    auto *label = first->findChild<QLabel *>(QStringLiteral("MesL"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Подождите, пожалуйста."));
    EXPECT_TRUE(first->isVisible());

    // A QPointer turns null when its object is deleted. No events are processed before the check,
    // so the old form must be deleted within ShowWait itself, and first is dangling from then on.
    QPointer<ui::WaitForm> watch(first);
    d.ShowWait(QStringLiteral(" Расчёт... "));
    EXPECT_TRUE(watch.isNull()); // replaced, not stacked
    // The spaces around a text that is not blank are kept.
    EXPECT_EQ(d.waitForm()->message(), QStringLiteral(" Расчёт... "));

    d.HideWait();
    EXPECT_EQ(d.waitForm(), nullptr);
    EXPECT_FALSE(d.isWaiting());
    d.HideWait(); // nothing shown: nothing to do
    // A hide is recorded as an empty string. Replacing the window therefore leaves one between the
    // two texts, while the second HideWait, with nothing shown, adds no entry.
    EXPECT_EQ(answers.waits(), (std::vector<QString>{QStringLiteral("Подождите, пожалуйста."), QString(),
                                                     QStringLiteral(" Расчёт... "), QString()}));
}

// A question asked while the wait window is up (a warning during a save)
// is not covered by it: the window steps aside and comes back afterwards.
TEST(DialogServiceTest, TheWaitWindowStepsAsideForAQuestion)
{
    // Stands in for the user and notes, at the moment of each question, whether the wait window
    // can be seen.
    class Seeing : public ui::DialogAnswerer
    {
    public:
        Button message(const ui::MessageRequest &) override
        {
            // The form must be hidden and not destroyed during a question, since it is used here
            // without a null check.
            seen.push_back(DialogService::instance().waitForm()->isVisible());
            return Button::Ok;
        }
        std::optional<QString> input(const ui::InputRequest &) override
        {
            seen.push_back(DialogService::instance().waitForm()->isVisible());
            return QString();
        }
        std::vector<bool> seen;
    } seeing;
    DialogService &d = DialogService::instance();
    d.setAnswerer(&seeing);
    d.ShowWait(QStringLiteral("Идёт сохранение"));
    d.WarningBox(QStringLiteral("ОС ОС-0015 имеет несписанные драгметаллы"));
    QString text;
    d.InputQuery(QStringLiteral("Поиск"), QStringLiteral("Значение:"), text);
    // One entry for the warning and one for the input box, so both kinds of question hide the
    // window.
    EXPECT_EQ(seeing.seen, (std::vector<bool>{false, false})) << "nothing covers the question";
    EXPECT_TRUE(d.waitForm()->isVisible()) << "the wait goes on after it";
    d.HideWait();
    // seeing is a local object that was installed by hand, so the service must let go of it before
    // the test returns.
    d.setAnswerer(nullptr);
}

} // namespace
