// Documents, their cards and the document factory on the demo database.
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"
#include "tests/views/documents_fixture.h"
#include "views/discount_card_dm.h"
#include "views/document_list.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using views::TView;
using viewstest::DocumentsTest;
using viewstest::TestDocument;
using viewstest::TestDocumentForm;

using DocumentTest = DocumentsTest;

TEST_F(DocumentTest, FactoryMakesRegisteredTypesAndKeepsTheNewFlag)
{
    const Registration registration{1};
    EXPECT_EQ(views::DocumentFactory().Name, QStringLiteral("Документы"));

    // The arguments are type, mode and key, as the checks below show. A key of -1 stands for a
    // document not yet saved, and the parent starts as 0.
    views::ViewPtr<views::TDocument> doc = views::DocumentFactory().CreateDocument(1, 2, -1);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->DocType(), 1);
    EXPECT_EQ(doc->Mode(), 2);
    EXPECT_EQ(doc->ParentID(), 0);
    EXPECT_EQ(doc->ID(), -1);
    ASSERT_TRUE(doc->CreateForm(false));
    // Held by reference, so the later changes of key and type show up here without asking the form
    // again. It lives in the form and must not be used after doc.reset().
    views::TViewIdentity &identity = doc->Form()->Identity();
    EXPECT_EQ(identity.ID, -1);
    EXPECT_EQ(identity.DocType, 1);
    EXPECT_TRUE(identity.IsNew);
    EXPECT_EQ(doc->Form()->windowTitle(), QStringLiteral("Приходная накладная")) << "caption from SignDocumRef";

    doc->SetID(125);
    EXPECT_EQ(identity.ID, 125);
    EXPECT_TRUE(identity.IsNew) << "the key replaced was -1";
    doc->SetID(126);
    EXPECT_EQ(identity.ID, 126);
    EXPECT_FALSE(identity.IsNew) << "computed from the key replaced, 125";

    // Changing the type on an open card updates both the identity and the caption, which is looked
    // up again for the new type.
    doc->SetDocType(2);
    EXPECT_EQ(identity.DocType, 2);
    EXPECT_EQ(doc->Form()->windowTitle(), QStringLiteral("Расходная накладная"));
    doc.reset();

    EXPECT_FALSE(views::DocumentFactory().CreateDocument(777, 0, 5)) << "an unknown code gives nothing";
    // Caught by hand because the text matters too: it has to name the factory and the code that
    // was taken twice. Reaching ADD_FAILURE means that the second registration was accepted.
    try {
        views::DocumentFactory().Register(1, views::documentClass<TestDocument>());
        ADD_FAILURE() << "registered twice";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Документы : На идентификатор \"1\" уже зарегестрирован класс!!!"));
    }
    // Only code 1 is registered in this test, so the error for "2" comes from the class, which is
    // a plain view, and not from a repeated code.
    EXPECT_THROW(views::DocumentFactory().Register(QStringLiteral("2"), views::viewClass<viewstest::TestView>()),
                 rtl::Error)
        << "only document classes";
}

TEST_F(DocumentTest, EveryFactoryCodeHasATypeName)
{
    const int codes[] = {0,   1,   2,   3,   5,   9,   21,  22,  23,  24,  25,  28,  29,  30,  31,  32,
                         40,  41,  45,  49,  50,  60,  61,  62,  63,  64,  65,  80,  81,  85,  86,  105,
                         106, 108, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 122, 123, 124, 125,
                         126, 140, 141, 142, 143, 144, 145, 146, 147, 148, 150, 160, 170, 171, 999, 1028};
    // Each code needs both names: the singular through GetDocTypeName and the plural straight from
    // NAME_MULTY. A type added to the list without a full row in SIGNDOCUMREF fails here with its
    // code in the message.
    for (int code : codes) {
        QString name;
        views::GetDocTypeName(code, name);
        EXPECT_FALSE(name.isEmpty()) << code;
        EXPECT_FALSE(selectOne(QStringLiteral("select NAME_MULTY from SIGNDOCUMREF where CDSIGNDOCUM = %1").arg(code))
                         .toString()
                         .isEmpty())
            << code;
    }
    // Starts with a text that is no type name, so the check proves that the variable was written.
    // Code 0 is a real row with a name of its own, not a missing type.
    QString name = QStringLiteral("x");
    views::GetDocTypeName(0, name);
    EXPECT_EQ(name, QStringLiteral("Нет"));
    // 62 and 64, the lines of advance reports and payment statements, have
    // names of their own now; a code without a row still has none.
    views::GetDocTypeName(9999, name);
    // The variable still held the name of code 0 before this call, so an unknown code has to empty
    // it and not leave the earlier name standing.
    EXPECT_TRUE(name.isEmpty());
}

