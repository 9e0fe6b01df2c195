/*
 * Checks the copying of documents from one firm to another on the demo database, from the dialog
 * that collects the parameters to the rows left in DocumRef and MoveList. A run copies first, then
 * reports its counts and any stop, and asks last whether to keep the result, so Cancel there must
 * leave no copy. The boxes are modal, so each test queues its answers, in the order the boxes will
 * come, before it starts the run. The fixture finds copies by the source's number in the target
 * firm, as the copy gets a key of its own.
 */
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "documents/copy_docum.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_time.h"
#include "tests/support/demo_session.h"
#include "tests/support/error_box_hook.h"
#include "tests/views/documents_fixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace documentstest {
namespace {

// The copy of documents to another firm on the demo database: incoming
// invoice 100 of firm 1010 (two lines), outgoing invoice 103 of 1010, both
// dated today.
class CopyDocumTest : public viewstest::DocumentsTest
{
protected:
    // The period reaches from 40 days ago to today, which takes in the demo invoices dated today.
    // A key of 0 means no single document is picked, and the fields not set here keep their
    // defaults, so each test changes only the one it is about.
    documents::TCopyDocumParams params(int cdDocum, int to = 1020)
    {
        documents::TCopyDocumParams p;
        p.FromDate = QDate::currentDate().addDays(-40);
        p.ToDate = QDate::currentDate();
        p.cdDocum = cdDocum;
        p.cdClientSelfTo = to;
        return p;
    }

    int count(const QString &where)
    {
        return selectOne(QStringLiteral("select count(*) from DocumRef where ") + where).toInt();
    }

    // The copies of a document in a firm, by its number and type.
    int copies(int from, int firm)
    {
        // The source itself is excluded by key, so the count stays right even if the firm asked
        // about is the source's own. Number and type must both match, as documents of different
        // types may share a number.
        return count(QStringLiteral("cdClientSelf = %1 and cdDocum <> %2 and cdSignDocum = (select cdSignDocum from "
                                    "DocumRef where cdDocum = %2) and DocNumber = (select DocNumber from DocumRef "
                                    "where cdDocum = %2)")
                         .arg(firm)
                         .arg(from));
    }

    int lastCopy(int from, int firm)
    {
        // Several runs in one test leave several copies with the same number; the highest key is
        // taken as the newest. Here the number alone is matched, without the type. With no copy at
        // all max gives NULL, which reads as 0.
        return selectOne(QStringLiteral("select max(cdDocum) from DocumRef where cdClientSelf = %1 and cdDocum <> %2 "
                                        "and DocNumber = (select DocNumber from DocumRef where cdDocum = %2)")
                             .arg(firm)
                             .arg(from))
            .toInt();
    }

    // Acts on the next shown modal dialog of type D, waiting for it while
    // the event loops run.
    template <class D>
    static void whenShown(std::function<void(D &)> act, int tries = 200)
    {
        // Each try is one zero timer, so waiting goes on inside whatever event loop is running,
        // including that of a modal dialog, and ends in a failure once the tries are used up. The
        // "handled" mark keeps a dialog from being served twice: a second wait for the same class,
        // started while the first dialog is still open, passes over it and goes on to the next
        // one.
        QTimer::singleShot(0, [act, tries] {
            auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->property("handled").toBool()) {
                ASSERT_GT(tries, 0) << "no dialog came";
                whenShown<D>(act, tries - 1);
                return;
            }
            dialog->setProperty("handled", true);
            act(*dialog);
        });
    }

    ui::ErrorBoxHook m_errors;
};

