// Work orders (type 150) with their products, steps, manufacturing and
// transfers, and the needs calculation (type 160), on the demo database:
// the wardrobe 88210 of work order 88220 (product 88221, five of the base
// version), assembled in 4032 from a body and two doors 1020 makes.
#include "controls/font_desc.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "documents/calc_need.h"
#include "documents/in_card_new_form.h"
#include "documents/registration.h"
#include "documents/zakaz_to_create.h"
#include "documents/zakaz_to_create_move.h"
#include "documents/zakaz_to_create_set.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"
#include "tests/documents/scripted_reference.h"
#include "tests/support/error_box_hook.h"
#include "tests/views/documents_fixture.h"
#include "views/document_factory.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list_form.h"
#include "views/reference_collector.h"

#include <QApplication>
#include <QDate>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace documentstest {
namespace {

using documents::TCalcNeedF;
using documents::TZakazToCreateF;

constexpr int kWorkOrder = 88220;
constexpr int kProduct = 88221;
constexpr int kWardrobe = 88210;
// The body and the doors are steps of their own. One wardrobe takes one body and two doors, so
// five wardrobes need 5 and 10.
constexpr int kBody = 88211;
constexpr int kDoor = 88212;
// Consumed by the wardrobe's step, two to a piece, but not made here, so it appears in rests() and
// not in steps().
constexpr int kHandle = 14403;
constexpr int kWorkshop = 4032;
constexpr int kWarehouse = 1020;
// Receives the finished wardrobes, and is also the firm that new work orders and new calculations
// start with.
constexpr int kFirm = 1010;

// A step as the list shows it: maker, required, made, unprocessed, in work, passed.
using StepRow = std::tuple<int, double, double, double, double, double>;

// Runs the cards, dialogs and stored procedures against the demo database. Tests usually call
// recreate() first, because step(), manufacture() and rests() look up step keys that exist only
// once the product's list has been built. Expected quantities follow from the demo structure, so a
// change to the demo data shows up here as changed numbers.
class WorkOrderTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        documents::RegisterDocuments();
        // The collector is handed the address of a static object, so the lookup keeps a later test
        // from registering the same reference twice.
        views::TSQLListReference *known = nullptr;
        if (!views::ReferenceCollector().FindSQLList(known, goods.ReferenceName()))
            views::ReferenceCollector().RegisterSQLList(&goods);
        // The scripted reference is shared by the tests, so a choice or a count left by the
        // previous one has to be cleared. Zero stands for nothing chosen.
        goods.chosen = 0;
        goods.asked = 0;
    }

    void TearDown() override
    {
        // Forms a test left open are deleted while the document types are still registered and
        // before the base fixture is torn down.
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
        // So that the next case registers them afresh.
        documents::UnregisterDocuments();
        DocumentsTest::TearDown();
    }

    // Gives the first open form of the class, or null. With two forms of one class open the result
    // depends on their order, so a test that reopens a card closes the old one first.
    template <class Form>
    static Form *find()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *f = qobject_cast<Form *>(form))
                return f;
        return nullptr;
    }

    // Opens a document as the program does, through the factory, and then looks its form up among
    // the open ones, since the view itself is handed over to Show. A key of -1 opens a new
    // document. Null means that the factory made no document or that no form of the class
    // appeared, so callers assert on the result.
    template <class Form>
    Form *open(int type, int key)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(type, 0, key);
        if (!document)
            return nullptr;
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        return find<Form>();
    }

    // Works on the row the query stands on, so a test locates its row before reading or setting a
    // field.
    static data::Field &F(controls::TKivQuery *q, const char *name) { return *q->FieldByName(QLatin1String(name)); }

    // Runs a stored procedure with named inputs in a transaction of its own. A refusal by the
    // database leaves as data::Error, which the tests of forbidden deletions rely on. The names go
    // through QLatin1String and so have to be plain ASCII.
    void exec(const QString &name, const std::vector<std::pair<const char *, QVariant>> &params)
    {
        data::StoredProc proc(db());
        proc.setStoredProcName(name);
        for (const auto &[param, value] : params)
            proc.ParamByName(QLatin1String(param)).setValue(value);
        controls::ExecProcInTransaction(proc);
    }

    // Builds the product's steps straight in the database, without a card. The quantity is the
    // number of wardrobes: the default 5 gives 10 doors, and 10 gives 20.
    void recreate(double quantity = 5)
    {
        exec(QStringLiteral("ZAKAZTOCREATE_LIST_RECREATE"),
             {{"CDDOCUM", kProduct}, {"CDMAININ", kWardrobe}, {"CDVERSION", 0}, {"HOWMANYIN", quantity}, {"FLALL", 0}});
    }

    // The product's steps by item.
    std::map<int, StepRow> steps(int key = kProduct, int all = 0)
    {
        // Keyed by item, so two rows of one item would collapse into the last. Tests that care
        // about the number of rows compare the size or the whole map.
        std::map<int, StepRow> rows;
        data::Query q(db());
        q.setSQL(QStringLiteral("select CDMAINSTEP, CDCLIENTSELFSTEP, HOWMANYNEED, HOWMANY, HOWMANYFICTIVE,"
                                " HOWMANYINWORK, HOWMANYPASSED from SELECT_ZAKAZTOCREATE_LIST(%1, %2)")
                     .arg(key)
                     .arg(all));
        // Fields are read by position: the select list has to keep the order of StepRow, with the
        // item in front as the key.
        for (q.Open(); !q.Eof(); q.Next())
            rows[q.Fields(0)->AsInteger()] = {q.Fields(1)->AsInteger(), q.Fields(2)->AsFloat(), q.Fields(3)->AsFloat(),
                                              q.Fields(4)->AsFloat(),   q.Fields(5)->AsFloat(), q.Fields(6)->AsFloat()};
        return rows;
    }

    // The key of an item's step within product 88221. Steps of another product are not found here,
    // and recreate() has to have run.
    int step(int cdMain)
    {
        return selectOne(QStringLiteral("select CDMOVE from ZAKAZTOCREATE_STEP where CDDOCUM = %1 and CDMAIN = %2")
                             .arg(kProduct)
                             .arg(cdMain))
            .toInt();
    }

    // A manufacturing document of the step's quantity, in a state.
    int manufacture(int cdMain, double quantity, int state)
    {
        // The quantity is no parameter of the procedure, it travels in this table. Rows of an
        // earlier call have to go first, or a test that manufactures several times would hand them
        // over again.
        shell::ExecSQLStatement(QStringLiteral("delete from ZakazToCreate_GTT"));
        shell::ExecSQLStatement(
            QStringLiteral("insert into ZakazToCreate_GTT (cdMain, Hm, cdMove, cdVersion) "
                           "values (:M, :Q, :S, 0)"),
            {{QStringLiteral("M"), cdMain}, {QStringLiteral("Q"), quantity}, {QStringLiteral("S"), step(cdMain)}});
        data::StoredProc create(db());
        create.setStoredProcName(QStringLiteral("CREATE_ZAKAZTOCREATE_STEP"));
        create.ParamByName(QStringLiteral("DOCNUMBER")).setAsString(QStringLiteral("ЗН-1"));
        create.ParamByName(QStringLiteral("DOCDATE")).setAsDateTime(rtl::toDate(QDate::currentDate()));
        create.ParamByName(QStringLiteral("CDMOVEIN")).setAsInteger(step(cdMain));
        // The maker has to match the step: the wardrobe is assembled in 4032, the body and the
        // doors are made in 1020.
        create.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(cdMain == kWardrobe ? kWorkshop : kWarehouse);
        create.ParamByName(QStringLiteral("CDGOODSOUT")).setAsInteger(kWarehouse);
        create.ParamByName(QStringLiteral("CDDOCUMIN")).setAsInteger(kWorkOrder);
        controls::ExecProcInTransaction(create);
        // The procedure returns the new document's key in an output parameter, readable only after
        // it has run.
        const int made = create.ParamByName(QStringLiteral("CDDOCUM")).AsInteger();
        // A new document already has state 100, so the other states are set by a direct update,
        // without going through the manufacturing card.
        if (state != 100)
            asOwner(QStringLiteral("update DocumRef set cdSignState = %1 where cdDocum = %2").arg(state).arg(made));
        return made;
    }

    // What the previous steps of a step hold for it: item -> (required, previous made and not passed).
    std::map<int, std::pair<double, double>> rests(int cdMain, int movesOnly = 1)
    {
        std::map<int, std::pair<double, double>> rows;
        data::Query q(db());
        // With the last argument 1 the components are listed even when none is made yet, for
        // example the handles as {10, 0}. With 0 a step whose components have nothing made gives
        // no rows at all.
        q.setSQL(QStringLiteral("select cdMain, HowmanyNeed, HMPrev from SELECT_PREV_STEPS_REST(%1, 'TODAY', 0, %2, "
                                "0, %3)")
                     .arg(step(cdMain))
                     .arg(kWorkOrder)
                     .arg(movesOnly));
        for (q.Open(); !q.Eof(); q.Next())
            rows[q.Fields(0)->AsInteger()] = {q.Fields(1)->AsFloat(), q.Fields(2)->AsFloat()};
        return rows;
    }

    // Schedules work on a dialog that is about to open. It has to be called before the dialog is
    // shown, because showing it blocks the test and the timer then fires inside the dialog's own
    // event loop.
    static void whenModal(std::function<void(QWidget *)> body, int tries = 200)
    {
        QTimer::singleShot(10, [body = std::move(body), tries] {
            QWidget *modal = QApplication::activeModalWidget();
            // The dialog may need longer than one tick to appear, so the check repeats every 10
            // ms, up to 200 more times, about two seconds in all.
            if (!modal && tries > 0) {
                whenModal(body, tries - 1);
                return;
            }
            // The body still runs, with a null pointer. The bodies in these tests cast the window
            // and assert on the result first, so they return at once.
            if (!modal)
                ADD_FAILURE() << "no modal window";
            body(modal);
        });
    }

    // Static because the reference collector keeps pointing at it between tests, while a fixture
    // object lives for one test only.
    static inline ScriptedReference goods{QStringLiteral("MainRef")};
    ui::ErrorBoxHook m_errors;
};