// The journals the main menu opens by type code are titled by the type's
// plural name, and the cards by its singular one.
TEST_F(DocumentTest, TypeNamesSayWhatTheMenuOpens)
{
    // The plural is stored separately and cannot be worked out from the singular: 115 is "Приказ"
    // as a card but "Приказы об установлении отпускных цен" as a journal, and 1000 has the same
    // text for both.
    const struct
    {
        int code;
        const char *name;
        const char *plural;
    } types[] = {
        {9, "Инвентаризация", "Инвентаризации"},
        {23, "Банковская выписка", "Банковские выписки"},
        {45, "Бухгалтерская справка", "Бухгалтерские справки"},
        {63, "Платёжная ведомость", "Платёжные ведомости"},
        {80, "Квитанция", "Квитанции"},
        {115, "Приказ", "Приказы об установлении отпускных цен"},
        {1000, "Оклады и тарифы", "Оклады и тарифы"},
        {1016, "Аванс плановый", "Аванс плановый"},
        {999, "Начисления / удержания списком, вид 1", "Начисления / удержания списком, вид 1"},
    };
    for (const auto &t : types) {
        QString name;
        views::GetDocTypeName(t.code, name);
        EXPECT_EQ(name, QString::fromUtf8(t.name)) << t.code;
        QString plural;
        views::GetDocTypePluralName(t.code, plural);
        EXPECT_EQ(plural, QString::fromUtf8(t.plural)) << t.code;
    }
    // Looks through every row, not just those listed above, for a number that was turned into text
    // with its decimals, such as a name ending in "1.0000".
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from SIGNDOCUMREF where NAME like '%.0000%'")).toInt(), 0)
        << "no kind written as a float";
}

TEST_F(DocumentTest, SavingAChildRefreshesOnlyTheParentsCard)
{
    const Registration registration{1, 80};
    auto parent = views::DocumentFactory().CreateDocument(1, 0, 500);
    auto other = views::DocumentFactory().CreateDocument(1, 0, 501);
    auto child = views::DocumentFactory().CreateDocument(80, 0, 600);
    auto orphan = views::DocumentFactory().CreateDocument(80, 0, 601);
    for (auto *d : {parent.get(), other.get(), child.get(), orphan.get()})
        ASSERT_TRUE(d->CreateForm(false));
    // Only this child is tied to document 500. The orphan keeps parent 0, and the other document,
    // 501, is there to show that cards of the same type are not refreshed along with the parent.
    child->setParentID(500);

    // Save() returns false here, yet the parent's card is still expected to refresh once, so the
    // notice does not depend on this result.
    EXPECT_FALSE(child->Form()->Save()) << "the base card writes nothing";
    orphan->Form()->Save();
    // The refresh is posted and not called directly, so the counters stay at 0 until the event
    // queue has been worked through.
    viewstest::processEvents();
    auto refreshes = [](const views::ViewPtr<views::TDocument> &d) {
        return static_cast<TestDocumentForm *>(d->Form())->refreshes;
    };
    EXPECT_EQ(refreshes(parent), 1);
    EXPECT_EQ(refreshes(other), 0);
    EXPECT_EQ(refreshes(child), 0);
    EXPECT_EQ(refreshes(orphan), 0) << "a parent of 0 posts nothing";
}

TEST_F(DocumentTest, AnotherWindowOfTheSameDocumentRefreshesOnSave)
{
    const Registration registration{1};
    // The first two cards show the same document, 700, the third shows another one, and the last
    // two are new and share only the key -1.
    auto first = views::DocumentFactory().CreateDocument(1, 0, 700);
    auto second = views::DocumentFactory().CreateDocument(1, 0, 700);
    auto third = views::DocumentFactory().CreateDocument(1, 0, 701);
    auto freshA = views::DocumentFactory().CreateDocument(1, 0, -1);
    auto freshB = views::DocumentFactory().CreateDocument(1, 0, -1);
    for (auto *d : {first.get(), second.get(), third.get(), freshA.get(), freshB.get()})
        ASSERT_TRUE(d->CreateForm(false));
    // Each call refreshes its own card and notifies the others. The count of 1 for the first card
    // means that it does not act on its own notice, which would make it 2.
    first->Form()->Refresh(true);
    freshA->Form()->Refresh(true);
    viewstest::processEvents();
    auto refreshes = [](const views::ViewPtr<views::TDocument> &d) {
        return static_cast<TestDocumentForm *>(d->Form())->refreshes;
    };
    EXPECT_EQ(refreshes(first), 1) << "its own refresh only";
    EXPECT_EQ(refreshes(second), 1);
    EXPECT_EQ(refreshes(third), 0);
    EXPECT_EQ(refreshes(freshB), 0) << "two new documents are not one document";
}