TEST(CopyDocumMessages, CountsAndTheStopWithItsReasons)
{
    struct Case
    {
        // The values are the documents and lines copied, then the error code and key of the
        // document, then the same pair for the line. The codes decide about the second message,
        // not the keys: -1 with key 0 still reports a stop. An unknown code such as -7 names the
        // document without a reason, and a line's code alone is enough to report the stop.
        documents::TCopyDocumResult result;
        QStringList messages;
    };
    const QString counts3 = QStringLiteral("Было скопировано 3 документов и 10 записей Movelist'a");
    const Case cases[] = {
        {{3, 10, 0, 0, 0, 0}, {counts3}},
        {{3, 10, -3, 55, -2, 901},
         {counts3, QStringLiteral(" Копирование было остановлено на документе № 55 по причине: Нет права, записи "
                                  "Movelist'a № 901 по причине: Нет заданного количества")}},
        {{0, 0, -1, 0, 0, 0},
         {QStringLiteral("Было скопировано 0 документов и 0 записей Movelist'a"),
          QStringLiteral(" Копирование было остановлено на документе № 0 по причине: Ошибка редактирования нулевого "
                         "кода")}},
        {{3, 10, -7, 12, 0, 0}, {counts3, QStringLiteral(" Копирование было остановлено на документе № 12")}},
        {{3, 10, 0, 12, -2, 40},
         {counts3, QStringLiteral(" Копирование было остановлено на документе № 12, записи Movelist'a № 40 по "
                                  "причине: Нет заданного количества")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(documents::CopyDocumMessages(c.result), c.messages)
            << c.messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(CopyDocumTest, OkCommitsTheCopyWithItsLinesAndCancelLeavesNothing)
{
    // Each message takes its OK; the last box is the question.
    answerer.answer(ui::Button::Ok);
    // Cancel on the last question has to undo a copy that was already made and counted, hence the
    // message of 1 document and 2 lines together with no copy found.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(documents::RunCopyDocumProc(params(100)));
    EXPECT_EQ(copies(100, 1020), 0);
    EXPECT_EQ(answerer.messageTexts(),
              (QStringList{QStringLiteral("Было скопировано 1 документов и 2 записей Movelist'a"),
                           QStringLiteral("Сохранить изменения?")}));

    answerer.answer(ui::Button::Ok);
    answerer.answer(ui::Button::Ok);
    EXPECT_TRUE(documents::RunCopyDocumProc(params(100)));
    // Exactly one copy also proves that the cancelled run before it left nothing. The copy has
    // both lines and the same total quantity as invoice 100, but starts in state 100.
    ASSERT_EQ(copies(100, 1020), 1);
    const int copy = lastCopy(100, 1020);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(copy)).toInt(), 2);
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignState from DocumRef where cdDocum = %1").arg(copy)).toInt(), 100);
    EXPECT_EQ(selectOne(QStringLiteral("select sum(HowManyVisible) from MoveList where cdDocum = %1").arg(copy)),
              selectOne(QStringLiteral("select sum(HowManyVisible) from MoveList where cdDocum = 100")));

    // Headers only.
    auto headers = params(100);
    // With 1 the header is copied without its lines. Firm 1020 now holds two copies of invoice
    // 100, so the newest is looked up by lastCopy, and its line count must be 0.
    headers.WhatToDo = 1;
    answerer.answer(ui::Button::Ok);
    answerer.answer(ui::Button::Ok);
    EXPECT_TRUE(documents::RunCopyDocumProc(headers));
    EXPECT_EQ(
        selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(lastCopy(100, 1020))).toInt(),
        0);
}

TEST_F(CopyDocumTest, AnOutgoingInvoiceKeepsItsStateOnlyWhenAsked)
{
    // State 2 is set first so that it differs from 100, the state a copy normally gets. With the
    // flag set the copy keeps 2; without it the second copy of the same invoice gets 100.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 2 where cdDocum = 103"));
    auto keep = params(103);
    keep.flActivatedOut = 1;
    answerer.answer(ui::Button::Ok);
    answerer.answer(ui::Button::Ok);
    ASSERT_TRUE(documents::RunCopyDocumProc(keep));
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignState from DocumRef where cdDocum = %1").arg(lastCopy(103, 1020)))
                  .toInt(),
              2);
    answerer.answer(ui::Button::Ok);
    answerer.answer(ui::Button::Ok);
    ASSERT_TRUE(documents::RunCopyDocumProc(params(103)));
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignState from DocumRef where cdDocum = %1").arg(lastCopy(103, 1020)))
                  .toInt(),
              100);
}

TEST_F(CopyDocumTest, TheCopyStopsAtAZeroKeyAndAtALineWithoutQuantity)
{
    answerer.answer(ui::Button::Ok);
    answerer.answer(ui::Button::Ok);
    // A stopped run shows one box more than a good one: the counts, the reason for the stop, then
    // the question. That is why three answers are queued and the reason is looked for at index 1.
    answerer.answer(ui::Button::Cancel);
    documents::RunCopyDocumProc(params(100, 0));
    EXPECT_EQ(answerer.messageTexts().value(1),
              QStringLiteral(" Копирование было остановлено на документе № 0 по причине: Ошибка редактирования "
                             "нулевого кода"));

    const int line = selectOne(QStringLiteral("select min(cdMove) from MoveList where cdDocum = 100")).toInt();
    asOwner(QStringLiteral("update MoveList set HowManyVisible = 0 where cdMove = %1").arg(line));
    // The message list keeps growing through the test, so the place where the second run starts is
    // remembered and only its first two messages are compared.
    const qsizetype seen = answerer.messageTexts().size();
    answerer.answer(ui::Button::Ok);
    answerer.answer(ui::Button::Ok);
    answerer.answer(ui::Button::Cancel);
    documents::RunCopyDocumProc(params(100));
    EXPECT_EQ(answerer.messageTexts().mid(seen, 2),
              (QStringList{QStringLiteral("Было скопировано 0 документов и 0 записей Movelist'a"),
                           QStringLiteral(" Копирование было остановлено на документе № 100, записи Movelist'a № %1 "
                                          "по причине: Нет заданного количества")
                               .arg(line)}));
    EXPECT_EQ(copies(100, 1020), 0) << "the document stopped at is not copied";
}

