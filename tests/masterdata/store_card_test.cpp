#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_radio_group.h"
#include "controls/xml_node.h"
#include "masterdata/client_list.h"
#include "masterdata/store_card_m.h"
#include "masterdata/store_card_m_form.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/view_notify.h"
#include "tests/masterdata/client_list_fixture.h"
#include "tests/views/documents_fixture.h"
#include "views/document_factory.h"
#include "views/entry_points.h"
#include "views/store_card_params.h"
#include "views/tool_panels.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using masterdata::StoreCardModeOf;
using masterdata::TStoreCardM;
using masterdata::TStoreCardMForm;

TEST(StoreCardModeTest, FieldKindChoosesTheOpeningMode)
{
    const struct
    {
        const char *kind;
        int mode;
    } cases[] = {{"HOWMANYPAY", 6},  {"HOWMANYTRANSIT", 3}, {"HOWMANYBILL", 5}, {"HOWMANYRESERV", 4},
                 {"MCARD", 0},       {"mcard", 0},          {"OBOZN", 1},       {"", 1},
                 {"HOWMANYREST", 1}, {"PRICE1", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(StoreCardModeOf(QString::fromUtf8(c.kind)), c.mode) << c.kind;
}

TEST(StoreCardModeTest, DateTextsAreShortOrReportDates)
{
    EXPECT_EQ(masterdata::StoreCardDate(QStringLiteral("05.12.2026")), QDate(2026, 12, 5));
    EXPECT_EQ(masterdata::StoreCardDate(QStringLiteral(" 2026-12-05 00:00")), QDate(2026, 12, 5));
    EXPECT_FALSE(masterdata::StoreCardDate(QStringLiteral("32.13.2026")).has_value());
    EXPECT_FALSE(masterdata::StoreCardDate(QStringLiteral("вчера")).has_value());
    EXPECT_FALSE(masterdata::StoreCardDate(QString()).has_value());
}

// The demo water 0,5 l of Ромашка: delivered 48 (П-710) and 24 (П-712),
// sold 12 (Р-711) and 20 (Р-713), 6 more made out unposted (Р-714).
class StoreCardTest : public masterdatatest::ClientListTest
{
protected:
    static constexpr int kWater = 10042;
    static constexpr int kFirm = 1010;

    void TearDown() override
    {
        m_card.reset();
        ClientListTest::TearDown();
    }

    views::TStoreCardParams waterParams(const QString &fieldKind = QStringLiteral("MCARD"))
    {
        views::TStoreCardParams p;
        p.Obozn = QStringLiteral("Вода питьевая 0,5 л");
        p.cdMain = kWater;
        p.cdClientSelf = kFirm;
        p.FieldKind = fieldKind;
        const QDate today = QDate::currentDate();
        p.FromDate = QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy"));
        p.ToDate = today.toString(QStringLiteral("dd.MM.yyyy"));
        p.cdMsh = selectOne(QStringLiteral("select cdMsh from MainRef where cdMain = 10042")).toInt();
        p.Msh = selectOne(QStringLiteral("select Msh from MshRef where cdMsh = %1").arg(p.cdMsh)).toString();
        return p;
    }

    TStoreCardMForm &openCard(const views::TStoreCardParams &params, bool selectMode = false)
    {
        m_card = views::TView::make<TStoreCardM>(QStringLiteral("ID=-10000"), params);
        EXPECT_TRUE(m_card->CreateForm(selectMode));
        return *m_card->CardForm();
    }

    static QStringList numbers(TStoreCardMForm &card)
    {
        QStringList list;
        controls::TKivQuery &q = *card.ListQ;
        for (q.First(); !q.Eof(); q.Next())
            list << q.FieldByName(QStringLiteral("DOCNUMBER"))->AsString();
        return list;
    }

    bool locate(TStoreCardMForm &card, const QString &number)
    {
        return card.ListQ->Locate(QStringLiteral("DOCNUMBER"), number);
    }

    static double num(TStoreCardMForm &card, const char *field)
    {
        return card.ListQ->FieldByName(QLatin1String(field))->AsFloat();
    }

    views::ViewPtr<TStoreCardM> m_card;
};

TEST_F(StoreCardTest, StockCardShowsPostedInsAndOutsWithTheRunningRest)
{
    TStoreCardMForm &card = openCard(waterParams());
    EXPECT_EQ(m_card->State, 0);
    EXPECT_TRUE(card.ModeMI.at(0)->isChecked());
    EXPECT_EQ(card.ModeRG->ItemIndex(), 0);
    // The procedure's own order: by date, then line.
    EXPECT_EQ(numbers(card), (QStringList{QStringLiteral("П-710"), QStringLiteral("Р-711"), QStringLiteral("П-712"),
                                          QStringLiteral("Р-713")}));
    EXPECT_EQ(card.ListQ->Ordering().Count(), 0);
    ASSERT_TRUE(locate(card, QStringLiteral("Р-713")));
    EXPECT_DOUBLE_EQ(num(card, "HOWMANYOUT"), 20);
    EXPECT_DOUBLE_EQ(num(card, "RESTOUT"), 40);
    // What is left of the first delivery after the three sales took from
    // it, the one made out but not posted too.
    ASSERT_TRUE(locate(card, QStringLiteral("П-710")));
    EXPECT_DOUBLE_EQ(num(card, "REST"), 10);
    EXPECT_DOUBLE_EQ(num(card, "RESTOUT"), 48);

    EXPECT_TRUE(card.windowTitle().startsWith(QStringLiteral("Карточка материала (")));
    EXPECT_TRUE(card.windowTitle().contains(QStringLiteral("Ромашка")));
    EXPECT_EQ(card.CodeE->text(), QStringLiteral("10042"));
    EXPECT_EQ(card.OboznE->text(), QStringLiteral("Вода питьевая 0,5 л"));
    EXPECT_EQ(card.RestLabel1->text(), QStringLiteral("Подразделения: "));
    EXPECT_EQ(card.RestLabel2->text(), QStringLiteral("ООО «Ромашка»: "));
    EXPECT_TRUE(card.RestValue2->text().startsWith(QStringLiteral("40  ")));
}

// An outgoing invoice shipped from the warehouse (state 80, a new one's
// state) is in the rest: the card lists it and its running rest moves on
// it, in "Склад. карт." and in "Все статусы", ending at the header's rest.
TEST_F(StoreCardTest, AShippedInvoiceCountsOnTheCardAsInTheRest)
{
    asOwner(QStringLiteral("update DocumRef set cdSignState = 80 where cdDocum in (7103, 7104)"));
    TStoreCardMForm &card = openCard(waterParams());
    EXPECT_EQ(numbers(card), (QStringList{QStringLiteral("П-710"), QStringLiteral("Р-711"), QStringLiteral("П-712"),
                                          QStringLiteral("Р-713"), QStringLiteral("Р-714")}));
    const struct
    {
        const char *number;
        double out, rest;
    } rows[] = {{"Р-711", 12, 36}, {"Р-713", 20, 40}, {"Р-714", 6, 34}};
    for (const int mode : {0, 2}) {
        card.SetState(mode);
        for (const auto &r : rows) {
            ASSERT_TRUE(locate(card, QString::fromUtf8(r.number))) << mode << r.number;
            EXPECT_DOUBLE_EQ(num(card, "HOWMANYOUT"), r.out) << mode << r.number;
            EXPECT_DOUBLE_EQ(num(card, "RESTOUT"), r.rest) << mode << r.number;
        }
    }
    EXPECT_TRUE(card.RestValue2->text().startsWith(QStringLiteral("34  "))) << card.RestValue2->text().toStdString();
}

TEST_F(StoreCardTest, ModesChooseStatesAndIncomings)
{
    TStoreCardMForm &card = openCard(waterParams(QStringLiteral("OBOZN")));
    EXPECT_EQ(m_card->State, 1);
    EXPECT_EQ(numbers(card), (QStringList{QStringLiteral("П-710"), QStringLiteral("П-712")}));
    card.SetState(2);
    EXPECT_EQ(numbers(card).size(), 5);
    EXPECT_TRUE(numbers(card).contains(QStringLiteral("Р-714")));
    EXPECT_TRUE(card.ModeMI.at(2)->isChecked());
    EXPECT_FALSE(card.ModeMI.at(1)->isChecked());
    EXPECT_EQ(card.ModeMI.at(6)->text(), QStringLiteral("Оплачено"));
    // Unposted outgoing invoices of state 0 are in no state mode.
    card.SetState(5);
    EXPECT_TRUE(numbers(card).isEmpty());
}

TEST_F(StoreCardTest, OnlyTheRadioClickOrdersTheStockCardByDateAndOrder)
{
    TStoreCardMForm &card = openCard(waterParams(QStringLiteral("OBOZN")));
    card.ModeMI.at(0)->trigger();
    EXPECT_EQ(m_card->State, 0);
    EXPECT_EQ(card.ListQ->Ordering().Count(), 0);
    EXPECT_FALSE(card.ListGr->DontClickSort());

    card.ModeRG->SetItemIndex(0);
    card.ModeRGClick();
    ASSERT_EQ(card.ListQ->Ordering().Count(), 2);
    EXPECT_EQ(card.ListQ->Ordering().GetFieldName(0), QStringLiteral("DOCDATE"));
    EXPECT_EQ(card.ListQ->Ordering().GetFieldName(1), QStringLiteral("ORDN"));
    EXPECT_TRUE(card.ListGr->DontClickSort());
    EXPECT_EQ(numbers(card).size(), 4);

    card.ModeRG->SetItemIndex(2);
    card.ModeRGClick();
    EXPECT_FALSE(card.ListGr->DontClickSort());
    EXPECT_EQ(m_card->State, 2);
}

TEST_F(StoreCardTest, OnlyAnIncomingBatchWithARestIsChosen)
{
    TStoreCardMForm &card = openCard(waterParams(QStringLiteral("")), true);
    card.SetState(2);
    const struct
    {
        const char *number;
        bool choosable;
    } rows[] = {{"П-710", true}, {"П-712", true}, {"Р-711", false}, {"Р-714", false}};
    for (const auto &r : rows) {
        ASSERT_TRUE(locate(card, QString::fromUtf8(r.number))) << r.number;
        card.UpdateActions();
        EXPECT_EQ(card.SelectSBtn->isEnabled(), r.choosable) << r.number;
    }
    // Used up: the same delivery with every bottle taken.
    asOwner(QStringLiteral("update MoveList set HowManyVisible = 22, DocHowManyVisible = 22 where cdDocum = 7101 "
                           "and cdMain = 10042"));
    card.RefreshData();
    ASSERT_TRUE(locate(card, QStringLiteral("П-710")));
    EXPECT_DOUBLE_EQ(num(card, "REST"), 0);
    card.UpdateActions();
    EXPECT_FALSE(card.SelectSBtn->isEnabled());
}

TEST_F(StoreCardTest, ValuesAfterOkAreTheBatchOrThePreviousChoice)
{
    views::TStoreCardParams params = waterParams();
    params.cdMoveInSel = 555;
    params.RestInSel = 3;
    params.AddPrm = QStringLiteral("7");
    params.PriceSel = 12.5;
    TStoreCardMForm &card = openCard(params, true);
    ASSERT_TRUE(locate(card, QStringLiteral("П-710")));
    const int move = card.ListQ->FieldByName(QStringLiteral("CDMOVE"))->AsInteger();
    m_card->StoreSelection();
    shell::TVariantMap &v = m_card->Values();
    EXPECT_EQ(v.GetValue(QStringLiteral("cdMoveInSel")).toInt(), move);
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("RestInSel")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("PriceSel")).toDouble(), num(card, "PRICE"));
    EXPECT_EQ(v.GetValue(QStringLiteral("ExtendedAttrSel")).toString(), QString());

    // Nothing listed: the caller's previous choice comes back.
    card.ListQ->Close();
    m_card->StoreSelection();
    EXPECT_EQ(v.GetValue(QStringLiteral("cdMoveInSel")).toInt(), 555);
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("RestInSel")).toDouble(), 3);
    EXPECT_EQ(v.GetValue(QStringLiteral("AddPrmSel")).toString(), QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("PriceSel")).toDouble(), 12.5);
}

