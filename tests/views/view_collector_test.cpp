/*
 * Checks the collector that maps identifiers to view classes. Register appends to two parallel
 * lists, Ids and Classes, and throws when the identifier is already there in any letter case. A
 * position in one list therefore selects the class in the other, whose Create makes a view from
 * parameter text.
 */
#include "views/view_collector.h"

#include "tests/views/test_views.h"

#include <gtest/gtest.h>

namespace {

using viewstest::TestView;

// Behaves like TestView but is a type of its own, so a cast can tell which class made a view.
class OtherView : public TestView
{
public:
    using TestView::TestView;
};

TEST(ViewCollectorTest, SecondRegistrationInAnyLetterCaseRaisesTheDuplicateMessage)
{
    struct Case
    {
        const char *first;
        const char *second;
    };
    const Case cases[] = {
        {"ClientRef", "ClientRef"},
        {"ClientRef", "CLIENTREF"},
        {"Справочник: Типы документов", "СПРАВОЧНИК: типы ДОКУМЕНТОВ"},
    };
    for (const Case &c : cases) {
        views::TViewCollector collector(QStringLiteral("References"));
        collector.Register(QString::fromUtf8(c.first), views::viewClass<TestView>());
        try {
            collector.Register(QString::fromUtf8(c.second), views::viewClass<OtherView>());
            // Reached only when no exception came; ADD_FAILURE records the failure and doesn't
            // throw.
            ADD_FAILURE() << c.second;
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("References : На идентификатор \"")
                                                       + QString::fromUtf8(c.second)
                                                       + QStringLiteral("\" уже зарегестрирован класс!!!"));
        }
        // The refused registration must leave both lists as they were, with the first spelling
        // kept.
        EXPECT_EQ(collector.Ids, QStringList{QString::fromUtf8(c.first)});
        EXPECT_EQ(collector.Classes.size(), 1u);
    }
}

TEST(ViewCollectorTest, KeepsClassesInRegistrationOrderAndMakesViewsFromThem)
{
    views::TViewCollector collector(QStringLiteral("Документы"));
    collector.Register(QStringLiteral("1"), views::viewClass<TestView>());
    collector.Register(QStringLiteral("2"), views::viewClass<OtherView>());
    EXPECT_EQ(collector.Ids, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(collector.IndexOf(QStringLiteral("2")), 1);
    EXPECT_EQ(collector.IndexOf(QStringLiteral("3")), -1);

    // Index 1 belongs to identifier "2", because both lists keep registration order.
    const views::ViewPtr<views::TView> view = collector.Classes[1]->Create(QStringLiteral("NAME=Приход;ID=-10000"));
    ASSERT_NE(dynamic_cast<OtherView *>(view.get()), nullptr);
    EXPECT_EQ(view->ID(), -10000);
    EXPECT_EQ(view->ViewName(), QStringLiteral("Приход"));
}

} // namespace
