// The distillery's windows on the demo database: the product
// characteristics with their certificates, the kinds of products, the bottle
// movement report, the two loss loads and the spirit operations.
#include "controls/kiv_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/ref_db_edit.h"
#include "controls/ref_search.h"
#include "masterdata/alcohol_common.h"
#include "masterdata/bottle_move_dialog.h"
#include "masterdata/create_losses2_form.h"
#include "masterdata/ctrl_out_to_market_form.h"
#include "masterdata/kind_vodka_ref_dm.h"
#include "masterdata/lk_cr_loss_vod_bott_form.h"
#include "masterdata/lumk_data_module.h"
#include "masterdata/lumk_set_alc_prices_form.h"
#include "masterdata/vodka_ref.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"
#include "platform/report/prepared_report.h"
#include "platform/report/preview_entries.h"
#include "platform/report/report.h"
#include "platform/report/value.h"
#include "platform/report/variables.h"
#include "platform/rtl/date_time.h"
#include "reports/report_functions.h"
#include "shell/services/register_form.h"
#include "tests/views/logged_in_test.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A drink reference standing in for the registered list windows: accepted
// at once on the row of its query.
class ChosenRefForm : public QDialog, public controls::RefListWindow
{
public:
    // The query is opened here, so its row is already current when the look-up asks for the data
    // set. Each statement used with this class selects by a single key.
    ChosenRefForm(data::Connection &db, const QString &sql)
        : m_query(db, this)
    {
        m_query.setSQL(sql);
        m_query.Open();
    }
    // No event loop runs: the override answers Accepted at once, so a look-up under test finishes
    // without a window or a click.
    int exec() override
    {
        ++opened;
        return QDialog::Accepted;
    }
    // The interface method is const but hands out a data set that can be changed, hence the cast
    // on the member.
    [[nodiscard]] data::DataSet *refListDataSet() const override { return const_cast<controls::TKivQuery *>(&m_query); }
    int opened = 0;

private:
    controls::TKivQuery m_query;
};

class AlcoholTest : public viewstest::LoggedInTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the registrations are followed by a query, and
        // selectOne needs the logged-in connection.
        LoggedInTest::SetUp();
        masterdata::RegisterAlcohol();
        reports::RegisterReportFunctions();
        // The demo's movements are dated from the day the database was built.
        m_day = report::daysToDateTime(
                    selectOne(QStringLiteral("select DOCDATE from DOCUMREF where CDDOCUM = 84101")).toDouble())
                    .date();
        // Subtracting the day of the month and adding one leads to the first of that month: for
        // the 17th, addDays(-16). The period runs from there to the day of the movements.
        storeVars().SetStartDate(m_day.addDays(1 - m_day.day()).toString(QStringLiteral("dd.MM.yyyy")));
        storeVars().SetStopDate(m_day.toString(QStringLiteral("dd.MM.yyyy")));
    }

    // The preview entries and the dialog runner are shared by the whole program and hold lambdas
    // of the finished test, so they are emptied before anything else. The alcohol forms are then
    // unregistered and the registry reset while the session is still open, and logging out comes
    // last.
    void TearDown() override
    {
        report::setPreviewEntries({});
        masterdata::TLumkDataModule::instance().SetDialogRunner({});
        masterdata::UnregisterAlcohol();
        shell::resetFormRegistry();
        logOut();
    }

    shell::TStoreVars &storeVars() { return *shell::StoreVars; }
    int count(const QString &sql) { return selectOne(sql).toInt(); }

    // The report's page texts, prepared with the globals it was given.
    QStringList captureReport()
    {
        QStringList printed;
        report::setPreviewEntries({.report =
                                       [&printed](report::Report &r, report::Report *, const QStringList &names,
                                                  const QVariantList &values, const report::BeforePrepareHandler &) {
                                           // The globals are cleared before they are filled, so a
                                           // variable left by an earlier report can't show up in
                                           // this one. A name without a matching value is set to
                                           // an empty QVariant, because QVariantList::value does
                                           // not fail past the end.
                                           report::Variables &globals = report::globalVariables();
                                           globals.clear();
                                           for (qsizetype i = 0; i < names.size(); ++i)
                                               globals.set(names.at(i), values.value(i));
                                           // A failed preparation is passed on as false and adds
                                           // no page texts.
                                           if (!r.prepare())
                                               return false;
                                           for (int p = 0; p < r.preparedReport().pageCount(); ++p)
                                               printed << r.preparedReport().pageTexts(p);
                                           return true;
                                       },
                                   .cross = {}});
        return printed;
    }

    QDate m_day;
};

