#pragma once

#include "controls/kiv_query.h"
#include "masterdata/client_list.h"
#include "payroll/pay_card_form.h"
#include "payroll/registration.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "tests/support/scripted_answerer.h"
#include "tests/views/documents_fixture.h"

#include <QAbstractButton>

#include "views/client_hooks.h"
#include "views/reference_collector.h"
#include <string>

namespace payrolltest {

// A fresh demo database logged in as the administrator, the client
// references and the payroll windows registered, working in ООО «Ромашка».
class PayrollTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        views::InstallReferenceCollector();
        masterdata::RegisterClientList();
        payroll::RegisterPayroll();
    }

    void TearDown() override
    {
        views::FreeReferenceCollector();
        views::SetFirmChooser(nullptr);
        shell::cdClientUserGlb = 0;
        shell::cdClientUserGroupGlb = 0;
        DocumentsTest::TearDown();
    }

    int count(const QString &sql) { return selectOne(QStringLiteral("select count(*) from (") + sql + ") T").toInt(); }
};

// A card just opened has nothing of the user's to save: its save commands
// are off and closing asks nothing. Then the header's field typed turns
// them on and closing asks, answered Cancel; the card is left with what was
// typed, still open.
inline void expectNothingToSaveUntilTyped(payroll::TPayCardForm &card, ui::ScriptedAnswerer &answerer,
                                          const char *field, const QString &typed, const std::string &label)
{
    const qsizetype asked = answerer.messageTexts().size();
    EXPECT_FALSE(card.SaveBtn->isEnabled()) << label;
    EXPECT_TRUE(card.CanClose()) << label;
    EXPECT_EQ(answerer.messageTexts().size(), asked)
        << label << ": " << answerer.messageTexts().join(QLatin1Char('|')).toStdString();
    if (!card.CardQ->isEditing())
        card.CardQ->Edit();
    card.CardQ->FieldByName(QLatin1String(field))->setAsString(typed);
    EXPECT_TRUE(card.SaveBtn->isEnabled()) << label;
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(card.CanClose()) << label;
    EXPECT_EQ(answerer.messageTexts().mid(asked), QStringList{QStringLiteral("Сохранить изменения?")}) << label;
}

} // namespace payrolltest
