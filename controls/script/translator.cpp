/*
 * Turns a script program or a single condition into lists of TCode items, in one pass with one
 * token of lookahead. GetToken builds tokens from NextCh, and the parsing methods call each other
 * by grammar level, from statements down to factors, sharing m_token as the current token.
 * Operands come before their operator, so 1+2*3 gives push 1, push 2, push 3, "*", "+". The first
 * error stays in m_error; GetToken and put then do nothing and the callers unwind. resetState has
 * to run before a translator is used again.
 */
#include "controls/script/translator.h"

#include "controls/script/cp1251.h"
#include "controls/script/ident_func.h"
#include "controls/script/ident_global.h"
#include "controls/script/number_rules.h"
#include "controls/script/script_error.h"
#include "controls/script/trans_buf.h"

#include <array>
#include <cstring>

namespace script {

namespace {

// A reserved word in capitals and its token. TRUE and FALSE share one token, so factor tells them
// apart by the text left in m_text.
struct Keyword
{
    const char *name;
    std::uint8_t token;
};

// Searched in this order; the first equal name wins.
constexpr std::array<Keyword, 29> Keywords = {{
    {"BEGIN", tok::Begin},       {"END", tok::End},        {"IF", tok::If},
    {"THEN", tok::Then},         {"ELSE", tok::Else},      {"FUNC", tok::Func},
    {"WHILE", tok::While},       {"DO", tok::Do},          {"VAR", tok::Var},
    {"EXTENDED", tok::Extended}, {"STRING", tok::String},  {"BOOLEAN", tok::Boolean},
    {"AND", tok::And},           {"OR", tok::Or},          {"XOR", tok::Xor},
    {"NOT", tok::Not},           {"WRITE", tok::Write},    {"WRITELN", tok::Writeln},
    {"LONGINT", tok::LongInt},   {"TRUE", tok::BoolConst}, {"FALSE", tok::BoolConst},
    {"POINTER", tok::Pointer},   {"NIL", tok::Nil},        {"USES", tok::Uses},
    {"LIBR", tok::Libr},         {"MAIN", tok::Main},      {"GLOBAL", tok::Global},
    {"EXEC", tok::Exec},         {"HALT", tok::Halt},
}};

// Bytes from 192 up are Russian letters in Windows-1251, so names may be written in Cyrillic.
bool isIdentStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 192;
}

bool isIdentChar(unsigned char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isNumeric(Tag t)
{
    return t == Tag::Extended || t == Tag::LongInt;
}

} // namespace

// Counts one level of recursion for the lifetime of a call. statement, factor and funcDeclaration
// each open one, which bounds the stack for nested blocks, parentheses and functions. A caller
// must return at once when ok is false.
struct NestingScope
{
    TTranslator &t;
    bool ok;
    explicit NestingScope(TTranslator &translator)
        : t(translator)
        , ok(translator.enter())
    {}
    ~NestingScope() { --t.m_nesting; }
};

TTranslator::TTranslator(TIdentFunc *scope)
    : m_scope(scope)
{
    // Without a scope the translator makes and owns one below the global identifiers, which must
    // exist before they are named as its owner. A scope passed in stays the caller's.
    if (!m_scope) {
        CreateGlobalIdents();
        m_ownScope = std::make_unique<TIdentFunc>("Program", Tag::None, GlobalIdents());
        m_scope = m_ownScope.get();
    }
}

TTranslator::~TTranslator() = default;

void TTranslator::resetState()
{
    m_error = 0;
    m_errorDetail.clear();
    // A character put back from the previous text would otherwise be read as the first one of the
    // new text.
    m_putBack = false;
    m_nesting = 0;
    m_condition = false;
    m_token = tok::Other;
    m_text.clear();
}

bool TTranslator::enter()
{
    // Raised before the tests because the destructor of NestingScope lowers the count even when
    // this call fails.
    ++m_nesting;
    // Stops the descent after an error. GetToken no longer moves then, so a "not" would stay the
    // current token and factor would keep calling itself.
    if (m_error)
        return false;
    if (m_nesting > MaxNesting) {
        Error(ErrorTooDeep);
        return false;
    }
    return true;
}

// Builds the message for a code; a code without a text of its own, 0 included, gives asterisks.
// Only 37, 38 and 39 use detail, the name of the module or library.
QString TTranslator::errorText(int code, std::string_view detail)
{
    QString text;
    switch (code) {
    case 10:
        text = QStringLiteral("$ begin");
        break;
    case 11:
        text = QStringLiteral("$ End");
        break;
    case 12:
        text = QStringLiteral("слишком длинная строка");
        break;
    case 13:
        text = QStringLiteral("$ идентификатор");
        break;
    case 14:
        text = QStringLiteral("$ двоеточие");
        break;
    case 15:
        text = QStringLiteral("$ тип");
        break;
    case 16:
        text = QStringLiteral("$ правая скобка");
        break;
    case 17:
        text = QStringLiteral("$ левая скобка");
        break;
    case 18:
        text = QStringLiteral("$ точка с запятой");
        break;
    case 19:
        text = QStringLiteral("$ запятая");
        break;
    case 20:
        text = QStringLiteral("не известеый идетификатор");
        break;
    case 22:
        text = QStringLiteral("не известный символ");
        break;
    case 23:
        text = QStringLiteral("$ знак присваисвания");
        break;
    case 24:
        text = QStringLiteral("дублирование идентификатора");
        break;
    case 25:
        text = QStringLiteral("$ программа");
        break;
    case 26:
        text = QStringLiteral("вызов сомой себя запрещен");
        break;
    case 27:
        text = QStringLiteral("не соответсвие типов");
        break;
    case 28:
        text = QStringLiteral("$ точка");
        break;
    case 29:
        text = QStringLiteral("$ выражение логического типа");
        break;
    case 30:
        text = QStringLiteral("$ Then");
        break;
    case 31:
        text = QStringLiteral("$ do");
        break;
    case 32:
        text = QStringLiteral("$ }");
        break;
    case 33:
        text = QStringLiteral("неожиданный конец файла");
        break;
    case 34:
        text = QStringLiteral("$ переменная");
        break;
    case 35:
        text = QStringLiteral("$ строковая константа");
        break;
    case 36:
        text = QStringLiteral("не найден файл");
        break;
    case 37:
        text = QStringLiteral("ошибка Uses модуля ") + cp1251::toUnicode(detail);
        break;
    case 38:
        text = QStringLiteral("ошибка подключения библиотеки ") + cp1251::toUnicode(detail);
        break;
    case 39:
        text = QStringLiteral("не найдена библиотека ") + cp1251::toUnicode(detail);
        break;
    case 40:
        text = QStringLiteral("$ указатель");
        break;
    case 41:
        text = QStringLiteral("$ указатель на функцию и указатель на переменную");
        break;
    case 42:
        text = QStringLiteral("$ цифра");
        break;
    case 43:
        text = QStringLiteral("слишком много параметров для функции");
        break;
    case 44:
        text = QStringLiteral("сликом длинный параметр");
        break;
    case ErrorTooDeep:
        text = QStringLiteral("слишком глубокая вложенность");
        break;
    case ErrorConditionEnd:
        text = QStringLiteral("$ конец условия");
        break;
    default:
        text = QStringLiteral("**********");
        break;
    }
    // A leading "$" stands for the word "expected": code 10 reads "ожидается begin".
    if (text.startsWith(QLatin1Char('$')))
        text.replace(0, 1, QStringLiteral("ожидается"));
    return text;
}

void TTranslator::Error(int code)
{
    // Only the first error is kept. The parser still takes a few steps with a stale token, and the
    // complaints from those would hide the real cause.
    if (m_error != 0)
        return;
    m_error = code;
    QString text;
    GetErrorText(text);
    ShowError(text);
}

void TTranslator::ShowError(const QString &) {}

void TTranslator::GetErrorText(QString &text) const
{
    text = errorText(m_error, m_errorDetail);
}

QString TTranslator::errorText() const
{
    QString text;
    GetErrorText(text);
    return text;
}

bool TTranslator::FindIdent(TIdentFunc &scope, std::string_view name, TIdentVar *&ident)
{
    if (scope.SearchIdent(name, ident))
        return true;
    // A name that is a source ("#" text or "@" file) compiles into this
    // translator's scope first; ordinary identifiers compile nothing.
    if (!name.empty() && (name.front() == '#' || name.front() == '@')) {
        // The result is not needed, as the search that follows decides. The empty title keeps a
        // missing file silent; the callers here report the name as unknown instead.
        TranslateSource(name, m_scope, QString());
        return m_scope->SearchIdent(name, ident);
    }
    return false;
}

bool TTranslator::NextCh()
{
    // A class that supplies text must override this, since GetToken gets its characters only from
    // here.
    throw ScriptError(QStringLiteral("Определите метод NextCh"));
}

// Reads the next token into m_token, and for words, numbers and strings its text into m_text;
// signs leave m_text as it was. Words and numbers read one character too many and put it back,
// while a sign such as "." reads nothing further, so it may be the last byte of the text. On
// failure m_token keeps its old value, so a loop that waits for another token must also test
// m_error.
bool TTranslator::GetToken()
{
    if (m_error)
        return false;
    if (!NextCh())
        return false;
    while (m_ch == ' ')
        if (!NextCh())
            return false;
    // Blanks and comments may alternate, so blanks are skipped again after each comment before
    // looking for the next.
    while (m_ch == '{') {
        // Comments do not nest; the end of the text inside one raises 33.
        do {
            if (!NextCh())
                return false;
        } while (m_ch != '}');
        if (!NextCh())
            return false;
        while (m_ch == ' ')
            if (!NextCh())
                return false;
    }

    const unsigned char c = m_ch;
    if (isIdentStart(c)) {
        m_text.clear();
        do {
            // Only Latin letters are raised to capitals here; Cyrillic ones stay as written, so
            // code that compares names passes them through cp1251::upper. Characters past 255 are
            // read but dropped.
            if (m_text.size() < 255)
                m_text.push_back((m_ch >= 'a' && m_ch <= 'z') ? static_cast<char>(m_ch - 32) : static_cast<char>(m_ch));
            if (!NextCh())
                return false;
        } while (isIdentChar(m_ch));
        m_putBack = true;
        m_token = tok::Ident;
        for (const Keyword &k : Keywords)
            if (m_text == k.name) {
                m_token = k.token;
                break;
            }
        return true;
    }
    if (isDigit(c) || c == '$') {
        m_text.clear();
        if (c == '$') {
            m_text.push_back('$');
            if (!NextCh())
                return false;
            // Hexadecimal digits count only as capitals; a small letter ends the number.
            while ((isDigit(m_ch) || (m_ch >= 'A' && m_ch <= 'F'))) {
                if (m_text.size() < 255)
                    m_text.push_back(static_cast<char>(m_ch));
                if (!NextCh())
                    return false;
            }
        } else {
            // Takes any run of digits and points, so "1.2.3" is one token. Whether it is a number
            // is decided when factor converts it.
            while (isDigit(m_ch) || m_ch == '.') {
                if (m_text.size() < 255)
                    m_text.push_back(static_cast<char>(m_ch));
                if (!NextCh())
                    return false;
            }
        }
        m_putBack = true;
        m_token = tok::NumberConst;
        return true;
    }
    switch (c) {
    case '#': {
        if (!NextCh())
            return false;
        if (!isDigit(m_ch)) {
            Error(42);
            return false;
        }
        std::uint64_t value = 0;
        bool fits = true;
        while (isDigit(m_ch)) {
            value = value * 10 + (m_ch - '0');
            // Setting the value back to 0 keeps the sum from overflowing while the remaining
            // digits are read; fits remembers the failure.
            if (value > 2147483647ULL) {
                fits = false;
                value = 0;
            }
            if (!NextCh())
                return false;
        }
        m_putBack = true;
        if (!fits) {
            Error(42);
            return false;
        }
        // The code wraps at 256: both #65 and #321 give "A".
        m_text.assign(1, static_cast<char>(value % 256));
        m_token = tok::StringConst;
        return true;
    }
    case '\'':
        m_text.clear();
        // A quote always ends the string, as there is no way to write one inside it. The 256th
        // character raises 12.
        for (;;) {
            if (!NextCh())
                return false;
            if (m_ch == '\'')
                break;
            if (m_text.size() == 255) {
                Error(12);
                return false;
            }
            m_text.push_back(static_cast<char>(m_ch));
        }
        m_token = tok::StringConst;
        return true;
    case ':':
        // One character decides between ":" and ":="; if it is not "=", it belongs to the next
        // token and is put back. "<" and ">" below work alike.
        if (!NextCh())
            return false;
        if (m_ch == '=') {
            m_token = tok::Assign;
        } else {
            m_putBack = true;
            m_token = tok::Colon;
        }
        return true;
    case '<':
        if (!NextCh())
            return false;
        if (m_ch == '=') {
            m_token = tok::LessEqual;
        } else if (m_ch == '>') {
            m_token = tok::NotEqual;
        } else {
            m_putBack = true;
            m_token = tok::Less;
        }
        return true;
    case '>':
        if (!NextCh())
            return false;
        if (m_ch == '=') {
            m_token = tok::GreaterEqual;
        } else {
            m_putBack = true;
            m_token = tok::Greater;
        }
        return true;
    case '=':
        m_token = tok::Equal;
        return true;
    case '+':
        m_token = tok::Plus;
        return true;
    case '-':
        m_token = tok::Minus;
        return true;
    case '*':
        m_token = tok::Star;
        return true;
    case '/':
        m_token = tok::Slash;
        return true;
    case '(':
        m_token = tok::LParen;
        return true;
    case ')':
        m_token = tok::RParen;
        return true;
    case ',':
        m_token = tok::Comma;
        return true;
    case ';':
        m_token = tok::Semicolon;
        return true;
    case '.':
        m_token = tok::Dot;
        return true;
    case '@':
        m_token = tok::At;
        return true;
    case 0:
        // A zero byte inside the text is an ordinary unknown character; only the zero that marks
        // the end of a condition becomes EndOfText.
        m_token = atEndOfText() ? tok::EndOfText : tok::Other;
        return true;
    default:
        m_token = tok::Other;
        return true;
    }
}

// Checks the current token without moving past it; the caller reads on itself.
void TTranslator::expect(std::uint8_t token, int code)
{
    if (m_token != token)
        Error(code);
}

Tag TTranslator::typeOfToken() const
{
    switch (m_token) {
    case tok::Extended:
        return Tag::Extended;
    case tok::LongInt:
        return Tag::LongInt;
    case tok::String:
        return Tag::String;
    case tok::Boolean:
        return Tag::Boolean;
    case tok::Pointer:
        return Tag::Pointer;
    }
    // None means the token is not a type name; the declaring methods report that as 15.
    return Tag::None;
}

// Appends nothing after an error, so a caller that goes on to change out.back() must test m_error
// first, or it would alter an earlier item or reach into an empty list.
void TTranslator::put(CodeList &out, std::uint16_t kind, Tag tag, TIdentVar *ident)
{
    if (m_error)
        return;
    TCode item(kind, tag);
    item.ident = ident;
    out.push_back(std::move(item));
}

// Parses the USES clauses, the declarations and the main block in that order. Modules compile into
// the same scope first, so the program can use what they declare and their code stands before its
// own.
bool TTranslator::compileProgram()
{
    GetToken();
    if (m_token != tok::Var && m_token != tok::Func && m_token != tok::Begin && m_token != tok::Uses)
        Error(25);
    while (m_token == tok::Uses && !m_error) {
        GetToken();
        expect(tok::StringConst, 35);
        GetToken();
        expect(tok::Semicolon, 18);
        if (!m_error) {
            const std::string name = m_text; // ";" left the module's name as the token text
            if (!TranslateSource("@" + name, m_scope, QStringLiteral("во внешнем модуле ") + cp1251::toUnicode(name))) {
                // Set before Error, which builds the message from it at once.
                m_errorDetail = name;
                Error(37);
            }
        }
        GetToken();
    }
    declarations(*m_scope);
    expect(tok::Begin, 10);
    statementList(m_scope->ExecCode(), *m_scope);
    expect(tok::End, 11);
    GetToken();
    // The point ends the program, and text behind it is not read.
    expect(tok::Dot, 28);
    return m_error == 0;
}

// Compiles one expression followed by a store into target. The items gather in a local list and
// move to the main block only when the whole text is accepted, so an error leaves that block
// alone.
bool TTranslator::compileCondition(TIdentVar &target)
{
    m_condition = true;
    GetToken();
    // "@" would hand the condition a pointer to any identifier; a condition
    // only reads fields and compares them.
    if (m_token == tok::At)
        Error(22);
    CodeList code;
    if (expression(code, *m_scope) != Tag::Boolean)
        Error(29);
    // Takes a single ";"; a second one is then refused as text after the condition.
    if (m_token == tok::Semicolon)
        GetToken();
    // Anything after the expression (a second statement, a loop) is refused:
    // the text is a condition, not a program.
    if (m_token != tok::EndOfText)
        Error(m_token == tok::At ? 22 : ErrorConditionEnd);
    if (target.tag() != Tag::Boolean)
        Error(27);
    // Takes the value the expression leaves and stores it, so it has to be the last item.
    put(code, op::PopVar, Tag::None, &target);
    if (m_error)
        return false;
    CodeList &main = m_scope->ExecCode();
    for (TCode &item : code)
        main.push_back(std::move(item));
    return true;
}

// Variable sections and functions may alternate in any order; the first other token ends the loop
// and is left for the caller, which expects BEGIN.
void TTranslator::declarations(TIdentFunc &scope)
{
    while (!m_error) {
        if (m_token == tok::Var)
            varSection(scope);
        else if (m_token == tok::Func)
            funcDeclaration(scope);
        else
            break;
    }
}

// Reads groups such as "a, b: longint; c: string;" after one VAR. The names of a group are
// collected first because their type follows them.
void TTranslator::varSection(TIdentFunc &scope)
{
    GetToken();
    expect(tok::Ident, 13);
    while (!m_error) {
        std::vector<std::string> names;
        for (;;) {
            std::string name = m_text;
            if (name.size() > 50) {
                Error(44);
                name.resize(50);
            }
            names.push_back(name);
            if (names.size() == 50)
                Error(43);
            GetToken();
            if (m_token != tok::Comma || m_error)
                break;
            GetToken();
            expect(tok::Ident, 13);
        }
        expect(tok::Colon, 14);
        GetToken();
        const Tag type = typeOfToken();
        if (type == Tag::None)
            Error(15);
        if (!m_error)
            for (const std::string &name : names)
                if (cp1251::upper(name) == scope.name() || !scope.declare(std::make_unique<TIdentVar>(name, type)))
                    Error(24);
        GetToken();
        expect(tok::Semicolon, 18);
        GetToken();
        // A repeated VAR between groups is skipped, so "var a: longint; var b: string;" reads as
        // one section.
        while (m_token == tok::Var && !m_error)
            GetToken();
        // A name starts the next group; any other token ends the section and stays current.
        if (m_token != tok::Ident)
            break;
    }
}

// Parses the head, the local declarations and the body of one function, which may hold further
// functions. The TIdentFunc is created only after the whole head was accepted, so an error there
// leaves scope unchanged.
void TTranslator::funcDeclaration(TIdentFunc &scope)
{
    NestingScope nesting(*this);
    if (!nesting.ok)
        return;
    GetToken();
    expect(tok::Ident, 13);
    const std::string name = m_text;
    const std::string storedName = cp1251::upper(name);
    GetToken();
    std::vector<std::pair<std::string, Tag>> params;
    if (m_token == tok::LParen) {
        do {
            GetToken();
            expect(tok::Ident, 13);
            const std::string param = cp1251::upper(m_text);
            GetToken();
            expect(tok::Colon, 14);
            GetToken();
            const Tag type = typeOfToken();
            if (type == Tag::None)
                Error(15);
            // A parameter may repeat neither the function's name nor an earlier parameter,
            // compared in capitals.
            bool duplicate = param == storedName;
            for (const auto &p : params)
                duplicate = duplicate || p.first == param;
            if (duplicate)
                Error(24);
            params.emplace_back(param, type);
            GetToken();
        } while (m_token == tok::Semicolon && !m_error);
        expect(tok::RParen, 16);
        GetToken();
    }
    Tag result = Tag::None;
    // A ";" right after the name or the parameters means there is no result, and the tag stays
    // None.
    if (m_token != tok::Semicolon) {
        expect(tok::Colon, 14);
        GetToken();
        result = typeOfToken();
        if (result == Tag::None)
            Error(15);
        GetToken();
        expect(tok::Semicolon, 18);
    }
    // Only the table of the enclosing scope is searched, so this test does not refuse a name that
    // is used further out.
    if (!m_error && (storedName == scope.name() || scope.IdentTab().find(name)))
        Error(24);
    if (m_error)
        return;
    auto func = std::make_unique<TIdentFunc>(name, result, &scope);
    for (const auto &p : params)
        func->declareParam(std::make_unique<TIdentVar>(p.first, p.second));
    // Taken now because func is moved into the scope before the body is compiled, and is null from
    // then on.
    TIdentFunc &body = *func;
    GetToken();
    declarations(body);
    // Entered before its body, so that the body (and code after it) finds it.
    scope.declare(std::move(func));
    expect(tok::Begin, 10);
    statementList(body.ExecCode(), body);
    expect(tok::End, 11);
    GetToken();
    expect(tok::Semicolon, 18);
    GetToken();
}

// On entry the current token is BEGIN or something that may be dropped, as the loop reads on
// first. An empty statement is allowed, so a ";" before END does no harm.
void TTranslator::statementList(CodeList &out, TIdentFunc &func)
{
    do {
        GetToken();
        statement(out, func);
    } while (m_token == tok::Semicolon && !m_error);
}

// Puts the argument values from left to right. The token after the function's name is current on
// entry, and the one after ")" on return. A function without parameters takes no parentheses, so
// the token is then left untouched.
void TTranslator::arguments(CodeList &out, TIdentFunc &func, TIdentFunc &callee)
{
    const auto &params = callee.ListParams();
    if (params.empty())
        return;
    expect(tok::LParen, 17);
    for (size_t i = 0; i < params.size() && !m_error; ++i) {
        GetToken();
        const Tag type = expression(out, func);
        // Types must match exactly: a LongInt is not accepted for an Extended parameter.
        if (type != params[i]->tag())
            Error(27);
        if (i + 1 < params.size())
            expect(tok::Comma, 19);
    }
    expect(tok::RParen, 16);
    GetToken();
}

// Compiles one statement that starts at the current token and leaves the token after it current,
// so the callers can look for ";", ELSE or END.
void TTranslator::statement(CodeList &out, TIdentFunc &func)
{
    NestingScope nesting(*this);
    if (!nesting.ok)
        return;
    switch (m_token) {
    case tok::Ident: {
        // Inside a function its own name on the left sets the result. This comes before the
        // search, which would find the function itself and compile a call.
        if (cp1251::upper(m_text) == func.name()) {
            GetToken();
            expect(tok::Assign, 23);
            GetToken();
            if (expression(out, func) != func.tag())
                Error(27);
            put(out, op::PopResult, Tag::None);
            return;
        }
        TIdentVar *ident = nullptr;
        if (!FindIdent(func, m_text, ident)) {
            Error(20);
            return;
        }
        if (TIdentFunc *callee = ident->asFunc()) {
            // A call as a statement uses Call, while factor uses CallPush, which carries the
            // result's tag for the expression around it.
            GetToken();
            arguments(out, func, *callee);
            put(out, op::Call, Tag::None, callee);
            if (!m_error)
                out.back().native = callee->native();
            return;
        }
        GetToken();
        expect(tok::Assign, 23);
        // The value is compiled before the store, and its type must equal the variable's; nothing
        // is converted.
        GetToken();
        if (expression(out, func) != ident->tag())
            Error(27);
        put(out, op::PopVar, Tag::None, ident);
        return;
    }
    case tok::Begin:
        statementList(out, func);
        expect(tok::End, 11);
        GetToken();
        return;
    case tok::If: {
        TCode item(op::If);
        item.instr = std::make_unique<TInstrCode>();
        GetToken();
        // The condition goes to out, ahead of the item, because it is evaluated once; the item
        // holds only the two branches.
        if (expression(out, func) != Tag::Boolean)
            Error(29);
        expect(tok::Then, 30);
        GetToken();
        statement(item.instr->Code1, func);
        // The innermost IF sees ELSE first, so an ELSE belongs to the nearest IF.
        if (m_token == tok::Else) {
            GetToken();
            statement(item.instr->Code2, func);
        }
        if (!m_error)
            out.push_back(std::move(item));
        return;
    }
    case tok::While: {
        TCode item(op::While);
        item.instr = std::make_unique<TInstrCode>();
        GetToken();
        // Unlike in IF, the condition is kept inside the item, in Code1, because it must be
        // evaluated again before each round. Code2 is the body.
        if (expression(item.instr->Code1, func) != Tag::Boolean)
            Error(29);
        expect(tok::Do, 31);
        GetToken();
        statement(item.instr->Code2, func);
        if (!m_error)
            out.push_back(std::move(item));
        return;
    }
    case tok::Write:
    case tok::Writeln: {
        // Saved now, since reading on replaces m_token.
        const std::uint16_t kind = m_token == tok::Write ? op::Write : op::Writeln;
        int count = 0;
        GetToken();
        if (m_token == tok::LParen) {
            do {
                GetToken();
                expression(out, func);
                ++count;
            } while (m_token == tok::Comma && !m_error);
            expect(tok::RParen, 16);
            GetToken();
        }
        if (!m_error) {
            TCode item(kind);
            // The values are put before the item, so it needs their number; WRITELN without
            // parentheses stores 0.
            item.count = count;
            out.push_back(std::move(item));
        }
        return;
    }
    case tok::Exec: {
        GetToken();
        expect(tok::LParen, 17);
        int count = 0;
        do {
            GetToken();
            const Tag type = expression(out, func);
            ++count;
            // The first two arguments must be pointers, to the function and to a variable; values
            // of other types may follow.
            if (count <= 2 && type != Tag::Pointer)
                Error(40);
        } while (m_token == tok::Comma && !m_error);
        if (count < 2)
            Error(41);
        expect(tok::RParen, 16);
        GetToken();
        if (!m_error) {
            TCode item(op::Exec);
            // The function pointer is not counted: three arguments store 2.
            item.count = count - 1;
            out.push_back(std::move(item));
        }
        return;
    }
    case tok::Halt:
        GetToken();
        put(out, op::Halt, Tag::None);
        return;
    case tok::Libr:
        throw ScriptError(QStringLiteral("необрабатывая лексама lxLibr Translator"));
    default:
        return; // an empty statement; the token is left for the caller
    }
}

// Allows one comparison at most: in "a < b < c" the second "<" is left to the caller, which does
// not expect it.
Tag TTranslator::expression(CodeList &out, TIdentFunc &func)
{
    const Tag left = simpleExpression(out, func);
    // Tests a range of token numbers, so those from Greater to LessEqual must stay together and
    // hold nothing but comparison signs.
    if (m_token < tok::Greater || m_token > tok::LessEqual || m_error)
        return left;
    const std::uint8_t operation = m_token;
    GetToken();
    const Tag right = simpleExpression(out, func);
    // Both sides need the same type. Pointers can only be equal or not equal, and Boolean values
    // cannot be compared at all.
    const bool allowed = left == right
                         && (left == Tag::Extended || left == Tag::LongInt || left == Tag::String
                             || (left == Tag::Pointer && (operation == tok::Equal || operation == tok::NotEqual)));
    if (!allowed)
        Error(27);
    // The token's number serves as the item's kind, so operator tokens and the codes that are run
    // must keep the same numbers.
    put(out, operation, Tag::Boolean);
    return Tag::Boolean;
}

Tag TTranslator::simpleExpression(CodeList &out, TIdentFunc &func)
{
    bool negate = false;
    if (m_token == tok::Plus) {
        GetToken();
    } else if (m_token == tok::Minus) {
        negate = true;
        GetToken();
    }
    const Tag type = term(out, func);
    // The sign covers the first term only: -2+3 negates 2 and then adds 3, giving 1, while -a*b
    // negates the product.
    if (negate) {
        if (!isNumeric(type))
            Error(27);
        put(out, op::Negate, type);
    }
    while (!m_error && (m_token == tok::Plus || m_token == tok::Minus || m_token == tok::Or || m_token == tok::Xor)) {
        const std::uint8_t operation = m_token;
        GetToken();
        const Tag right = term(out, func);
        // The first term fixes the type for the whole chain, and the result keeps it. "+" also
        // joins strings, "-" needs numbers, OR and XOR need Boolean values.
        bool allowed = right == type;
        if (operation == tok::Plus)
            allowed = allowed && (isNumeric(type) || type == Tag::String);
        else if (operation == tok::Minus)
            allowed = allowed && isNumeric(type);
        else
            allowed = allowed && type == Tag::Boolean;
        if (!allowed)
            Error(27);
        put(out, operation, type);
    }
    return type;
}

// Binds tighter than simpleExpression, and AND ranks with "*". So "a > 1 and b" takes "1 and b"
// first and fails with 27; comparisons joined by AND need parentheses.
Tag TTranslator::term(CodeList &out, TIdentFunc &func)
{
    const Tag type = factor(out, func);
    while (!m_error && (m_token == tok::Star || m_token == tok::Slash || m_token == tok::And)) {
        const std::uint8_t operation = m_token;
        GetToken();
        const Tag right = factor(out, func);
        const bool allowed = right == type && (operation == tok::And ? type == Tag::Boolean : isNumeric(type));
        if (!allowed)
            Error(27);
        put(out, operation, type);
    }
    return type;
}

// Compiles a single operand and returns its type, with the token behind it current. Parentheses
// lead back to expression, which is how the grammar recurses.
Tag TTranslator::factor(CodeList &out, TIdentFunc &func)
{
    NestingScope nesting(*this);
    if (!nesting.ok)
        return Tag::None;
    switch (m_token) {
    case tok::Ident: {
        TIdentVar *ident = nullptr;
        if (!FindIdent(func, m_text, ident)) {
            Error(20);
            return Tag::None;
        }
        if (TIdentFunc *callee = ident->asFunc()) {
            GetToken();
            arguments(out, func, *callee);
            put(out, op::CallPush, callee->tag(), callee);
            if (!m_error)
                out.back().native = callee->native();
            return callee->tag();
        }
        put(out, op::PushVar, ident->tag(), ident);
        GetToken();
        return ident->tag();
    }
    case tok::Not: {
        GetToken();
        // Calls factor, not expression, so NOT covers just the next operand: "not a and b" is
        // "(not a) and b".
        if (factor(out, func) != Tag::Boolean)
            Error(27);
        put(out, op::Not, Tag::Boolean);
        return Tag::Boolean;
    }
    case tok::LParen: {
        GetToken();
        const Tag type = expression(out, func);
        expect(tok::RParen, 16);
        GetToken();
        return type;
    }
    case tok::StringConst: {
        auto value = std::make_unique<Value>(Tag::String);
        // Copied into the item, since the next GetToken may overwrite m_text.
        value->str.assign(m_text);
        TCode item(op::PushString, Tag::String);
        item.constant = std::move(value);
        out.push_back(std::move(item));
        GetToken();
        return Tag::String;
    }
    case tok::NumberConst: {
        Tag type = Tag::LongInt;
        auto value = std::make_unique<Value>(Tag::LongInt);
        // A point makes the number Extended, otherwise it is LongInt. Types are not mixed, so 2 +
        // 0.5 is refused with 27 and has to be written 2.0 + 0.5.
        if (m_text.find('.') != std::string::npos) {
            const auto v = numbers::parseExtendedLiteral(m_text);
            if (!v)
                throw ScriptError(
                    QStringLiteral("'%1' не является правильным вещественным числом").arg(cp1251::toUnicode(m_text)));
            type = Tag::Extended;
            value->tag = Tag::Extended;
            value->u.ext = *v;
        } else {
            const auto v = numbers::parseIntegerLiteral(m_text);
            if (!v)
                throw ScriptError(
                    QStringLiteral("'%1' не является правильным целым числом").arg(cp1251::toUnicode(m_text)));
            value->u.lng = *v;
        }
        TCode item(op::PushNumber, type);
        item.constant = std::move(value);
        out.push_back(std::move(item));
        GetToken();
        return type;
    }
    case tok::BoolConst: {
        auto value = std::make_unique<Value>(Tag::Boolean);
        value->u.bln = m_text == "TRUE" ? 1 : 0;
        TCode item(op::PushBoolean, Tag::Boolean);
        item.constant = std::move(value);
        out.push_back(std::move(item));
        GetToken();
        return Tag::Boolean;
    }
    case tok::Nil:
        // NIL is a pointer item without an identifier.
        put(out, op::PushPointer, Tag::Pointer, nullptr);
        GetToken();
        return Tag::Pointer;
    case tok::At: {
        // compileCondition tests only the first token; this refuses "@" deeper in the condition,
        // for instance inside parentheses.
        if (m_condition) {
            Error(22);
            return Tag::None;
        }
        GetToken();
        TIdentVar *target = nullptr;
        if (m_token == tok::Ident) {
            if (!FindIdent(func, m_text, target)) {
                Error(20);
                return Tag::None;
            }
        } else if (m_token == tok::Main) {
            // "@main" points to the scope this translator compiles into, even from within a
            // function.
            target = m_scope;
        } else if (m_token == tok::Global) {
            TIdentFunc *outer = m_scope;
            // Climbs to the scope that has no owner, the outermost one.
            while (outer->Owner())
                outer = outer->Owner();
            target = outer;
        } else {
            Error(13);
            return Tag::None;
        }
        put(out, op::PushPointer, Tag::Pointer, target);
        GetToken();
        return Tag::Pointer;
    }
    default:
        Error(22);
        return Tag::None;
    }
}

} // namespace script