// The form opens on an item with no row in VODKAREF. Edit creates the row in the set with its
// defaults, and SaveBtnClick writes it to the database and reads it back.
TEST_F(AlcoholTest, AnItemWithoutCharacteristicsStartsEmptyAndTypingMakesTheRowWithTheDefaults)
{
    masterdata::TVodkaRefForm form(10001, QStringLiteral("Мука пшеничная"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Характеристики продукта"));
    EXPECT_EQ(form.NameE->text(), QStringLiteral("Мука пшеничная"));
    EXPECT_TRUE(form.VodkaQ->IsEmpty());
    EXPECT_FALSE(form.SaveBtn->isEnabled());

    form.VodkaQ->Edit(); // the first key in an edit of the empty set
    EXPECT_EQ(form.VodkaQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), 10001);
    // This key starts at 1 while the other reference keys below start at 0, yet the text shown is
    // the same for them.
    EXPECT_EQ(form.VodkaQ->FieldByName(QStringLiteral("CDPROTIVOPOK"))->AsInteger(), 1);
    for (const char *text : {"PROTIVOPOK", "EXTVIEW", "COLOR", "RELISH"})
        EXPECT_EQ(form.VodkaQ->FieldByName(QLatin1String(text))->AsString(), QStringLiteral("Нет")) << text;
    for (const char *key : {"CDEXTVIEW", "CDCOLOR", "CDRELISH", "CDKINDVODKA"})
        EXPECT_EQ(form.VodkaQ->FieldByName(QLatin1String(key))->AsInteger(), 0) << key;
    // The Save button follows the pending change: disabled on the untouched set, enabled once the
    // row exists with a value, disabled again after saving.
    form.VodkaQ->FieldByName(QStringLiteral("KREPOST"))->setAsFloat(38);
    EXPECT_TRUE(form.SaveBtn->isEnabled());

    form.SaveBtnClick();
    EXPECT_EQ(selectOne(QStringLiteral("select KREPOST from VODKAREF where CDMAIN = 10001")).toDouble(), 38.0);
    // Reopened through the joins, which the "Нет" rows let find it.
    EXPECT_FALSE(form.VodkaQ->IsEmpty());
    EXPECT_FALSE(form.SaveBtn->isEnabled());
}

// The inner block destroys the form before the database is read, so changes written by the button
// or by the destructor would both be noticed.
TEST_F(AlcoholTest, ExitStoresNothingAndCertificatesComeByDate)
{
    {
        masterdata::TVodkaRefForm form(84001, QStringLiteral("Водка «Лесная» 0,5 л"));
        ASSERT_EQ(form.SertQ->RecordCount(), 2);
        form.SertQ->First();
        EXPECT_EQ(form.SertQ->FieldByName(QStringLiteral("SERTNUMBER"))->AsString(),
                  QStringLiteral("РОСС RU.АЯ46.В09876"));
        form.VodkaQ->Edit();
        form.VodkaQ->FieldByName(QStringLiteral("KREPOST"))->setAsFloat(45);
        // The posted certificate goes into the form's set and receives the item's key there
        // without being typed. It does not reach the table, so the count below stays at 2.
        form.SertQ->Append();
        form.SertQ->FieldByName(QStringLiteral("SERTNUMBER"))->setAsString(QStringLiteral("Новый"));
        form.SertQ->Post();
        EXPECT_EQ(form.SertQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), 84001);
        form.ExitBtn->click();
    }
    // The strength is still 40 although 45 was entered in the form.
    EXPECT_EQ(selectOne(QStringLiteral("select KREPOST from VODKAREF where CDMAIN = 84001")).toDouble(), 40.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from VODKASERTREF where CDMAIN = 84001")), 2);
}

// Both sets have to be saved in one transaction. The change of strength is valid by itself and the
// certificate is refused by a trigger, so a save that committed the sets one after another would
// leave 41 in the table.
TEST_F(AlcoholTest, AFailingCertificateSavesNeitherSetAndBothKeepTheirChanges)
{
    asOwner(QStringLiteral("create exception E_ALC_TEST 'Лист не принят'"));
    // The trigger refuses just the page 'X'. The same certificate can be saved later in the test
    // once its page is changed.
    asOwner(QStringLiteral("create trigger VODKASERTREF_ALC_TEST for VODKASERTREF before insert as begin if "
                           "(new.SERTPAGE = 'X') then exception E_ALC_TEST; end"));
    // The exception belongs to the owner, while the form works as the logged-in user, who needs
    // the right to use it.
    asOwner(QStringLiteral("grant usage on exception E_ALC_TEST to public"));
    masterdata::TVodkaRefForm form(84001, QStringLiteral("Водка"));
    form.VodkaQ->Edit();
    form.VodkaQ->FieldByName(QStringLiteral("KREPOST"))->setAsFloat(41);
    form.SertQ->Append();
    form.SertQ->FieldByName(QStringLiteral("SERTPAGE"))->setAsString(QStringLiteral("X"));
    form.SertQ->Post();
    EXPECT_ANY_THROW(form.SaveBtnClick());
    EXPECT_EQ(selectOne(QStringLiteral("select KREPOST from VODKAREF where CDMAIN = 84001")).toDouble(), 40.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from VODKASERTREF where CDMAIN = 84001")), 2);
    // An enabled button shows that the failed save kept the changes pending, so the user can
    // correct the row instead of typing it again.
    EXPECT_TRUE(form.SaveBtn->isEnabled());

    // The rejected certificate is still the current row and is corrected in place. The second save
    // then writes both sets: strength 41 and 2 + 1 = 3 certificates.
    form.SertQ->Edit();
    form.SertQ->FieldByName(QStringLiteral("SERTPAGE"))->setAsString(QStringLiteral("3"));
    form.SertQ->Post();
    form.SaveBtnClick();
    EXPECT_EQ(selectOne(QStringLiteral("select KREPOST from VODKAREF where CDMAIN = 84001")).toDouble(), 41.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from VODKASERTREF where CDMAIN = 84001")), 3);
}

TEST_F(AlcoholTest, TheLookUpsCopyTheKeyAndTextOfTheFormsRegisteredUnderTheirNames)
{
    struct Case
    {
        const char *form;
        const char *sql;
        const char *key;
        const char *text;
        int chosen;
        const char *shown;
    };
    const Case cases[] = {
        {"VodkaProtivopokRefForm", "select * from Vodka_Protivopok where cdProtivopok = 2", "CDPROTIVOPOK",
         "PROTIVOPOK", 2, "Беременность и кормление грудью"},
        {"VodkaExtViewRefForm", "select * from Vodka_ExtViewRef where cdExtView = 2", "CDEXTVIEW", "EXTVIEW", 2,
         "Прозрачная жидкость с опалесценцией"},
        {"VodkaColorRefForm", "select * from Vodka_ColorRef where cdColor = 3", "CDCOLOR", "COLOR", 3, "Янтарный"},
    };
    // RegisterForm receives the address of an element, so the vector gets its full size up front.
    // Growing it later would move the elements and leave the registry with stale addresses.
    std::vector<QPointer<QWidget>> instances(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        data::Connection &connection = db();
        const QString sql = QString::fromUtf8(c.sql);
        // The factory runs later, inside LookUp. The statement is therefore captured by value,
        // since the local string ends with each pass of the loop, while the connection outlives it
        // and is captured by reference.
        shell::RegisterForm(QLatin1String(c.form), &instances[i],
                            [&connection, sql] { return static_cast<QWidget *>(new ChosenRefForm(connection, sql)); });
    }
    masterdata::TVodkaRefForm form(84001, QStringLiteral("Водка"));
    EXPECT_EQ(form.RelishE->ReferenceName(), QStringLiteral("RelishRef"));
    // The edits stand in the same order as the cases, because the loop below pairs them by index.
    controls::TRefDBEdit *edits[] = {form.ProtivopokE, form.ExtViewE, form.ColorE};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        edits[i]->LookUp(false);
        EXPECT_EQ(form.VodkaQ->FieldByName(QLatin1String(cases[i].key))->AsInteger(), cases[i].chosen);
        EXPECT_EQ(form.VodkaQ->FieldByName(QLatin1String(cases[i].text))->AsString(),
                  QString::fromUtf8(cases[i].shown));
    }
    form.SaveBtnClick();
    // The helper returns the first field as a number, so this reads the stored colour key 3 itself
    // and not a number of rows.
    EXPECT_EQ(count(QStringLiteral("select CDCOLOR from VODKAREF where CDMAIN = 84001")), 3);
    for (QPointer<QWidget> &w : instances)
        delete w.data();
}

// The entry point shows the list modally and does not return until it closes. The work is
// therefore put on a timer beforehand and runs inside the modal loop, where it finds the window,
// adds a row and closes it.
TEST_F(AlcoholTest, TheKindsListAddsAndSavesARowWithEditCaptionedAndNoSelect)
{
    const int before = count(QStringLiteral("select count(*) from KINDVODKAREF"));
    QString editCaption;
    bool selectShown = true; // the Select button is usable
    const std::function<void(int)> work = [&](int tries) {
        views::TKivSQLListForm *list = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = dynamic_cast<views::TKivSQLListForm *>(w); f && f->isVisible())
                list = f;
        // The window may not be visible yet, so the search repeats every 10 ms, up to 300 times,
        // or about three seconds. After that the assertion below reports the missing window.
        if (!list && tries > 0) {
            QTimer::singleShot(10, [&, tries] { work(tries - 1); });
            return;
        }
        ASSERT_NE(list, nullptr);
        editCaption = list->EditMI->text();
        selectShown = list->SelectSBtn->isEnabled();
        // An exception must not travel out through the Qt event loop that called this lambda, so
        // it is turned into a test failure here. The window is then still closed below, which lets
        // Invoke return.
        try {
            list->ListQ->Append();
            list->ListQ->FieldByName(QStringLiteral("KINDVODKA"))->setAsString(QStringLiteral("Коньяк"));
            list->ListQ->Post();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        list->setModalResult(2);
    };
    QTimer::singleShot(0, [&] { work(300); });
    // The timer has to be started before this call, as nothing after it runs while the window is
    // open.
    views::TEntryPoints::instance().Invoke(QStringLiteral("ShowKindVodkaRef"), {});
    EXPECT_EQ(editCaption, QStringLiteral("Редактир."));
    EXPECT_FALSE(selectShown);
    EXPECT_EQ(count(QStringLiteral("select count(*) from KINDVODKAREF")), before + 1);
    // The new row must have received a key of its own above 3, although the test sets just the
    // name.
    EXPECT_EQ(count(QStringLiteral("select count(*) from KINDVODKAREF where KINDVODKA = 'Коньяк' and CDKINDVODKA > 3")),
              1);
}

// The matrix is computed from movements, and its last row is compared with the rests that a stored
// procedure reports for the same day. The two must agree for both bottles.
TEST_F(AlcoholTest, TheBottleMatrixOfTheDemoEndsAtTheRestsOfTheEndOfThePeriod)
{
    masterdata::TBottleMoveParams p;
    p.FromDate = storeVars().StartDate();
    p.ToDate = storeVars().StopDate();
    p.cdClientSelf = 1010;
    const masterdata::TBottleMoveMatrix m = masterdata::TLumkDataModule::instance().ReadBottleMoveMatrix(p);
    ASSERT_EQ(m.Columns(), (QStringList{"Бутылка стеклянная 0,5 л", "Бутылка стеклянная 0,75 л"}));
    EXPECT_EQ(m.RowCaptions().value(1), QStringLiteral("Приход от ООО «Торговый дом Волга»"));
    // These figures give an end of 200 + 620 - 450 = 370 for the first bottle.
    EXPECT_EQ(m.Cell(m.StartRow(), 0), 200);
    EXPECT_EQ(m.Cell(m.IncomingTotalRow(), 0), 620);
    EXPECT_EQ(m.Cell(m.OutgoingTotalRow(), 0), 450);
    // Column c is matched to item 84011 + c, which relies on the column order asserted above.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(m.Cell(m.EndRow(), c),
                  selectOne(QStringLiteral("select HOWMANY from REPORT_REST_NEW_P('%1', 1010, %2, 0, 0, 0)")
                                .arg(m_day.toString(Qt::ISODate))
                                .arg(84011 + c))
                      .toDouble());
    // An end with a time stops there: the shipments of 11:00 and 12:00 are out.
    p.ToDate = m_day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 10:30");
    // The incoming total remains 620, so the deliveries are earlier than 10:30, while the outgoing
    // total drops from 450 to 0.
    const masterdata::TBottleMoveMatrix early = masterdata::TLumkDataModule::instance().ReadBottleMoveMatrix(p);
    EXPECT_EQ(early.Cell(early.IncomingTotalRow(), 0), 620);
    EXPECT_EQ(early.Cell(early.OutgoingTotalRow(), 0), 0);
    // Stamped bottles: the demo has none.
    p.cdAKC = 1;
    EXPECT_EQ(masterdata::TLumkDataModule::instance().ReadBottleMoveMatrix(p).ColumnCount(), 0);
}

TEST_F(AlcoholTest, TheBottleReportAsksThenPrintsItsTitleTheTableAndTheSignatory)
{
    // The capture is installed before the report is invoked; the dialog runner below then plays
    // the user, and the prepared pages end up as texts to search.
    const QStringList printed = captureReport();
    QString from;
    const QString firm = selectOne(QStringLiteral("select CLIENT from CLIENTREF where CDCLIENT = 1010")).toString();
    // The runner replaces the modal display of the dialog. It reads the values offered at the
    // start, clicks OK and returns the result that the click has set, which decides whether the
    // report is printed.
    masterdata::TLumkDataModule::instance().SetDialogRunner([&from](QDialog &d) {
        auto &dialog = static_cast<masterdata::TBottleMoveDialog &>(d);
        from = dialog.FromDateE->text();

        EXPECT_EQ(dialog.ClientSelfRE->Key(), 1010);
        EXPECT_FALSE(dialog.AkcCB->isChecked());
        dialog.OkBtn->click();
        return d.result();
    });
    EXPECT_TRUE(views::TEntryPoints::instance().Invoke(QStringLiteral("ShowBottleMoveReport"), {}).toBool());
    EXPECT_EQ(from, storeVars().StartDate());
    EXPECT_FALSE(firm.isEmpty());
    const QString all = printed.join(QLatin1Char('\n'));
    // The stop date has no time, so the printed period ends with 23:59:59. The lines come from the
    // title, the table and the signature, which shows that the three parts reached the pages.
    for (const QString &line :
         {QStringLiteral("Движение тары (бутылок)"), QStringLiteral("Подразделение: ") + firm,
          QStringLiteral("Период: с %1 по %2 23:59:59").arg(storeVars().StartDate(), storeVars().StopDate()),
          QStringLiteral("Без рег. марки"), QStringLiteral("Бутылка стеклянная 0,75 л"),
          QStringLiteral("Расход на ООО «Магазин у дома»"), QStringLiteral("Отстаток на конец"),
          QStringLiteral("Заведующий складом"), QStringLiteral("Кладовщиков Пётр Сергеевич")})
        EXPECT_TRUE(all.contains(line)) << line.toStdString();

    masterdata::TLumkDataModule::instance().SetDialogRunner([](QDialog &d) {
        static_cast<masterdata::TBottleMoveDialog &>(d).AkcCB->setChecked(true);
        static_cast<masterdata::TBottleMoveDialog &>(d).OkBtn->click();
        return d.result();
    });
    // The texts of the first report stay in the list, so the second check looks just at those
    // added after this position.
    const qsizetype before = printed.size();
    EXPECT_TRUE(masterdata::TLumkDataModule::instance().ShowBottleMoveReport());
    EXPECT_TRUE(printed.mid(before).join(QLatin1Char('\n')).contains(QStringLiteral("С рег. маркой")));

    // A cancelled dialog makes the report function return false.
    masterdata::TLumkDataModule::instance().SetDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_FALSE(masterdata::TLumkDataModule::instance().ShowBottleMoveReport());
}

TEST_F(AlcoholTest, TheLossLoadOfAClientMakesALossDocumentAShipment)
{
    // Off when no client is set: nothing runs, nothing is asked.
    setOption(1010, QStringLiteral("General"), QStringLiteral("RepLoss2CdClient"), QStringLiteral("0"));
    views::TEntryPoints::instance().Invoke(QStringLiteral("ExecuteCreateLosses2"), {});
    EXPECT_TRUE(answerer.messages().empty());

    masterdata::TCreateLosses2Form form(4008);
    EXPECT_EQ(form.ClientE->text(), QStringLiteral("АО «Сеть Продукты»"));
    // The hook stands in for the client window. Choosing 0 clears the client, and without a client
    // OK returns false instead of creating documents.
    form.ChooseClient = [] { return std::optional<int>(0); };
    form.ClientBtnClick();
    EXPECT_EQ(form.ClientE->text(), QString());
    EXPECT_FALSE(form.OkBtnClick());
    form.ChooseClient = [] { return std::optional<int>(4008); };
    form.ClientBtnClick();
    EXPECT_EQ(form.ClientE->toolTip(), QStringLiteral("АО «Сеть Продукты»"));

    // A second shipment in the last minutes of the stop day counts too.
    asOwner(QStringLiteral("insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, CDSIGNSTATE, DOCNUMBER, DOCDATE, CDCLIENTSELF, "
                           "CDCLIENT, CDMONEY, MONEYRATE) values (84190, 2, 60, 'ОТ-9', '%1 23:58:00', 1010, 4008, 1, "
                           "1)")
                .arg(m_day.toString(Qt::ISODate)));
    asOwner(QStringLiteral("insert into MOVELIST (CDDOCUM, CDMAIN, CDMSH, HOWMANYVISIBLE) values (84190, 84001, 796, "
                           "40)"));
    // The count is taken after the extra shipment has been inserted. Loss documents have the same
    // CDSIGNDOCUM as shipments, so the insert would otherwise be mistaken for a loss.
    const int before = count(QStringLiteral("select count(*) from DOCUMREF where CDSIGNDOCUM = 2"));
    EXPECT_TRUE(form.OkBtnClick());
    EXPECT_EQ(answerer.messageTexts().value(answerer.messageTexts().size() - 1),
              QStringLiteral("Создано 2 расхода на потери"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from DOCUMREF where CDSIGNDOCUM = 2")), before + 2);
    // The loss document is found through its parent, the shipment 84190. A loss of 0.2 on the 40
    // shipped is 0.5 percent, and the tolerant comparison is needed because 0.2 has no exact
    // binary form.
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select L.HOWMANY from MOVELIST L join DOCUMREF D on D.CDDOCUM = L.CDDOCUM where "
                                 "D.CDDOCUMPARENT = 84190"))
            .toDouble(),
        0.2);
    // Each shipment once: a second run finds nothing left.
    EXPECT_TRUE(form.OkBtnClick());
    EXPECT_EQ(answerer.messageTexts().value(answerer.messageTexts().size() - 1),
              QStringLiteral("Создано 0 расходов на потери"));
}

