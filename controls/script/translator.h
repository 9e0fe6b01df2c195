#pragma once
#include "controls/script/code.h"
#include "controls/script/value.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace script {

class TIdentFunc;
class TIdentVar;

// Token codes; the same numbers are the kinds of the binary-operation code
// items, and the type keywords' codes are the type tags' characters.
namespace tok {
constexpr std::uint8_t Ident = 0, Plus = 1, Minus = 2, Star = 3, Slash = 4, And = 5, Or = 6, Xor = 7, Not = 8,
                       Greater = 9, Less = 10, Equal = 11, NotEqual = 12, GreaterEqual = 13, LessEqual = 14, Var = 15,
                       Func = 16, Begin = 17, End = 18, If = 19, Then = 20, Else = 21, While = 22, Do = 23, LParen = 24,
                       RParen = 25, Semicolon = 26, Comma = 27, Colon = 28, Assign = 29, Dot = 30, At = 31,
                       Extended = 32, LongInt = 33, String = 34, Boolean = 35, Pointer = 36, StringConst = 37,
                       NumberConst = 38, BoolConst = 39, Nil = 40, Write = 41, Writeln = 42, Uses = 43, Libr = 44,
                       Main = 45, Global = 46, Exec = 47, Halt = 48, Other = 49, EndOfText = 50;
} // namespace tok

// The translator: lexer and one-pass compiler of the script language. It
// appends the code of a program to the code lists of the scope it compiles
// into and declares the program's variables and functions there. Only the
// first error is kept; from then on nothing more is read and compiling
// winds down. Reading characters is the subclass's job (TTransBuf).
class TTranslator
{
public:
    // Compile errors beyond the original table: nesting deeper than the
    // compiler's own stack allows.
    static constexpr int ErrorTooDeep = 45;
    // A condition followed by more than one ";".
    static constexpr int ErrorConditionEnd = 46;
    static constexpr int MaxNesting = 200;

    // With no scope, the translator makes its own scope "Program" owned by
    // the shared global scope (created when missing) and frees it with itself.
    explicit TTranslator(TIdentFunc *scope);
    virtual ~TTranslator();
    TTranslator(const TTranslator &) = delete;
    TTranslator &operator=(const TTranslator &) = delete;

    virtual void Error(int code);
    virtual void ShowError(const QString &text);
    virtual void GetErrorText(QString &text) const;
    virtual bool FindIdent(TIdentFunc &scope, std::string_view name, TIdentVar *&ident);
    virtual bool NextCh();

    // The text of a compile error code ("$" at its start read as "ожидается").
    static QString errorText(int code, std::string_view detail = {});

    [[nodiscard]] int errorCode() const { return m_error; }
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] TIdentFunc *scope() const { return m_scope; }
    [[nodiscard]] std::uint8_t token() const { return m_token; }
    [[nodiscard]] const std::string &tokenText() const { return m_text; }

    // Reads the next token; false once an error is set.
    bool GetToken();

protected:
    bool compileProgram();
    // One Boolean expression stored into target, then at most one ";" and
    // the end of the text (see TTransBuf::CompileCondition).
    bool compileCondition(TIdentVar &target);
    void resetState();
    // True once the reader has passed the last character of a text whose
    // end is a token (a condition); the character read there is 0.
    [[nodiscard]] virtual bool atEndOfText() const { return false; }

    unsigned char m_ch = ' ';
    bool m_putBack = false;

private:
    void expect(std::uint8_t token, int code);
    void declarations(TIdentFunc &scope);
    void varSection(TIdentFunc &scope);
    void funcDeclaration(TIdentFunc &scope);
    void statementList(CodeList &out, TIdentFunc &func);
    void statement(CodeList &out, TIdentFunc &func);
    void arguments(CodeList &out, TIdentFunc &func, TIdentFunc &callee);
    Tag expression(CodeList &out, TIdentFunc &func);
    Tag simpleExpression(CodeList &out, TIdentFunc &func);
    Tag term(CodeList &out, TIdentFunc &func);
    Tag factor(CodeList &out, TIdentFunc &func);
    Tag typeOfToken() const;
    void put(CodeList &out, std::uint16_t kind, Tag tag, TIdentVar *ident = nullptr);
    bool enter();

    std::uint8_t m_token = tok::Other;
    std::string m_text;
    int m_error = 0;
    std::string m_errorDetail;
    int m_nesting = 0;
    bool m_condition = false;
    TIdentFunc *m_scope = nullptr;
    std::unique_ptr<TIdentFunc> m_ownScope;

    friend struct NestingScope;
};

} // namespace script
