/*
 * Pins down which programs the script compiler accepts and how it reports the others, then how
 * TranslateSource finds and loads module files. Table cases go through compile and compare the
 * fields of Compiled; other tests run the program and read its variables, or call TranslateSource
 * and read the errors recorded by the host. Failure takes two forms, an error code or a thrown
 * ScriptError, and the tests keep them apart. Module tests use a second fixture whose temporary
 * folder serves as the scripts folder, so files have to be written there before a source names
 * them.
 */
#include "tests/controls/script/script_fixture.h"

#include "controls/script/executer_code.h"
#include "controls/script/ident_global.h"
#include "controls/script/script_error.h"
#include "controls/script/trans_buf.h"
#include "controls/script/translator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace scripttest {
namespace {

using namespace script;

class TranslatorTest : public ScriptTest
{};

struct ErrorCase
{
    std::string source;
    int code;
    const char *text;
    // Counted from zero, unlike the position, which is the number of characters read on that line.
    // When both are zero the place is not checked.
    int line;
    int position;
};

TEST_F(TranslatorTest, ErrorCodesCarryTheirTextAndPosition)
{
    // Builds a0 to a49, fifty names in one group, which is one more than the compiler takes.
    const std::string group50 = [] {
        std::string s = "var a0";
        for (int i = 1; i < 50; ++i)
            s += ", a" + std::to_string(i);
        return s + ": longint; begin end.";
    }();
    // The position includes the character that ended the token. In "begin y := 1 end." the unknown
    // y is the 7th character, but a name ends only when the blank after it has been read, so 8 is
    // expected. A bracket needs no such look ahead: in "begin ; ( end." it is the 9th character
    // and gives 9. The long string fails at 283, which is 27 characters up to the opening quote
    // plus 256 letters, before the closing quote is reached.
    const ErrorCase cases[] = {
        {"", 33, "неожиданный конец файла", 0, 0},
        {"begin end", 33, "неожиданный конец файла", 0, 9},
        {"{ open comment\nbegin end.", 33, "неожиданный конец файла", 1, 10},
        {"var x: longint; end.", 10, "ожидается begin", 0, 20},
        {"begin ; ( end.", 11, "ожидается End", 0, 9},
        {"var x: string; begin x := '" + std::string(256, 'a') + "' end.", 12, "слишком длинная строка", 0, 283},
        {"var 1: longint; begin end.", 13, "ожидается идентификатор", 0, 6},
        {"var x longint; begin end.", 14, "ожидается двоеточие", 0, 14},
        {"var x: integer; begin end.", 15, "ожидается тип", 0, 15},
        {"var x: longint;\nbegin x := (1 end.", 16, "ожидается правая скобка", 1, 18},
        {"func f(a: longint): longint; begin f := a end;\nbegin f 1 end.", 17, "ожидается левая скобка", 1, 10},
        {"var x: longint begin end.", 18, "ожидается точка с запятой", 0, 21},
        {"func f(a: longint; b: longint): longint; begin f := a end;\nvar x: longint;\nbegin x := f(1) end.", 19,
         "ожидается запятая", 2, 15},
        {"begin y := 1 end.", 20, "не известеый идетификатор", 0, 8},
        {"var x: longint; begin x := ) end.", 22, "не известный символ", 0, 28},
        {"var x: longint; begin x = 1 end.", 23, "ожидается знак присваисвания", 0, 25},
        {"var x, X: longint; begin end.", 24, "дублирование идентификатора", 0, 18},
        {"x.", 25, "ожидается программа", 0, 2},
        {"var x: longint; begin x := 1 + 2.0 end.", 27, "не соответсвие типов", 0, 39},
        {"begin end;", 28, "ожидается точка", 0, 10},
        {"begin if 1 then end.", 29, "ожидается выражение логического типа", 0, 16},
        {"begin if true end.", 30, "ожидается Then", 0, 18},
        {"begin while true end.", 31, "ожидается do", 0, 21},
        {"uses x; begin end.", 35, "ожидается строковая константа", 0, 7},
        {"uses 'missing'; begin end.", 37, "ошибка Uses модуля missing", 0, 15},
        {"var x: longint; begin exec(x, nil) end.", 40, "ожидается указатель", 0, 29},
        {"var p: pointer; begin exec(p) end.", 41, "ожидается указатель на функцию и указатель на переменную", 0, 29},
        {"var s: string; begin s := #a end.", 42, "ожидается цифра", 0, 28},
        {group50, 43, "слишком много параметров для функции", 0, 0},
        {"var " + std::string(51, 'n') + ": longint; begin end.", 44, "сликом длинный параметр", 0, 0},
        {"var x: longint; begin x := " + std::string(300, '(') + "1 end.", TTranslator::ErrorTooDeep,
         "слишком глубокая вложенность", 0, 0},
    };
    for (const ErrorCase &c : cases) {
        // Shortens the long generated sources in failure output.
        SCOPED_TRACE(c.source.substr(0, 80));
        const Compiled r = compile(c.source);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.code);
        EXPECT_EQ(r.errorText, QString::fromUtf8(c.text));
        if (c.line || c.position) {
            EXPECT_EQ(r.line, c.line);
            EXPECT_EQ(r.position, c.position);
        }
    }
    // A code without a text gives this filler, not an empty string.
    EXPECT_EQ(TTranslator::errorText(99), QStringLiteral("**********"));
}