// --- the steps the database derives

TEST_F(WorkOrderTest, TheDemoProductsStepsAreItsMadeItemsWithTheDoorUsedTwiceOneStep)
{
    recreate();
    // Five wardrobes at one body and two doors each: 5, 5 and 10. The two uses of the door are
    // summed in one row instead of making two steps.
    const std::map<int, StepRow> expected{{kWardrobe, {kWorkshop, 5, 0, 0, 0, 0}},
                                          {kBody, {kWarehouse, 5, 0, 0, 0, 0}},
                                          {kDoor, {kWarehouse, 10, 0, 0, 0, 0}}};
    EXPECT_EQ(steps(), expected);
    EXPECT_EQ(selectOne(QStringLiteral("select CDGOODSIN from ZAKAZTOCREATE_STEP where CDMOVE = %1").arg(step(kDoor)))
                  .toInt(),
              kWorkshop)
        << "a part is made for the step it feeds";
    EXPECT_EQ(
        selectOne(QStringLiteral("select CDGOODSIN from ZAKAZTOCREATE_STEP where CDMOVE = %1").arg(step(kWardrobe)))
            .toInt(),
        kFirm)
        << "the product for the work order's receiver";
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ZAKAZTOCREATE_STEP where FITDATE is null")).toInt(), 0)
        << "every step starts at its earliest job";
    // The product's step uses the body, both doors and the handles; the
    // doors their materials.
    const std::map<int, std::pair<double, double>> product{{kBody, {5, 0}}, {kDoor, {10, 0}}, {kHandle, {10, 0}}};
    // Required quantities for five wardrobes: 5 × 1 body, 5 × 2 doors, 5 × 2 handles. The second
    // number is zero as nothing has been made.
    EXPECT_EQ(rests(kWardrobe), product);
    // Counted for the step's 10 doors, not for one: half a unit of 14401 and two of 88213 go into
    // each door.
    const std::map<int, std::pair<double, double>> door{{14401, {5, 0}}, {88213, {20, 0}}};
    EXPECT_EQ(rests(kDoor), door);
}

