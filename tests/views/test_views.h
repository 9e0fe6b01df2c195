#pragma once

#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"
#include "shell/services/store_vars.h"
#include "tests/support/scripted_answerer.h"
#include "views/view.h"
#include "views/view_form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace viewstest {

// Live instances of the test views and forms, so a test sees every double
// free or leak on the paths it drives (the sanitizer build sees the rest).
struct Live
{
    static int &views()
    {
        static int n = 0;
        return n;
    }
    static int &forms()
    {
        static int n = 0;
        return n;
    }
};

// What a test form does when the view prepares and closes it.
struct FormScript
{
    bool cancelInit = false;
    bool throwInit = false;
    bool modified = false;
    bool saveResult = true;
    bool fillsFreeArea = false; // opens as a list does
    std::function<void(views::TViewForm &)> onInit;
};

inline FormScript cancellingInit()
{
    FormScript script;
    script.cancelInit = true;
    return script;
}

class TestForm : public views::TViewForm
{
public:
    explicit TestForm(const FormScript &script)
        : m_script(script)
    {
        ++Live::forms();
        setWindowTitle(QStringLiteral("Тестовое окно"));
    }
    ~TestForm() override { --Live::forms(); }

    void Init(bool selectMode, bool &cancel) override
    {
        initSelectMode = selectMode;
        ++inits;
        if (m_script.onInit)
            m_script.onInit(*this);
        if (m_script.throwInit)
            throw std::runtime_error("Init failed");
        cancel = m_script.cancelInit;
    }
    bool IsModified() override { return m_script.modified; }
    bool Save() override
    {
        ++saves;
        if (m_script.saveResult)
            m_script.modified = false;
        return m_script.saveResult;
    }
    void RefreshData() override { ++refreshes; }
    bool FillsFreeArea() const override { return m_script.fillsFreeArea; }
    void ViewChanged(views::TViewForm *sender) override { changedBy.push_back(sender); }

    FormScript m_script;
    bool initSelectMode = false;
    int inits = 0;
    int saves = 0;
    int refreshes = 0;
    std::vector<views::TViewForm *> changedBy;
};

// A view named by "NAME" in its parameter text.
class TestView : public views::TView
{
public:
    TestView(Token token, const QString &params, FormScript script = {})
        : TView(token, params)
        , m_script(std::move(script))
    {
        ++Live::views();
        m_name = Params().GetValue(QStringLiteral("NAME")).toString();
        if (m_name == QLatin1String("0"))
            m_name = QStringLiteral("Тестовый список");
    }
    ~TestView() override { --Live::views(); }

    QString ViewName() const override { return m_name; }
    int HelpContext() const override { return 77; }
    void StoreSelection() override { Values().SetValue(QStringLiteral("cdVal"), 42); }

    [[nodiscard]] TestForm *testForm() const { return static_cast<TestForm *>(Form()); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override { return std::make_unique<TestForm>(m_script); }

private:
    FormScript m_script;
    QString m_name;
};

// The main window as the views see it: a plain window that records the
// notifications posted to it.
class StandInMainWindow : public QWidget
{
public:
    struct Notice
    {
        int code;
        ui::WindowRef window;
    };

    bool event(QEvent *event) override
    {
        if (event->type() == ui::ViewNotifyEvent::eventType()) {
            const auto *n = static_cast<const ui::ViewNotifyEvent *>(event);
            notices.push_back({n->code(), ui::windowFromPayload(n->payload())});
            return true;
        }
        return QWidget::event(event);
    }

    [[nodiscard]] std::vector<int> codes() const
    {
        std::vector<int> result;
        for (const Notice &n : notices)
            result.push_back(n.code);
        return result;
    }

    std::vector<Notice> notices;
};

inline void processEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

[[nodiscard]] inline std::vector<views::TViewForm *> openForms()
{
    std::vector<views::TViewForm *> result;
    for (QObject *o : ui::ViewFormList::instance().forms())
        if (auto *f = qobject_cast<views::TViewForm *>(o))
            result.push_back(f);
    return result;
}

// Every test starts with no window, a working context and a stand-in main
// window, and ends with every window gone and no view or form left alive.
class ViewsFixture
{
protected:
    void setUpViews()
    {
        shell::StoreVars = &m_storeVars;
        m_storeVars.SetStartDate(QStringLiteral("01.12.2026"));
        m_storeVars.SetStopDate(QStringLiteral("15.12.2026"));
        m_storeVars.SetcdClientSelf(1010);
        m_storeVars.SetcdClientGroup(7);
        ui::setMainWindow(&mainWindow);
        ui::DialogService::instance().setAnswerer(&answerer);
    }

    void tearDownViews()
    {
        for (views::TViewForm *form : openForms())
            delete form;
        processEvents();
        ui::setMainWindow(nullptr);
        shell::StoreVars = nullptr;
        EXPECT_EQ(Live::views(), 0);
        EXPECT_EQ(Live::forms(), 0);
        Live::views() = 0;
        Live::forms() = 0;
    }

    shell::TStoreVars m_storeVars;
    StandInMainWindow mainWindow;
    ui::ScriptedAnswerer answerer;
};

// Accepts the next modal list window once it shows (the choice a test's
// stand-in view answers), trying every 10 ms at most `tries` times.
inline void confirmModalList(int tries = 500)
{
    QTimer::singleShot(10, [tries] {
        if (auto *list = qobject_cast<views::TViewForm *>(QApplication::activeModalWidget()))
            list->setModalResult(1);
        else if (tries > 0)
            confirmModalList(tries - 1);
    });
}

} // namespace viewstest