TEST_F(TranslatorTest, ValidProgramsCompile)
{
    // These fix the lenient side of the grammar: text after the final point is ignored even with
    // an open bracket, "var" may be repeated, a function may be declared without parameters or
    // result type, and names match without regard to case in Cyrillic as well.
    const std::string cases[] = {
        "begin end.",
        "{one}{two} begin end.",
        "begin end. anything after the point is not read (",
        "BeGiN EnD.",
        "var переменная: longint; begin ПЕРЕМЕННАЯ := 1 end.",
        "var x: extended; begin x := IntToExt(1) + 2.0 end.",
        "var x: longint; begin x := $1F end.",
        "var a: longint; var b: string; var var c: boolean; begin end.",
        "func f: longint; var y: longint; func g: longint; begin g := 2 end; begin f := g + y end; begin end.",
        "func p(a: longint; b: string); begin end; begin p(1, 'x') end.",
        "var b: boolean; begin b := (1 < 2) and not (2 > 3) or false xor true end.",
        "var x: longint;\r\nbegin\r\n  if x = 0 then x := 1 else x := 2;\r\n  while x < 3 do x := x + 1\r\nend.",
    };
    for (const std::string &source : cases) {
        SCOPED_TRACE(source);
        const Compiled r = compile(source);
        EXPECT_TRUE(r.ok) << r.error << " " << r.errorText.toStdString();
    }
}

TEST_F(TranslatorTest, VarGroupOf49NamesCompiles)
{
    // a0 to a48 make 49 names, the largest group accepted; the fifty-name case above gives error
    // 43. Assigning to a48 shows that the last name was really declared.
    std::string s = "var a0";
    for (int i = 1; i < 49; ++i)
        s += ", a" + std::to_string(i);
    EXPECT_TRUE(compile(s + ": longint; begin a48 := 1 end.").ok);
}