TEST_F(CopyDocumTest, AUserWithoutARightOnTheTargetFirmIsStoppedAtTheFirstDocument)
{
    // The storekeeper works in the warehouse 1020, not in ООО «Ромашка» (1010).
    data::Connection storekeeper;
    support::openAsUser(storekeeper, databasePath(), QStringLiteral("ZIR_SKLAD"), QStringLiteral("кладовщик"));
    data::Transaction tr(storekeeper);
    data::StoredProc proc(storekeeper);
    proc.setStoredProcName(QStringLiteral("COPY_DOCUM"));
    proc.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(101);
    proc.ParamByName(QStringLiteral("FROMDATE")).setAsDateTime(rtl::toDate(QDate::currentDate().addDays(-40)));
    proc.ParamByName(QStringLiteral("TODATE")).setAsDateTime(rtl::toDate(QDate::currentDate()));
    // The remaining inputs are set to 0 explicitly, so the run is narrowed by document 101 and the
    // period alone. The procedure reports the refusal through its outputs and does not raise an
    // error: -3, which the messages above word as a missing right, the key 101, no documents
    // copied and ALLOK 0.
    for (const char *zero :
         {"CDCLIENTSELF", "CDCLIENT", "CDSIGNDOCUM", "WHATTODO", "FLACTIVATEDOUT", "CDDOCUMMORETHEN"})
        proc.ParamByName(QLatin1String(zero)).setAsInteger(0);
    proc.ParamByName(QStringLiteral("CDCLIENTSELFTO")).setAsInteger(1010);
    proc.ExecProc();
    EXPECT_EQ(proc.ParamByName(QStringLiteral("DOCUMERRCODE")).AsInteger(), -3);
    EXPECT_EQ(proc.ParamByName(QStringLiteral("CDDOCUMERR")).AsInteger(), 101);
    EXPECT_EQ(proc.ParamByName(QStringLiteral("DOCUMCOUNT")).AsInteger(), 0);
    EXPECT_EQ(proc.ParamByName(QStringLiteral("ALLOK")).AsInteger(), 0);
}

TEST_F(CopyDocumTest, TheListShowsTheDocumentsOfEachFilter)
{
    const QString period =
        QStringLiteral("DocDate between '%1' and '%2' and cdDocum <> 0")
            .arg(QDate::currentDate().addDays(-40).toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate));
    struct Case
    {
        const char *name;
        std::function<void(documents::TCopyDocumParams &)> set;
        QString where;
    };
    const Case cases[] = {
        {"none", [](documents::TCopyDocumParams &) {}, period},
        {"firm", [](documents::TCopyDocumParams &p) { p.cdClientSelf = 1010; },
         period + QStringLiteral(" and cdClientSelf = 1010")},
        {"client", [](documents::TCopyDocumParams &p) { p.cdClient = 1031; },
         period + QStringLiteral(" and cdClient = 1031")},
        {"type", [](documents::TCopyDocumParams &p) { p.cdSignDocum = 2; },
         period + QStringLiteral(" and cdSignDocum = 2")},
        {"one", [](documents::TCopyDocumParams &p) { p.cdDocum = 103; }, QStringLiteral("cdDocum = 103")},
    };
    for (const Case &c : cases) {
        // Every case starts from the same parameters and sets one filter. The expected number is
        // counted by a query written out separately; for a single document it uses the key alone,
        // without the period.
        documents::TCopyDocumParams p = params(0);
        c.set(p);
        documents::TCopyDocumListDialog list(p);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Документы для копирования"));
        EXPECT_EQ(list.ListQ->RecordCount(), count(c.where)) << c.name;
        // Two empty results would agree as well, so each filter must also find something.
        EXPECT_GT(list.ListQ->RecordCount(), 0) << c.name;
    }
}

