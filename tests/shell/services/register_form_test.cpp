/*
 * Tests the registry that maps form names to functions creating them, and the lifetime of the
 * forms it makes. A registration passes the address of a QPointer, which the registry fills with
 * the single instance; later instances belong to the caller. The registry is shared by the whole
 * process, so the fixture empties it before and after each test.
 */
#include "shell/services/register_form.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class FormRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { shell::resetFormRegistry(); }
    void TearDown() override
    {
        shell::resetFormRegistry();
        // A form the test already freed has reset its QPointer to null, and deleting null does
        // nothing.
        delete m_first.data();
        delete m_second.data();
    }
    QPointer<QWidget> m_first;
    QPointer<QWidget> m_second;
};

// Makes a widget without a parent, whose object name tells which of the registered functions
// created it.
QWidget *named(const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(name));
    return w;
}

TEST_F(FormRegistryTest, NamesIgnoreCaseAndTheFirstRegistrationWins)
{
    EXPECT_EQ(shell::GetRegisteredForm(QStringLiteral("EnterDateForm")), nullptr);
    shell::RegisterForm(QStringLiteral("EnterDateForm"), &m_first, [] { return named("first"); });
    shell::RegisterForm(QStringLiteral("ENTERDATEFORM"), &m_second, [] { return named("second"); });
    QWidget *form = shell::GetRegisteredForm(QStringLiteral("enterdateform"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("first"));
    // The form is created by the first request and put into the pointer given at registration.
    EXPECT_EQ(m_first.data(), form);
    // The second registration's function never ran: its name differs from the first only in case.
    EXPECT_TRUE(m_second.isNull());
    EXPECT_EQ(shell::GetRegisteredForm(QStringLiteral("EnterDateForm")), form);
    EXPECT_EQ(shell::GetRegisteredForm(QStringLiteral("Unknown")), nullptr);
}

TEST_F(FormRegistryTest, FurtherInstancesLeaveTheSingleOneAndAreFreedOnTheirOwn)
{
    shell::RegisterForm(QStringLiteral("MSHKRefForm"), &m_first, [] { return named("f"); });
    // With no single instance yet, this call creates it and fills m_first; the two calls after it
    // leave that pointer alone.
    QWidget *single = shell::CreateRegisteredForm(QStringLiteral("MSHKRefForm"));
    QPointer<QWidget> a = shell::CreateRegisteredForm(QStringLiteral("MSHKRefForm"));
    QPointer<QWidget> b = shell::CreateRegisteredForm(QStringLiteral("MSHKRefForm"));
    EXPECT_EQ(m_first.data(), single);
    EXPECT_NE(a.data(), single);
    EXPECT_NE(a.data(), b.data());

    shell::FreeRegisteredFormInstance(QStringLiteral("MSHKRefForm"), a);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(m_first.data(), single);
    // A null instance stands for the single form, which is freed while b lives on.
    shell::FreeRegisteredFormInstance(QStringLiteral("MSHKRefForm"), nullptr);
    EXPECT_TRUE(m_first.isNull());
    EXPECT_FALSE(b.isNull());
    // The fixture knows nothing of b, so the test deletes it.
    delete b.data();
}

TEST_F(FormRegistryTest, TheFactoryIsPreferredAndNamesAreCutTo100Characters)
{
    // The 120 characters are stored as the first 100, so lookups below use the shortened name.
    const QString longName = QString(120, QLatin1Char('A'));
    // Both creating functions are given; the object name shows that the fourth argument wins over
    // the third.
    shell::RegisterForm(
        longName, &m_first, [] { return named("class"); }, [] { return named("factory"); });
    EXPECT_EQ(shell::registeredForms()->ListForm().front().name.size(), 100);
    QWidget *form = shell::GetRegisteredForm(longName.left(100));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("factory"));
    shell::FreeRegisteredForm(longName.left(100));
    EXPECT_TRUE(m_first.isNull());
}

} // namespace