TEST_F(WorkOrderTest, AChangedQuantityRebuildsTheStepsUnderTheirKeys)
{
    recreate();
    // Read before the update, so that the comparison below can tell a kept step from one deleted
    // and inserted anew with the same quantity.
    const int door = step(kDoor);
    exec(QStringLiteral("UPDATE_ZAKAZTOCREATE_LIST"), {{"CDMAIN", kWardrobe},
                                                       {"CDCLIENTSELF", kWorkshop},
                                                       {"CDVERSION", 0},
                                                       {"ONDATE", QDate::currentDate()},
                                                       {"CDGOODSOUT", kWarehouse},
                                                       {"CDGOODSIN", kFirm},
                                                       {"HMIN", 8},
                                                       {"CDDOCUM", kProduct}});
    // Eight wardrobes at two doors each.
    EXPECT_EQ(std::get<1>(steps()[kDoor]), 16);
    EXPECT_EQ(step(kDoor), door) << "the step kept its key";
}

TEST_F(WorkOrderTest, ManufacturingCountsByItsStateAndAFulfilledStepStays)
{
    recreate();
    // Four of the ten doors. The same document then passes through three states, and its quantity
    // has to move from column to column without being counted twice.
    const int made = manufacture(kDoor, 4, 100);
    // Type, client, maker and state are joined into one string, so one query and one comparison
    // check the whole heading.
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignDocum || '/' || cdClient || '/' || cdClientSelf || '/' || "
                                       "cdSignState from DocumRef where cdDocum = %1")
                            .arg(made))
                  .toString(),
              QStringLiteral("1/1005/1020/100"));
    // The link runs from the manufacturing document to the work order, and there has to be exactly
    // one.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumLink where cdDocumFrom = %1 and cdDocumTo = %2 and "
                                       "cdSignLink = 2")
                            .arg(made)
                            .arg(kWorkOrder))
                  .toInt(),
              1);
    EXPECT_EQ(steps()[kDoor], (StepRow{kWarehouse, 10, 0, 4, 0, 0})) << "unprocessed";
    asOwner(QStringLiteral("update DocumRef set cdSignState = 60 where cdDocum = %1").arg(made));
    // Changing the state alone moves the 4 from the unprocessed column to the made one. No
    // recalculation is called, the list is derived when it is read.
    EXPECT_EQ(steps()[kDoor], (StepRow{kWarehouse, 10, 4, 0, 0, 0})) << "made";
    asOwner(QStringLiteral("update DocumRef set cdSignState = 7801 where cdDocum = %1").arg(made));
    EXPECT_EQ(steps()[kDoor], (StepRow{kWarehouse, 10, 0, 0, 4, 0})) << "in work";
    // The door's step has manufacturing in work, so clearing is refused as a whole: the steps of
    // the wardrobe and the body, which have none, stay as well.
    EXPECT_THROW(exec(QStringLiteral("ZAKAZ_TO_CREATE_CLEARLIST"), {{"CDDOCUM", kProduct}, {"FLALL", 0}}), data::Error);
    EXPECT_EQ(steps().size(), 3u) << "nothing deleted";
}