TEST_F(AlcoholTest, BottleLossesAreTheRestsAboveTheFactWrittenInOneTransaction)
{
    masterdata::TLkCrLossVodBottForm form;
    EXPECT_EQ(form.ClientRE->Key(), 4035);
    EXPECT_FALSE(form.SetLossBtn->isEnabled());
    // Opening reads the two bottles, enables the button that writes losses and puts the grid on
    // the fact column, ready for typing.
    form.OpenBtnClick();
    ASSERT_EQ(form.ListQ->RecordCount(), 2);
    EXPECT_EQ(form.ListGR->selectedColumn(),
              form.ListGR->dataModel()->columnOf(form.ListQ->FieldByName(QStringLiteral("HOWMANYFACT"))));
    EXPECT_TRUE(form.SetLossBtn->isEnabled());
    // Each entry goes through Locate, Edit and Post, as typing in the grid would. The assertion
    // leaves just this lambda if the item is missing, not the whole test.
    const auto fact = [&form](int cdMain, double value) {
        ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), cdMain));
        form.ListQ->Edit();
        form.ListQ->FieldByName(QStringLiteral("HOWMANYFACT"))->setAsFloat(value);
        form.ListQ->Post();
    };
    fact(84011, 360);
    fact(84012, 300); // above the rest: no loss
    // Entering the second fact moved the current row, so the first bottle is located again. Its
    // rest is 370, and 370 - 360 gives the loss of 10.
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 84011));
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("LOSS"))->AsFloat(), 10.0);
    QColor background;
    QColor foreground;
    QFont font;
    // The handler returns true for the row with a loss and colours it red; for the row without one
    // it returns false.
    EXPECT_TRUE(form.ListGR->onRowColors(*form.ListGR, 0, QString(), background, foreground, font));
    EXPECT_EQ(foreground, QColor(Qt::red));
    EXPECT_FALSE(form.ListGR->onRowColors(*form.ListGR, 1, QString(), background, foreground, font));

    // A row that fails leaves no loss made.
    asOwner(QStringLiteral("create exception E_ALC_BOTTLE 'Бутылка не списывается'"));
    // The trigger fires for one combination: item 84012 with a quantity of 7. The loss of the
    // other bottle is acceptable, so its absence afterwards proves the rollback.
    asOwner(QStringLiteral("create trigger MOVELIST_ALC_TEST for MOVELIST before insert as begin if (new.CDMAIN = "
                           "84012 and new.HOWMANYVISIBLE = 7) then exception E_ALC_BOTTLE; end"));
    asOwner(QStringLiteral("grant usage on exception E_ALC_BOTTLE to public"));
    // The rest of this bottle is 250, so a fact of 243 gives 250 - 243 = 7, the quantity refused
    // above.
    fact(84012, 243);
    EXPECT_ANY_THROW(form.SetLossBtnClick());
    EXPECT_EQ(count(QStringLiteral("select count(*) from DOCUMREF where COMMENT = 'Потери бутылок'")), 0);

    // A fact equal to the rest gives no loss, which leaves the first bottle alone to be written
    // off: one document, with 10 bottles.
    fact(84012, 250);
    EXPECT_EQ(form.SetLossBtnClick(), 1);
    EXPECT_EQ(answerer.messageTexts().value(answerer.messageTexts().size() - 1),
              QStringLiteral("Создан 1 расход на потери."));
    EXPECT_EQ(selectOne(QStringLiteral("select L.HOWMANY from MOVELIST L join DOCUMREF D on D.CDDOCUM = L.CDDOCUM "
                                       "where D.COMMENT = 'Потери бутылок' and D.CDCLIENT = 4035 and L.CDMAIN = 84011"))
                  .toDouble(),
              10.0);
}