TEST_F(StoreCardTest, UpToDateShowsNothingAfterTheEndDayEvenForAnyPeriod)
{
    views::TStoreCardParams params = waterParams();
    const QVariant stored = selectOne(QStringLiteral("select DocDate from DocumRef where cdDocum = 7101"));
    const QDate sale =
        stored.typeId() == QMetaType::QDateTime ? stored.toDateTime().date() : rtl::dateOf(stored.toDouble());
    ASSERT_TRUE(sale.isValid());
    params.ToDate = sale.toString(QStringLiteral("dd.MM.yyyy"));
    params.UpToDate = true;
    TStoreCardMForm &card = openCard(params);
    card.SetState(2);
    for (const bool anyPeriod : {false, true}) {
        card.AllPeriodCB->setChecked(anyPeriod);
        card.AllPeriodCBClick();
        EXPECT_FALSE(numbers(card).isEmpty());
        for (card.ListQ->First(); !card.ListQ->Eof(); card.ListQ->Next())
            EXPECT_LE(card.ListQ->FieldByName(QStringLiteral("DOCDATE"))->AsDateTime(), rtl::toDate(sale) + 0.99999)
                << anyPeriod;
        EXPECT_TRUE(numbers(card).contains(QStringLiteral("Р-711")));
        EXPECT_FALSE(numbers(card).contains(QStringLiteral("Р-714")) && sale < QDate::currentDate());
    }
}