TEST_F(WorkOrderTest, ManufacturingPricesItsLinesAsTheCardPricesAPickedLine)
{
    // The door's price for the warehouse that makes it, as a line picked by
    // hand into the manufacturing card takes it.
    asOwner(QStringLiteral("update or insert into MOVELISTHOWMANY (CDMAIN, CDCLIENTSELF, CDMANUFACTURER, OPTIONS, "
                           "PRICE1) values (%1, %2, 0, 2, 150) matching (CDMAIN, CDCLIENTSELF, CDMANUFACTURER)")
                .arg(kDoor)
                .arg(kWarehouse));
    recreate();
    const int made = manufacture(kDoor, 4, 100);
    data::Query q(db());
    // The minimum and the maximum are both compared with 150, so a line at another price could not
    // hide behind the sum. Four doors at 150 make 600.
    q.setSQL(QStringLiteral("select count(*), sum(HOWMANYVISIBLE), min(PRICEVISIBLE), max(PRICEVISIBLE), "
                            "sum(SUMMAVISIBLE) from MOVELIST where CDDOCUM = %1")
                 .arg(made));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(q.Fields(1)->AsFloat(), 4);
    EXPECT_DOUBLE_EQ(q.Fields(2)->AsFloat(), 150) << "every line at the door's price";
    EXPECT_DOUBLE_EQ(q.Fields(3)->AsFloat(), 150);
    EXPECT_DOUBLE_EQ(q.Fields(4)->AsFloat(), 600);
}

TEST_F(WorkOrderTest, ATransferPassesWhatThePreviousStepMadeOnce)
{
    recreate();
    manufacture(kDoor, 4, 60);
    // Ten doors are required for the wardrobe's step, and four are made and waiting to be passed
    // on.
    EXPECT_EQ(rests(kWardrobe, 0)[kDoor], (std::pair<double, double>{10, 4}));
    // One row per item to move: 3 doors from the step that made them, in 1020, to the step that
    // uses them, in 4032.
    shell::ExecSQLStatement(QStringLiteral("insert into ZakazToCreate_Move_GTT (cdMain, Hm, cdClientSelfStep, "
                                           "cdClientSelfPrev, OnDate, cdDocum) values (%1, 3, %2, %3, 'TODAY', %4)")
                                .arg(kDoor)
                                .arg(kWorkshop)
                                .arg(kWarehouse)
                                .arg(kWorkOrder));
    exec(QStringLiteral("ZAKAZTOCREATE_MOVE"), {});
    // The procedure empties its input itself, so running it again would not pass the same three
    // doors twice.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ZakazToCreate_Move_GTT")).toInt(), 0);
    // The manufacturing document is linked to the same work order, so the type has to be part of
    // the condition. The result reads as a type 2 document from 1020 to 4032.
    EXPECT_EQ(selectOne(QStringLiteral("select D.cdSignDocum || '/' || D.cdClientSelf || '/' || D.cdClient from "
                                       "DocumRef D join DocumLink L on L.cdDocumFrom = D.cdDocum where L.cdDocumTo = "
                                       "%1 and D.cdSignDocum = 2")
                            .arg(kWorkOrder))
                  .toString(),
              QStringLiteral("2/1020/4032"));
    EXPECT_EQ(std::get<5>(steps()[kDoor]), 3) << "passed";
    // Four made less three passed leaves one.
    EXPECT_EQ(rests(kWardrobe, 0)[kDoor].second, 1) << "what is left to pass";
    EXPECT_TRUE(rests(kBody, 0).empty()) << "nothing made, nothing to pass";
}

// --- the card

TEST_F(WorkOrderTest, TheDemoWorkOrderOpensWithItsBaseVersionProductAndBuildsItsSteps)
{
    TZakazToCreateF *card = open<TZakazToCreateF>(150, kWorkOrder);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Заказ-наряд"));
    ASSERT_EQ(card->NaryadListQ->RecordCount(), 1) << "the base version has no version row";
    EXPECT_EQ(F(card->NaryadListQ, "OBOZN").AsString(), QStringLiteral("Шкаф двухдверный"));
    EXPECT_FALSE(card->ClientSelfRE->isEnabled()) << "the firms stay while there are products";
    // The two buttons exclude each other: building is offered while there are no steps, deleting
    // once there are some. The checks after each click follow that switch.
    EXPECT_TRUE(card->RecreateListBtn->isEnabled());
    EXPECT_FALSE(card->DelAllBtn->isEnabled());
    card->RecreateListBtnClick();
    EXPECT_EQ(card->ListQ->RecordCount(), 3);
    EXPECT_FALSE(card->RecreateListBtn->isEnabled());
    EXPECT_TRUE(card->DelAllBtn->isEnabled());
    card->DelAllBtnClick();
    EXPECT_EQ(card->ListQ->RecordCount(), 0);
}

