/*
 * Tests the window that deletes a client from the database, from the opening warning to the
 * refusal to close. The path runs in order: FormShow asks for confirmation, the guarding triggers
 * are switched off, the deletion runs in a transaction that the user saves or drops, and the
 * triggers are switched on again before the window may close. Prompts are answered by the shared
 * answerer, which also records messages and wait texts. Results are read back from the database,
 * not only from the form.
 */
#include "desk/delete_client_f.h"

#include "controls/kiv_ref_edit.h"
#include "platform/data/connection.h"
#include "shell/services/store_vars.h"
#include "tests/desk/settings_fixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using shell::TDeleteClientF;

class DeleteClientFTest : public settingstest::SettingsWindowTest
{
protected:
    // The base SetUp runs first; the login name is a global the window's tests need on top of it,
    // and closeViews clears it again.
    void SetUp() override
    {
        SettingsWindowTest::SetUp();
        shell::LoginNameGlb = QString::fromUtf8(kAdmin.login);
    }

    void closeViews() override
    {
        m_form.reset();
        shell::LoginNameGlb.clear();
    }

    // A listed trigger that refuses what it guards, so that switching it
    // off is what lets the deletion through.
    void addGuard(bool active)
    {
        // The name has to be one from the window's trigger list, or the window would not switch
        // it. An inactive guard gives the state left behind by an unfinished run.
        ownerSQL(QStringLiteral("create trigger CLIENTGROUPLIST_DELETE for CLIENTREF %1 before delete as begin "
                                "exception E_DELETE_CLIENT 'guarded'; end")
                     .arg(active ? QStringLiteral("active") : QStringLiteral("inactive")));
    }

    void ownerSQL(const QString &sql)
    {
        data::Connection owner;
        data::ConnectionParams p;
        p.database = databasePath();
        owner.setParams(p);
        owner.Open();
        owner.ExecSQL(sql);
        // The connection is closed at once, since one left open would count as another user and
        // block the deactivation.
        owner.Close();
    }

    // The attachment lasts as long as the returned pointer, so a test must hold on to it.
    std::unique_ptr<data::Connection> attachAnother()
    {
        auto other = std::make_unique<data::Connection>();
        data::ConnectionParams p;
        p.database = databasePath();
        p.user = QStringLiteral("ZIR_BUH");
        other->setParams(p);
        other->Open();
        return other;
    }

    // The answer is set before FormShow because the warning is asked inside it. A form comes back
    // even when FormShow declined, so tests look at m_shown.
    TDeleteClientF &open(bool yes = true)
    {
        m_form = std::make_unique<TDeleteClientF>(db());
        answerer.answer(yes ? ui::Button::Yes : ui::Button::No);
        m_shown = m_form->FormShow();
        return *m_form;
    }

    int clients(int cdClient)
    {
        return selectOne(QStringLiteral("select count(*) from ClientRef where cdClient = %1").arg(cdClient)).toInt();
    }

    bool triggerActive()
    {
        // The catalog flag is inverted: 0 means active, and null is read as 0.
        return selectOne(QStringLiteral("select coalesce(rdb$trigger_inactive, 0) from rdb$triggers where "
                                        "rdb$trigger_name = 'CLIENTGROUPLIST_DELETE'"))
                   .toInt()
               == 0;
    }

    // Looks for the whole text among the recorded waits, wherever it stands in their order.
    bool waited(const QString &text) const
    {
        const std::vector<QString> &waits = answerer.waits();
        return std::find(waits.begin(), waits.end(), text) != waits.end();
    }

    std::unique_ptr<TDeleteClientF> m_form;
    bool m_shown = false;
};

TEST_F(DeleteClientFTest, NoToTheWarningSendsNothing)
{
    open(false);
    EXPECT_FALSE(m_shown);
    // Refusing the warning must stop the window before it opens a working connection.
    EXPECT_EQ(m_form->workConnection(), nullptr);
    ASSERT_EQ(answerer.messages().size(), 1u);
    EXPECT_TRUE(answerer.messages()[0].text.startsWith(QStringLiteral("Внимание!!!\n")));
    EXPECT_FALSE(m_form->ExecBtn->isEnabled());
}

TEST_F(DeleteClientFTest, ANonAdministratorIsRefused)
{
    // SetUp has already logged in the administrator, so that session is taken down by hand first.
    // GoogleTest calls TearDown once more after the body, so it has to bear a second call.
    TearDown();
    logIn(kCashier);
    open();
    EXPECT_FALSE(m_shown);
    // The list holds this one text, so the cashier is turned away without being asked the warning.
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Удаление фирм доступно только администраторам")});
}

TEST_F(DeleteClientFTest, ASecondAttachmentRefusesDeactivation)
{
    addGuard(true);
    TDeleteClientF &form = open();
    ASSERT_TRUE(m_shown);
    // Attached only after the window is shown, so it is the deactivation itself that has to notice
    // it.
    const auto other = attachAnother();
    form.DeactivateBtnClick();
    EXPECT_TRUE(answerer.messageTexts().contains(
        QStringLiteral("К базе данных подключены другие пользователи (1). Удаление невозможно.")));
    EXPECT_FALSE(form.TriggersOff());
    EXPECT_TRUE(triggerActive());
}