// The form reads the quantity and sums of a supplier's spirit lines and, after a confirmed
// question, writes the edited sums back to the same document.
TEST_F(AlcoholTest, SpiritSumsAreReadAndPutOnTheSuppliersLinesAfterTheQuestion)
{
    masterdata::TLumkSetAlcPricesForm form;
    EXPECT_EQ(form.MainRE->Key(), 2);
    EXPECT_EQ(form.ClientRE->Key(), 0);
    form.ClientRE->SetKey(4003);
    form.MainRE->SetKey(84021);
    form.ReadBtnClick();
    // The quantity is shown with three decimals and the sums with two, with a comma as the
    // separator.
    EXPECT_EQ(form.HowManyE->text(), QStringLiteral("150,000"));
    EXPECT_EQ(form.SummaE->text(), QStringLiteral("0,00"));
    EXPECT_EQ(form.SummaAutoE->text(), QStringLiteral("12000,00"));

    // One sum has a space between thousands and a comma, the other is plain digits; both forms
    // have to be accepted.
    form.SummaE->setText(QStringLiteral("90 000,00"));
    form.SummaAutoE->setText(QStringLiteral("15000"));
    form.EconomyRE->SetKey(84001);
    form.EconomyLossRE->SetKey(84002);
    // The answer is queued before the click, because the question is asked inside SetBtnClick.
    // After No the method returns false and the stored sum is still 0.
    answerer.answer(ui::Button::No);
    EXPECT_FALSE(form.SetBtnClick());
    EXPECT_EQ(
        selectOne(QStringLiteral("select SUMMA from MOVELIST where CDDOCUM = 84105 and CDMAIN = 84021")).toDouble(),
        0.0);
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(form.SetBtnClick());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Простановка произведена"));
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Простановка цен на спирты"));
    EXPECT_EQ(
        selectOne(QStringLiteral("select SUMMA from MOVELIST where CDDOCUM = 84105 and CDMAIN = 84021")).toDouble(),
        90000.0);
    // The second sum goes to a different line of the same document, item 84031, and not to the
    // spirit's own line.
    EXPECT_EQ(
        selectOne(QStringLiteral("select SUMMA from MOVELIST where CDDOCUM = 84105 and CDMAIN = 84031")).toDouble(),
        15000.0);
    // The value read here is the stored key itself, the one chosen in EconomyLossRE.
    EXPECT_EQ(count(QStringLiteral("select CDECONOMYLOSS from MOVELIST where CDDOCUM = 84105 and CDMAIN = 84021")),
              84002);
}

