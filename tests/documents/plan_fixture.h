#pragma once

#include "controls/kiv_date_panel.h"
#include "controls/kiv_query.h"
#include "documents/registration.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "tests/views/documents_fixture.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"
#include "views/sql_list_reference.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace documentstest {

// A reference the cards ask by name: answers a choice with `chosen` (none
// when 0), a key's text as "<name> <key>".
class PlanReference : public views::TSQLListReference
{
public:
    explicit PlanReference(QString name)
        : m_name(std::move(name))
    {}
    QString ReferenceName() const override { return m_name; }
    QString ReferenceKind() const override { return {}; }
    void SetReferenceKind(const QString &) override {}
    void SetAskedWithoutContext(bool) override {}
    // Any key is accepted without a lookup, so a card can show a text for keys the database lacks:
    // 10005 asked of `goods` becomes "MainRef 10005".
    void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        Val = m_name + QLatin1Char(' ') + QString::number(cdVal);
        Accept = true;
    }
    // Counts the question even when it is refused. With `chosen` at 0 the key and the text stay
    // untouched and Accept is false, which the card meets as a cancelled choice; with 1030 it gets
    // that key and "Выбранный 1030".
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        ++asked;
        Accept = chosen > 0;
        if (Accept) {
            cdVal = chosen;
            Val = QStringLiteral("Выбранный %1").arg(chosen);
        }
    }
    void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        cdVal = 0;
        Val = QStringLiteral("Нет");
        Accept = true;
    }
    views::ViewPtr<views::TView> CreateView() override { return nullptr; }

    int chosen = 0;
    int asked = 0;

private:
    QString m_name;
};

// The demo database with the documents registered and the working period
// this month up to today, where the demo plans lie.
class PlanFixture : public viewstest::DocumentsTest
{
protected:
    static constexpr int kFirm = 1010;
    static constexpr int kSalesPlan = 8790;     // ПП-1, lines for two departments, free to join
    static constexpr int kMemberPlan = 8791;    // ПП-2 of the shop, member of 8793
    static constexpr int kPurchasePlan = 8792;  // ПЗ-1
    static constexpr int kCombinedSales = 8793; // ППО-1
    static constexpr int kMoneyPlan = 8794;     // ПД-1

    void SetUp() override
    {
        DocumentsTest::SetUp();
        const QDate today = QDate::currentDate();
        // The period runs from the 1st to today, so on the 1st both ends are the same day.
        m_storeVars.SetStartDate(rtl::dateToStr(rtl::toDate(QDate(today.year(), today.month(), 1))));
        m_storeVars.SetStopDate(rtl::dateToStr(rtl::toDate(today)));
        documents::RegisterDocuments();
        // The references are static and outlive each test, so one already registered under its
        // name is not registered twice, and the choice and the count of the former test must be
        // reset.
        for (PlanReference *list : {&goods, &clients, &firms}) {
            views::TSQLListReference *known = nullptr;
            if (!views::ReferenceCollector().FindSQLList(known, list->ReferenceName()))
                views::ReferenceCollector().RegisterSQLList(list);
            list->chosen = 0;
            list->asked = 0;
        }
        periodAsked = 0;
    }

    void TearDown() override
    {
        // Order matters: a card's document holds a plain pointer to the journal, so the forms go
        // first, then pending events are run, and only then is the journal released.
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
        m_journal.reset();
        // So that the next case registers them afresh.
        documents::UnregisterDocuments();
        DocumentsTest::TearDown();
    }

    // Returns the first open form of the class; a key other than 0 also has to match the form's
    // identity. Null when there is none, so callers assert on the result.
    template <class Form>
    static Form *find(int key = 0)
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *f = qobject_cast<Form *>(form))
                if (key == 0 || f->Identity().ID == key)
                    return f;
        return nullptr;
    }

    // A card as the factory shows it; from the journal of its type when asked.
    template <class Form>
    Form *open(int type, int key, bool fromJournal = false)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(type, 0, key);
        if (!document)
            return nullptr;
        if (fromJournal) {
            // The fixture owns the journal, since the document gets only a pointer. Another call
            // with `fromJournal` replaces it, so a card opened from the former journal must be
            // deleted beforehand.
            m_journal = views::TView::make<views::TDocumentList>(QStringLiteral("ID=0"), type);
            document->setOwnerList(m_journal.get());
        }
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        // A new document is opened with key -1 and cannot be looked up by it, so the search falls
        // back to the class alone.
        return find<Form>(key > 0 ? key : 0);
    }

    // Answers the next period dialogs: OK with the dates given, or Cancel
    // when none; counts them in periodAsked.
    void answerPeriod(std::optional<std::pair<QDate, QDate>> dates, int tries = 300)
    {
        // Polls every 10 ms, since the dialog appears at some point after the call. With 300
        // further tries it gives up after about three seconds without a failure, leaving
        // `periodAsked` as it was.
        QTimer::singleShot(10, [this, dates, tries] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String("KivDateDialog")) {
                if (tries > 0)
                    answerPeriod(dates, tries - 1);
                return;
            }
            ++periodAsked;
            if (dates) {
                dialog->findChild<controls::TKivDatePanel *>(QStringLiteral("FirstPanel"))
                    ->SetDate(rtl::toDate(dates->first));
                dialog->findChild<controls::TKivDatePanel *>(QStringLiteral("SecondPanel"))
                    ->SetDate(rtl::toDate(dates->second));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    }

    // The next modal list: the keys it offers, then that key chosen (none:
    // cancelled).
    void chooseFromList(int key)
    {
        offered.clear();
        // Runs at the first turn of the event loop, which is to be the list's own modal loop, so
        // call this right before the command that opens the list. The assertion inside ends only
        // the lambda, not the test.
        QTimer::singleShot(0, [this, key] {
            auto *list = qobject_cast<views::TViewListForm *>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            for (list->ListQ->First(); !list->ListQ->Eof(); list->ListQ->Next())
                offered.insert(list->ListQ->FieldByName(QStringLiteral("cdDocum"))->AsInteger());
            // A key that the list does not offer ends as a cancel, just as 0 does.
            const bool found = key > 0 && list->ListQ->Locate(QStringLiteral("cdDocum"), key);
            list->setModalResult(found ? 1 : 2);
        });
    }

    static data::Field &F(controls::TKivQuery *q, const char *name) { return *q->FieldByName(QLatin1String(name)); }

    static void setField(controls::TKivQuery *q, const char *name, const QVariant &value)
    {
        // A dataset already in edit keeps its state; the Post at the end closes the change either
        // way.
        if (!q->isEditing())
            q->Edit();
        F(q, name).setValue(value);
        q->Post();
    }

    // Goes through QVariant, so a null or a text that is no number reads as 0.
    double number(const QString &sql) { return selectOne(sql).toDouble(); }

    static QDate firstOfMonth()
    {
        const QDate today = QDate::currentDate();
        return {today.year(), today.month(), 1};
    }

    static inline PlanReference goods{QStringLiteral("MainRef")};
    static inline PlanReference clients{QStringLiteral("ClientRef")};
    static inline PlanReference firms{QStringLiteral("FirmRef")};
    int periodAsked = 0;
    std::set<int> offered;
    views::ViewPtr<views::TDocumentList> m_journal;
};

} // namespace documentstest
