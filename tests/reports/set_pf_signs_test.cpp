/*
 * Checks how signatories are proposed for a printed form and how the choice is handed back.
 * Parameters are packed into one text by PFSignsParamText, from which TSetPFSigns builds a form
 * with one row per requested role. Two tests create the form directly and inspect its rows, and
 * one of them goes on to StoreSelection and reads the view's Values. The cancelling test goes
 * through Execute instead and acts on the form from a timer.
 */
#include "reports/set_pf_signs.h"

#include "tests/reports/reports_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

using reportstest::ReportsFixture;

TEST(PFSignsText, ParameterTextRoleKeyAndMask)
{
    EXPECT_EQ(reports::PFSignsParamText(1010, 48, 1030, 57, QDate(2026, 12, 5), 63),
              QStringLiteral("cdFirm=1010;SignsFromClient=48;cdClient=1030;cdReport=57;OnDate=05.12.2026;RolesAsk=63"));
    EXPECT_EQ(reports::ReportRoleText(57, 3), QStringLiteral("57-3"));
    // Mask 48: roles 5 and 6 from the client, the others from the firm.
    const int owners[6] = {1010, 1010, 1010, 1010, 1030, 1030};
    // Role n is tested against bit 1 << (n - 1). With 48 = 16 + 32, role 5 matches 16 and role 6
    // matches 32, so those two go to client 1030.
    for (int role = 1; role <= 6; ++role)
        EXPECT_EQ(reports::PFSignsOwner(role, 48, 1010, 1030), owners[role - 1]) << role;
    // With an empty mask even role 5 belongs to the firm, although a client is given.
    EXPECT_EQ(reports::PFSignsOwner(5, 0, 1010, 1030), 1010);
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class SetPFSignsTest : public ReportsFixture
{};

TEST_F(SetPFSignsTest, ProposesThePeopleOfEachRoleAndHandsBackTheChoice)
{
    // Counted before the form is opened, to be compared after StoreSelection.
    const int persons = select(QStringLiteral("select count(*) from REPORTPERSON")).toInt();
    // The last argument is the mask of roles to ask for: 1 + 2 + 16 + 32 = 51 selects roles 1, 2,
    // 5 and 6, hence four rows. Mask 48 takes the last two from client 1030.
    auto view = views::TView::make<reports::TSetPFSigns>(
        reports::PFSignsParamText(1010, 48, 1030, 57, QDate(2026, 12, 15), 1 + 2 + 16 + 32));
    ASSERT_TRUE(view->CreateForm(true));
    auto *form = dynamic_cast<reports::TSetPFSignsF *>(view->Form());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Подписи в печатные формы"));
    const auto rows = form->rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].cdRole, 1);
    EXPECT_EQ(rows[0].man, QStringLiteral("Ромашкин Иван Петрович"));
    EXPECT_EQ(rows[1].man, QStringLiteral("Счётова Анна Сергеевна")); // the report's own before every report's
    EXPECT_EQ(rows[2].cdRole, 5);
    EXPECT_EQ(rows[2].man, QStringLiteral("Поставкин Андрей Ильич")); // from the client
    EXPECT_EQ(rows[3].man, QStringLiteral("Приёмова Ирина Олеговна"));
    // The argument is a row index, not a role: row 1 holds role 2. The proposed person is first in
    // the list.
    EXPECT_EQ(form->manList(1),
              (QStringList{QStringLiteral("Счётова Анна Сергеевна"), QStringLiteral("Бухгалтерова Мария Ивановна")}));

    // Choosing another person also replaces the position and the order document in that row.
    form->chooseMan(1, QStringLiteral("Бухгалтерова Мария Ивановна"));
    EXPECT_EQ(form->rows()[1].dolg, QStringLiteral("Главный бухгалтер"));
    EXPECT_EQ(form->rows()[1].ord, QStringLiteral("Приказ № 2 от 10.01.2020"));

    view->StoreSelection();
    EXPECT_EQ(view->Values().GetValue(QStringLiteral("BookKeepName")).toString(),
              QStringLiteral("Бухгалтерова Мария Ивановна"));
    EXPECT_EQ(view->Values().GetValue(QStringLiteral("DirectorDolg")).toString(),
              QStringLiteral("Генеральный директор"));
    // Role mask 51 leaves this one out, so its value reads as empty text.
    EXPECT_EQ(view->Values().GetValue(QStringLiteral("AllowName")).toString(), QString()); // not asked
    EXPECT_EQ(view->Values().GetValue(QStringLiteral("GetOrd")).toString(), QStringLiteral("Доверенность № 16"));
    // Nothing is written back.
    EXPECT_EQ(select(QStringLiteral("select count(*) from REPORTPERSON")).toInt(), persons);
    view->CloseForm();
}

TEST_F(SetPFSignsTest, PeopleAreThoseValidOnTheDate)
{
    // Mask 1 asks for role 1 only, and mask 0 takes nobody from a client, so client 0 is enough.
    // The 2019 date selects a predecessor.
    auto view =
        views::TView::make<reports::TSetPFSigns>(reports::PFSignsParamText(1010, 0, 0, 12, QDate(2019, 6, 1), 1));
    ASSERT_TRUE(view->CreateForm(true));
    auto *form = dynamic_cast<reports::TSetPFSignsF *>(view->Form());
    ASSERT_EQ(form->rows().size(), 1);
    EXPECT_EQ(form->rows()[0].man, QStringLiteral("Прежнев Олег Викторович"));
    view->CloseForm();
}

TEST_F(SetPFSignsTest, EscCloseAndTheWindowsCrossCancelTheChoice)
{
    const std::vector<std::pair<const char *, std::function<void(reports::TSetPFSignsF &)>>> ways = {
        {"Esc",
         [](reports::TSetPFSignsF &form) {
             // Sent to the native window rather than to the widget, so the key takes the route of
             // real keyboard input.
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(form.windowHandle(), &press);
         }},
        {"Закрыть", [](reports::TSetPFSignsF &form) { form.CloseBtn->click(); }},
        {"cross", [](reports::TSetPFSignsF &form) { form.close(); }},
    };
    for (const auto &[name, cancel] : ways) {
        auto view =
            views::TView::make<reports::TSetPFSigns>(reports::PFSignsParamText(1010, 0, 0, 57, QDate(2026, 12, 15), 1));
        bool shown = false;
        // Execute blocks until the form closes, so the action is queued first and runs from its
        // event loop. The copy of cancel is needed because C++17 lambdas cannot capture a
        // structured binding.
        QTimer::singleShot(0, [&, cancel = cancel] {
            auto *form = dynamic_cast<reports::TSetPFSignsF *>(view->Form());
            if (!form)
                return;
            shown = form->isVisible();
            cancel(*form);
        });
        EXPECT_FALSE(view->Execute()) << name;
        // Without this, an Execute that returned false before showing any form would pass as a
        // cancellation.
        EXPECT_TRUE(shown) << name;
    }
}

} // namespace
