#pragma once

#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"
#include "tests/support/demo_session.h"
#include "tests/views/test_views.h"
#include "views/document.h"
#include "views/document_factory.h"
#include "views/document_form.h"
#include "views/document_list.h"

#include <memory>

namespace viewstest {

// A document card that counts what the framework asks of it.
class TestDocumentForm : public views::TDocumentForm
{
public:
    TestDocumentForm() { ++Live::forms(); }
    ~TestDocumentForm() override { --Live::forms(); }

    void RefreshData() override { ++refreshes; }
    void ReceiveData(QObject *, const QByteArray &buffer) override { received << buffer; }

    int refreshes = 0;
    QList<QByteArray> received;
};

// A document class: every instance has a name of its own, so that two
// windows of one document are never twins.
class TestDocument : public views::TDocument
{
public:
    TestDocument(Token token, const QString &params, int mode)
        : TDocument(token, params, mode)
        , m_serial(++serial())
    {
        ++Live::views();
    }
    ~TestDocument() override { --Live::views(); }

    QString ViewName() const override { return QStringLiteral("Тестовый документ %1").arg(m_serial); }
    void SetProperty(const QString &name, const rtl::Variant &value) override { properties.SetValue(name, value); }

    [[nodiscard]] TestDocumentForm *card() const { return static_cast<TestDocumentForm *>(Form()); }
    static int &serial()
    {
        static int n = 0;
        return n;
    }

    shell::TVariantMap properties;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override { return std::make_unique<TestDocumentForm>(); }

private:
    int m_serial;
};

// A fresh copy of the demo database as DURVABASE, logged in as the demo
// administrator, with the settings object, a working context in firm 1010
// and the stand-in main window.
class DocumentsTest : public support::FreshDatabaseTest, protected ViewsFixture
{
protected:
    static constexpr int kAdminKey = 1101;

    void SetUp() override
    {
        shell::KivMementoList().Clear();
        setUpViews();
        module = std::make_unique<shell::TDrugDataModule>();
        shell::DrugDataModule = module.get();
        support::openAsUser(module->MainBase(), databasePath(), QStringLiteral("ZIR_ADMIN"),
                            QStringLiteral("администратор"));
        shell::cdClientUserGlb = kAdminKey;
        shell::cdClientUserGroupGlb = 73958;
        shell::DBIni = new shell::tDBIniFile;
        shell::DBIni->Open(QStringLiteral("ZOBRAN"), shell::kMainDatabase);
    }

    void TearDown() override
    {
        tearDownViews();
        delete shell::DBIni;
        shell::DBIni = nullptr;
        shell::DrugDataModule = nullptr;
        module.reset();
    }

    data::Connection &db() { return module->MainBase(); }

    void asOwner(const QString &sql) { support::runAsOwner(databasePath(), sql); }

    QVariant selectOne(const QString &sql) { return support::selectOne(db(), sql); }

    void setOption(int firm, const QString &section, const QString &key, const QString &value)
    {
        shell::DBIni->SetOptString(firm, 0, QString(), QString(), QString(), 0, QString(), 0, section, key, value);
    }

    // Registers the test class under the codes for one test.
    struct Registration
    {
        explicit Registration(std::initializer_list<int> codes)
            : codes(codes)
        {
            for (int c : codes)
                views::DocumentFactory().Register(c, views::documentClass<TestDocument>());
        }
        ~Registration()
        {
            for (int c : codes)
                views::DocumentFactory().Unregister(c);
        }
        std::vector<int> codes;
    };

    // The open journal of a type and kind, or null.
    static views::TDocumentListForm *journal(int type, int kind)
    {
        for (views::TViewForm *f : openForms())
            if (auto *j = qobject_cast<views::TDocumentListForm *>(f))
                if (j->Journal()->cdSignDocum() == type && j->Journal()->Kind() == kind)
                    return j;
        return nullptr;
    }

    std::unique_ptr<shell::TDrugDataModule> module;
};

} // namespace viewstest
