#pragma once

#include "masterdata/client_list.h"
#include "payroll/registration.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "tests/views/documents_fixture.h"
#include "views/client_hooks.h"
#include "views/reference_collector.h"

namespace payrolltest {

// A fresh demo database logged in as the administrator, the client
// references and the payroll windows registered, working in ООО «Ромашка».
class PayrollTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        views::InstallReferenceCollector();
        masterdata::RegisterClientList();
        payroll::RegisterPayroll();
    }

    void TearDown() override
    {
        views::FreeReferenceCollector();
        views::SetFirmChooser(nullptr);
        shell::cdClientUserGlb = 0;
        shell::cdClientUserGroupGlb = 0;
        DocumentsTest::TearDown();
    }

    int count(const QString &sql) { return selectOne(QStringLiteral("select count(*) from (") + sql + ") T").toInt(); }
};

} // namespace payrolltest
