#pragma once
#include "controls/script/translator.h"

#include <QString>

#include <cstddef>
#include <string_view>

namespace script {

// A translator over a text in memory (Windows-1251 bytes, not copied: the
// buffer must outlive the compile). Lines count from 0 at each line feed;
// the position counts the characters read on the line.
class TTransBuf : public TTranslator
{
public:
    TTransBuf(const char *buffer, std::size_t length, TIdentFunc *scope);

    // Compiles the whole program; True without error. On failure the code
    // this compile added to the scope's main block is taken back, so the
    // scope never holds half a statement; declarations made stay.
    bool Compile();
    // Compiles the text as one Boolean expression whose value is stored into
    // target (a Boolean variable the scope reaches), as "begin target :=
    // text; end." would, except that the text can hold nothing else: one
    // ";" may follow the expression, then only blanks and comments. "@" is
    // refused. Nothing is declared; on failure the scope's main block is as
    // it was. Lines and positions count from the start of the text.
    bool CompileCondition(TIdentVar &target);
    bool NextCh() override;

    [[nodiscard]] int line() const { return m_line; }
    [[nodiscard]] int position() const { return m_position; }

protected:
    [[nodiscard]] bool atEndOfText() const override { return m_endRead; }

private:
    bool m_endIsToken = false;
    bool m_endRead = false;
    const char *m_buffer;
    std::size_t m_length;
    std::size_t m_read = 0;
    int m_line = 0;
    int m_position = 0;
};

// Compiles a source into a scope: "#" and the program text (at most 254
// characters), or "@" and a file name of the scripts folder (".trn" added
// when the name holds no "."). Failures are shown through the host: a
// missing file (when title is not empty) as "Файл <name> не найден.", a
// compile error in three lines. False for any other source, no scope, or a
// failure.
bool TranslateSource(std::string_view source, TIdentFunc *scope, const QString &title);

} // namespace script
