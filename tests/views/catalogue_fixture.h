#pragma once

#include "controls/ob_context.h"
#include "tests/views/test_references.h"
#include "views/catalogue/ref_module.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_list_form.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace viewstest {

// What a catalogue list's handler left: the code, the text and Accept.
struct CatalogueAnswer
{
    int cdVal = 0;
    QString Val;
    bool Accept = false;
};

// A case of a table: the list, the code asked, what the handler answers.
struct CatalogueCase
{
    const char *list;
    int code;
    bool accept;
    const char *val;
};

// A reference catalogue on the demo database with the collector installed,
// and the handlers of its lists called as the collector calls them. The
// texts start as "прежний" so that a test sees whether a handler set them.
class CatalogueFixture : public ReferencesFixture
{
protected:
    // From a definition text, or the compiled-in one when none is given.
    void setUpCatalogue(const QString &definition = QString(), const QString &source = QString())
    {
        catalogue = definition.isEmpty() ? std::make_unique<views::TRefModule>()
                                         : std::make_unique<views::TRefModule>(definition, source);
    }
    void TearDown() override
    {
        catalogue.reset();
        ReferencesFixture::TearDown();
    }

    [[nodiscard]] views::TKivSQLList &list(const char *componentName) const
    {
        views::TKivSQLList *found = catalogue->FindList(QLatin1String(componentName));
        EXPECT_NE(found, nullptr) << componentName;
        return *found;
    }
    CatalogueAnswer text(const char *componentName, int code, controls::TobContext *context = nullptr) const
    {
        CatalogueAnswer a{code, QStringLiteral("прежний"), false};
        list(componentName).GetValue(code, a.Val, a.Accept, context);
        return a;
    }
    CatalogueAnswer empty(const char *componentName, controls::TobContext *context = nullptr) const
    {
        CatalogueAnswer a{-1, QStringLiteral("прежний"), false};
        list(componentName).ZeroValue(a.cdVal, a.Val, a.Accept, context);
        return a;
    }
    // The text of each case's code, without a context.
    void expectTexts(std::initializer_list<CatalogueCase> cases) const
    {
        for (const CatalogueCase &c : cases) {
            const CatalogueAnswer a = text(c.list, c.code);
            EXPECT_EQ(a.Accept, c.accept) << c.list << " " << c.code;
            EXPECT_EQ(a.Val, QString::fromUtf8(c.val)) << c.list << " " << c.code;
        }
    }
    // The empty value of each case's list, without a context: its code is
    // the code the list gives.
    void expectEmpties(std::initializer_list<CatalogueCase> cases) const
    {
        for (const CatalogueCase &c : cases) {
            const CatalogueAnswer a = empty(c.list);
            EXPECT_EQ(a.cdVal, c.code) << c.list;
            EXPECT_EQ(a.Val, QString::fromUtf8(c.val)) << c.list;
            EXPECT_EQ(a.Accept, c.accept) << c.list;
        }
    }
    // The choice; `answer` runs on the list window once it is shown modally
    // (without one the window is closed, a cancelled choice).
    CatalogueAnswer choose(const char *componentName, CatalogueAnswer start, controls::TobContext *context = nullptr,
                           std::function<void(views::TKivSQLListForm &)> answer = {}) const
    {
        QTimer::singleShot(0, [answer = std::move(answer)] {
            for (views::TViewForm *form : openForms()) {
                if (auto *shown = dynamic_cast<views::TKivSQLListForm *>(form); shown && shown->isVisible()) {
                    if (answer)
                        answer(*shown);
                    else
                        shown->close();
                    return;
                }
            }
            ADD_FAILURE() << "no list window shown";
        });
        list(componentName).InputValue(start.cdVal, start.Val, start.Accept, context);
        return start;
    }
    // An answer that chooses the row whose Field is Value.
    static std::function<void(views::TKivSQLListForm &)> pick(const char *field, const QVariant &value)
    {
        return [field, value](views::TKivSQLListForm &form) {
            EXPECT_TRUE(form.ListQ->Locate(QLatin1String(field), value)) << field;
            form.SelectMIClick();
        };
    }
    // A direct value of the context as text, "<нет>" when it has none.
    static QString direct(controls::TobContext &context, const char *name)
    {
        rtl::Variant value;
        return context.Values().Find(QLatin1String(name), value) ? rtl::varToStr(value) : QStringLiteral("<нет>");
    }

    std::unique_ptr<views::TRefModule> catalogue;
};

} // namespace viewstest
