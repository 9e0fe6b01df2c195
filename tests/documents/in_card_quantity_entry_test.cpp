// Line entry through the goods list into an incoming invoice for goods that
// need a quantity dialog: a spirit through the measurers and a foam board
// by its size, with the real dialogs and the demo settings.
#include "tests/documents/in_card_fixture.h"

#include "controls/reference_chooser.h"
#include "masterdata/adv_input_form.h"
#include "masterdata/main_list.h"
#include "masterdata/main_list_form.h"
#include "masterdata/manufacturer.h"
#include "masterdata/merniky_form2.h"
#include "masterdata/quantity_dialogs.h"
#include "tests/views/test_views.h"
#include "views/reference_collector.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace documentstest {
namespace {

using documents::TInCardNewForm;

class InCardQuantityEntryTest : public InCardTest
{
protected:
    void SetUp() override
    {
        InCardTest::SetUp();
        // The reference collector outlives a case here: the goods list
        // registers once for the program.
        static const bool listRegistered = [] {
            masterdata::RegisterMainList();
            masterdata::RegisterManufacturer();
            return true;
        }();
        (void)listRegistered;
        masterdata::RegisterQuantityDialogs();
        setOption(1010, QStringLiteral("GENERAL"), QStringLiteral("AdvancedSelectMainList"), QStringLiteral("1"));
    }

    void TearDown() override
    {
        views::QuantityDialogs() = views::TQuantityDialogs();
        views::TEntryPoints::instance().Unregister(QStringLiteral("ShowEditCostPrice"));
        InCardTest::TearDown();
    }

    // The next modal dialog of type D, when it shows, gets body.
    template <class D>
    static void whenShown(std::function<void(D &)> body)
    {
        QTimer::singleShot(0, [body = std::move(body)] {
            if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget()))
                body(*d);
            else
                ADD_FAILURE() << "the dialog did not show";
        });
    }

    // Picks the item in the goods list as a double click does.
    static void pick(masterdata::TMainListForm &list, int cdMain)
    {
        list.Search(1, QString::number(cdMain));
        ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDMAIN"), cdMain)) << cdMain;
        list.ListGRDblClickHandler();
    }

    // F3 on the card opens the goods list; body picks in it, then it closes.
    void enterLines(TInCardNewForm &card, std::function<void(masterdata::TMainListForm &)> body)
    {
        whenShown<masterdata::TMainListForm>([body = std::move(body)](masterdata::TMainListForm &list) {
            body(list);
            list.setModalResult(1);
        });
        card.NewBtn->click();
        if (card.ListQ->isEditing())
            card.ListQ->Post();
    }

    std::vector<int> lineKeys(TInCardNewForm &card, int cdMain)
    {
        std::vector<int> out;
        for (card.ListQ->First(); !card.ListQ->Eof(); card.ListQ->Next())
            if (value(card.ListQ, "CDMAIN").toInt() == cdMain)
                out.push_back(value(card.ListQ, "CDMOVE").toInt());
        return out;
    }
};

TEST_F(InCardQuantityEntryTest, ANewLineShowsThePickedGoodsNameBeforeItIsSaved)
{
    // The line grid looks the manufacturer up as the program does.
    views::InstallReferenceCollector();
    const auto uninstall = qScopeGuard([] { controls::ReferenceChooser::setDefaultChooser(nullptr); });
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    // A pick as the goods list gives it, without a manufacturer: the line's
    // manufacturer look-up must leave the goods name alone.
    shell::TVariantMap values;
    values.SetText(QStringLiteral("cdMain=3;cdMSH=0;Obozn=Товар для проверки;NDS_Prev=-1"));
    {
        const TInCardNewForm::LineInsertScope scope(*card);
        card->AddChosenItem(values, 0);
    }
    ASSERT_EQ(card->ListQ->State(), data::DataSetState::Insert);
    EXPECT_EQ(value(card->ListQ, "OBOZN").toString(), QStringLiteral("Товар для проверки")) << "in the new line";
    card->ListQ->Post();
    EXPECT_EQ(value(card->ListQ, "OBOZN").toString(), QStringLiteral("Товар для проверки")) << "posted, not saved";
}