TEST_F(AlcoholTest, TheShopCorrectionAsksAndReportsItsWork)
{
    masterdata::TCtrlOutToMarketForm form;
    // Refusing makes the method return false with the question as the last message. Agreeing makes
    // it return true, and the last message is then the notice that the work is done.
    answerer.answer(ui::Button::No);
    EXPECT_FALSE(form.ChangeBtnClick());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Исправить расходы на фирменные магазины?"));
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(form.ChangeBtnClick());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Исправление произведено"));
}

// The count of losses made reads in Russian: its words agree with it.
TEST(AlcoholTextTest, TheLossesNoticeAgreesWithItsCount)
{
    // The last digit chooses the form: 1 takes the singular, 2 to 4 take "расхода" and the rest
    // "расходов". Numbers ending in 11 to 14 are exceptions that take "расходов", so 21 reads like
    // 1, but 11 and 111 read like 5. The verb changes too: "Создан" goes with the singular and
    // "Создано" with the others.
    const struct
    {
        int count;
        const char *text;
    } cases[] = {{0, "Создано 0 расходов на потери"},   {1, "Создан 1 расход на потери"},
                 {2, "Создано 2 расхода на потери"},    {4, "Создано 4 расхода на потери"},
                 {5, "Создано 5 расходов на потери"},   {11, "Создано 11 расходов на потери"},
                 {12, "Создано 12 расходов на потери"}, {21, "Создан 21 расход на потери"},
                 {22, "Создано 22 расхода на потери"},  {111, "Создано 111 расходов на потери"}};
    for (const auto &c : cases)
        EXPECT_EQ(masterdata::lossesCreatedText(c.count), QString::fromUtf8(c.text)) << c.count;
}

} // namespace