TEST_F(StoreCardTest, ADateThatIsNoDateIsRefusedAndTheListStaysClosed)
{
    views::TStoreCardParams params = waterParams();
    params.FromDate = QStringLiteral("32.13.2026");
    TStoreCardMForm &card = openCard(params);
    EXPECT_FALSE(card.ListQ->Active());
    try {
        card.Reopen();
        FAIL() << "no error";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Неверная дата: 32.13.2026"));
    }
    EXPECT_FALSE(card.ListQ->Active());
}

TEST_F(StoreCardTest, AnOutgoingInvoiceInState171ChoosesFromIncomingsOnly)
{
    views::TStoreCardParams params = waterParams();
    params.cdSignDocum = 2;
    params.cdSignState = 171;
    asOwner(QStringLiteral("update DocumRef set cdSignState = 100 where cdDocum = 7102"));
    for (const bool cutting : {false, true}) {
        params.DocOptions = cutting ? 64 : 0;
        TStoreCardMForm &card = openCard(params, true);
        EXPECT_FALSE(card.ModePanel->isEnabled());
        // Posted incomings with a rest; for cutting every incoming.
        EXPECT_EQ(numbers(card), cutting ? (QStringList{QStringLiteral("П-710"), QStringLiteral("П-712")})
                                         : QStringList{QStringLiteral("П-710")})
            << cutting;
        EXPECT_EQ(card.windowTitle().startsWith(QStringLiteral("Выберите партию для рубки/набора (")), cutting);
    }
}