TEST_F(CopyDocumTest, TheListDeletesThroughTheDocumentDeletion)
{
    documents::TCopyDocumParams p = params(103);
    documents::TCopyDocumListDialog list(p);
    ASSERT_EQ(list.ListQ->RecordCount(), 1);
    // "No" must leave the document where it is. The second click on the same line, answered "Yes",
    // removes the invoice together with its lines in MoveList.
    answerer.answer(ui::Button::No);
    list.DelBtnClick();
    EXPECT_EQ(count(QStringLiteral("cdDocum = 103")), 1);
    EXPECT_EQ(answerer.messageTexts().value(0),
              QStringLiteral("Вы уверены, что хотите удалить документ со всем его содержимым и связями?"));
    answerer.answer(ui::Button::Yes);
    list.DelBtnClick();
    EXPECT_EQ(count(QStringLiteral("cdDocum = 103")), 0);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = 103")).toInt(), 0);
}

TEST_F(CopyDocumTest, ARepeatIsASecondRunAndClosingTheDialogEndsIt)
{
    int dialogs = 0;
    // Queued before RunCopyDocum, which blocks until the last dialog is closed. The wait for the
    // second dialog is started from inside the first, before it is accepted, and the repeated run
    // must offer the values of the last one. Rejecting that dialog ends the loop, so exactly two
    // are counted.
    whenShown<documents::TCopyDocumDialog>([&](documents::TCopyDocumDialog &d) {
        ++dialogs;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Копирование документов"));
        d.DocumE->setText(QStringLiteral("100"));
        d.FirmToE->SetKey(1020);
        // The second run's dialog, after the repeat question, is closed.
        whenShown<documents::TCopyDocumDialog>([&](documents::TCopyDocumDialog &again) {
            ++dialogs;
            EXPECT_EQ(again.DocumE->text(), QStringLiteral("100")) << "the last run's values";
            again.reject();
        });
        d.accept();
    });
    // The count's OK, Cancel the save, OK the repeat.
    answerer.answer(ui::Button::Ok);
    answerer.answer(ui::Button::Cancel);
    answerer.answer(ui::Button::Ok);
    documents::RunCopyDocum();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(answerer.messageTexts(),
              (QStringList{QStringLiteral("Было скопировано 1 документов и 2 записей Movelist'a"),
                           QStringLiteral("Сохранить изменения?"), QStringLiteral("Хотите повторить?")}));
    EXPECT_EQ(copies(100, 1020), 0);
}

// Each choice is wide enough for a firm's or a document type's name when
// the dialog opens.
TEST_F(CopyDocumTest, TheDialogsChoicesAreWideEnoughForTheirNames)
{
    documents::TCopyDocumDialog d(params(0, 1020));
    // The dialog has to be shown and its events run before measuring, as the layout gives the
    // fields their final widths only then.
    d.show();
    viewstest::processEvents();
    const QStringList names{
        selectOne(QStringLiteral("select Client from ClientRef where cdClient = 1020")).toString(),
        selectOne(QStringLiteral("select Client from ClientRef where cdClient = 4001")).toString(),
        selectOne(QStringLiteral("select Name from SignDocumRef where cdSignDocum = 1")).toString()};
    for (controls::TKivRefEdit *e : {d.FirmE, d.ClientE, d.SignDocumE, d.FirmToE}) {
        auto *text = e->findChild<QLineEdit *>(QStringLiteral("TextEdit"));
        ASSERT_NE(text, nullptr);
        for (const QString &name : names) {
            ASSERT_FALSE(name.isEmpty());
            // Every name is tried in every field, whichever kind of name the field is for, with 8
            // pixels to spare for the frame and margins of the text.
            EXPECT_GT(text->width(), text->fontMetrics().horizontalAdvance(name) + 8)
                << e->objectName().toStdString() << ": " << name.toStdString();
        }
    }
    d.close();
}

TEST_F(CopyDocumTest, TheDialogWantsAnotherTargetFirm)
{
    documents::TCopyDocumDialog d(params(0, 0));
    d.accept();
    // A refused accept leaves the dialog's result at Rejected, its initial value. The first
    // refusal is for a missing target, the second for a target equal to the source, 1010; with
    // 1020 the same dialog is accepted and hands over both firms.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    d.FirmE->SetKey(1010);
    d.FirmToE->SetKey(1010);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(answerer.messageTexts(),
              (QStringList{QStringLiteral("Не задана фирма, в которую копировать"),
                           QStringLiteral("Фирма, в которую копировать, совпадает с исходной")}));
    d.FirmToE->SetKey(1020);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Params().cdClientSelfTo, 1020);
    EXPECT_EQ(d.Params().cdClientSelf, 1010);
}

} // namespace
} // namespace documentstest