TEST_F(TranslatorTest, LexicalRulesThatBreakPrograms)
{
    struct Case
    {
        std::string source;
        // Zero means the source compiles, and a negative value means compile throws instead of
        // returning a code.
        int code;
    };
    // The cases around "func f" show that a function's name is taken both in the scope that
    // declares it and among its own parameters. Calling a parameter x is fine, while calling it f
    // is a duplicate, and so is a global variable f declared before or after the function.
    const Case cases[] = {
        // A tab is not a blank: it is a token nothing accepts.
        {"begin\tend.", 11},
        // Lower-case hexadecimal digits end the number: $1 then the identifier F.
        {"var x: longint; begin x := $1f end.", 11},
        // Parameters are separated by ";", not ",".
        {"func f(a: longint, b: longint): longint; begin f := a end; begin end.", 16},
        // No chained comparisons: the second "<" is left for the statement's end.
        {"var b: boolean; begin b := 1 < 2 < 3 end.", 11},
        // No implicit conversion between LONGINT and EXTENDED.
        {"var x: extended; begin x := 1 end.", 27},
        {"var s: string; begin s := -'a' end.", 27},
        {"var b: boolean; begin b := 'a' = 1 end.", 27},
        {"var b: boolean; begin b := true = false end.", 27},
        {"var p: pointer; b: boolean; begin b := p < nil end.", 27},
        {"var s: string; begin s := 'a' - 'b' end.", 27},
        {"var x: longint; begin x := 1 and 2 end.", 27},
        {"func f(x: longint): longint; begin f := 1 end; begin end.", 0},
        {"func f(f: longint): longint; begin f := 1 end; begin end.", 24},
        {"func f(a: longint; a: string); begin end; begin end.", 24},
        {"var f: longint; func f; begin end; begin end.", 24},
        {"func f; var f: longint; begin end; begin end.", 24},
        {"begin libr end.", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        if (c.code < 0) {
            EXPECT_THROW(compile(c.source), ScriptError);
            continue;
        }
        const Compiled r = compile(c.source);
        EXPECT_EQ(r.error, c.code) << r.errorText.toStdString();
    }
}

TEST_F(TranslatorTest, CharacterCodesAndNumberLiterals)
{
    const auto scope = run("var s: string; x: longint; e: extended; begin s := #65 + #321; x := $1F; e := 2.5 end.");
    EXPECT_EQ(var(*scope, "s").str.view(), "AA"); // 321 mod 256 = 65
    // Hexadecimal 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(var(*scope, "x").u.lng, 31);
    EXPECT_EQ(var(*scope, "e").u.ext, 2.5L);
}

TEST_F(TranslatorTest, UnconvertibleNumberLeavesTheCompileWithAnException)
{
    // The digits and points are read as one number, and the failure comes when that text is
    // converted. It leaves compile as an exception, so code that checks just the result of Compile
    // would miss it. The second literal fails because its value is too large.
    EXPECT_THROW(compile("var e: extended; begin e := 1.2.3 end."), ScriptError);
    EXPECT_THROW(compile("var x: longint; begin x := 99999999999 end."), ScriptError);
}

TEST_F(TranslatorTest, FailedCompileTakesBackItsMainBlockCode)
{
    // Both translators add to this one scope. The second has already translated "x := 2" when it
    // meets the missing expression, and without the rollback those instructions would stay behind
    // the first program's two and run with them.
    TIdentFunc scope("P", Tag::None, GlobalIdents());
    // Neither source declares x, so it has to exist in the scope beforehand.
    scope.AddVar("X", Tag::LongInt);
    const std::string ok = "begin x := 1 end.";
    TTransBuf first(ok.data(), ok.size(), &scope);
    ASSERT_TRUE(first.Compile());
    const std::string bad = "begin x := 2; x := end.";
    TTransBuf second(bad.data(), bad.size(), &scope);
    EXPECT_FALSE(second.Compile());
    EXPECT_EQ(scope.ExecCode().size(), 2u); // push 1, pop into x
}

class TranslateSourceTest : public TranslatorTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because it installs the host and creates the built-ins that
        // the modules need.
        TranslatorTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        host.folder = m_dir.path();
    }
    // The name is relative to the scripts folder, and a subfolder in it must already exist.
    // Contents are converted to the engine's encoding, like sources passed to compile. The file is
    // closed on return, so the engine can read it straight away. A failed ASSERT here leaves this
    // method but not the calling test.
    void writeFile(const QString &name, const std::string &utf8)
    {
        QFile f(QDir(m_dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string b = bytes(utf8);
        f.write(b.data(), static_cast<qint64>(b.size()));
    }
    QTemporaryDir m_dir;
};

TEST_F(TranslateSourceTest, UsesCompilesTheModuleFirstAndRunsItsMainBlockFirst)
{
    // The result depends on the order: r is 10 because the module's main block has set counter to
    // 5 before the program calls twice. The output shows the same order, and the program uses the
    // module's names without declaring them.
    writeFile("lib.trn", "var counter: longint; func twice(a: longint): longint; begin twice := a * 2 end;\n"
                         "begin counter := 5; write('lib ') end.");
    const auto scope = run("uses 'lib'; var r: longint; begin r := twice(counter); write('main') end.");
    EXPECT_EQ(var(*scope, "r").u.lng, 10);
    EXPECT_EQ(host.output, QStringLiteral("lib main"));
}

TEST_F(TranslateSourceTest, CompileFailureIsShownInThreeMarkedLines)
{
    TIdentFunc scope("P", Tag::None, GlobalIdents());
    // "#" marks the rest of the string as the source itself. With an empty title, that source text
    // takes the title's place in the message.
    EXPECT_FALSE(TranslateSource(bytes("#begin x := 1 end."), &scope, QString()));
    ASSERT_EQ(host.errors.size(), 1);
    const QChar m(3);
    EXPECT_EQ(host.errors[0], m + QStringLiteral("Ошибка begin x := 1 end.\n") + m
                                  + QStringLiteral("\"не известеый идетификатор\"\n") + m
                                  + QStringLiteral("Стр.- 1 Поз.- 9"));

    host.errors.clear();
    // "@" names a file, and the extension is added to it. Here the title passed in replaces the
    // source text in the first line.
    writeFile("bad.trn", "begin\n  y := 1 end.");
    EXPECT_FALSE(TranslateSource("@bad", &scope, QStringLiteral("во внешнем модуле bad")));
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].startsWith(m + QStringLiteral("Ошибка во внешнем модуле bad\n")));
    EXPECT_TRUE(host.errors[0].endsWith(QStringLiteral("Стр.- 2 Поз.- 5")));
}