TEST_F(DeleteClientFTest, DeletionIsKeptOnlyWhenTheUserSavesIt)
{
    // The guard must exist before the window opens, as the window's list of triggers to switch is
    // checked right after.
    addGuard(true);
    TDeleteClientF &form = open();
    ASSERT_TRUE(m_shown);
    EXPECT_EQ(form.switchedTriggers(), QStringList{QStringLiteral("CLIENTGROUPLIST_DELETE")});
    EXPECT_TRUE(form.DeactivateBtn->isEnabled());
    form.DeactivateBtnClick();
    ASSERT_TRUE(form.TriggersOff());
    EXPECT_FALSE(triggerActive());
    EXPECT_TRUE(form.ExecBtn->isEnabled());
    EXPECT_TRUE(form.ActivateBtn->isEnabled());
    EXPECT_FALSE(form.DeactivateBtn->isEnabled());

    // A supplier none of whose incoming lines has been written off: the
    // database keeps the lines outgoing invoices were taken from.
    form.ClientRef->SetValue(4002, QStringLiteral("АО «Мельница»"));
    // The first run answers No to saving: the deletion succeeds, is rolled back, and the client is
    // still there. The second run answers Yes and the client goes for good, along with its detail
    // rows.
    answerer.answer(ui::Button::No);
    form.ExecBtnClick();
    EXPECT_EQ(clients(4002), 1);
    EXPECT_FALSE(form.TimeFromE->text().isEmpty());
    EXPECT_FALSE(form.TimeToE->text().isEmpty());
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Удаление прошло успешно!!!\nСохранить результаты?")));
    EXPECT_TRUE(waited(QStringLiteral("Изменения откатываются.")));

    answerer.answer(ui::Button::Yes);
    form.ExecBtnClick();
    EXPECT_EQ(clients(4002), 0);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ClientDetailRef where cdClient = 4002")).toInt(), 0);
    EXPECT_TRUE(waited(QStringLiteral("Изменения сохраняются.")));
    // The transaction must be over before the triggers are switched on again.
    EXPECT_FALSE(form.workConnection()->InTransaction());

    // canClose starts as true, so the false below is the handler's doing. It is still false at the
    // second call, which must set it back to true.
    bool canClose = true;
    form.FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Сначала активизируйте триггеры!!!"));
    form.ActivateBtnClick();
    EXPECT_FALSE(form.TriggersOff());
    EXPECT_TRUE(triggerActive());
    form.FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
}

TEST_F(DeleteClientFTest, AFailedDeletionRollsBackAndSaysSo)
{
    TDeleteClientF &form = open();
    // Only the window's own state is set; no trigger is touched. The guard created next is active,
    // so the window goes ahead and the deletion runs into its exception.
    form.SetTriggersOff(true);
    // A department's parent that refuses to lose it: the guard stands on.
    addGuard(true);
    form.ClientRef->SetValue(1021, QStringLiteral("Бухгалтерия"));
    form.ExecBtnClick();
    EXPECT_EQ(clients(1021), 1);
    EXPECT_FALSE(form.workConnection()->InTransaction());
    // Only the beginning is compared, so whatever text follows it does not matter.
    EXPECT_TRUE(answerer.messageTexts().last().startsWith(QStringLiteral("Удаление не выполнено, изменения отменены.")))
        << answerer.messageTexts().last().toStdString();
    EXPECT_TRUE(waited(QStringLiteral("Удаляется подразделение (склад)\nООО «Ромашка»\nБухгалтерия")))
        << answerer.waits().front().toStdString();
}

// Triggers found off on opening count as switched off, so the window offers no second deactivation
// and will not close until they are on again.
TEST_F(DeleteClientFTest, AnInactiveListedTriggerStartsTheWindowOff)
{
    addGuard(false);
    TDeleteClientF &form = open();
    ASSERT_TRUE(m_shown);
    EXPECT_TRUE(form.TriggersOff());
    EXPECT_FALSE(form.DeactivateBtn->isEnabled());
    bool canClose = true;
    form.FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
}

TEST_F(DeleteClientFTest, TheFixedClientsAndTheCurrentFirmAreRefused)
{
    TDeleteClientF &form = open();
    // Set by hand so that the triggers cannot be the reason for a refusal below.
    form.SetTriggersOff(true);
    // The first four give the message about a client the system needs, hence the count of 4. The
    // current firm, 1010, must stay last because its own message is looked for at the end of the
    // list.
    for (const int cdClient : {1002, 1004, 1005, 1006, 1010}) {
        const int before = clients(cdClient);
        form.ClientRef->SetValue(cdClient, QStringLiteral("клиент"));
        form.ExecBtnClick();
        EXPECT_EQ(clients(cdClient), before) << cdClient;
    }
    EXPECT_EQ(answerer.messageTexts().count(QStringLiteral("Этот клиент нужен системе, удалить его нельзя.")), 4);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Текущую фирму удалить нельзя."));
    // No wait text was shown, so the refusals came before any deletion was announced.
    EXPECT_TRUE(answerer.waits().empty());
}

} // namespace
