#include "reports/analytic/analytic_script.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace analytictest {
namespace {

using namespace reports::analytic;

// Records what a template asks of its window.
class RecordingTarget : public TAnalyticTarget
{
public:
    // The 7 is an arbitrary key that is easy to recognise: seeing it again in PrepareValues proves
    // that the script passed the result on through its variable.
    int CreateArray(const QString &names) override
    {
        calls << QStringLiteral("CreateArray ") + names;
        return 7;
    }
    // Has to be true, since the template under test draws only when the preparation succeeds.
    bool PrepareValues(int cd) override
    {
        calls << QStringLiteral("PrepareValues %1").arg(cd);
        return true;
    }
    bool DrawArray(const QString &name) override
    {
        calls << QStringLiteral("DrawArray ") + name;
        return true;
    }
    void ChartSetLeftTitle(const QString &t) override { calls << QStringLiteral("Left ") + t; }
    void ChartSetBottomTitle(const QString &t) override { calls << QStringLiteral("Bottom ") + t; }
    // Hands the colour back so that the script can compare it, and keeps it in a field of its own;
    // the call therefore doesn't appear in the log.
    int ChartSetColor(int c) override
    {
        color = c;
        return c;
    }
    QStringList calls;
    int color = -1;
};

TEST(AnalyticScriptTest, ColourConstantsAreTheirRgbValues)
{
    // Red is in the lowest byte and blue in the third, so clRed is 255 and clNavy is 128 * 65536 =
    // 8388608. clNone lies outside the colour range as -1.
    const std::pair<const char *, int> cases[] = {
        {"clBlack", 0},     {"clNavy", 8388608},    {"clRed", 255},       {"clWhite", 16777215},
        {"clGreen", 32768}, {"clSilver", 12632256}, {"clAqua", 16776960}, {"clNone", -1},
    };
    for (const auto &[name, value] : cases)
        EXPECT_EQ(ColorConstant(QString::fromLatin1(name)), value) << name;
}

TEST(AnalyticScriptTest, ATemplateCallsItsWindowAndReturnsRetV)
{
    RecordingTarget target;
    // Each statement depends on an answer of the target: c becomes 255 and so sets RetV, cd
    // becomes 7, and the true from PrepareValues lets DrawArray run.
    const TTemplateRun run = RunTemplate(QStringLiteral("var cd: longint; c: longint;\n"
                                                        "begin\n"
                                                        "  ChartSetLeftTitle('Сумма');\n"
                                                        "  c := ChartSetColor(clRed);\n"
                                                        "  cd := CreateArray('A, B');\n"
                                                        "  if PrepareValues(cd) then DrawArray('SALES');\n"
                                                        "  if c = 255 then RetV := 'красный'\n"
                                                        "end."),
                                         target);
    ASSERT_TRUE(run.compiled) << run.error.toStdString();
    EXPECT_EQ(target.calls, (QStringList{"Left Сумма", "CreateArray A, B", "PrepareValues 7", "DrawArray SALES"}));
    EXPECT_EQ(target.color, 255);
    EXPECT_EQ(run.result, QStringLiteral("красный"));
}

TEST(AnalyticScriptTest, EveryRunHasAScopeOfItsOwn)
{
    // A variable a template declares is gone for the next one, and the
    // next template's window is its own.
    RecordingTarget first;
    ASSERT_TRUE(RunTemplate(QStringLiteral("var x: longint; begin x := CreateArray('A') end."), first).compiled);
    RecordingTarget second;
    // Declares x again on purpose: a name left over from the first run could clash with it and
    // stop the compilation.
    ASSERT_TRUE(RunTemplate(QStringLiteral("var x: longint; begin DrawArray('B') end."), second).compiled);
    EXPECT_EQ(first.calls, (QStringList{"CreateArray A"}));
    EXPECT_EQ(second.calls, (QStringList{"DrawArray B"}));
}

TEST(AnalyticScriptTest, ACompileErrorNamesLineAndPosition)
{
    RecordingTarget target;
    // x is never declared and is used on the second line, which is the line number the message has
    // to give.
    const TTemplateRun run = RunTemplate(QStringLiteral("begin\n  x := 1;\nend."), target);
    EXPECT_FALSE(run.compiled);
    EXPECT_TRUE(run.error.startsWith(QStringLiteral("Ошибка "))) << run.error.toStdString();
    EXPECT_TRUE(run.error.contains(QStringLiteral(" стр. 2 поз. "))) << run.error.toStdString();
    EXPECT_TRUE(target.calls.isEmpty());
}

} // namespace
} // namespace analytictest