TEST_F(TranslateSourceTest, MissingFileIsReportedOnlyWithATitle)
{
    TIdentFunc scope("P", Tag::None, GlobalIdents());
    EXPECT_FALSE(TranslateSource("@nothing", &scope, QStringLiteral("модуль")));
    EXPECT_EQ(host.errors, QStringList{QStringLiteral("Файл nothing.trn не найден.")});
    host.errors.clear();
    // Without a title a missing file is silent, and the false result is the sole sign of it.
    EXPECT_FALSE(TranslateSource("@nothing", &scope, QString()));
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_FALSE(TranslateSource("begin end.", &scope, QString())); // neither "#" nor "@"
    EXPECT_FALSE(TranslateSource("#begin end.", nullptr, QString()));
}

TEST_F(TranslateSourceTest, NamesResolveOnlyInsideTheScriptsFolder)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    {
        QFile f(QDir(outside.path()).filePath("evil.trn"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A valid program, so if one of the names below did reach this file, TranslateSource would
        // return true and the test would fail.
        f.write("begin end.");
    }
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    writeFile("sub/inner.trn", "begin end.");
    // The link itself lies inside the scripts folder and just its target is outside, so comparing
    // the name alone with the folder would not be enough to refuse it.
    ASSERT_TRUE(QFile::link(QDir(outside.path()).filePath("evil.trn"), QDir(m_dir.path()).filePath("link.trn")));

    TIdentFunc scope("P", Tag::None, GlobalIdents());
    const std::string outsideName = QDir(outside.path()).filePath("evil").toStdString();
    // Covers an absolute path, climbing out with either kind of slash, a drive prefix and the
    // link. The second name leads to a real file, since both temporary folders share a parent.
    const std::string refused[] = {"@" + outsideName, "@../" + QDir(outside.path()).dirName().toStdString() + "/evil",
                                   "@sub\\..\\..\\evil", "@c:evil", "@link"};
    for (const std::string &source : refused) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(TranslateSource(source, &scope, QString()));
    }
    // Subfolders stay usable, with either slash and with or without the extension, so the refusals
    // above are not simply a ban on separators.
    EXPECT_TRUE(TranslateSource("@sub\\inner", &scope, QString()));
    EXPECT_TRUE(TranslateSource("@sub/inner.trn", &scope, QString()));
}

TEST_F(TranslateSourceTest, ModuleThatUsesItselfFailsInsteadOfRecursing)
{
    // Without a guard, compiling the module would start compiling it again without end. The
    // program that names it gets the same code 37 as for a missing module.
    writeFile("self.trn", "uses 'self'; begin end.");
    const Compiled r = compile("uses 'self'; begin end.");
    EXPECT_EQ(r.error, 37);
}

} // namespace
} // namespace scripttest
