/*
 * Feeds program text held in memory to the translator one character at a time, and compiles named
 * sources into a scope. TranslateSource takes the text from the source string or from a script
 * file and runs a TTransBuf over it, whose inherited parser pulls characters through NextCh. A
 * USES clause leads back into TranslateSource, so compiles nest and share one depth counter.
 */
#include "controls/script/trans_buf.h"

#include "controls/script/cp1251.h"
#include "controls/script/ident_func.h"
#include "controls/script/script_host.h"

#include <optional>
#include <string>

namespace script {

// A null buffer gets length 0, so the first read already finds the end and the pointer is not
// followed.
TTransBuf::TTransBuf(const char *buffer, std::size_t length, TIdentFunc *scope)
    : TTranslator(scope)
    , m_buffer(buffer)
    , m_length(buffer ? length : 0)
{}

bool TTransBuf::Compile()
{
    m_line = 0;
    m_position = 0;
    m_read = 0;
    m_endIsToken = false;
    m_endRead = false;
    resetState();
    CodeList &main = scope()->ExecCode();
    // USES modules append their code to this same block while compileProgram runs, so an error
    // later in the program takes their code back too.
    const size_t before = main.size();
    const bool ok = compileProgram();
    if (!ok && main.size() > before)
        main.erase(main.begin() + static_cast<std::ptrdiff_t>(before), main.end());
    return ok;
}

bool TTransBuf::CompileCondition(TIdentVar &target)
{
    m_line = 0;
    m_position = 0;
    m_read = 0;
    m_endIsToken = true;
    m_endRead = false;
    resetState();
    // Nothing has to be taken back here, as compileCondition adds its code to the block only on
    // success.
    return compileCondition(target);
}

bool TTransBuf::NextCh()
{
    if (m_putBack) {
        m_putBack = false;
        return true;
    }
    if (m_read >= m_length) {
        // A condition's end is read once, as the character 0 that ends its
        // last token; reading on (an open string or comment) is an error.
        if (m_endIsToken && !m_endRead) {
            m_endRead = true;
            m_ch = 0;
            return true;
        }
        Error(33);
        return false;
    }
    const unsigned char c = static_cast<unsigned char>(m_buffer[m_read++]);
    // Both line-end characters read as blanks, so "\r\n" parts two words but counts as one line.
    if (c == '\n') {
        ++m_line;
        m_position = 0;
        m_ch = ' ';
    } else if (c == '\r') {
        m_ch = ' ';
    } else {
        ++m_position;
        m_ch = c;
    }
    return true;
}

namespace {
// USES modules and DefIdent sources compile sources inside sources; a module
// that uses itself would otherwise recurse without end.
constexpr int MaxSourceNesting = 16;
int sourceNesting = 0;

// Lowers the count on each way out of TranslateSource, also when a ScriptError passes through.
struct SourceNesting
{
    SourceNesting() { ++sourceNesting; }
    ~SourceNesting() { --sourceNesting; }
};
} // namespace

bool TranslateSource(std::string_view source, TIdentFunc *scope, const QString &title)
{
    if (!scope || source.empty() || (source.front() != '#' && source.front() != '@'))
        return false;
    source = source.substr(0, 255);
    std::string text;
    QString shownName;
    if (source.front() == '#') {
        text = std::string(source.substr(1, 254));
    } else {
        std::string name(source.substr(1));
        if (name.find('.') == std::string::npos)
            name += ".trn";
        shownName = cp1251::toUnicode(name);
        // With 16 sources open the file is not read and counts as missing, which ends a chain of
        // modules that use each other.
        std::optional<std::string> content;
        if (sourceNesting < MaxSourceNesting)
            content = readScriptFile(name);
        if (!content) {
            if (!title.isEmpty())
                host().showError(QStringLiteral("Файл ") + shownName + QStringLiteral(" не найден."));
            return false;
        }
        text = std::move(*content);
    }
    SourceNesting nesting;
    // The translator reads text in place, so text has to stay alive and unchanged until the
    // messages are built.
    TTransBuf translator(text.data(), text.size(), scope);
    if (translator.Compile())
        return true;
    const QChar mark(3);
    const QString what = title.isEmpty() ? cp1251::toUnicode(source.substr(1)) : title;
    host().showError(mark + QStringLiteral("Ошибка ") + what + QLatin1Char('\n') + mark + QLatin1Char('"')
                     + translator.errorText() + QLatin1Char('"') + QLatin1Char('\n') + mark
                     + QStringLiteral("Стр.- %1 Поз.- %2").arg(translator.line() + 1).arg(translator.position() + 1));
    return false;
}

} // namespace script
