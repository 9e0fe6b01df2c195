#include "tests/documents/in_card_fixture.h"

namespace documentstest {
namespace {

TEST_F(InCardTest, GetDocumGivesTheHeaderInTheCardsColumnOrder)
{
    data::Query q(db());
    q.setSQL(QStringLiteral("select * from Get_Docum (100, '')"));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    ASSERT_EQ(q.FieldCount(), 186);
    EXPECT_EQ(q.Fields(0)->FieldName(), QStringLiteral("CDDOCUM"));
    EXPECT_EQ(q.Fields(185)->FieldName(), QStringLiteral("DOCDATE2"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ITEM1"))->AsString(), QStringLiteral("рубль"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("PS0"))->AsString(), QString());
}

} // namespace
} // namespace documentstest