TEST_F(StoreCardTest, ARowWithoutDocumentHasNothingToShow)
{
    TStoreCardMForm &card = openCard(waterParams());
    card.SetState(5);
    ASSERT_TRUE(numbers(card).isEmpty());
    card.ViewMIClick();
    EXPECT_EQ(answerer.messageTexts().value(0), QStringLiteral("Нет данных для показа!!!"));
}

// A window of the view list that records the movement each code 10 names.
class MoveProbe : public QObject
{
public:
    MoveProbe() { ui::ViewFormList::instance().add(this); }
    ~MoveProbe() override { ui::ViewFormList::instance().remove(this); }
    QList<std::pair<int, int>> moves; // document, movement

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != ui::ViewNotifyEvent::eventType())
            return QObject::event(e);
        const auto *n = static_cast<ui::ViewNotifyEvent *>(e);
        if (n->code() == 10) {
            const auto m = n->payload().value<ui::MoveAndDocum>();
            moves << std::pair{m.cdDocum, m.cdMove};
        }
        return true;
    }
};

TEST_F(StoreCardTest, ARowsDocumentOpensAndItsCardIsToldTheMovement)
{
    views::DocumentFactory().Register(1, views::documentClass<viewstest::TestDocument>());
    const auto unregister = qScopeGuard([] { views::DocumentFactory().Unregister(1); });
    MoveProbe probe;
    TStoreCardMForm &card = openCard(waterParams());
    ASSERT_TRUE(locate(card, QStringLiteral("П-710")));
    const int docum = card.ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger();
    const int move = card.ListQ->FieldByName(QStringLiteral("CDMOVE"))->AsInteger();
    card.ViewMIClick();
    QApplication::processEvents();
    EXPECT_EQ(probe.moves, (QList<std::pair<int, int>>{{docum, move}}));
    viewstest::TestDocumentForm *opened = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<viewstest::TestDocumentForm *>(w); f && f->isVisible())
            opened = f;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->View()->ID(), docum);
    opened->close();
    QApplication::processEvents();
}