TEST_F(WorkOrderTest, ANewWorkOrderTakesTheFirmAndLocksItsFirmsOnceItHasAProduct)
{
    // Key -1 stands for a document not saved yet. Its real key exists only after the first save,
    // which adding a product brings about below.
    TZakazToCreateF *card = open<TZakazToCreateF>(150, -1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(F(card->CardQ, "CDCLIENTSELF").AsInteger(), kFirm);
    EXPECT_EQ(F(card->CardQ, "CDSIGNSTATE").AsInteger(), 170);
    EXPECT_TRUE(card->ClientSelfRE->isEnabled());
    // Append is always broken off here, because a row without an item makes no sense. The request
    // is turned into a question for the item, asked later from the event loop.
    EXPECT_THROW(card->NaryadListQ->Append(), data::Abort) << "a product starts from its item";
    // Without this the question would still be waiting in the event queue and the counter would
    // read 0.
    viewstest::processEvents();
    EXPECT_EQ(goods.asked, 1) << "the navigator's insert asks for it";
    EXPECT_FALSE(card->NaryadListQ->isEditing()) << "nothing chosen, nothing added";
    goods.chosen = kWardrobe;
    // The product refers to the work order as its parent, so the order has to be saved and have a
    // key before the row can be started.
    card->AddProduct();
    ASSERT_GT(card->DocumentKey(), 0) << "saved before its first product";
    ASSERT_TRUE(card->NaryadListQ->isEditing());
    EXPECT_EQ(F(card->NaryadListQ, "CDMAINADD").AsInteger(), kWardrobe);
    EXPECT_EQ(F(card->NaryadListQ, "PLACEHOWMANY").AsInteger(), 1);
    F(card->NaryadListQ, "PLACEHOWMANY").setAsInteger(4);
    // Gives a rebuild that may have been queued by the quantity change the chance to run,
    // otherwise the zero below would prove nothing.
    viewstest::processEvents();
    EXPECT_EQ(
        selectOne(QStringLiteral("select count(*) from DocumRef where cdDocumParent = %1").arg(card->DocumentKey()))
            .toInt(),
        0)
        << "a quantity typed into a new row builds nothing yet";
    // Saving the card also stores the product row still being edited, with the quantity 4 typed
    // into it.
    ASSERT_TRUE(card->Save());
    EXPECT_FALSE(card->ClientSelfRE->isEnabled());
    EXPECT_EQ(selectOne(QStringLiteral("select D.cdClientSelf || '/' || M.PlaceHowmany from DocumRef D join "
                                       "MoveOrderRef M on M.cdDocum = D.cdDocum where D.cdDocumParent = %1")
                            .arg(card->DocumentKey()))
                  .toString(),
              QStringLiteral("1010/4"))
        << "the product is the work order's firm's";
}

TEST_F(WorkOrderTest, AQuantityChangedInASavedProductRebuildsItsSteps)
{
    recreate();
    TZakazToCreateF *card = open<TZakazToCreateF>(150, kWorkOrder);
    ASSERT_NE(card, nullptr);
    // The counterpart of the new row above: this product is already stored, so a changed quantity
    // rebuilds its steps without Post or Save.
    card->NaryadListQ->Edit();
    F(card->NaryadListQ, "PLACEHOWMANY").setAsInteger(8);
    // The rebuild runs from the event loop after the field has changed, so the steps are right
    // only after this.
    viewstest::processEvents();
    EXPECT_EQ(std::get<1>(steps()[kDoor]), 16);
    // Checks the open card's own list besides the database, as the card has to reload after the
    // rebuild.
    EXPECT_TRUE(card->ListQ->Locate(QStringLiteral("CDMAINSTEP"), kDoor));
    EXPECT_EQ(F(card->ListQ, "HOWMANYNEED").AsFloat(), 16) << "the card shows them";
}

TEST_F(WorkOrderTest, AStepWithNothingLeftRefusesManufacturing)
{
    // Ten wardrobes are covered by 4 made, 3 unprocessed and 3 in work. Documents in all three
    // states count against the step, so 10 - 4 - 3 - 3 leaves nothing to make.
    recreate(10);
    manufacture(kWardrobe, 4, 60);
    manufacture(kWardrobe, 3, 100);
    manufacture(kWardrobe, 3, 7801);
    TZakazToCreateF *card = open<TZakazToCreateF>(150, kWorkOrder);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDMAINSTEP"), kWardrobe));
    // Caught by hand and not with EXPECT_THROW, because the wording shown to the user is checked
    // too.
    try {
        card->CreateBtnClick();
        ADD_FAILURE() << "no refusal";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Все необходимые документы для изготовления ступени созданы"));
    }
    EXPECT_THROW(card->DelAllBtnClick(), data::Error) << "manufacturing holds its steps";
    EXPECT_EQ(card->ListQ->RecordCount(), 3);
}

TEST_F(WorkOrderTest, TheManufacturingDialogReadsTheWholeOrderOrOneProductAndEditsOneRow)
{
    recreate();
    // A second product of the same item: the whole order sums both.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdDocumParent, cdSignState, cd1, cdMain) "
                           "values (88222, 151, %1, 170, 0, %2)")
                .arg(kWorkOrder)
                .arg(kWardrobe));
    // Two more wardrobes. Together with the first product that makes seven, so the sums of the
    // whole order differ from those of either product.
    asOwner(QStringLiteral("insert into MoveOrderRef (cdDocum, PlaceHowmany) values (88222, 2)"));
    // Called directly because recreate() is tied to product 88221.
    exec(QStringLiteral("ZAKAZTOCREATE_LIST_RECREATE"),
         {{"CDDOCUM", 88222}, {"CDMAININ", kWardrobe}, {"CDVERSION", 0}, {"HOWMANYIN", 2}, {"FLALL", 0}});
    // Opens the dialog for a key and its type, 150 for the whole order or 151 for one product,
    // reads its rows, changes the doors to 3 and confirms. It returns the quantities as they stood
    // before the change.
    const auto rows = [](int key, int type) {
        auto view = views::TView::make<documents::TZakazToCreateSet>(
            QStringLiteral("ID=%1;cdSignDocum=%2;cdClientSelf=%3;cdGoodsIn=%4;cdGoodsOut=%5")
                .arg(key)
                .arg(type)
                .arg(kWarehouse)
                .arg(kWorkshop)
                .arg(kWarehouse));
        std::map<int, double> found;
        // Set up before ShowModal, which returns only when the dialog closes. That also keeps the
        // captured map alive while the body runs.
        whenModal([&found](QWidget *modal) {
            auto *form = qobject_cast<documents::TZakazToCreateSetF *>(modal);
            ASSERT_NE(form, nullptr);
            for (form->ListQ->First(); !form->ListQ->Eof(); form->ListQ->Next())
                found[form->ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger()] =
                    form->ListQ->FieldByName(QStringLiteral("HM"))->AsFloat();
            EXPECT_THROW(form->ListQ->Append(), data::Abort);
            ASSERT_TRUE(form->ListQ->Locate(QStringLiteral("CDMAIN"), kDoor));
            // The row is left in edit mode on purpose: the button has to store the unposted 3.
            form->ListQ->Edit();
            form->ListQ->FieldByName(QStringLiteral("HM"))->setAsFloat(3);
            form->SetBtn->click();
        });
        EXPECT_EQ(view->ShowModal(), 1);
        return found;
    };
    // Bodies 5 + 2 and doors 10 + 4. The wardrobe is missing because the dialog was opened for
    // maker 1020 and the wardrobe is made in 4032.
    EXPECT_EQ(rows(kWorkOrder, 150), (std::map<int, double>{{kBody, 7}, {kDoor, 14}}));
    // The table holds what was confirmed, not what was proposed: the bodies keep their 7 and the
    // doors carry the 3 typed in.
    EXPECT_EQ(
        selectOne(QStringLiteral("select list(cdMain || ':' || cast(Hm as integer), ' ') from (select cdMain, Hm from "
                                 "ZakazToCreate_GTT order by cdMain)"))
            .toString(),
        QStringLiteral("88211:7 88212:3"))
        << "the edited row alone changed";
    // The first product alone, so the other one's 2 bodies and 4 doors are left out.
    EXPECT_EQ(rows(kProduct, 151), (std::map<int, double>{{kBody, 5}, {kDoor, 10}}));
    // Both runs wrote the same two items. Four rows would mean that the first run's rows were
    // still there.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ZakazToCreate_GTT")).toInt(), 2)
        << "emptied when it opened";
}