TEST_F(DocumentTest, DateFieldsFollowTheTimeSetting)
{
    const Registration registration{1};
    auto doc = views::DocumentFactory().CreateDocument(1, 0, 5);
    ASSERT_TRUE(doc->CreateForm(false));
    // A field in a memory data set is enough, since only its mask and display format are set and
    // no row is needed.
    data::MemDataSet set;
    data::Field *date = set.AddField(QStringLiteral("DocDate"), data::FieldType::DateTime, data::FieldKind::Data);

    doc->DocumentForm()->SetDateFieldFormat(*date);
    EXPECT_EQ(date->EditMask(), QStringLiteral("00.00.0000"));
    EXPECT_EQ(date->DisplayFormat(), QStringLiteral("dd.mm.yyyy"));

    // The option is changed while the card is open and the next call already follows it, so the
    // setting is read on each call and not kept from the time the form was made.
    setOption(1004, QStringLiteral("General"), QStringLiteral("RealDateWithTime"), QStringLiteral("1"));
    doc->DocumentForm()->SetDateFieldFormat(*date);
    EXPECT_EQ(date->EditMask(), QStringLiteral("00.00.0000 00:00"));
    EXPECT_EQ(date->DisplayFormat(), QStringLiteral("dd.mm.yyyy hh:nn"));
}

// The reader as the trade documents' module would give it.
class FakeReader : public views::TDiscountCardDM
{
public:
    FakeReader() { ++made(); }
    ~FakeReader() override { ++freed(); }
    // The handler is stored outside the object so that the test can play the device by calling it,
    // and can still look at it after the reader has been destroyed.
    void SetOnReceiveData(ReceiveHandler h) override { handler() = std::move(h); }
    // The counters are shared by all readers and live until the program ends, so a test has to set
    // them to 0 before it relies on them.
    static int &made()
    {
        static int n = 0;
        return n;
    }
    static int &freed()
    {
        static int n = 0;
        return n;
    }
    static ReceiveHandler &handler()
    {
        static ReceiveHandler h;
        return h;
    }
};

TEST_F(DocumentTest, TheReaderFollowsTheActiveCard)
{
    const Registration registration{1};
    auto a = views::DocumentFactory().CreateDocument(1, 0, 10);
    auto b = views::DocumentFactory().CreateDocument(1, 0, 11);
    ASSERT_TRUE(a->CreateForm(false));
    ASSERT_TRUE(b->CreateForm(false));

    // No maker is set at this point. A card must cope with that, since activation happens whether
    // or not there is a reader.
    a->DocumentForm()->FormActivate();
    EXPECT_EQ(views::DiscountCardDM(), nullptr) << "no reader module: activation does nothing";

    FakeReader::made() = FakeReader::freed() = 0;
    views::SetDiscountCardDMMaker([] { return std::make_unique<FakeReader>(); });
    // Activation events are sent directly to the form, so the result does not depend on the window
    // system giving the window real focus.
    QEvent activateA(QEvent::WindowActivate);
    QApplication::sendEvent(a->Form(), &activateA);
    ASSERT_NE(views::DiscountCardDM(), nullptr);
    // Stands in for a card being read while A is active. The bytes must reach A and nobody else.
    FakeReader::handler()("A1");
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(a->Form(), &deactivate);
    EXPECT_EQ(views::DiscountCardDM(), nullptr) << "freed on deactivation";
    // The handler outlives the reader in this fake, so an empty one proves that the card took it
    // back. Otherwise late data could still reach a card that is no longer active.
    EXPECT_FALSE(FakeReader::handler()) << "cleared first";
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(b->Form(), &activate);
    FakeReader::handler()("B1");
    // Each activation makes a reader of its own: A's is already freed and B's is in use, hence two
    // made and one freed.
    EXPECT_EQ(FakeReader::made(), 2);
    EXPECT_EQ(FakeReader::freed(), 1);

    auto *cardA = static_cast<TestDocumentForm *>(a->Form());
    auto *cardB = static_cast<TestDocumentForm *>(b->Form());
    // Each card holds only what was read while it was active, so B did not inherit A's handler.
    EXPECT_EQ(cardA->received, QList<QByteArray>{"A1"});
    EXPECT_EQ(cardB->received, QList<QByteArray>{"B1"});

    b.reset(); // destroyed while active: the reader goes with it
    EXPECT_EQ(views::DiscountCardDM(), nullptr);
    EXPECT_EQ(FakeReader::freed(), 2);
    // The maker is shared by the whole program. Left in place, it would give cards activated in
    // later tests a FakeReader.
    views::SetDiscountCardDMMaker({});
}

} // namespace