TEST_F(StoreCardTest, ThePanelsMenuHidesAPanelAndTheLayoutKeepsIt)
{
    TStoreCardMForm &card = openCard(waterParams());
    const QList<QAction *> items = card.PanelsMI->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[5]->text(), QStringLiteral("Режим и цены"));
    items[5]->trigger();
    EXPECT_FALSE(views::PanelShown(card.ModePanel));
    controls::XmlNode node;
    card.SaveSettings(node);

    TStoreCardMForm &again = openCard(waterParams());
    EXPECT_TRUE(views::PanelShown(again.ModePanel));
    again.LoadSettings(node);
    EXPECT_FALSE(views::PanelShown(again.ModePanel));
    EXPECT_FALSE(again.PanelsMI->actions()[5]->isChecked());
    EXPECT_TRUE(again.PanelsMI->actions()[3]->isChecked());
}

// The mode switches stand in two columns beside the header, so the band
// above the rows is as tall as the header's own rows and no taller.
TEST_F(StoreCardTest, TheSwitchesTakeNoMoreHeightThanTheHeader)
{
    TStoreCardMForm &card = openCard(waterParams());
    card.resize(1400, 800);
    card.show();
    QApplication::processEvents();
    const QWidget *header = card.findChild<QWidget *>(QStringLiteral("HeaderP"));
    ASSERT_NE(header, nullptr);
    QSet<int> columns;
    for (const QRadioButton *radio : card.ModeRG->findChildren<QRadioButton *>())
        columns.insert(radio->x());
    EXPECT_EQ(columns.size(), 2);
    EXPECT_LE(card.ModePanel->sizeHint().height(), header->sizeHint().height() + 24);
    card.close();
}

TEST_F(StoreCardTest, TheCardsReportsReadItsOwnPeriodAndFirm)
{
    const QString start = shell::StoreVars->StartDate();
    views::TStoreCardParams params = waterParams();
    params.FromDate = QStringLiteral("01.01.2020");
    TStoreCardMForm &card = openCard(params);
    ASSERT_TRUE(card.GlbRec().ReportContext.has_value());
    EXPECT_EQ(card.GlbRec().ReportContext->StartDate, QStringLiteral("01.01.2020"));
    EXPECT_EQ(card.GlbRec().ReportContext->cdClientSelf, kFirm);
    EXPECT_EQ(card.GlbRec().Vars.GetValue(QStringLiteral("OboznStore")).toString(), params.Obozn);
    EXPECT_EQ(shell::StoreVars->StartDate(), start);
}

TEST_F(StoreCardTest, ReportsOpenTheCardOnTheWarehouseAndTheItemsUnit)
{
    masterdata::RegisterStoreCard();
    const int before = int(QApplication::topLevelWidgets().size());
    views::TEntryPoints::instance().Invoke(QStringLiteral("ShowMaterialCardFromReport"),
                                           {kWater, QStringLiteral("Вода"), 1020, QStringLiteral("01.12.2026"),
                                            QStringLiteral("2026-12-31"), 0, QString(), QStringLiteral("MCARD")});
    TStoreCardMForm *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<TStoreCardMForm *>(w); f && f->isVisible())
            shown = f;
    ASSERT_NE(shown, nullptr);
    EXPECT_GE(int(QApplication::topLevelWidgets().size()), before);
    const views::TStoreCardParams &p = shown->CardView()->CardParams();
    EXPECT_EQ(p.cdClientSelf, 1020);
    EXPECT_EQ(p.cdMsh, selectOne(QStringLiteral("select cdMsh from MainRef where cdMain = 10042")).toInt());
    EXPECT_FALSE(p.Msh.isEmpty());
    EXPECT_EQ(p.ToDate, QStringLiteral("31.12.2026"));
    EXPECT_EQ(shown->CardView()->State, 0);
    shown->close();
    QApplication::processEvents();
    views::TEntryPoints::instance().Unregister(QStringLiteral("ShowMaterialCardFromReport"));
    views::TEntryPoints::instance().Unregister(views::kStoreCardEntry);
}

} // namespace