TEST_F(WorkOrderTest, CreateManufacturingOpensTheMadeDocumentAndMovesTheStep)
{
    recreate();
    TZakazToCreateF *card = open<TZakazToCreateF>(150, kWorkOrder);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDMAINSTEP"), kDoor));
    // Confirms the proposed quantities unchanged, so the document is made for the step's whole
    // rest of 10 doors.
    whenModal([](QWidget *modal) {
        auto *form = qobject_cast<documents::TZakazToCreateSetF *>(modal);
        ASSERT_NE(form, nullptr);
        form->SetBtn->click();
    });
    card->CreateBtnClick();
    viewstest::processEvents();
    auto *made = find<documents::TInCardNewForm>();
    ASSERT_NE(made, nullptr) << "the manufacturing opens";
    EXPECT_EQ(F(made->CardQ, "CDCLIENT").AsInteger(), 1005);
    // The card reloads its steps after the dialog, so the row is located again before it is read.
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDMAINSTEP"), kDoor));
    EXPECT_EQ(F(card->ListQ, "HOWMANYFICTIVE").AsFloat(), 10);
}

TEST_F(WorkOrderTest, AnEmptyTransferListClosesWithCancelAndAFailedSaveSaysSo)
{
    recreate();
    TZakazToCreateF *card = open<TZakazToCreateF>(150, kWorkOrder);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDMAINSTEP"), kWardrobe));
    // No part has been made, so the wardrobe's step has nothing to receive. Confirming the empty
    // list has to close the dialog, or the click on the card below would not return.
    whenModal([](QWidget *modal) {
        auto *form = qobject_cast<documents::TZakazToCreateMoveF *>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->RowCount(), 0) << "nothing made yet";
        form->SetBtn->click();
    });
    // Counts the transfers of the whole database, the demo's own included, which is why the
    // numbers before and after are compared and zero is not expected.
    const auto transfers = [this] {
        return selectOne(QStringLiteral("select count(*) from DocumRef where cdSignDocum = 2")).toInt();
    };
    const int before = transfers();
    card->CreateMoveBtnClick();
    EXPECT_EQ(transfers(), before) << "an empty list makes no transfer";

    // Four finished doors give the dialog one row, so that confirming it really tries to write.
    manufacture(kDoor, 4, 60);
    asOwner(QStringLiteral("create exception E_TEST_MOVE 'refused'"));
    // Makes each insert into the transfer table fail, which forces the save error without touching
    // the dialog's code.
    asOwner(QStringLiteral("create trigger TEST_MOVE_REFUSED for ZakazToCreate_Move_GTT before insert as begin "
                           "exception E_TEST_MOVE; end"));
    auto view = views::TView::make<documents::TZakazToCreateMove>(
        QStringLiteral("ID=%1;cdMove=%2;cdClientSelf=%3;flAll=0").arg(kWorkOrder).arg(step(kWardrobe)).arg(kWorkshop));
    QString refusal;
    whenModal([&refusal](QWidget *modal) {
        auto *form = qobject_cast<documents::TZakazToCreateMoveF *>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->RowCount(), 1);
        // The handler is called directly and not through click(), so the exception comes back to
        // this block instead of having to cross Qt's event handling.
        try {
            form->SetBtnClick();
        } catch (const rtl::Error &e) {
            refusal = QString::fromUtf8(e.what());
        }
        // A refused save leaves the dialog open. Without closing it here ShowModal would not
        // return.
        form->close();
    });
    view->ShowModal();
    EXPECT_EQ(refusal, QStringLiteral("Ошибка! Не удалось сохранить список перемещений"));
}