TEST_F(InCardQuantityEntryTest, ASpiritIntoThreeTanksAddsALineATank)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    enterLines(*card, [](masterdata::TMainListForm &list) {
        whenShown<masterdata::TMernikyForm2>([](masterdata::TMernikyForm2 &form) {
            // The demo measurers of the incoming card: 75, 50 and 10.
            EXPECT_EQ(form.Volumes(), (std::vector<double>{75, 50, 10}));
            form.StrengthEdit->setText(QStringLiteral("96,4"));
            QTableWidget &grid = *form.MernikGrid;
            // At 16 °C the demo correction is 0.44 %.
            grid.item(2, 0)->setText(QStringLiteral("16"));
            grid.item(2, 1)->setText(QStringLiteral("1"));
            grid.item(2, 2)->setText(QStringLiteral("16"));
            grid.item(2, 3)->setText(QStringLiteral("2"));
            grid.item(2, 4)->setText(QStringLiteral("16"));
            grid.item(2, 5)->setText(QStringLiteral("3"));
            form.OkBtn->click();
        });
        pick(list, 74001);
    });
    ASSERT_EQ(lineKeys(*card, 74001).size(), 3u);
    card->SaveBtn->click();
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = 100 and cdMain = 74001")).toInt(),
              3);
    const struct
    {
        const char *tank;
        double measured;
        double corrected;
        const char *expansion;
    } expected[] = {{"1", 75, 75.33, "0,33"}, {"2", 50, 50.22, "0,22"}, {"3", 10, 10.04, "0,04"}};
    size_t i = 0;
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next()) {
        if (value(card->ListQ, "CDMAIN").toInt() != 74001)
            continue;
        EXPECT_EQ(value(card->ListQ, "ADDPRM").toString(), QLatin1String(expected[i].tank));
        EXPECT_DOUBLE_EQ(value(card->ListQ, "HOWMANYVISIBLE").toDouble(), expected[i].corrected);
        EXPECT_NEAR(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), expected[i].measured, 1e-9);
        EXPECT_EQ(value(card->ListQ, "COMMENT").toString(), QLatin1String(expected[i].expansion));
        EXPECT_DOUBLE_EQ(value(card->ListQ, "GRADUS").toDouble(), 96.4);
        EXPECT_DOUBLE_EQ(value(card->ListQ, "TEMPER").toDouble(), 16);
        EXPECT_EQ(value(card->ListQ, "CDMSH").toInt(), 28);
        ++i;
    }
}

TEST_F(InCardQuantityEntryTest, AFoamBoardBySizeAddsOneLineAndCancelAddsNothing)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    enterLines(*card, [](masterdata::TMainListForm &list) {
        // 1 × 0.5 × 0.1 m a board: 10 boards are 0.5 m³.
        whenShown<masterdata::TAdvInputForm>([](masterdata::TAdvInputForm &form) {
            form.PiecesEdit->setText(QStringLiteral("10"));
            form.PiecesExit();
            form.KgEdit->setText(QStringLiteral("12,5"));
            form.OkBtn->click();
        });
        pick(list, 74012);
        whenShown<masterdata::TMernikyForm2>([](masterdata::TMernikyForm2 &form) { form.CancelBtn->click(); });
        pick(list, 74001);
        whenShown<masterdata::TAdvInputForm>([](masterdata::TAdvInputForm &form) { form.CancelBtn->click(); });
        pick(list, 74011);
    });
    EXPECT_TRUE(lineKeys(*card, 74001).empty());
    EXPECT_TRUE(lineKeys(*card, 74011).empty());
    ASSERT_EQ(lineKeys(*card, 74012).size(), 1u);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDMAIN"), 74012));
    EXPECT_DOUBLE_EQ(value(card->ListQ, "HOWMANYVISIBLE").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "GRADUS").toDouble(), 25) << "kilograms per cubic metre";
    EXPECT_DOUBLE_EQ(value(card->ListQ, "TEMPER").toDouble(), 20);
    EXPECT_EQ(value(card->ListQ, "CDMSH").toInt(), 166);
}

} // namespace
} // namespace documentstest