TEST_F(WorkOrderTest, TheTransfersListShowsATransferInItsColour)
{
    recreate();
    manufacture(kDoor, 4, 60);
    shell::ExecSQLStatement(QStringLiteral("insert into ZakazToCreate_Move_GTT (cdMain, Hm, cdClientSelfStep, "
                                           "cdClientSelfPrev, OnDate, cdDocum) values (%1, 4, %2, %3, 'TODAY', %4)")
                                .arg(kDoor)
                                .arg(kWorkshop)
                                .arg(kWarehouse)
                                .arg(kWorkOrder));
    exec(QStringLiteral("ZAKAZTOCREATE_MOVE"), {});
    TZakazToCreateF *card = open<TZakazToCreateF>(150, kWorkOrder);
    ASSERT_NE(card, nullptr);
    card->MovesBtnClick();
    viewstest::processEvents();
    // The list form is a general class, so the window is told apart by its title as well.
    views::TKivSQLListForm *list = nullptr;
    for (views::TViewForm *form : viewstest::openForms())
        if (auto *l = qobject_cast<views::TKivSQLListForm *>(form);
            l && l->windowTitle() == QStringLiteral("Перемещения п/ф"))
            list = l;
    ASSERT_NE(list, nullptr);
    std::map<int, int> types;
    // Counts rows by document type. The list has to show both the manufacturing of the doors and
    // their transfer, one of each.
    for (list->ListQ->First(); !list->ListQ->Eof(); list->ListQ->Next())
        types[list->ListQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->AsInteger()]++;
    EXPECT_EQ(types, (std::map<int, int>{{1, 1}, {2, 1}})) << "the manufacturing and the transfer";
    const std::vector<controls::TKivDrawConditionDesc> rules = list->ListGr->layoutDesc().DrawConditions;
    // Asserted and not just expected, since the first rule is indexed right after it.
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].Condition, QStringLiteral("Поле_Целое('Код типа док') = 2"));
    EXPECT_EQ(controls::colorOf(rules[0].BackGround), QColor(0x00, 0x80, 0xFF));
    EXPECT_FALSE(rules[0].DefaultBackGround);
}

TEST_F(WorkOrderTest, TheForAllSwitchSurvivesReopening)
{
    TZakazToCreateF *card = open<TZakazToCreateF>(150, kWorkOrder);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->ForAllBtn->isChecked()) << "down by default";
    card->ForAllBtn->setChecked(false);
    // The first card has to be gone before the second opens, so that the state read below comes
    // from the stored setting and find() does not return the old form.
    card->close();
    viewstest::processEvents();
    card = open<TZakazToCreateF>(150, kWorkOrder);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->ForAllBtn->isChecked());
}

// --- the needs calculation

TEST_F(WorkOrderTest, DefaultDeliveryDatesFollowTheFirmsLatestCalculation)
{
    const double today = rtl::toDate(QDate::currentDate());
    // Dates are numbers of days, so an hour is 1/24 of one: 6.5 * hour is 06:30.
    const double hour = 1.0 / 24;
    // The demo's calculation of 1010: yesterday, 08:00 and 18:00.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocDate, cdClientSelf) "
                           "values (88290, 160, 'TODAY', 1011)"));
    asOwner(QStringLiteral("insert into MoveOrderRef (cdDocum, StartUnload, StopUnload) values (88290, "
                           "cast('TODAY' as date) + 6.5 / 24, cast('TODAY' as date) + 20.0 / 24)"));
    struct Case
    {
        int document;
        int firm;
        double start;
        double stop;
    };
    // Without a calculation for the firm the period is the plain day, midnight to midnight.
    // Otherwise the hours of its latest one are taken, with the end on the next day: 1010 gives
    // today 08:00 to tomorrow 18:00. In the last case the firm's only calculation is the document
    // itself, which is left out, so the plain day returns.
    for (const Case &c :
         {Case{0, 4032, today, today + 1}, Case{0, kFirm, today + 8 * hour, today + 1 + 18 * hour},
          Case{0, 1011, today + 6.5 * hour, today + 1 + 20 * hour}, Case{88290, 1011, today, today + 1}}) {
        double start = 0;
        double stop = 0;
        documents::DefaultDeliveryDates(c.document, c.firm, today, start, stop);
        // The tolerance is in days: 1e-6 is under a tenth of a second, enough for the rounding of
        // the fractions.
        EXPECT_NEAR(start, c.start, 1e-6) << c.firm << " " << c.document;
        EXPECT_NEAR(stop, c.stop, 1e-6) << c.firm << " " << c.document;
    }
}

TEST_F(WorkOrderTest, ANewCalculationIsSavedFirstAndItsLinesAreReplaced)
{
    TCalcNeedF *card = open<TCalcNeedF>(160, -1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(F(card->CardQ, "CDCLIENTSELF").AsInteger(), kFirm);
    EXPECT_EQ(F(card->CardQ, "CUSTOM_PERCENT").AsFloat(), 1);
    card->CardQ->Edit();
    F(card->CardQ, "CDGOODSOUT").setAsInteger(kWarehouse);
    // Lines need a document to belong to, so the recalculation saves the new card first, and the
    // key is positive afterwards.
    card->RecalcBtnClick();
    ASSERT_GT(card->DocumentKey(), 0);
    std::map<int, std::pair<double, double>> lines;
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next())
        lines[F(card->ListQ, "CDMAIN").AsInteger()] = {F(card->ListQ, "DOCHOWMANY").AsFloat(),
                                                       F(card->ListQ, "HOWMANY").AsFloat()};
    // Tomorrow's three wardrobes: parts and materials against the warehouse.
    const std::map<int, std::pair<double, double>> expected{{kWardrobe, {3, 0}}, {kBody, {3, 0}},  {kDoor, {6, 0}},
                                                            {kHandle, {0, 40}},  {14401, {0, 10}}, {14405, {0, 200}},
                                                            {88213, {12, 0}}};
    // Three wardrobes need 3 bodies and 6 doors, and 6 doors need 12 of 88213. The handles would
    // come to 6, but the 40 in the second number cover them, so their required quantity is 0.
    EXPECT_EQ(lines, expected);
    card->RecalcBtnClick();
    EXPECT_EQ(card->ListQ->RecordCount(), 7) << "replaced, not added";
    // Counted in the database as well, because the card's list could be right while old lines
    // remained stored.
    EXPECT_EQ(
        selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(card->DocumentKey())).toInt(),
        7);
}

TEST_F(WorkOrderTest, OnlyTheRequiredQuantityIsEditedAndClosingWithChangesAsks)
{
    TCalcNeedF *card = open<TCalcNeedF>(160, -1);
    ASSERT_NE(card, nullptr);
    card->RecalcBtnClick();
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDMAIN"), kWardrobe));
    EXPECT_THROW(card->ListQ->Append(), data::Abort);
    EXPECT_THROW(card->ListQ->Delete(), data::Abort);
    // A column has to be read-only exactly when it is not HOWMANY_WANT, so the check also fails if
    // that one column becomes locked. Case is ignored in the name.
    for (const controls::TKivColumnDesc &c : card->ListG->layoutDesc().Columns)
        EXPECT_EQ(c.ReadOnly, c.FieldName.compare(QStringLiteral("HOWMANY_WANT"), Qt::CaseInsensitive) != 0)
            << qPrintable(c.FieldName);
    card->ListQ->Edit();
    F(card->ListQ, "HOWMANY_WANT").setAsFloat(5);
    // Post ends the editing of the row but does not save the document: the card still counts as
    // modified until SaveBtnClick.
    card->ListQ->Post();
    EXPECT_TRUE(card->IsModified());
    // The answer is prepared beforehand, because CanClose asks its question and waits for the
    // reply within the call.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(card->CanClose()) << "asked, and Cancel keeps the window";
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
    card->SaveBtnClick();
    EXPECT_EQ(selectOne(QStringLiteral("select Howmany_Want from MoveList where cdDocum = %1 and cdMain = %2")
                            .arg(card->DocumentKey())
                            .arg(kWardrobe))
                  .toDouble(),
              5);
    EXPECT_FALSE(card->IsModified());
}

} // namespace
} // namespace documentstest
